// The Redis store: each table is one sorted set (score = best, member = player id), each
// player one hash. Key layout, with the Redis Cluster hash tag in braces:
//   <prefix>player:{<id>}          hash: name, secret, since
//   <prefix>table:{alltime}        sorted set of all-time bests
//   <prefix>table:{d<day>}         sorted set of a day's bests (days since 1970), expires after 8 days
//   <prefix>table:{w<week>}        sorted set of a week's bests (weeks from Monday), expires after 15 days
//   <prefix>table:{valltime}, {vd<day>}, {vw<week>}
//                                  the same tables of the verified scores alone
//   <prefix>nonce:{p:<id>}:<nonce> a signed request's nonce, until its window has passed
//   <prefix>limit:{<key>}:<minute> requests of an address ("a:...") or a player ("p:...") in a minute
// A player's hash lives in its own slot, and each table in the slot of its own tag, so the
// players spread over the cluster and every command touches one key (one slot). A table
// is one key: on a cluster each table is served by one node, which holds tens of millions
// of members. ZADD GT keeps a score only when it beats the best. A player's nonces share
// the slot of its request counts, so one script takes a nonce and counts the request.
// Every connection is a thread's own.
#include <hiredis/hiredis.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string_view>

#include "Store.h"

namespace crisp::leaderboard {
namespace {

constexpr int DAY_TTL = 8 * 86400;
constexpr int WEEK_TTL = 15 * 86400;
constexpr int LIMIT_TTL = 120;

struct Reply {
    redisReply* r = nullptr;
    explicit Reply(void* p) : r(static_cast<redisReply*>(p)) {}
    ~Reply() {
        if (r)
            freeReplyObject(r);
    }
    Reply(Reply&& other) noexcept : r(other.r) { other.r = nullptr; }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    bool ok() const { return r && r->type != REDIS_REPLY_ERROR; }
};

class RedisStore : public Store {
public:
    RedisStore(std::string host, int port, std::string prefix)
        : host_(std::move(host)), port_(port), prefix_(std::move(prefix)) {}
    ~RedisStore() override {
        std::lock_guard<std::mutex> guard(lock_);
        for (redisContext* c : all_) redisFree(c);
    }

    bool Load(std::string& error) {
        try {
            redisContext* c = Connection();
            Reply r(Command(c, redisCommand(c, "PING")));
            // Scripts are kept by the server for all connections: loaded once here, then
            // run by their hash, so a request sends a few bytes instead of the script.
            for (Script* script : {&submitScript_, &rankScript_, &nonceScript_}) {
                Reply sha(Command(c, redisCommand(c, "SCRIPT LOAD %s", script->text)));
                if (sha.r->type != REDIS_REPLY_STRING) {
                    error = "Redis does not take Lua scripts";
                    return false;
                }
                script->sha.assign(sha.r->str, sha.r->len);
            }
        } catch (const StoreError& e) {
            error = e.what();
            return false;
        }
        return true;
    }

    void Check() override {
        redisContext* c = Connection();
        Reply r(Command(c, redisCommand(c, "PING")));
    }

    std::uint64_t Generation() const override { return generation_.load(); }

    bool AddPlayer(const Player& p) override {
        redisContext* c = Connection();
        const std::string key = PlayerKey(p.id);
        const std::string since = std::to_string(p.since);
        Reply r(Command(c, redisCommand(c, "HSETNX %b name %b", key.data(), key.size(), p.name.data(), p.name.size())));
        if (r.r->type != REDIS_REPLY_INTEGER || r.r->integer != 1)
            return false;
        Reply s(Command(c, redisCommand(c, "HSET %b secret %b since %b", key.data(), key.size(), p.secretHash.data(),
                                        p.secretHash.size(), since.data(), since.size())));
        return true;
    }

    // SET NX with the expiry: the first server to see a nonce has it, every other refuses it.
    std::optional<bool> TakeNonce(const std::string& player, const std::string& nonce, std::int64_t until,
                                  std::int64_t now) override {
        redisContext* c = Connection();
        const std::string key = NonceKey(player, nonce);
        const std::string ttl = std::to_string(std::max<std::int64_t>(1, until - now));
        Reply r(Command(c, redisCommand(c, "SET %b 1 NX EX %b", key.data(), key.size(), ttl.data(), ttl.size())));
        return r.r->type == REDIS_REPLY_STATUS;
    }

