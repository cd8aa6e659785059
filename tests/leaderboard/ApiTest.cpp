// The leaderboard API on both stores: a real SQLite file, and a real redis-server that the
// test starts on a free loopback port. Players submit only for themselves, only bests are
// kept, impossible scores and bad input are refused with a reason, floods get 429.
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "Api.h"
#include "LeaderboardTestSupport.h"

namespace crisp::leaderboard {
namespace {

using Json = nlohmann::json;
constexpr std::int64_t T0 = 1767225600;  // 2026-01-01 00:00 UTC, a Thursday

class ApiTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_GE(sodium_init(), 0);
        std::string error;
        if (std::string(GetParam()) == "sqlite") {
            store = OpenSqlite(folder.path() + "board.sqlite", error);
        } else {
            redis = std::make_unique<test::RedisServer>(folder.path());
            if (!redis->running())
                GTEST_SKIP() << "redis-server could not be started: " << redis->why();
            store = OpenRedis("127.0.0.1", redis->port(), "t:", error);
        }
        ASSERT_TRUE(store) << error;
        ApiOptions options;
        options.now = [this] { return now; };
        api = std::make_unique<Api>(*store, options);
    }

    Response Call(const std::string& method, const std::string& path, const std::string& body = {},
                  const std::string& auth = {}, const std::string& address = "127.0.0.1") {
        Request r;
        r.method = method;
        const auto q = path.find('?');
        r.path = path.substr(0, q);
        if (q != std::string::npos) {
            std::string rest = path.substr(q + 1);
            while (!rest.empty()) {
                const auto amp = rest.find('&');
                const std::string kv = rest.substr(0, amp);
                const auto eq = kv.find('=');
                r.query.emplace(kv.substr(0, eq), eq == std::string::npos ? "" : kv.substr(eq + 1));
                rest = amp == std::string::npos ? "" : rest.substr(amp + 1);
            }
        }
        r.body = body;
        r.authorization = auth.empty() ? "" : "Bearer " + auth;
        r.address = address;
        return api->Handle(r);
    }
    // Registers `name`; answers "id:secret".
    std::string Register(const std::string& name) {
        Response r = Call("POST", "/v1/players", Json{{"name", name}}.dump(), {}, "10.0.0." + name);
        EXPECT_EQ(r.status, 201) << r.body;
        Json j = Json::parse(r.body);
        return j["player"].get<std::string>() + ":" + j["secret"].get<std::string>();
    }
    Json Submit(const std::string& who, std::int64_t score, int status = 200) {
        Response r = Call("POST", "/v1/scores", Json{{"score", score}}.dump(), who);
        EXPECT_EQ(r.status, status) << r.body;
        return Json::parse(r.body);
    }
    static std::string Id(const std::string& who) { return who.substr(0, who.find(':')); }

    test::Folder folder;
    std::unique_ptr<test::RedisServer> redis;
    std::unique_ptr<Store> store;
    std::unique_ptr<Api> api;
    std::int64_t now = T0 + std::int64_t{12} * 3600;
};

