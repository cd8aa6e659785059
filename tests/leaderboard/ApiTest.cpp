// The leaderboard API on both stores: a real SQLite file, and a real redis-server that the
// test starts on a free loopback port. Players submit only for themselves, only bests are
// kept, impossible scores and bad input are refused with a reason, floods get 429; a store
// that cannot write or cannot be reached gets 503, and nothing is acknowledged that the
// store does not hold.
#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>

#include <nlohmann/json.hpp>

#include "Api.h"
#include "FullDisk.h"
#include "LeaderboardTestSupport.h"
#include "common/Playback.h"

namespace crisp::leaderboard {
namespace {

using Json = nlohmann::json;
constexpr std::int64_t T0 = 1767225600;  // 2026-01-01 00:00 UTC, a Thursday

// One for the tests, as the server has one: a process plays one game at a time.
Verifier& TheVerifier() {
    static Verifier verifier;
    return verifier;
}

// Fifteen seconds of a steady player's game, recorded through the input as the game
// records one.
const Replay& Genuine() {
    static const Replay replay = [] {
        playback::SteadyGame game;
        game.seed = 7;
        game.frames = 900;
        return playback::RecordSteadyGame(game);
    }();
    return replay;
}

std::string Base64(const Bytes& bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();
    return out;
}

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
        options.verifier = &TheVerifier();
        api = std::make_unique<Api>(*store, options);
    }

    // The store opened again, and a server that has just started (no player cached).
    void Reopen() {
        api.reset();
        std::string error;
        store.reset();
        store = redis ? OpenRedis("127.0.0.1", redis->port(), "t:", error)
                      : OpenSqlite(folder.path() + "board.sqlite", error);
        ASSERT_TRUE(store) << error;
        ApiOptions options;
        options.now = [this] { return now; };
        api = std::make_unique<Api>(*store, options);
    }
    void RedisCli(const std::string& command) {
        const std::string line = "redis-cli -p " + std::to_string(redis->port()) + " " + command + " > /dev/null";
        ASSERT_EQ(std::system(line.c_str()), 0) << line;
    }