    // The nonce and, when it is fresh, the player's count, in one script: a replay is
    // refused without counting, as when the two are asked one after the other.
    std::optional<bool> TakeNonceAndCount(const std::string& player, const std::string& nonce, std::int64_t until,
                                          std::int64_t now, const std::string& key, std::int64_t minute,
                                          std::optional<int>& count) override {
        redisContext* c = Connection();
        const std::string taken = NonceKey(player, nonce), counted = LimitKey(key, minute);
        const std::string ttl = std::to_string(std::max<std::int64_t>(1, until - now));
        const std::string limitTtl = std::to_string(LIMIT_TTL);
        Reply first(Command(c, redisCommand(c, "EVALSHA %b 2 %b %b %b %b", nonceScript_.sha.data(),
                                            nonceScript_.sha.size(), taken.data(), taken.size(), counted.data(),
                                            counted.size(), ttl.data(), ttl.size(), limitTtl.data(), limitTtl.size())));
        // A Redis that restarted has forgotten the script: it is sent whole.
        Reply r = !NoScript(first) ? std::move(first)
                                   : Command(c, redisCommand(c, "EVAL %s 2 %b %b %b %b", nonceScript_.text,
                                                             taken.data(), taken.size(), counted.data(), counted.size(),
                                                             ttl.data(), ttl.size(), limitTtl.data(), limitTtl.size()));
        if (!r.ok())
            throw StoreError(Refusal(r));
        if (r.r->type == REDIS_REPLY_NIL)
            return false;
        if (r.r->type != REDIS_REPLY_INTEGER)
            throw StoreError("Redis answered the nonce with something else");
        count = static_cast<int>(std::min<long long>(r.r->integer, INT32_MAX));
        return true;
    }

    // INCR of the key's minute, and its expiry in the same round trip: a minute's count
    // outlives the minute only as long as a clock a little off still counts into it.
    std::optional<int> CountRequest(const std::string& key, std::int64_t minute) override {
        redisContext* c = Connection();
        const std::string k = LimitKey(key, minute);
        redisAppendCommand(c, "INCR %b", k.data(), k.size());
        redisAppendCommand(c, "EXPIRE %b %d", k.data(), k.size(), LIMIT_TTL);
        Reply count(Next(c));
        Reply expiry(Next(c));
        if (!count.ok())
            throw StoreError(Refusal(count));
        if (count.r->type != REDIS_REPLY_INTEGER)
            throw StoreError("Redis answered the count with something else");
        return static_cast<int>(std::min<long long>(count.r->integer, INT32_MAX));
    }

    std::optional<Player> FindPlayer(const std::string& id) override {
        redisContext* c = Connection();
        const std::string key = PlayerKey(id);
        Reply r(Command(c, redisCommand(c, "HMGET %b name secret since", key.data(), key.size())));
        return ParsePlayer(id, r);
    }

    std::optional<Player> FindPlayerWithRank(const std::string& id, Period period, std::optional<Row>& row) override {
        redisContext* c = Connection();
        // One round trip: the rank is read before the caller checks the secret, and only
        // handed on once it has. Each command touches one key, as on a cluster.
        const std::string key = PlayerKey(id), table = TableKey(period);
        redisAppendCommand(c, "HMGET %b name secret since", key.data(), key.size());
        AppendScript(c, rankScript_, table, id, nullptr);
        Reply found(Next(c));
        Reply rank(Next(c));
        std::optional<Player> p = ParsePlayer(id, found);
        if (p)
            row = RankReply(c, rank, table, id);
        return p;
    }