TEST_P(ApiTest, OnlyABestIsKeptAndTheTablesRankTies) {
    const std::string ann = Register("ann"), bo = Register("bo"), cy = Register("cy");
    now += 3600;  // an hour of play allows far more than these
    EXPECT_EQ(Submit(ann, 40)["kept"], true);
    EXPECT_EQ(Submit(ann, 30)["kept"], false);
    EXPECT_EQ(Submit(ann, 30)["best"], 40);
    Submit(bo, 40);
    Submit(cy, 90);
    Json rank = Json::parse(Call("GET", "/v1/rank?board=alltime", {}, bo).body);
    EXPECT_EQ(rank["rank"], 2) << "tied with ann behind cy";
    EXPECT_EQ(rank["score"], 40);
    Json top = Json::parse(Call("GET", "/v1/top?n=2").body)["rows"];
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]["name"], "cy");
    EXPECT_EQ(top[1]["rank"], 2);
    Json around = Json::parse(Call("GET", "/v1/around?n=1", {}, cy).body)["rows"];
    ASSERT_EQ(around.size(), 2u);
    EXPECT_EQ(around[0]["player"], Id(cy));

    now += 86400;  // the next day: yesterday's bests are not today's
    Json unranked = Json::parse(Call("GET", "/v1/rank?board=daily", {}, cy).body);
    EXPECT_EQ(unranked["ranked"], false);
    EXPECT_EQ(unranked["rank"], 1) << "an empty day: first, with no score";
    EXPECT_EQ(Json::parse(Call("GET", "/v1/rank?board=weekly", {}, cy).body)["rank"], 1);
    Submit(bo, 5);
    EXPECT_EQ(Json::parse(Call("GET", "/v1/rank?board=daily", {}, bo).body)["rank"], 1);
    EXPECT_EQ(Json::parse(Call("GET", "/v1/rank?board=daily", {}, cy).body)["rank"], 2) << "after bo, who has a score";
    EXPECT_EQ(Json::parse(Call("GET", "/v1/rank?board=alltime", {}, bo).body)["score"], 40);
    now += std::int64_t{4} * 86400;  // Monday: a new week
    EXPECT_EQ(Json::parse(Call("GET", "/v1/rank?board=weekly", {}, cy).body)["ranked"], false);
}

// A server that has just started knows no player: its first rank read fetches the player
// and the rank together, and the rank reaches only the player whose secret matches. A
// Redis that has lost its scripts (SCRIPT FLUSH) still takes scores and answers ranks.
TEST_P(ApiTest, AFreshServerAnswersRanksAndScoresFromTheStoreAlone) {
    const std::string ann = Register("ann"), bo = Register("bo");
    now += 3600;
    Submit(ann, 50);
    Submit(bo, 70);
    if (redis) {
        const std::string flush = "redis-cli -p " + std::to_string(redis->port()) + " SCRIPT FLUSH > /dev/null";
        ASSERT_EQ(std::system(flush.c_str()), 0);
    }
    ApiOptions options;
    options.now = [this] { return now; };
    api = std::make_unique<Api>(*store, options);

    Response wrong = Call("GET", "/v1/rank", {}, Id(ann) + ":" + std::string(64, '0'));
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(wrong.body.find("rank"), std::string::npos) << wrong.body;
    Json rank = Json::parse(Call("GET", "/v1/rank", {}, ann).body);
    EXPECT_EQ(rank["rank"], 2);
    EXPECT_EQ(rank["score"], 50);
    EXPECT_EQ(Call("GET", "/v1/rank?board=yearly", {}, bo).status, 400);
    EXPECT_EQ(Json::parse(Call("GET", "/v1/rank?board=daily", {}, bo).body)["rank"], 1);

    EXPECT_EQ(Submit(ann, 80), (Json{{"kept", true}, {"best", 80}}));
    EXPECT_EQ(Submit(ann, 60), (Json{{"kept", false}, {"best", 80}}));
    EXPECT_EQ(Json::parse(Call("GET", "/v1/rank?board=weekly", {}, ann).body)["rank"], 1);
}

TEST_P(ApiTest, AScoreTheGameCannotMakeInThePlayersTimeIsRefused) {
    const std::string ann = Register("ann");
    const ScoreRules rules = ScoreRules::OfGame();
    EXPECT_EQ(rules.maxPointsPerTap, 10);
    EXPECT_EQ(Submit(ann, rules.Ceiling(0))["kept"], true);  // one tap's worth at once
    Submit(ann, rules.Ceiling(0) + 1, 422);
    Submit(ann, -1, 422);
    now += 60;
    EXPECT_EQ(Submit(ann, rules.Ceiling(60))["kept"], true);
    Submit(ann, rules.Ceiling(60) + 1, 422);
    Response huge = Call("POST", "/v1/scores", R"({"score": 18446744073709551615})", ann);
    EXPECT_EQ(huge.status, 422) << huge.body;
}