    Response Call(const std::string& method, const std::string& path, const std::string& body = {},
                  const std::string& auth = {}, const std::string& address = "127.0.0.1") {
        Request r = At(method, path);
        r.body = body;
        r.authorization = auth.empty() ? "" : Sign(auth, method, path, body, now);
        r.address = address;
        return api->Handle(r);
    }
    // A request of `method` for `target` (a path and its query).
    static Request At(const std::string& method, const std::string& target) {
        Request r;
        r.method = method;
        r.target = target;
        const auto q = target.find('?');
        r.path = target.substr(0, q);
        if (q != std::string::npos) {
            std::string rest = target.substr(q + 1);
            while (!rest.empty()) {
                const auto amp = rest.find('&');
                const std::string kv = rest.substr(0, amp);
                const auto eq = kv.find('=');
                r.query.emplace(kv.substr(0, eq), eq == std::string::npos ? "" : kv.substr(eq + 1));
                rest = amp == std::string::npos ? "" : rest.substr(amp + 1);
            }
        }
        return r;
    }
    // A request as it came, with the Authorization header given whole.
    Response Send(const std::string& method, const std::string& target, const std::string& body,
                  const std::string& authorization) {
        Request r = At(method, target);
        r.body = body;
        r.authorization = authorization;
        r.address = "127.0.0.1";
        return api->Handle(r);
    }
    // The header that signs a request of `who` ("id:secret") made at `at`, with a fresh nonce.
    static std::string Sign(const std::string& who, const std::string& method, const std::string& target,
                            const std::string& body, std::int64_t at) {
        const auto colon = who.find(':');
        unsigned char n[16];
        randombytes_buf(n, sizeof n);
        char hex[33];
        sodium_bin2hex(hex, sizeof hex, n, sizeof n);
        return Api::SignedAuthorization(who.substr(0, colon), colon == std::string::npos ? "" : who.substr(colon + 1),
                                        method, target, body, at, hex);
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
    Response SubmitReplay(const std::string& who, std::int64_t score, const std::string& replay) {
        return Call("POST", "/v1/scores", Json{{"score", score}, {"replay", replay}}.dump(), who);
    }
    Json Rows(const std::string& target) {
        Response r = Call("GET", target);
        EXPECT_EQ(r.status, 200) << target << ": " << r.body;
        return Json::parse(r.body)["rows"];
    }

    test::Folder folder;
    std::unique_ptr<test::RedisServer> redis;
    std::unique_ptr<test::FullDisk> disk;  // outlives the store that writes through it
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
        {"POST", "/v1/players", R"({"name": "a\u0085b"})", 400, "control"},
        {"POST", "/v1/players", R"({"name": "a\u2028b"})", 400, "control"},
        {"POST", "/v1/players", R"({"name": "evil\u202egnp.exe"})", 400, "control"},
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

// Servers on one Redis hold one limit between them (the counts are in Redis, and go with
// their minute); on SQLite each server counts its own. A Redis that refuses writes leaves
// each server counting on its own, not no limit at all.
TEST_P(ApiTest, ServersOnASharedStoreHoldOneLimit) {
    std::string error;
    std::unique_ptr<Store> second = redis ? OpenRedis("127.0.0.1", redis->port(), "t:", error) : nullptr;
    ASSERT_TRUE(!redis || second) << error;
    ApiOptions options;
    options.now = [this] { return now; };
    Api other(second ? *second : *store, options);
    auto top = [](Api& api, const std::string& address) {
        Request r = At("GET", "/v1/top");
        r.address = address;
        return api.Handle(r).status;
    };
    const std::string ann = Register("ann");
    now += 600;
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(top(*api, "10.2.0.1"), 200);
        ASSERT_EQ(top(other, "10.2.0.1"), 200);
    }
    EXPECT_EQ(top(other, "10.2.0.1"), redis ? 429 : 200) << "the 61st request of the minute";
    EXPECT_EQ(top(*api, "10.2.0.1"), redis ? 429 : 200);
    // A player's count is shared too, whichever addresses the requests come from.
    for (int i = 0; i < 60; ++i) {
        Request r = At("GET", "/v1/rank");
        r.authorization = Sign(ann, "GET", "/v1/rank", "", now);
        r.address = "10.3.0." + std::to_string(i);
        ASSERT_EQ((i % 2 ? *api : other).Handle(r).status, 200) << i;
    }
    Request r = At("GET", "/v1/rank");
    r.authorization = Sign(ann, "GET", "/v1/rank", "", now);
    r.address = "10.4.0.1";
    EXPECT_EQ(other.Handle(r).status, redis ? 429 : 200);
    now += 60;
    EXPECT_EQ(top(other, "10.2.0.1"), 200) << "a new minute";
    if (!redis)
        return;

    // Every count expires: the keys do not pile up minute after minute.
    redisContext* c = redisConnect("127.0.0.1", redis->port());
    ASSERT_TRUE(c && !c->err);
    auto* keys = static_cast<redisReply*>(redisCommand(c, "KEYS t:limit:*"));
    ASSERT_TRUE(keys && keys->type == REDIS_REPLY_ARRAY);
    EXPECT_GE(keys->elements, 3u);
    for (std::size_t i = 0; i < keys->elements; ++i) {
        auto* ttl = static_cast<redisReply*>(redisCommand(c, "TTL %s", keys->element[i]->str));
        EXPECT_TRUE(ttl->integer > 0 && ttl->integer <= 120) << keys->element[i]->str << " " << ttl->integer;
        freeReplyObject(ttl);
    }
    freeReplyObject(keys);
    redisFree(c);

    RedisCli("CONFIG SET maxmemory-policy noeviction");
    RedisCli("CONFIG SET maxmemory 1");
    now += 60;
    for (int i = 0; i < 60; ++i) ASSERT_EQ(top(*api, "10.5.0.1"), 200) << i;
    EXPECT_EQ(top(*api, "10.5.0.1"), 429) << "counted by the server while Redis takes no writes";
    RedisCli("CONFIG SET maxmemory 0");
}

// A full disk (SQLite's commit fails) or a Redis out of memory (its writes are refused): the
// submission is 503 with a reason, not an answer computed before the write failed, and what
// is read afterwards is what was acknowledged.
TEST_P(ApiTest, AStoreThatCannotWriteAcknowledgesNothing) {
    const std::string ann = Register("ann");
    now += 3600;
    EXPECT_EQ(Submit(ann, 5)["kept"], true);
    if (redis) {
        RedisCli("CONFIG SET maxmemory-policy noeviction");
        RedisCli("CONFIG SET maxmemory 1");
    } else {
        disk = std::make_unique<test::FullDisk>();
        Reopen();
        test::FullDisk::full = true;
    }
    Json refused = Submit(ann, 7, 503);
    ASSERT_TRUE(refused["error"].is_string()) << refused;
    EXPECT_NE(refused["error"].get<std::string>().find(redis ? "OOM" : "full"), std::string::npos) << refused;
    EXPECT_EQ(Call("POST", "/v1/players", Json{{"name", "bo"}}.dump(), {}, "10.0.0.bo").status, 503);
    Json rank = Json::parse(Call("GET", "/v1/rank", {}, ann).body);
    EXPECT_EQ(rank["score"], 5) << "read while the store cannot write: " << rank;
    EXPECT_EQ(Json::parse(Call("GET", "/v1/top").body)["rows"][0]["score"], 5);

    if (redis)
        RedisCli("CONFIG SET maxmemory 0");
    else
        test::FullDisk::full = false;
    EXPECT_EQ(Json::parse(Call("GET", "/v1/rank?board=daily", {}, ann).body)["score"], 5);
    EXPECT_EQ(Submit(ann, 7), (Json{{"kept", true}, {"best", 7}})) << "the store writes again once it has room";
    Reopen();
    EXPECT_EQ(Json::parse(Call("GET", "/v1/rank", {}, ann).body)["score"], 7);
}

// Ranks, counts, the top and the rows around a player, against counting every better row
// by hand: ties, zeros, scores far apart and players who improve (their rows move between
// the counts' buckets).
TEST_P(ApiTest, RanksAgreeWithCountingEveryBetterRow) {
    std::mt19937_64 random(7);
    std::map<std::string, std::int64_t> best;
    // Redis keeps scores as doubles, exact to 2^53; SQLite's whole int64.
    const std::int64_t top = redis ? std::int64_t{1} << 53 : INT64_MAX;
    const std::int64_t far[] = {0, 1, 15, 16, 255, 256, 65535, std::int64_t{1} << 40, top - 1, top};
    for (int i = 0; i < 300; ++i) {
        const std::string id = "p" + std::to_string(1000 + i);
        ASSERT_TRUE(store->AddPlayer({id, "P" + std::to_string(i), "h", 0}));
        for (int tries = 0; tries < 3; ++tries) {
            const std::int64_t score = i % 7 == 0 ? far[random() % 10] : static_cast<std::int64_t>(random() % 40) * 3;
            std::int64_t standing = 0;
            store->Submit(id, score, now, false, standing);
            best[id] = std::max(best[id], score);
            ASSERT_EQ(standing, best[id]);
        }
    }
    // The table's order: score down, then id (down in Redis, as ZREVRANGE has it).
    std::vector<std::pair<std::int64_t, std::string>> order;
    order.reserve(best.size());
    for (const auto& [id, score] : best) order.emplace_back(score, id);
    const bool idsDown = redis != nullptr;
    std::sort(order.begin(), order.end(), [idsDown](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : (a.second < b.second) != idsDown;
    });
    auto rankOf = [&](std::int64_t score) {
        return 1 + static_cast<int>(
                       std::count_if(best.begin(), best.end(), [&](const auto& p) { return p.second > score; }));
    };
    for (Span span : {Span::AllTime, Span::Daily, Span::Weekly}) {
        const Period period = PeriodOf(span, now);
        EXPECT_EQ(store->Count(period), 300);
        const std::vector<Row> top = store->Top(period, 100);
        ASSERT_EQ(top.size(), 100u);
        for (std::size_t i = 0; i < top.size(); ++i) {
            EXPECT_EQ(top[i].player, order[i].second);
            EXPECT_EQ(top[i].rank, rankOf(order[i].first)) << i;
        }
        for (std::size_t at : {0ul, 1ul, 57ul, 150ul, 298ul, 299ul}) {
            const std::string& id = order[at].second;
            std::optional<Row> row = store->RankOf(id, period);
            ASSERT_TRUE(row);
            EXPECT_EQ(row->rank, rankOf(best[id])) << id;
            const std::vector<Row> around = store->Around(id, period, 3);
            const std::size_t from = at >= 3 ? at - 3 : 0, to = std::min<std::size_t>(at + 4, order.size());
            ASSERT_EQ(around.size(), to - from) << id;
            for (std::size_t i = 0; i < around.size(); ++i) {
                EXPECT_EQ(around[i].player, order[from + i].second) << id;
                EXPECT_EQ(around[i].rank, rankOf(order[from + i].first)) << id << " row " << i;
                EXPECT_FALSE(around[i].name.empty());
            }
        }
    }
    EXPECT_FALSE(store->RankOf("nobody", PeriodOf(Span::AllTime, now)));
    EXPECT_TRUE(store->Around("nobody", PeriodOf(Span::AllTime, now), 3).empty());
}

// A score that comes with the replay of its game is played with the game's rules and, when
// the game ends on it, verified: the verified tables hold it, and not the scores that came
// without one (an old client's, answered as ever).
TEST_P(ApiTest, AScoreItsReplayPlaysToIsVerifiedAndTheVerifiedTablesHoldOnlySuch) {
    const Replay& genuine = Genuine();
    ASSERT_TRUE(genuine.score);
    const std::int64_t score = *genuine.score;
    ASSERT_GT(score, 10) << "the steady player scores";
    const std::string ann = Register("ann"), bo = Register("bo");
    now += 3600;
    Response verified = SubmitReplay(ann, score, Base64(genuine.Encode()));
    ASSERT_EQ(verified.status, 200) << verified.body;
    EXPECT_EQ(Json::parse(verified.body), (Json{{"kept", true}, {"best", score}, {"verified", true}}));
    EXPECT_EQ(Submit(bo, score + 5), (Json{{"kept", true}, {"best", score + 5}}));

    for (const char* board : {"alltime", "daily", "weekly"}) {
        const std::string b = std::string("board=") + board;
        Json all = Rows("/v1/top?" + b), mine = Rows("/v1/top?" + b + "&verified=1");
        ASSERT_EQ(all.size(), 2u) << board;
        EXPECT_EQ(all[0]["player"], Id(bo));
        ASSERT_EQ(mine.size(), 1u) << board;
        EXPECT_EQ(mine[0]["player"], Id(ann));
        EXPECT_EQ(mine[0]["score"], score);
        EXPECT_EQ(mine[0]["rank"], 1);
    }
    Json rank = Json::parse(Call("GET", "/v1/rank?verified=1", {}, ann).body);
    EXPECT_EQ(rank, (Json{{"rank", 1}, {"score", score}, {"ranked", true}}));
    EXPECT_EQ(Json::parse(Call("GET", "/v1/rank?board=daily&verified=1", {}, bo).body)["ranked"], false);
    EXPECT_EQ(Json::parse(Call("GET", "/v1/rank", {}, ann).body)["rank"], 2);
    Json around = Json::parse(Call("GET", "/v1/around?verified=1&n=3", {}, ann).body)["rows"];
    ASSERT_EQ(around.size(), 1u);
    EXPECT_EQ(around[0]["player"], Id(ann));
    EXPECT_EQ(Call("GET", "/v1/top?verified=yes").status, 400);
    EXPECT_EQ(Call("GET", "/v1/rank?verified=2", {}, ann).status, 400);

    // A lower score with its replay is verified and kept nowhere; bo's best is not verified.
    EXPECT_EQ(Json::parse(SubmitReplay(ann, score, Base64(genuine.Encode())).body),
              (Json{{"kept", false}, {"best", score}, {"verified", true}}));
}

// What a forger edits, and what the game would not have played, is refused with the reason,
// and nothing of it is kept.
TEST_P(ApiTest, AReplayThatIsNotTheGameOfItsScoreIsRefused) {
    const Replay& genuine = Genuine();
    const std::int64_t score = *genuine.score;
    auto edited = [&](const std::function<void(Replay&)>& edit) {
        Replay r = genuine;
        edit(r);
        return Base64(r.Encode());
    };
    // The first frame that carries a tap, and the frame three after it.
    std::size_t tap = 0;
    while (tap < genuine.frames.size() && genuine.frames[tap].events.empty()) ++tap;
    ASSERT_LT(tap + 3, genuine.frames.size());
    Bytes damaged = genuine.Encode();
    damaged.resize(damaged.size() / 2);
    struct Case {
        const char* name;
        std::int64_t submitted;
        std::string replay;
        int status;
        std::string reason;
    };
    const Case cases[] = {
        {"another score than its own", score + 1, Base64(genuine.Encode()), 422, "records a score of"},
        {"its score edited too", score + 1, edited([&](Replay& r) { r.score = score + 1; }), 422,
         "plays to a score of " + std::to_string(score)},
        {"a tap taken away", score, edited([&](Replay& r) { r.frames[tap].events.clear(); }), 422,
         "plays to a score of"},
        {"a tap moved later", score,
         edited([&](Replay& r) { std::swap(r.frames[tap].events, r.frames[tap + 3].events); }), 422,
         "plays to a score of"},
        {"slowed frames", score, edited([&](Replay& r) {
             for (ReplayFrame& f : r.frames) f.micros /= 10;
         }),
         422, "faster than any display"},
        {"a frame longer than the game steps", score, edited([&](Replay& r) { r.frames[tap].micros = 500'000; }), 422,
         "longer than the game steps one"},
        {"a frame of no time", score, edited([&](Replay& r) { r.frames[tap].micros = 0; }), 422,
         "lasts no time and does not pause"},
        {"another version", score, edited([&](Replay& r) { r.gameVersion = "0.0.0-elsewhere"; }), 422,
         "played on Crisp 0.0.0-elsewhere"},
        {"damaged", score, Base64(damaged), 422, "the replay is damaged"},
        {"not a replay", score, Base64(Bytes{'h', 'e', 'l', 'l', 'o'}), 422, "cannot be played"},
        {"the automatic tapper's", score, edited([&](Replay& r) { r.autoplay = "perfect"; }), 422, "automatic tapper"},
        {"longer than the server plays", score,
         edited([&](Replay& r) { r.frames.resize(Verifier::MAX_FRAMES + 1, r.frames.back()); }), 422,
         "more than the server plays"},
        {"not base64", score, "not base64!", 400, "base64"},
    };
    const std::string ann = Register("ann");
    now += 3600;
    for (const Case& c : cases) {
        Response r = SubmitReplay(ann, c.submitted, c.replay);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body;
        EXPECT_NE(Json::parse(r.body).value("error", "").find(c.reason), std::string::npos) << c.name << ": " << r.body;
    }
    EXPECT_TRUE(Rows("/v1/top").empty()) << "a refused submission keeps nothing";
    EXPECT_TRUE(Rows("/v1/top?verified=1").empty());
}

// A submission with its replay may be larger than any other body, up to its own limit; a
// body that large without a replay is still too large.
TEST_P(ApiTest, OnlyASubmissionCarryingItsReplayMayBeLarge) {
    const std::string ann = Register("ann");
    now += 3600;
    const std::string big(2000, 'A');
    Response unread = Call("POST", "/v1/scores", Json{{"score", 1}, {"padding", big}}.dump(), ann);
    EXPECT_EQ(unread.status, 413) << unread.body;
    Response refused = SubmitReplay(ann, 1, big);  // large, and no replay within
    EXPECT_EQ(refused.status, 422) << refused.body;
    Response over = SubmitReplay(ann, 1, std::string(ApiOptions{}.maxReplayBodyBytes, 'A'));
    EXPECT_EQ(over.status, 413) << over.body;
    EXPECT_EQ(Call("POST", "/v1/players", Json{{"name", big}}.dump()).status, 413);
}

TEST(VerifierRules, AStillFrameThatPausesTheGameAndAQuickFrameAfterALateOneAreTheGames) {
    Replay replay;
    replay.score = 3;
    replay.frames.resize(6);
    for (ReplayFrame& f : replay.frames) f.micros = 16'667;
    replay.frames[0].micros = 40;      // the start-up's
    replay.frames[2].micros = 30'000;  // late, and the next one quick: a display catching up
    replay.frames[3].micros = 3'334;
    replay.frames[4].micros = 0;  // the still frame of a pause
    replay.frames[4].events.push_back({true, {}});
    EXPECT_EQ(Verifier::Refusal(replay, 3), "");
    replay.frames[3].micros = 1'000;
    replay.frames[2].micros = 2'999;
    EXPECT_NE(Verifier::Refusal(replay, 3).find("frames 3 and 4 last 3.9 ms together"), std::string::npos)
        << Verifier::Refusal(replay, 3);
}

INSTANTIATE_TEST_SUITE_P(Stores, ApiTest, ::testing::Values("sqlite", "redis"));

// Redis killed under the server: every answer that needs it is 503 with the reason (not
// "wrong secret" for a player the server has not cached, not an empty table), and health
// says so. A Redis that comes back empty holds no player: one the server had cached is not
// taken on trust, and no row without a name turns up in the tables.
TEST_P(ApiTest, ASignedRequestIsTakenOnceWithinItsWindowAndOnlyAsSigned) {
    const std::string ann = Register("ann"), bo = Register("bo");
    now += 3600;
    const std::string body = R"({"score": 70})";
    const std::string signedOnce = Sign(ann, "POST", "/v1/scores", body, now);
    EXPECT_EQ(Send("POST", "/v1/scores", body, signedOnce).status, 200);
    for (int replay = 0; replay < 3; ++replay) {
        Response again = Send("POST", "/v1/scores", body, signedOnce);
        EXPECT_EQ(again.status, 401) << again.body;
        EXPECT_NE(again.body.find("replay"), std::string::npos) << again.body;
    }
    if (redis) {
        // Another server on the same Redis has seen the nonce too.
        ApiOptions options;
        options.now = [this] { return now; };
        Api other(*store, options);
        Request r{"POST", "/v1/scores", {}, signedOnce, body, "127.0.0.1", "/v1/scores"};
        EXPECT_EQ(other.Handle(r).status, 401);
    }

    struct Case {
        const char* what;
        std::string method, target, body, authorization;
        int status;
        const char* reason;  // a part of it
    };
    const std::string daily = "/v1/rank?board=daily";
    const Case cases[] = {
        {"a clock 59 s behind", "POST", "/v1/scores", body, Sign(ann, "POST", "/v1/scores", body, now - 59), 200, ""},
        {"a clock 59 s ahead", "POST", "/v1/scores", body, Sign(ann, "POST", "/v1/scores", body, now + 59), 200, ""},
        {"a time 61 s old", "POST", "/v1/scores", body, Sign(ann, "POST", "/v1/scores", body, now - 61), 401, "behind"},
        {"a time 61 s ahead", "POST", "/v1/scores", body, Sign(ann, "POST", "/v1/scores", body, now + 61), 401,
         "ahead"},
        {"a body changed", "POST", "/v1/scores", R"({"score": 99})", Sign(ann, "POST", "/v1/scores", body, now), 401,
         "signature"},
        {"a query changed", "GET", daily, "", Sign(ann, "GET", "/v1/rank?board=alltime", "", now), 401, "signature"},
        {"a method changed", "HEAD", "/v1/rank", "", Sign(ann, "GET", "/v1/rank", "", now), 401, "signature"},
        {"bo's key for ann", "POST", "/v1/scores", body,
         Sign(Id(ann) + bo.substr(bo.find(':')), "POST", "/v1/scores", body, now), 401, "signature"},
        {"the secret itself", "POST", "/v1/scores", body, "Bearer " + ann, 401, "Crisp-HMAC"},
        {"a nonce too short", "POST", "/v1/scores", body,
         Api::SignedAuthorization(Id(ann), ann.substr(ann.find(':') + 1), "POST", "/v1/scores", body, now, "00ff"), 401,
         "Crisp-HMAC"},
        {"a daily rank", "GET", daily, "", Sign(ann, "GET", daily, "", now), 200, ""},
    };
    for (const Case& c : cases) {
        Response r = Send(c.method, c.target, c.body, c.authorization);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        EXPECT_NE(r.body.find(c.reason), std::string::npos) << c.what << ": " << r.body;
    }
    // A request from a clock 59 s ahead is taken again 118 s later by the server's clock,
    // as one 59 s behind: its nonce is still remembered, across the server's spans.
    now += 100;
    const std::string ahead = Sign(ann, "POST", "/v1/scores", body, now + 59);
    EXPECT_EQ(Send("POST", "/v1/scores", body, ahead).status, 200);
    now += 118;
    EXPECT_EQ(Send("POST", "/v1/scores", body, ahead).status, 401);

    // A refusal for the time says the server's, so that a client can sign again with it.
    Json late = Json::parse(Send("POST", "/v1/scores", body, Sign(ann, "POST", "/v1/scores", body, now - 600)).body);
    EXPECT_EQ(late["now"], now);

    // Game builds from before signing, where the server is told to take them.
    ApiOptions options;
    options.now = [this] { return now; };
    options.acceptBearer = true;
    Api bearer(*store, options);
    Request old{"POST", "/v1/scores", {}, "Bearer " + bo, body, "127.0.0.1", "/v1/scores"};
    EXPECT_EQ(bearer.Handle(old).status, 200);
    old.authorization = "Bearer " + Id(bo) + ":nope";
    EXPECT_EQ(bearer.Handle(old).status, 401);
}

// A replay is refused before it counts: replays of a captured request do not spend the
// player's requests of the minute (each comes from another address, so that address's
// limit is not what answers).
TEST_P(ApiTest, AReplayDoesNotCountAgainstItsPlayersLimit) {
    const std::string ann = Register("ann");
    now += 3600;
    ApiOptions options;
    options.now = [this] { return now; };
    options.requestsPerMinute = 2;
    api = std::make_unique<Api>(*store, options);
    int from = 0;
    auto send = [&](const std::string& authorization) {
        Request r = At("GET", "/v1/rank");
        r.authorization = authorization;
        r.address = "192.0.2." + std::to_string(++from);
        return api->Handle(r).status;
    };
    const std::string once = Sign(ann, "GET", "/v1/rank", "", now);
    EXPECT_EQ(send(once), 200);
    for (int replay = 0; replay < 3; ++replay) EXPECT_EQ(send(once), 401);
    EXPECT_EQ(send(Sign(ann, "GET", "/v1/rank", "", now)), 200);  // the player's second
    EXPECT_EQ(send(Sign(ann, "GET", "/v1/rank", "", now)), 429);  // its third
}

using RedisGoneTest = ApiTest;
TEST_P(RedisGoneTest, IsReportedAsGoneAndAnEmptyRedisKeepsNoOneFromBefore) {
    const std::string ann = Register("ann"), bo = Register("bo");
    now += 3600;
    Submit(ann, 50);  // ann is cached from here on
    ApiOptions options;
    options.now = [this] { return now; };
    Api fresh(*store, options);  // a server that has just started: it caches nobody
    redis->Kill();

    Request rank{"GET", "/v1/rank", {}, Sign(bo, "GET", "/v1/rank", "", now), "", "10.2.0.1", "/v1/rank"};
    EXPECT_EQ(fresh.Handle(rank).status, 503);
    struct Case {
        const char* method;
        const char* path;
        std::string body, auth;
    };
    for (const Case& c : {Case{"POST", "/v1/scores", R"({"score": 60})", ann}, Case{"GET", "/v1/rank", "", ann},
                          Case{"GET", "/v1/top", "", ""}, Case{"GET", "/v1/around", "", ann},
                          Case{"POST", "/v1/players", R"({"name": "cy"})", ""}, Case{"GET", "/v1/health", "", ""}}) {
        Response r = Call(c.method, c.path, c.body, c.auth);
        EXPECT_EQ(r.status, 503) << c.path << " " << r.body;
        Json j = Json::parse(r.body, nullptr, false);
        ASSERT_TRUE(j.is_object()) << r.body;
        EXPECT_NE(j["error"].get<std::string>().find("Redis"), std::string::npos) << r.body;
    }
    EXPECT_EQ(Json::parse(Call("GET", "/v1/health").body)["ok"], false);

    ASSERT_TRUE(redis->Restart());
    Response again = Call("POST", "/v1/scores", R"({"score": 60})", ann);
    EXPECT_NE(again.status, 200) << again.body;
    EXPECT_EQ(Json::parse(Call("GET", "/v1/top").body)["rows"], Json::array()) << "a row from before the restart";
    EXPECT_EQ(Call("POST", "/v1/scores", R"({"score": 60})", ann).status, 401);
    EXPECT_EQ(Call("GET", "/v1/health").status, 200);
    const std::string cy = Register("cy");
    Submit(cy, 5);
    Json rows = Json::parse(Call("GET", "/v1/top").body)["rows"];
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "cy");
}
INSTANTIATE_TEST_SUITE_P(Redis, RedisGoneTest, ::testing::Values("redis"));

}  // namespace
}  // namespace crisp::leaderboard