    bool Submit(const std::string& player, std::int64_t score, std::int64_t now, bool verified,
                std::int64_t& best) override {
        bool fresh = false;
        redisContext* c = Connection(&fresh);
        if (fresh) {
            // A new connection may be to a server that came back without its data, and the
            // caller may know the player from before: a score is kept only for a player the
            // store holds, so no row of the tables is left without a name.
            const std::string key = PlayerKey(player);
            Reply held(Command(c, redisCommand(c, "EXISTS %b", key.data(), key.size())));
            if (held.r->type != REDIS_REPLY_INTEGER || held.r->integer != 1)
                throw StoreError("the player is no longer in the store; sign in again");
        }
        const std::string s = std::to_string(score);
        // The all-time table, the day's and the week's; a verified score goes into their
        // verified twins as well.
        std::vector<std::string> keys;
        for (bool twin : {false, true}) {
            if (twin && !verified)
                break;
            for (Span span : {Span::AllTime, Span::Daily, Span::Weekly})
                keys.push_back(TableKey(PeriodOf(span, now, twin)));
        }
        // One round trip: the all-time table by a script that answers the best that stands,
        // then the others. The expiries of the days' and weeks' are set again once a
        // minute, not with every score: a table made afresh (a new day) gets its expiry
        // within the minute it is made.
        const std::int64_t minute = now / 60;
        std::int64_t last = expiredMinute_.load(std::memory_order_relaxed);
        const bool expire = last != minute && expiredMinute_.compare_exchange_strong(last, minute);
        AppendScript(c, submitScript_, keys[0], player, &s);
        int replies = 1;
        for (std::size_t i = 1; i < keys.size(); ++i, ++replies)
            redisAppendCommand(c, "ZADD %b GT %b %b", keys[i].data(), keys[i].size(), s.data(), s.size(), player.data(),
                               player.size());
        // A verified score's all-time twin is the only table without an expiry, as all time is.
        for (std::size_t i = 1; expire && i < keys.size(); ++i) {
            if (i == 3)
                continue;
            redisAppendCommand(c, "EXPIRE %b %d", keys[i].data(), keys[i].size(), i % 3 == 1 ? DAY_TTL : WEEK_TTL);
            ++replies;
        }
        // Every reply is read, whatever came before, so the connection stays in step; the
        // first refusal among them is what the call throws.
        bool beat = false, flushed = false, read = false;
        std::string refused;
        try {
            for (int i = 0; i < replies; ++i) {
                Reply r(Next(c));
                if (i == 0 && NoScript(r))
                    flushed = true;
                else if (!r.ok())
                    refused = refused.empty() ? Refusal(r) : refused;
                else if (i == 0)
                    read = ReadBest(r, beat, best);
            }
            if (flushed && refused.empty()) {
                // The server's scripts were flushed: this once, the script itself (which loads it again).
                Reply again(Command(c, redisCommand(c, "EVAL %s 1 %b %b %b", submitScript_.text, keys[0].data(),
                                                    keys[0].size(), player.data(), player.size(), s.data(), s.size())));
                read = ReadBest(again, beat, best);
            }
        } catch (const StoreError&) {
            if (expire)
                expiredMinute_.store(0);
            throw;
        }
        if (!refused.empty() || !read) {
            if (expire)
                expiredMinute_.store(0);
            throw StoreError(refused.empty() ? "Redis answered the score with something else" : refused);
        }
        return beat;
    }

    std::optional<Row> RankOf(const std::string& player, Period period) override {
        redisContext* c = Connection();
        const std::string key = TableKey(period);
        AppendScript(c, rankScript_, key, player, nullptr);
        Reply r(Next(c));
        return RankReply(c, r, key, player);
    }

    std::vector<Row> Top(Period period, int count) override { return Range(period, 0, count - 1); }

    std::int64_t Count(Period period) override {
        redisContext* c = Connection();
        const std::string key = TableKey(period);
        Reply r(Command(c, redisCommand(c, "ZCARD %b", key.data(), key.size())));
        return r.r->type == REDIS_REPLY_INTEGER ? r.r->integer : 0;
    }

    std::vector<Row> Around(const std::string& player, Period period, int count) override {
        redisContext* c = Connection();
        const std::string key = TableKey(period);
        Reply rank(Command(c, redisCommand(c, "ZREVRANK %b %b", key.data(), key.size(), player.data(), player.size())));
        if (rank.r->type != REDIS_REPLY_INTEGER)
            return {};
        const long long at = rank.r->integer;
        return Range(period, std::max(0LL, at - count), at + count);
    }

