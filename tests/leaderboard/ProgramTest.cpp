// The crisp-leaderboard program as a studio runs it: its help, a clean stop on SIGTERM,
// and a SIGKILL in the middle of a stream of submissions that loses nothing it
// acknowledged.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sodium.h>

#include <atomic>
#include <map>
#include <nlohmann/json.hpp>

#include "Api.h"
#include "LeaderboardTestSupport.h"
#include "common/Playback.h"

namespace crisp::leaderboard {
namespace {

using Json = nlohmann::json;
constexpr int PLAYERS = 50;

// The header that signs a request of the filled player `i`.
std::string Auth(int i, const std::string& method, const std::string& target, const std::string& body = {}) {
    static std::atomic<int> count{0};
    char nonce[33];
    std::snprintf(nonce, sizeof nonce, "%016x%016x", static_cast<unsigned>(getpid()), static_cast<unsigned>(++count));
    return Api::SignedAuthorization("bench" + std::to_string(i), "secret" + std::to_string(i), method, target, body,
                                    static_cast<std::int64_t>(time(nullptr)), nonce);
}

class ProgramTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (std::string(GetParam()) == "redis") {
            redis = std::make_unique<test::RedisServer>(folder.path());
            if (!redis->running())
                GTEST_SKIP() << "redis-server could not be started: " << redis->why();
        }
    }
    std::vector<std::string> StoreArgs() const {
        if (redis)
            return {"--store", "redis", "--redis", "127.0.0.1:" + std::to_string(redis->port())};
        return {"--db", folder.path() + "board.sqlite"};
    }
    test::Folder folder;
    std::unique_ptr<test::RedisServer> redis;
};

