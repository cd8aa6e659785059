// The leaderboard client against servers a test scripts: answers of the wrong type or
// range sign the player out with one line and never end the client's thread; a server
// that trickles its answer is cut at the request's deadline and at the close; each server
// has its identity, the single file of earlier versions goes to the server it was made
// for, and a server that forgot the player gets a new registration; the player's name is
// sent, and a server's refusal of it is kept for the settings to show. Over https the
// server's certificate must come from a trusted CA and name the host, and a server that
// stalls in the handshake or the answer is still cut at the deadline and at the close.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/replay/Replay.h"
#include "platform/services/MainThread.h"
#include "state/services/LeaderboardClient.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

using Status = GameServices::SignInStatus;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

// A server on a loopback port that answers like crisp-leaderboard, but as the test says:
// a path given an answer in `fixed` gets that answer, and a path in `trickled` sends its
// answer's body a byte a second. It forgets its players when told. Given a certificate
// and its key (PEM files), it serves https.
class ScriptedServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
    };
    explicit ScriptedServer(const std::string& certificate = {}, const std::string& key = {})
        : server_(certificate.empty() ? std::make_unique<httplib::Server>()
                                      : std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str())),
          scheme_(certificate.empty() ? "http://" : "https://") {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); };
        server_->Get(".*", handle);
        server_->Post(".*", handle);
        port_ = server_->bind_to_any_port("127.0.0.1");
        serving_ = std::thread([this] { server_->listen_after_bind(); });
    }
    ~ScriptedServer() {
        closing_ = true;
        server_->stop();
        serving_.join();
    }
    std::string url(const std::string& host = "127.0.0.1") const {
        return scheme_ + host + ":" + std::to_string(port_);
    }

    void Fix(const std::string& path, Reply reply) {
        std::lock_guard<std::mutex> guard(lock_);
        fixed_[path] = std::move(reply);
    }
    void Trickle(const std::string& path) {
        std::lock_guard<std::mutex> guard(lock_);
        trickled_.insert(path);
    }
    void Forget() {
        std::lock_guard<std::mutex> guard(lock_);
        players_.clear();
    }
    // Each request as "PATH NAME" (the name a registration sent) or "PATH PLAYER" (the
    // player a request signed for), in order.
    std::vector<std::string> Asked() const {
        std::lock_guard<std::mutex> guard(lock_);
        return asked_;
    }
    // The bodies of the submissions, in order.
    std::vector<Json> Submissions() const {
        std::lock_guard<std::mutex> guard(lock_);
        return submissions_;
    }
    bool WasAsked(const std::string& path) const {
        for (const std::string& a : Asked())
            if (a.rfind(path, 0) == 0)
                return true;
        return false;
    }

private:
    void Serve(const httplib::Request& req, httplib::Response& res) {
        std::unique_lock<std::mutex> guard(lock_);
        const std::string auth = req.get_header_value("Authorization");
        // The player a request signs for: "Crisp-HMAC player=ID, ts=..., ..." (the signature
        // itself is the server's to check, not this script's).
        std::string player;
        if (const auto at = auth.find("player="); at != std::string::npos)
            player = auth.substr(at + 7, auth.find(',', at) - at - 7);
        Json body = Json::parse(req.body, nullptr, false);
        const std::string name = body.is_object() ? body.value("name", "") : "";
        asked_.push_back(req.path + " " + (req.path == "/v1/players" ? name : player));
        Reply reply;
        if (auto it = fixed_.find(req.path); it != fixed_.end()) {
            reply = it->second;
        } else if (req.path == "/v1/players") {
            const std::string id = "player" + std::to_string(++made_);
            players_.insert(id);
            reply = {201, Json{{"player", id}, {"secret", "secret" + std::to_string(made_)}}.dump()};
        } else if (!players_.count(player)) {
            reply = {401, R"({"error":"unknown player"})"};
        } else if (req.path == "/v1/sessions") {
            reply.body = Json{{"player", player}, {"since", 0}}.dump();
        } else if (req.path == "/v1/scores") {
            submissions_.push_back(body);
            reply.body = R"({"kept":true,"best":10})";
        } else if (req.path == "/v1/rank") {
            reply.body = R"({"rank":1,"score":10,"ranked":true})";
        } else {
            reply.body = Json{{"rows", {{{"rank", 1}, {"player", player}, {"name", "T"}, {"score", 10}}}}}.dump();
        }
        res.status = reply.status;
        if (!trickled_.count(req.path)) {
            res.set_content(reply.body, "application/json");
            return;
        }
        guard.unlock();
        res.set_chunked_content_provider("application/json", [this](std::size_t, httplib::DataSink& sink) {
            for (int i = 0; i < 100 && !closing_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return !closing_ && sink.write(" ", 1);
        });
    }

    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = 0;
    std::thread serving_;
    std::atomic<bool> closing_ = false;
    mutable std::mutex lock_;
    std::map<std::string, Reply> fixed_;
    std::set<std::string> trickled_;
    std::set<std::string> players_;
    std::vector<std::string> asked_;
    std::vector<Json> submissions_;
    int made_ = 0;
};

