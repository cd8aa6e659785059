#pragma once
// The game-services service as a client of a crisp-leaderboard server. Sign-in registers
// the player on first use of a server (an id and a secret kept in the data folder, one
// identity for each server; the secret is never logged, and after the registration never
// sent: each request is signed with a key made from it) and opens a session; scores, the
// rank and the tables are requests to the server. Requests run one after another on a
// thread of their own, each with a deadline for the whole of it, so no frame waits;
// every callback comes back once on the main thread (MainThread), with the answer or a
// failure, even after the scene that asked has gone. A server that cannot be reached is
// logged once, and the game plays signed out; so does a server that answers nonsense
// (every field of every answer is checked, LeaderboardAnswers). Closing the client cuts
// the request under way.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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

    // `url` as "http://host:port". `identityFolder` empty: the data folder.
    explicit LeaderboardClient(std::string url, std::string identityFolder = {}, Timeouts timeouts = {});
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
    using Clock = std::chrono::steady_clock;
    // What the main thread runs once a job is done.
    using Answer = std::function<void()>;
    struct Job {
        std::function<Answer()> run;  // on the worker, which the client joins as it goes
        std::function<void()> fail;   // on the main thread, when the job never runs or throws
    };
    // What the answers change on the main thread, shared with every answer posted.
    struct Session {
        bool signedIn = false;
        std::string nameRefusal;
        std::function<void()> onRegistered;
    };
    // One HTTP exchange.
    struct Reply {
        bool reached = false;  // a whole answer came
        int status = 0;
        std::string body;
        std::string why;  // when not reached
    };
    void Enqueue(Job job);
    void Worker();
    void Watch();
    // Worker thread. `auth`: signed by the player (LeaderboardClient.cpp says how).
    Reply Call(const char* method, const std::string& path, const std::string& body, bool auth);
    Reply Exchange(const char* method, const std::string& path, const std::string& body, bool auth);
    SignInStatus SignIn(bool& registered, std::string& refusal);
    SignInStatus Register(std::string& refusal);
    bool LoadIdentity();
    void Unreachable(const std::string& why);
    void Nonsense(const std::string& what, const std::string& why);
    void Say(const std::string& line);

    std::string url_;
    std::string identityFolder_;
    std::string identityPath_;
    Timeouts timeouts_;
    std::shared_ptr<Session> session_ = std::make_shared<Session>();  // main thread

    // Worker state.
    std::string player_;
    std::string secret_;
    std::int64_t clockOffset_ = 0;  // the server's clock less ours, in seconds, once a refusal said it
    bool warned_ = false;

    mutable std::mutex lock_;
    std::condition_variable wake_;   // the worker: a job or the end
    std::condition_variable watch_;  // the watch: a request begun or the end
    std::deque<Job> jobs_;
    std::size_t running_ = 0;
    std::string name_ = DEFAULT_NAME;
    bool stopping_ = false;
    bool watchEnds_ = false;
    // The request under way: its deadline, and a duplicate of its socket (ours to close),
    // which the watch shuts down when the deadline passes or the client closes.
    bool calling_ = false;
    bool timedOut_ = false;
    Clock::time_point deadline_;
    int socket_ = -1;
    std::thread worker_;
    std::thread watcher_;
};

}  // namespace crisp