    bool Fill(const std::vector<Player>& players, const std::vector<std::int64_t>& scores, std::int64_t now) override {
        try {
            redisContext* c = Connection();
            const std::string keys[3] = {TableKey(PeriodOf(Span::AllTime, now)), TableKey(PeriodOf(Span::Daily, now)),
                                         TableKey(PeriodOf(Span::Weekly, now))};
            constexpr std::size_t BATCH = 1000;
            bool ok = true;
            for (std::size_t from = 0; from < players.size(); from += BATCH) {
                const std::size_t to = std::min(players.size(), from + BATCH);
                int sent = 0;
                for (std::size_t i = from; i < to; ++i) {
                    const Player& p = players[i];
                    const std::string key = PlayerKey(p.id), since = std::to_string(p.since),
                                      s = std::to_string(scores[i]);
                    redisAppendCommand(c, "HSET %b name %b secret %b since %b", key.data(), key.size(), p.name.data(),
                                       p.name.size(), p.secretHash.data(), p.secretHash.size(), since.data(),
                                       since.size());
                    for (const std::string& k : keys)
                        redisAppendCommand(c, "ZADD %b GT %b %b", k.data(), k.size(), s.data(), s.size(), p.id.data(),
                                           p.id.size());
                    sent += 4;
                }
                for (int i = 0; i < sent; ++i) ok = Reply(Next(c)).ok() && ok;
            }
            return ok;
        } catch (const StoreError&) {
            return false;
        }
    }

    std::string Describe() const override { return "Redis " + host_ + ":" + std::to_string(port_); }

private:
    struct Script {
        const char* text;
        std::string sha;  // as the server named it when it loaded the script
    };

    void AppendScript(redisContext* c, const Script& script, const std::string& key, const std::string& member,
                      const std::string* arg) {
        if (arg)
            redisAppendCommand(c, "EVALSHA %b 1 %b %b %b", script.sha.data(), script.sha.size(), key.data(), key.size(),
                               member.data(), member.size(), arg->data(), arg->size());
        else
            redisAppendCommand(c, "EVALSHA %b 1 %b %b", script.sha.data(), script.sha.size(), key.data(), key.size(),
                               member.data(), member.size());
    }
    static bool NoScript(const Reply& r) {
        return r.r && r.r->type == REDIS_REPLY_ERROR && std::string_view(r.r->str, r.r->len).starts_with("NOSCRIPT");
    }
    // The submit script's answer: {beat, best}.
    static bool ReadBest(const Reply& r, bool& beat, std::int64_t& best) {
        if (!r.ok() || r.r->type != REDIS_REPLY_ARRAY || r.r->elements != 2 ||
            r.r->element[0]->type != REDIS_REPLY_INTEGER || r.r->element[1]->type != REDIS_REPLY_STRING)
            return false;
        beat = r.r->element[0]->integer == 1;
        best = std::strtoll(r.r->element[1]->str, nullptr, 10);
        return true;
    }

    std::optional<Row> RankReply(redisContext* c, const Reply& r, const std::string& key, const std::string& player) {
        if (NoScript(r)) {
            Reply again(Command(c, redisCommand(c, "EVAL %s 1 %b %b", rankScript_.text, key.data(), key.size(),
                                                player.data(), player.size())));
            return RankReply(c, again, key, player);
        }
        if (!r.ok())
            throw StoreError(Refusal(r));
        if (r.r->type != REDIS_REPLY_ARRAY || r.r->elements != 2 || r.r->element[0]->type != REDIS_REPLY_STRING ||
            r.r->element[1]->type != REDIS_REPLY_INTEGER)
            return std::nullopt;
        Row row;
        row.player = player;
        row.score = std::strtoll(r.r->element[0]->str, nullptr, 10);
        row.rank = static_cast<int>(r.r->element[1]->integer) + 1;
        return row;
    }

    static std::optional<Player> ParsePlayer(const std::string& id, const Reply& r) {
        if (!r.ok())
            throw StoreError(Refusal(r));
        if (r.r->type != REDIS_REPLY_ARRAY || r.r->elements != 3)
            return std::nullopt;
        for (std::size_t i = 0; i < 3; ++i)
            if (r.r->element[i]->type != REDIS_REPLY_STRING)
                return std::nullopt;
        Player p;
        p.id = id;
        p.name.assign(r.r->element[0]->str, r.r->element[0]->len);
        p.secretHash.assign(r.r->element[1]->str, r.r->element[1]->len);
        p.since = std::strtoll(r.r->element[2]->str, nullptr, 10);
        return p;
    }