TEST_P(ProgramTest, EveryAcknowledgedScoreSurvivesAKillDuringSubmissions) {
    std::vector<std::string> args = StoreArgs();
    args.insert(args.end(), {"--fill", std::to_string(PLAYERS), "--rate-limit", "0"});
    auto server = std::make_unique<test::ServerProcess>(folder.path(), args);
    ASSERT_GT(server->port(), 0) << server->Output();

    // Four clients submit rising scores; what came back 200 is acknowledged.
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::map<int, std::int64_t> acknowledged;
    std::vector<std::thread> clients;
    clients.reserve(4);
    for (int t = 0; t < 4; ++t) {
        clients.emplace_back([&, t] {
            httplib::Client c("127.0.0.1", server->port());
            c.set_read_timeout(2, 0);
            for (std::int64_t n = 1; !stop; ++n) {
                const int player = static_cast<int>((n * 4 + t) % PLAYERS);
                const std::int64_t score = 100000 + n * 4 + t;
                const std::string body = Json{{"score", score}}.dump();
                httplib::Headers h{{"Authorization", Auth(player, "POST", "/v1/scores", body)}};
                auto r = c.Post("/v1/scores", h, body, "application/json");
                if (!r)
                    break;  // killed
                if (r->status == 200) {
                    std::lock_guard<std::mutex> g(lock);
                    acknowledged[player] = std::max(acknowledged[player], score);
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(server->StopWith(SIGKILL), 128 + SIGKILL);
    stop = true;
    for (auto& c : clients) c.join();
    ASSERT_GT(acknowledged.size(), 0u);

    args = StoreArgs();
    args.push_back("--rate-limit");
    args.push_back("0");
    server = std::make_unique<test::ServerProcess>(folder.path(), args);
    ASSERT_GT(server->port(), 0) << server->Output();
    httplib::Client c("127.0.0.1", server->port());
    for (const auto& [player, score] : acknowledged) {
        auto r = c.Get("/v1/rank", httplib::Headers{{"Authorization", Auth(player, "GET", "/v1/rank")}});
        ASSERT_TRUE(r);
        EXPECT_GE(Json::parse(r->body)["score"].get<std::int64_t>(), score) << "bench" << player << " lost a score";
    }
}

TEST_P(ProgramTest, SigtermStopsCleanlyAndTheDataStays) {
    std::vector<std::string> args = StoreArgs();
    args.push_back("--fill");
    args.push_back("3");
    auto server = std::make_unique<test::ServerProcess>(folder.path(), args);
    ASSERT_GT(server->port(), 0) << server->Output();
    httplib::Client c("127.0.0.1", server->port());
    const std::string body = R"({"score": 999999})";
    auto r = c.Post("/v1/scores", httplib::Headers{{"Authorization", Auth(1, "POST", "/v1/scores", body)}}, body,
                    "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(server->StopWith(SIGTERM), 0);
    EXPECT_NE(server->Output().find("stopped"), std::string::npos);
    server = std::make_unique<test::ServerProcess>(folder.path(), StoreArgs());
    ASSERT_GT(server->port(), 0);
    httplib::Client again("127.0.0.1", server->port());
    auto rank = again.Get("/v1/rank", httplib::Headers{{"Authorization", Auth(1, "GET", "/v1/rank")}});
    ASSERT_TRUE(rank);
    EXPECT_EQ(Json::parse(rank->body)["score"], 999999);
}

// A five-minute game's replay is larger than any other body: the program takes it, plays it
// on a worker even when the loops run the API (--threads 0) and answers the score verified.
TEST_P(ProgramTest, AScoreSentWithItsReplayIsVerifiedByTheProgram) {
    playback::SteadyGame game;
    game.frames = 18'000;
    const Replay replay = playback::RecordSteadyGame(game);
    const Bytes bytes = replay.Encode();
    std::string encoded(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    encoded.pop_back();
    const std::string body = Json{{"score", *replay.score}, {"replay", encoded}}.dump();
    ASSERT_GT(body.size(), 1024u);
    std::vector<std::string> args = StoreArgs();
    for (const char* a : {"--fill", "3", "--threads", "0"}) args.push_back(a);
    test::ServerProcess server(folder.path(), args);
    ASSERT_GT(server.port(), 0) << server.Output();
    httplib::Client c("127.0.0.1", server.port());
    auto r = c.Post("/v1/scores", httplib::Headers{{"Authorization", Auth(1, "POST", "/v1/scores", body)}}, body,
                    "application/json");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(Json::parse(r->body)["verified"], true);
    auto top = c.Get("/v1/top?verified=1");
    ASSERT_TRUE(top);
    const Json rows = Json::parse(top->body)["rows"];
    ASSERT_EQ(rows.size(), 1u) << top->body;
    EXPECT_EQ(rows[0]["player"], "bench1");
    EXPECT_EQ(rows[0]["score"], *replay.score);
}

INSTANTIATE_TEST_SUITE_P(Stores, ProgramTest, ::testing::Values("sqlite", "redis"));

TEST(Program, HelpDocumentsTheApiTheStoresAndTheRules) {
    test::Folder folder;
    const std::string out = folder.path() + "help.txt";
    const std::string cmd =
        std::string(CRISP_BINARY_DIR) + "/app/crisp-leaderboard/crisp-leaderboard --help > '" + out + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    std::ifstream in(out);
    const std::string help{std::istreambuf_iterator<char>(in), {}};
    for (const char* part : {"--store sqlite|redis",
                             "--db FILE",
                             "--redis HOST:PORT",
                             "--rate-limit",
                             "/v1/scores",
                             "/v1/around",
                             "429",
                             "Retry-After",
                             "table:{alltime}",
                             "SIGTERM",
                             "Crisp-HMAC",
                             "HMAC-SHA256",
                             "--accept-bearer",
                             "--request-timeout",
                             "--max-per-address",
                             "408",
                             "--max-replay-body",
                             "\"replay\"",
                             "verified=1",
                             "table:{valltime}"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
    const std::string bad =
        std::string(CRISP_BINARY_DIR) + "/app/crisp-leaderboard/crisp-leaderboard --bogus 2>/dev/null";
    EXPECT_NE(system(bad.c_str()), 0);
}

}  // namespace
}  // namespace crisp::leaderboard
