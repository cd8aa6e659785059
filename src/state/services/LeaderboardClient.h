#pragma once
// The game-services service as a client of a crisp-leaderboard server. Sign-in registers
// the player on first use of a server (an id and a secret kept in the data folder, one
// identity for each server; the secret is never logged, and after the registration never
// sent: each request is signed with a key made from it) and opens a session; scores, the
// rank and the tables are requests to the server. Requests run one after another, each
// with a deadline for the whole of it, so no frame waits: natively on a thread of their
// own, in the browser on the page's thread between frames (platform/net: its fetch);
// every callback comes back once on the main thread (MainThread), with the answer or a
// failure, even after the scene that asked has gone. A server that cannot be reached is
// logged once, and the game plays signed out; so does a server that answers nonsense
// (every field of every answer is checked, LeaderboardAnswers). Closing the client cuts
// the request under way.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/net/Exchange.h"
#include "platform/net/Task.h"
#include "state/services/LeaderboardServices.h"

namespace crisp {

struct LeaderboardTimeouts {
    int connectMs = 1500;
    int readMs = 2500;
    int requestMs = 5000;  // the whole of one request: connecting, sending and the answer
};

class LeaderboardClient : public LeaderboardServices {
public:
    // The one identity file of earlier versions, for whichever server it was made.
    static constexpr const char* IDENTITY_FILE = "leaderboard-identity.json";
    static constexpr const char* DEFAULT_NAME = "TOASTER";
    using Timeouts = LeaderboardTimeouts;

    // The variable that names a file of CA certificates (PEM) trusted besides the system's
    // for an https server, as a self-hosted server signed by its own CA needs.
    static constexpr const char* CA_VARIABLE = "CRISP_LEADERBOARD_CA";
    // CA_VARIABLE's file, "" when it is not set.
    static std::string TrustedCaFile();

    // `url` as "http://host:port" or "https://host:port". `identityFolder` empty: the data
    // folder. `caFile`: trusted besides the system's CAs ("" none).
    explicit LeaderboardClient(std::string url, std::string identityFolder = {}, Timeouts timeouts = {},
                               std::string caFile = TrustedCaFile());
    // Cuts the request under way at once; it and the requests not yet sent fail, and their
    // callbacks still come. An answer already posted to the main thread is still delivered
    // after the client has gone: it holds the client's session, never the client.
    ~LeaderboardClient() override;

    void Authenticate(Interactivity mode, std::function<void(SignInStatus)> done) override;
    bool IsAuthenticated() const override;
    // With the score goes the replay the game kept of the game that set it
    // (record-<score>.crisprec), base64 in the body's "replay", when there is one of at
    // most MAX_REPLAY_BYTES: the server plays it and marks the score verified.
    void ReportScore(std::int64_t score, const std::string& leaderboardId, std::function<void(bool)> done) override;
    static constexpr std::size_t MAX_REPLAY_BYTES = 192 * 1024;
    void LoadPlayerScore(const std::string& leaderboardId, std::function<void(Score)> done) override;
    void LoadTable(const std::string& leaderboardId, TimeSpan span, int top, int around,
                   std::function<void(Table)> done) override;

    // The name a registration sends (DEFAULT_NAME when blank); it takes effect at the next
    // registration, for the server has no renaming.
    void SetPlayerName(const std::string& name);
    // Called on the main thread after a sign-in that registered the player on this server
    // (the first time, or again after the server forgot the player).
    void SetOnRegistered(std::function<void()> call);
    // What the server said when it last refused the name sent, "" when it took it.
    const std::string& NameRefusal() const;
    // Requests waiting or under way.
    std::size_t Busy() const;

    // The file in `folder` that keeps the identity for the server at `url`.
    static std::string IdentityPath(const std::string& folder, const std::string& url);

private:
    // What the main thread runs once a job is done.
    using Answer = std::function<void()>;
    struct Job {
        // Its steps: natively on the worker, which the client joins as it goes; in the
        // browser on the main thread, waiting between frames for each answer.
        std::function<Task<Answer>()> run;
        std::function<void()> fail;  // on the main thread, when the job never runs or throws
    };
    // What the answers change on the main thread, shared with every answer posted.
    struct Session {
        bool signedIn = false;
        std::string nameRefusal;
        std::function<void()> onRegistered;
    };
    using Reply = HttpReply;
    struct SignedIn {
        SignInStatus status = SignInStatus::Failed;
        bool registered = false;
        std::string refusal;
    };
    void Enqueue(Job job);
    void Worker();
    // Starts the next job when none runs; the jobs' own side (the worker, or the main
    // thread in the browser).
    void RunNext();
    void Finished(Answer answer);
    // The jobs' steps. `auth`: signed by the player (LeaderboardClient.cpp says how).
    Task<Reply> Call(std::string method, std::string path, std::string body, bool auth);
    HttpRequest Request(const std::string& method, const std::string& path, const std::string& body, bool auth);
    Task<SignedIn> SignIn();
    Task<SignedIn> Register();
    Task<Answer> AuthenticateJob(std::function<void(SignInStatus)> done);
    Task<Answer> ReportJob(std::int64_t score, std::string replayPath, std::function<void(bool)> done);
    Task<Answer> RankJob(std::function<void(Score)> done);
    Task<Answer> TableJob(TimeSpan span, int top, int around, std::function<void(Table)> done);
    bool LoadIdentity();
    void Unreachable(const std::string& why);
    void Nonsense(const std::string& what, const std::string& why);
    void Say(const std::string& line);

    std::string url_;
    std::string identityFolder_;
    std::string identityPath_;
    Timeouts timeouts_;
    std::string caFile_;
    std::shared_ptr<Session> session_ = std::make_shared<Session>();  // main thread

    // Worker state.
    std::string player_;
    std::string secret_;
    std::int64_t clockOffset_ = 0;  // the server's clock less ours, in seconds, once a refusal said it
    bool warned_ = false;

    std::unique_ptr<HttpExchanges> net_ = HttpExchanges::Make();

    mutable std::mutex lock_;
    std::condition_variable wake_;  // the worker: a job or the end
    std::deque<Job> jobs_;
    std::size_t running_ = 0;
    std::string name_ = DEFAULT_NAME;
    bool stopping_ = false;
    std::thread worker_;  // when the exchanges block
};

}  // namespace crisp