TEST_P(ApiTest, APlayerSubmitsOnlyForItself) {
    const std::string ann = Register("ann"), bo = Register("bo");
    const std::string forged = Id(bo) + ":" + ann.substr(ann.find(':') + 1);  // bo's id, ann's secret
    struct Case {
        std::string auth;
        int status;
    };
    for (const Case& c : {Case{forged, 401}, Case{Id(bo) + ":", 401}, Case{"nobody:x", 401}, Case{"", 401},
                          Case{std::string(100, 'a') + ":" + std::string(200, 'b'), 401}}) {
        EXPECT_EQ(Call("POST", "/v1/scores", R"({"score": 1})", c.auth).status, c.status) << c.auth;
    }
    Request r;
    r.method = "POST";
    r.path = "/v1/scores";
    r.body = R"({"score": 1})";
    r.authorization = "Basic " + bo;
    EXPECT_EQ(api->Handle(r).status, 401);
    EXPECT_EQ(Json::parse(Call("GET", "/v1/rank", {}, bo).body)["ranked"], false) << "bo's row was reached";
}

TEST_P(ApiTest, BadInputGetsItsReason) {
    const std::string ann = Register("ann");
    struct Case {
        const char* method;
        const char* path;
        std::string body;
        int status;
        const char* reason;  // a part of it
    };
    const Case cases[] = {
        {"POST", "/v1/scores", "{bad", 400, "not JSON"},
        {"POST", "/v1/scores", "[1]", 400, "object"},
        {"POST", "/v1/scores", R"({"score": "12"})", 400, "integer"},
        {"POST", "/v1/scores", R"({"score": 1.5})", 400, "integer"},
        {"POST", "/v1/scores", R"({})", 400, "integer"},
        {"POST", "/v1/players", R"({"name": 7})", 400, "string"},
        {"POST", "/v1/players", R"({"name": ""})", 400, "1 to 24"},
        {"POST", "/v1/players", R"({"name": "a\u0007b"})", 400, "control"},
        {"POST", "/v1/players", "{\"name\": \"\xff\xfe\"}", 400, "JSON"},
        {"POST", "/v1/players", std::string(2000, ' '), 413, "larger"},
        {"GET", "/v1/top?n=0", "", 400, "1 to 100"},
        {"GET", "/v1/top?n=1e3", "", 400, "1 to 100"},
        {"GET", "/v1/top?board=monthly", "", 400, "alltime"},
        {"GET", "/v1/scores", "", 405, "POST"},
        {"GET", "/v1/nothing", "", 404, "no such"},
    };
    for (const Case& c : cases) {
        Response r = Call(c.method, c.path, c.body, ann);
        EXPECT_EQ(r.status, c.status) << c.path << " " << c.body;
        EXPECT_NE(r.body.find(c.reason), std::string::npos) << r.body;
    }
}

TEST_P(ApiTest, MoreThanSixtyRequestsAMinuteFromAPlayerOrAnAddressGet429) {
    const std::string ann = Register("ann");
    now += 600;
    int refused = 0, retryAfter = 0;
    for (int i = 0; i < 70; ++i) {
        // Each from another address: the player's own count stops it.
        Response r = Call("GET", "/v1/rank", {}, ann, "10.1.0." + std::to_string(i));
        if (r.status == 429) {
            ++refused;
            retryAfter = r.retryAfter;
        }
    }
    EXPECT_EQ(refused, 10);
    EXPECT_GT(retryAfter, 0);
    EXPECT_LE(retryAfter, 60);
    for (int i = 0; i < 61; ++i) Call("GET", "/v1/top", {}, {}, "10.9.9.9");
    EXPECT_EQ(Call("GET", "/v1/top", {}, {}, "10.9.9.9").status, 429);
    EXPECT_EQ(Call("GET", "/v1/top", {}, {}, "10.9.9.8").status, 200);
    now += 60;  // a new minute
    EXPECT_EQ(Call("GET", "/v1/rank", {}, ann, "10.1.0.1").status, 200);
}

INSTANTIATE_TEST_SUITE_P(Stores, ApiTest, ::testing::Values("sqlite", "redis"));

}  // namespace
}  // namespace crisp::leaderboard