    std::string PlayerKey(const std::string& id) const { return prefix_ + "player:{" + id + "}"; }
    std::string NonceKey(const std::string& player, const std::string& nonce) const {
        return prefix_ + "nonce:{p:" + player + "}:" + nonce;
    }
    std::string LimitKey(const std::string& key, std::int64_t minute) const {
        return prefix_ + "limit:{" + key + "}:" + std::to_string(minute);
    }
    // A verified table's key has a v before its name: table:{valltime}, table:{vd<day>}.
    std::string TableKey(Period p) const {
        const std::string table = prefix_ + (p.verified ? "table:{v" : "table:{");
        switch (p.span) {
            case Span::AllTime:
                return table + "alltime}";
            case Span::Daily:
                return table + "d" + std::to_string(p.number) + "}";
            case Span::Weekly:
                return table + "w" + std::to_string(p.number) + "}";
        }
        return table + "alltime}";
    }

    std::vector<Row> Range(Period period, long long from, long long to) {
        if (to < from)
            return {};
        redisContext* c = Connection();
        const std::string key = TableKey(period);
        Reply r(Command(c, redisCommand(c, "ZREVRANGE %b %lld %lld WITHSCORES", key.data(), key.size(), from, to)));
        if (r.r->type != REDIS_REPLY_ARRAY)
            return {};
        std::vector<Row> rows;
        for (std::size_t i = 0; i + 1 < r.r->elements; i += 2) {
            Row row;
            row.player.assign(r.r->element[i]->str, r.r->element[i]->len);
            row.score = std::strtoll(r.r->element[i + 1]->str, nullptr, 10);
            rows.push_back(std::move(row));
        }
        // Names, and the rank the first row shares with those tied with it.
        for (const Row& row : rows) {
            const std::string k = PlayerKey(row.player);
            redisAppendCommand(c, "HGET %b name", k.data(), k.size());
        }
        if (!rows.empty()) {
            const std::string s = std::to_string(rows.front().score);
            redisAppendCommand(c, "ZCOUNT %b (%b +inf", key.data(), key.size(), s.data(), s.size());
        }
        std::string refused;
        for (Row& row : rows) {
            Reply name(Next(c));
            if (!name.ok() && refused.empty())
                refused = Refusal(name);
            else if (name.ok() && name.r->type == REDIS_REPLY_STRING)
                row.name.assign(name.r->str, name.r->len);
        }
        if (!rows.empty()) {
            Reply better(Next(c));
            if (!refused.empty() || !better.ok())
                throw StoreError(refused.empty() ? Refusal(better) : refused);
            const int first = better.r->type == REDIS_REPLY_INTEGER ? static_cast<int>(better.r->integer) + 1
                                                                    : static_cast<int>(from) + 1;
            for (std::size_t i = 0; i < rows.size(); ++i)
                rows[i].rank = i > 0 && rows[i].score == rows[i - 1].score
                                   ? rows[i - 1].rank
                                   : (i == 0 ? first : static_cast<int>(from + i) + 1);
        }
        return rows;
    }