class LeaderboardClientTest : public test::TestWorld {
protected:
    ~LeaderboardClientTest() override { MainThread::Drain(); }

    // Runs the main thread's share until `done` holds or a few seconds pass.
    template <class F>
    static bool Until(F done, double seconds = 5.0) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && Clock::now() < end) {
            MainThread::Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        MainThread::Drain();
        return done();
    }
    static Status SignIn(LeaderboardClient& client) {
        std::vector<Status> heard;
        client.Authenticate(GameServices::Interactivity::CanPromptAlways, [&](Status s) { heard.push_back(s); });
        EXPECT_TRUE(Until([&] { return !heard.empty(); }));
        EXPECT_EQ(heard.size(), 1u);
        return heard.empty() ? Status::Failed : heard[0];
    }
    std::size_t LinesWith(const std::string& words) const {
        std::size_t n = 0;
        for (const std::string& line : log.Lines()) n += line.find(words) != std::string::npos;
        return n;
    }
    void Keep(const std::string& file, const std::string& text) {
        ASSERT_FALSE(Files::WriteFile(folder.path() + file, Bytes(text.begin(), text.end())));
    }
};

TEST_F(LeaderboardClientTest, AnAnswerOfTheWrongTypeOrRangeSignsOutWithOneLineAndTheClientGoesOn) {
    enum class Ask { SignIn, Score, Rank, Table };
    const struct {
        const char* what;
        const char* path;
        const char* body;
        Ask ask;
    } cases[] = {
        {"an id that is a number", "/v1/players", R"({"player":5,"secret":"s"})", Ask::SignIn},
        {"a secret that would split the header", "/v1/players", R"({"player":"p","secret":"s\r\nX: 1"})", Ask::SignIn},
        {"a registration that is a list", "/v1/players", R"(["p","s"])", Ask::SignIn},
        {"a session for someone else", "/v1/sessions", R"({"player":"nobody","since":0})", Ask::SignIn},
        {"a time that is text", "/v1/sessions", R"({"player":"player1","since":"now"})", Ask::SignIn},
        {"a rank that is a word", "/v1/rank", R"({"rank":"first","score":1,"ranked":true})", Ask::Rank},
        {"a rank of zero", "/v1/rank", R"({"rank":0,"score":1,"ranked":true})", Ask::Rank},
        {"a rank past an int", "/v1/rank", R"({"rank":4294967296,"score":1,"ranked":true})", Ask::Rank},
        {"kept as a string", "/v1/scores", R"({"kept":"yes","best":1})", Ask::Score},
        {"a negative best", "/v1/scores", R"({"kept":true,"best":-1})", Ask::Score},
        {"a name that is a number", "/v1/top", R"({"rows":[{"rank":1,"player":"p","name":7,"score":1}]})", Ask::Table},
        {"rows that are no list", "/v1/around", R"({"rows":"none"})", Ask::Table},
        {"a body that is not JSON", "/v1/top", "<html>", Ask::Table},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        test::TempFolder data;
        ScriptedServer server;
        LeaderboardClient client(server.url(), data.path(), {300, 1000, 2000});
        if (c.ask == Ask::SignIn) {
            server.Fix(c.path, {200, c.body});
            EXPECT_EQ(SignIn(client), Status::InternalError);
            if (std::string(c.path) == "/v1/players") {
                EXPECT_FALSE(Files::Exists(LeaderboardClient::IdentityPath(data.path(), server.url())))
                    << "nonsense was kept as the identity";
            }
        } else {
            ASSERT_EQ(SignIn(client), Status::Success);
            server.Fix(c.path, {200, c.body});
            int answers = 0;
            if (c.ask == Ask::Score) {
                client.ReportScore(10, "board", [&](bool ok) { answers += ok ? 100 : 1; });
            } else if (c.ask == Ask::Rank) {
                client.LoadPlayerScore("board", [&](GameServices::Score s) { answers += s.rank == -1 ? 1 : 100; });
            } else {
                client.LoadTable("board", GameServices::TimeSpan::AllTime, 5, 2,
                                 [&](const GameServices::Table& t) { answers += t.ok ? 100 : 1; });
            }
            ASSERT_TRUE(Until([&] { return answers > 0; }));
            EXPECT_EQ(answers, 1) << "the nonsense was taken as an answer";
        }
        EXPECT_FALSE(client.IsAuthenticated());
        EXPECT_EQ(LinesWith("answered nonsense"), 1u);
        EXPECT_EQ(log.Lines().size(), 1u);
        // The thread is still there: the next sign-in is asked and answered.
        const std::size_t asked = server.Asked().size();
        SignIn(client);
        EXPECT_GT(server.Asked().size(), asked);
    }
}

TEST_F(LeaderboardClientTest, ATrickledAnswerIsCutAtTheDeadlineAndTheCloseDoesNotWaitForIt) {
    ScriptedServer server;
    server.Trickle("/v1/players");
    {
        LeaderboardClient client(server.url(), folder.path(), {1000, 1500, 1000});
        const auto start = Clock::now();
        EXPECT_EQ(SignIn(client), Status::NetworkError);
        const auto took = Clock::now() - start;
        EXPECT_GE(took, std::chrono::milliseconds(900));
        EXPECT_LT(took, std::chrono::seconds(3)) << "a byte a second kept the request alive";
        EXPECT_EQ(LinesWith("no whole answer within 1000 ms"), 1u);
    }

    // The game's own deadline is 5 s; the close cuts the request long before.
    std::vector<Status> heard;
    auto client = std::make_unique<LeaderboardClient>(server.url(), folder.path());
    client->Authenticate(GameServices::Interactivity::CanPromptAlways, [&](Status s) { heard.push_back(s); });
    ASSERT_TRUE(Until([&] { return server.WasAsked("/v1/players"); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // a byte or so has come
    const auto start = Clock::now();
    client.reset();
    const auto closed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("the client closed in %.1f ms with a trickled answer under way\n", closed);
    EXPECT_LT(closed, 1000.0);
    MainThread::Drain();
    EXPECT_EQ(heard, std::vector<Status>{Status::NetworkError}) << "the cut request was not answered once";
}

// A loopback port whose queue of connections is full, so that a connection to it waits
// unanswered (httplib.h brings the sockets).
class FullQueue {
public:
    FullQueue() {
        listening_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(listening_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listening_, 0) != 0 ||
            ::getsockname(listening_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        // Connections until one is left waiting: the queue is full from then on.
        for (int i = 0; i < 16; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            fillers_.push_back(c);
            if (::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
                continue;  // taken at once: there was room
            fd_set writable;
            FD_ZERO(&writable);
            FD_SET(c, &writable);
            timeval wait{0, 200000};
            if (::select(c + 1, nullptr, &writable, nullptr, &wait) == 0) {
                port_ = ntohs(a.sin_port);
                return;
            }
        }
    }
    ~FullQueue() {
        for (int c : fillers_) ::close(c);
        ::close(listening_);
    }
    int port() const { return port_; }  // 0 when the queue would not fill

private:
    int listening_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

TEST_F(LeaderboardClientTest, TheCloseCutsAConnectionThatIsStillBeingMade) {
    FullQueue queue;
    if (queue.port() == 0)
        GTEST_SKIP() << "this system answers every connection";
    std::vector<Status> heard;
    auto client =
        std::make_unique<LeaderboardClient>("http://127.0.0.1:" + std::to_string(queue.port()), folder.path());
    client->Authenticate(GameServices::Interactivity::CanPromptAlways, [&](Status s) { heard.push_back(s); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(client->Busy(), 1u) << "the connection was not left waiting";
    const auto start = Clock::now();
    client.reset();
    const auto closed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("the client closed in %.1f ms with its connection still being made\n", closed);
    EXPECT_LT(closed, 1000.0);
    MainThread::Drain();
    EXPECT_EQ(heard, std::vector<Status>{Status::NetworkError});
}

TEST_F(LeaderboardClientTest, EachServerHasItsOwnIdentityAndTheOldFileGoesToTheServerItWasMadeFor) {
    ScriptedServer first, second;
    Keep(LeaderboardClient::IDENTITY_FILE, R"({"player":"old","secret":"oldsecret"})");
    first.Fix("/v1/sessions", {200, R"({"player":"old","since":0})"});
    {
        // The old file, which records no server, is the first server's.
        LeaderboardClient client(first.url(), folder.path());
        EXPECT_EQ(SignIn(client), Status::Success);
        EXPECT_FALSE(first.WasAsked("/v1/players")) << "an existing player lost the id";
        EXPECT_EQ(first.Asked().back(), "/v1/sessions old");
    }
    {
        // The second server never sees it.
        LeaderboardClient client(second.url(), folder.path());
        EXPECT_EQ(SignIn(client), Status::Success);
        for (const std::string& asked : second.Asked()) EXPECT_FALSE(asked.ends_with(" old")) << asked;
        EXPECT_EQ(second.Asked().front(), "/v1/players TOASTER");
    }
    EXPECT_FALSE(Files::Exists(folder.path() + LeaderboardClient::IDENTITY_FILE));
    EXPECT_TRUE(Files::Exists(LeaderboardClient::IdentityPath(folder.path(), first.url())));
    EXPECT_TRUE(Files::Exists(LeaderboardClient::IdentityPath(folder.path(), second.url())));
    EXPECT_EQ(LeaderboardClient::IdentityPath(folder.path(), "http://Host:80/"),
              LeaderboardClient::IdentityPath(folder.path(), "http://host"));

    // An old file that records its server is that server's alone, even when another asks first.
    test::TempFolder other;
    ScriptedServer third;
    const std::string kept = R"({"url":")" + first.url() + R"(","player":"old","secret":"oldsecret"})";
    ASSERT_FALSE(Files::WriteFile(other.path() + LeaderboardClient::IDENTITY_FILE, Bytes(kept.begin(), kept.end())));
    LeaderboardClient client(third.url(), other.path());
    EXPECT_EQ(SignIn(client), Status::Success);
    EXPECT_EQ(third.Asked().front(), "/v1/players TOASTER");
    EXPECT_TRUE(Files::Exists(LeaderboardClient::IdentityPath(other.path(), first.url())));
}

TEST_F(LeaderboardClientTest, AServerThatForgotThePlayerGetsANewRegistrationAndTheBestOffered) {
    ScriptedServer server;
    int offered = 0;
    {
        LeaderboardClient client(server.url(), folder.path());
        client.SetOnRegistered([&] { ++offered; });
        ASSERT_EQ(SignIn(client), Status::Success);
        EXPECT_EQ(offered, 1) << "a new player's best waits for the next scene";
    }
    server.Forget();  // its store started afresh
    log.Clear();
    LeaderboardClient client(server.url(), folder.path());
    client.SetOnRegistered([&] { ++offered; });
    EXPECT_EQ(SignIn(client), Status::Success);
    EXPECT_TRUE(client.IsAuthenticated());
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(LinesWith("does not know this player; registering again"), 1u);
    const std::vector<std::string> asked = server.Asked();
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ(asked[asked.size() - 3], "/v1/sessions player1");
    EXPECT_EQ(asked[asked.size() - 2], "/v1/players TOASTER");
    EXPECT_EQ(asked.back(), "/v1/sessions player2");
    Files::ReadResult read = Files::ReadFile(LeaderboardClient::IdentityPath(folder.path(), server.url()));
    EXPECT_NE(std::string(read.bytes.begin(), read.bytes.end()).find("player2"), std::string::npos);
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;

    // A server that refuses the new player too is not asked again and again.
    server.Forget();
    server.Fix("/v1/players", {503, R"({"error":"full"})"});
    const std::size_t before = server.Asked().size();
    LeaderboardClient third(server.url(), folder.path());
    EXPECT_NE(SignIn(third), Status::Success);
    EXPECT_EQ(server.Asked().size(), before + 2) << "a session and one registration";
}

TEST_F(LeaderboardClientTest, TheChosenNameIsSentAndARefusalOfItIsKept) {
    ScriptedServer server;
    server.Fix("/v1/players", {400, R"({"error":"'name' must be 1 to 24 bytes of UTF-8"})"});
    LeaderboardClient client(server.url(), folder.path());
    client.SetPlayerName("Crème brûlée");
    EXPECT_EQ(SignIn(client), Status::Failed);
    EXPECT_EQ(client.NameRefusal(), "'name' must be 1 to 24 bytes of UTF-8");
    EXPECT_EQ(server.Asked().back(), "/v1/players Crème brûlée");
    EXPECT_EQ(LinesWith("refused the name 'Crème brûlée'"), 1u);

    server.Fix("/v1/players", {201, R"({"player":"p9","secret":"s9"})"});
    server.Fix("/v1/sessions", {200, R"({"player":"p9","since":0})"});
    client.SetPlayerName("A name far longer than the twenty-four bytes kept");
    EXPECT_EQ(SignIn(client), Status::Success);
    EXPECT_EQ(client.NameRefusal(), "");
    EXPECT_EQ(server.Asked()[1], "/v1/players A name far longer than t");
}

TEST_F(LeaderboardClientTest, AScoreGoesWithTheReplayOfTheGameThatSetItWhenTheGameKeptOne) {
    ScriptedServer server;
    LeaderboardClient client(server.url(), folder.path());
    ASSERT_EQ(SignIn(client), Status::Success);
    const std::string kept = ReplayShelf::Folder() + "record-10" + Replay::EXTENSION;
    ASSERT_TRUE(Files::MakeFolders(ReplayShelf::Folder()));
    ASSERT_TRUE(Files::WriteAtomic(kept, Bytes{'C', 'R', 'I', 'S', 'P', 'R', 'E', 'C', 1}));
    // Too large for the server to take: the score goes alone.
    ASSERT_TRUE(Files::WriteAtomic(ReplayShelf::Folder() + "record-12" + Replay::EXTENSION,
                                   Bytes(LeaderboardClient::MAX_REPLAY_BYTES + 1, 7)));
    int answers = 0;
    for (std::int64_t score : {10, 11, 12}) client.ReportScore(score, "board", [&](bool ok) { answers += ok; });
    ASSERT_TRUE(Until([&] { return answers == 3; }));
    const std::vector<Json> sent = server.Submissions();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], (Json{{"score", 10}, {"replay", "Q1JJU1BSRUMB"}}));
    EXPECT_EQ(sent[1], (Json{{"score", 11}})) << "no replay was kept of an 11";
    EXPECT_EQ(sent[2], (Json{{"score", 12}}));
}

TEST(LeaderboardIdentityTest, EachServerHasOneFileAndHttpAndHttpsOfAHostAreTwoServers) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"http://Scores.example.com/", "http://scores.example.com:80", true},
        {"https://scores.example.com", "https://SCORES.example.com:443/", true},
        {"http://scores.example.com", "https://scores.example.com", false},
        {"http://scores.example.com:443", "https://scores.example.com", false},
        {"http://scores.example.com:8443", "https://scores.example.com:8443", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeaderboardClient::IdentityPath("/d/", c.a) == LeaderboardClient::IdentityPath("/d/", c.b), c.same)
            << c.a << " and " << c.b;
    // An http server's file is still the one earlier versions kept for it.
    EXPECT_EQ(LeaderboardClient::IdentityPath("/d/", "http://127.0.0.1:8080"),
              "/d/leaderboard-identity-127.0.0.1_8080.json");
}

// A CA of the tests' own and a certificate it signed for "localhost" and no other name,
// made once with the openssl command.
struct TestCa {
    test::TempFolder folder;
    std::string ca = folder.path() + "ca.pem";
    std::string certificate = folder.path() + "server.pem";
    std::string key = folder.path() + "server.key";
    bool made = false;
    TestCa() {
        const std::string newKey = "openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes ";
        const std::string commands =
            "cd '" + folder.path() + "' && " + newKey +
            "-x509 -days 2 -subj '/CN=Crisp test CA' -keyout ca.key -out ca.pem" + " && " + newKey +
            "-subj '/CN=Crisp test server' -keyout server.key -out server.csr" +
            " && echo subjectAltName=DNS:localhost > server.ext" +
            " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2" +
            " -extfile server.ext -out server.pem";
        made = std::system(("(" + commands + ") >/dev/null 2>&1").c_str()) == 0;
    }
};

const TestCa& Ca() {
    static const TestCa ca;
    return ca;
}

TEST_F(LeaderboardClientTest, OverHttpsOnlyACertificateFromATrustedCaForTheHostIsTaken) {
    const TestCa& ca = Ca();
    ASSERT_TRUE(ca.made) << "the openssl command did not make the test's certificates";
    ScriptedServer server(ca.certificate, ca.key);
    const struct {
        const char* what;
        std::string url;
        std::string trusted;
        std::string why;  // the log line's reason (its start); "": signed in
    } cases[] = {
        {"its CA trusted", server.url("localhost"), ca.ca, ""},
        {"its CA not trusted", server.url("localhost"), "",
         "certificate verify failed: unable to get local issuer certificate"},
        {"asked as another host", server.url("127.0.0.1"), ca.ca,
         "certificate verify failed: the certificate is not for 127.0.0.1"},
        {"its CA file missing", server.url("localhost"), ca.ca + ".gone",
         "the CA file " + ca.ca + ".gone could not be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        test::TempFolder data;
        LeaderboardClient client(c.url, data.path(), {1000, 1500, 3000}, c.trusted);
        if (c.why.empty()) {
            ASSERT_EQ(SignIn(client), Status::Success);
            int answers = 0;
            client.ReportScore(10, "board", [&](bool ok) { answers += ok ? 100 : 1; });
            ASSERT_TRUE(Until([&] { return answers > 0; }));
            EXPECT_EQ(answers, 100);
            EXPECT_EQ(server.Submissions().size(), 1u);
            continue;
        }
        // Refused, said once; the next sign-in is refused too, unsaid, and the game goes on.
        EXPECT_EQ(SignIn(client), Status::NetworkError);
        EXPECT_EQ(SignIn(client), Status::NetworkError);
        EXPECT_FALSE(client.IsAuthenticated());
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("cannot be reached (" + c.why), std::string::npos) << log.Lines()[0];
    }
    EXPECT_EQ(server.Submissions().size(), 1u) << "a refused server was sent a score";
}

// A loopback port that takes connections (the system completes them) and never says a
// word, so a TLS handshake with it waits for the server's first message.
class SilentServer {
public:
    SilentServer() {
        listening_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(listening_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(listening_, 8) == 0 &&
            ::getsockname(listening_, reinterpret_cast<sockaddr*>(&a), &size) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(listening_); }
    int port() const { return port_; }

private:
    int listening_ = -1;
    int port_ = 0;
};

TEST_F(LeaderboardClientTest, OverHttpsAServerThatStallsIsCutAtTheDeadlineAndAtTheClose) {
    const TestCa& ca = Ca();
    ASSERT_TRUE(ca.made) << "the openssl command did not make the test's certificates";
    SilentServer silent;
    ASSERT_NE(silent.port(), 0);
    ScriptedServer trickling(ca.certificate, ca.key);
    trickling.Trickle("/v1/players");
    const struct {
        const char* what;
        std::string url;
        const char* why;  // nullptr: whichever of the deadline's two watches saw it first
    } cases[] = {
        // The handshake's own wait is the connection's, which is never past the deadline.
        {"in the handshake", "https://localhost:" + std::to_string(silent.port()), nullptr},
        // A byte a second keeps every read in time: only the deadline's cut ends it.
        {"in the answer", trickling.url("localhost"), "no whole answer within 1000 ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        {
            LeaderboardClient client(c.url, folder.path(), {5000, 5000, 1000}, ca.ca);
            const auto start = Clock::now();
            EXPECT_EQ(SignIn(client), Status::NetworkError);
            const auto took = Clock::now() - start;
            EXPECT_GE(took, std::chrono::milliseconds(900));
            EXPECT_LT(took, std::chrono::milliseconds(2500));
            EXPECT_EQ(LinesWith("cannot be reached"), 1u);
            if (c.why) {
                EXPECT_EQ(LinesWith(c.why), 1u);
            }
        }
        // The game's own deadline is 5 s, the connection's 1.5; the close cuts long before.
        std::vector<Status> heard;
        auto client = std::make_unique<LeaderboardClient>(c.url, folder.path(), LeaderboardTimeouts{}, ca.ca);
        client->Authenticate(GameServices::Interactivity::CanPromptAlways, [&](Status s) { heard.push_back(s); });
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ASSERT_EQ(client->Busy(), 1u);
        const auto start = Clock::now();
        client.reset();
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
        MainThread::Drain();
        EXPECT_EQ(heard, std::vector<Status>{Status::NetworkError});
    }
}

}  // namespace
}  // namespace crisp