    // The calling thread's connection, made on first use and again after a failure; throws
    // when Redis cannot be reached. `fresh` is set when the connection was made by this
    // call. A thread's connections are found by the store's serial number, not its address:
    // a store made where a closed one was would otherwise find that one's freed connections.
    redisContext* Connection(bool* fresh = nullptr) {
        thread_local std::vector<std::pair<std::uint64_t, redisContext*>> mine;
        redisContext** slot = nullptr;
        for (auto& [store, held] : mine)
            if (store == serial_) {
                if (held && !held->err)
                    return held;
                slot = &held;
            }
        if (slot && *slot) {
            // Broken: it goes before another is made.
            std::lock_guard<std::mutex> guard(lock_);
            all_.erase(std::remove(all_.begin(), all_.end(), *slot), all_.end());
            redisFree(*slot);
            *slot = nullptr;
        }
        timeval timeout{2, 0};
        redisContext* c = redisConnectWithTimeout(host_.c_str(), port_, timeout);
        if (!c || c->err) {
            const std::string why = c ? c->errstr : "out of memory";
            if (c)
                redisFree(c);
            throw StoreError("cannot reach Redis at " + host_ + ":" + std::to_string(port_) + ": " + why);
        }
        redisSetTimeout(c, timeout);
        {
            std::lock_guard<std::mutex> guard(lock_);
            all_.push_back(c);
        }
        if (slot)
            *slot = c;
        else
            mine.emplace_back(serial_, c);
        NoteRun(c);
        if (fresh)
            *fresh = true;
        return c;
    }
    // Which run of the server the connection reached: another run than before may have
    // come back without the data, so the generation moves on.
    void NoteRun(redisContext* c) {
        Reply info(Command(c, redisCommand(c, "INFO server")));
        std::string run;
        if (info.r->type == REDIS_REPLY_STRING) {
            const std::string_view text(info.r->str, info.r->len);
            if (const auto at = text.find("run_id:"); at != std::string_view::npos)
                run = std::string(text.substr(at + 7, text.find_first_of("\r\n", at) - at - 7));
        }
        std::lock_guard<std::mutex> guard(lock_);
        if (!runId_.empty() && run != runId_)
            ++generation_;
        runId_ = run;
    }
    // A reply to a command sent by itself; throws when the stream broke (and the connection
    // goes) or Redis refused the command.
    static Reply Command(redisContext* c, void* raw) {
        Reply r(raw);
        if (!r.r) {
            Drop(c);
            throw StoreError(std::string("Redis stopped answering: ") + c->errstr);
        }
        if (!r.ok() && !NoScript(r))
            throw StoreError(Refusal(r));
        return r;
    }
    // The next reply of a pipeline, which may be a refusal; throws when the stream broke.
    static Reply Next(redisContext* c) {
        void* raw = nullptr;
        if (redisGetReply(c, &raw) != REDIS_OK) {
            if (raw)
                freeReplyObject(raw);
            Drop(c);
            throw StoreError(std::string("Redis stopped answering: ") + c->errstr);
        }
        return Reply(raw);
    }
    static std::string Refusal(const Reply& r) {
        return r.r && r.r->type == REDIS_REPLY_ERROR ? "Redis refused: " + std::string(r.r->str, r.r->len)
                                                     : "Redis answered something else";
    }
    // A connection whose stream is broken is closed; the thread opens another next time.
    static void Drop(redisContext* c) {
        if (!c->err)
            c->err = REDIS_ERR_IO;
    }

    static inline std::atomic<std::uint64_t> stores_{0};
    const std::uint64_t serial_ = ++stores_;
    std::string host_;
    int port_;
    std::string prefix_;
    std::mutex lock_;
    std::vector<redisContext*> all_;
    std::string runId_;  // of the server the last connection reached
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<std::int64_t> expiredMinute_{0};
    // Both touch one key, so they run on a cluster too. Submit: ZADD GT CH keeps the
    // score only when it beats the best, and the best that stands comes back with it.
    // Rank: the best, and how many stand above it (ties share a rank).
    Script submitScript_{
        "local beat = redis.call('ZADD', KEYS[1], 'GT', 'CH', ARGV[2], ARGV[1]) "
        "if beat == 1 then return {1, ARGV[2]} end "
        "return {0, redis.call('ZSCORE', KEYS[1], ARGV[1])}",
        {}};
    Script rankScript_{
        "local s = redis.call('ZSCORE', KEYS[1], ARGV[1]) "
        "if not s then return false end "
        "return {s, redis.call('ZCOUNT', KEYS[1], '(' .. s, '+inf')}",
        {}};
    // The nonce (SET NX with its expiry) and, only when it was fresh, the count with its
    // expiry: nothing when the nonce was used, else the count.
    Script nonceScript_{
        "if not redis.call('SET', KEYS[1], '1', 'NX', 'EX', ARGV[1]) then return false end "
        "local n = redis.call('INCR', KEYS[2]) "
        "redis.call('EXPIRE', KEYS[2], ARGV[2]) "
        "return n",
        {}};
};

}  // namespace

std::unique_ptr<Store> OpenRedis(const std::string& host, int port, const std::string& prefix, std::string& error) {
    auto store = std::make_unique<RedisStore>(host, port, prefix);
    if (!store->Load(error))
        return nullptr;
    return store;
}

}  // namespace crisp::leaderboard
