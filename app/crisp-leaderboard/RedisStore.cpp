// The Redis store: each table is one sorted set (score = best, member = player id), each
// player one hash. Key layout, with the Redis Cluster hash tag in braces:
//   <prefix>player:{<id>}          hash: name, secret, since
//   <prefix>table:{alltime}        sorted set of all-time bests
//   <prefix>table:{d<day>}         sorted set of a day's bests (days since 1970), expires after 8 days
//   <prefix>table:{w<week>}        sorted set of a week's bests (weeks from Monday), expires after 15 days
// A player's hash lives in its own slot, and each table in the slot of its own tag, so the
// players spread over the cluster and every command touches one key (one slot). A table
// is one key: on a cluster each table is served by one node, which holds tens of millions
// of members. ZADD GT keeps a score only when it beats the best. Every connection is a
// thread's own.
#include <hiredis/hiredis.h>

#include <mutex>

#include "Store.h"

namespace crisp::leaderboard {
namespace {

constexpr int DAY_TTL = 8 * 86400;
constexpr int WEEK_TTL = 15 * 86400;

struct Reply {
    redisReply* r = nullptr;
    explicit Reply(void* p) : r(static_cast<redisReply*>(p)) {}
    ~Reply() {
        if (r)
            freeReplyObject(r);
    }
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

    bool Check(std::string& error) {
        redisContext* c = Connection();
        if (!c) {
            error = "cannot connect to Redis at " + host_ + ":" + std::to_string(port_);
            return false;
        }
        Reply r(redisCommand(c, "PING"));
        if (!r.ok()) {
            error = "Redis does not answer PING";
            return false;
        }
        return true;
    }

    bool AddPlayer(const Player& p) override {
        redisContext* c = Connection();
        if (!c)
            return false;
        const std::string key = PlayerKey(p.id);
        const std::string since = std::to_string(p.since);
        Reply r(redisCommand(c, "HSETNX %b name %b", key.data(), key.size(), p.name.data(), p.name.size()));
        if (!r.ok() || r.r->integer != 1)
            return Drop(c, r.ok());
        Reply s(redisCommand(c, "HSET %b secret %b since %b", key.data(), key.size(), p.secretHash.data(),
                             p.secretHash.size(), since.data(), since.size()));
        return s.ok() || Drop(c, false);
    }

    std::optional<Player> FindPlayer(const std::string& id) override {
        redisContext* c = Connection();
        if (!c)
            return std::nullopt;
        const std::string key = PlayerKey(id);
        Reply r(redisCommand(c, "HMGET %b name secret since", key.data(), key.size()));
        if (!r.ok() || r.r->type != REDIS_REPLY_ARRAY || r.r->elements != 3) {
            Drop(c, r.ok());
            return std::nullopt;
        }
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

    bool Submit(const std::string& player, std::int64_t score, std::int64_t now, std::int64_t& best) override {
        redisContext* c = Connection();
        if (!c)
            return false;
        const std::string s = std::to_string(score);
        const std::string keys[3] = {TableKey(PeriodOf(Span::AllTime, now)), TableKey(PeriodOf(Span::Daily, now)),
                                     TableKey(PeriodOf(Span::Weekly, now))};
        // One round trip: the three tables, their expiries, and the best that stands.
        for (const std::string& k : keys)
            redisAppendCommand(c, "ZADD %b GT CH %b %b", k.data(), k.size(), s.data(), s.size(), player.data(),
                               player.size());
        redisAppendCommand(c, "EXPIRE %b %d", keys[1].data(), keys[1].size(), DAY_TTL);
        redisAppendCommand(c, "EXPIRE %b %d", keys[2].data(), keys[2].size(), WEEK_TTL);
        redisAppendCommand(c, "ZSCORE %b %b", keys[0].data(), keys[0].size(), player.data(), player.size());
        bool ok = true;
        bool beat = false;
        for (int i = 0; i < 6; ++i) {
            void* raw = nullptr;
            if (redisGetReply(c, &raw) != REDIS_OK)
                return Drop(c, false);
            Reply r(raw);
            ok = ok && r.ok();
            if (i == 0 && r.ok())
                beat = r.r->integer == 1;
            if (i == 5 && r.ok() && r.r->type == REDIS_REPLY_STRING)
                best = std::strtoll(r.r->str, nullptr, 10);
        }
        return ok && beat;
    }

    std::optional<Row> RankOf(const std::string& player, Period period) override {
        redisContext* c = Connection();
        if (!c)
            return std::nullopt;
        const std::string key = TableKey(period);
        // One round trip: the best, and how many stand above it (ties share a rank). The
        // script touches one key, so it runs on a cluster too.
        static constexpr const char* SCRIPT =
            "local s = redis.call('ZSCORE', KEYS[1], ARGV[1]) "
            "if not s then return false end "
            "return {s, redis.call('ZCOUNT', KEYS[1], '(' .. s, '+inf')}";
        Reply r(redisCommand(c, "EVAL %s 1 %b %b", SCRIPT, key.data(), key.size(), player.data(), player.size()));
        if (!r.ok()) {
            Drop(c, r.r != nullptr);
            return std::nullopt;
        }
        if (r.r->type != REDIS_REPLY_ARRAY || r.r->elements != 2 || r.r->element[0]->type != REDIS_REPLY_STRING ||
            r.r->element[1]->type != REDIS_REPLY_INTEGER)
            return std::nullopt;
        Row row;
        row.player = player;
        row.score = std::strtoll(r.r->element[0]->str, nullptr, 10);
        row.rank = static_cast<int>(r.r->element[1]->integer) + 1;
        return row;
    }

    std::vector<Row> Top(Period period, int count) override { return Range(period, 0, count - 1); }

    std::int64_t Count(Period period) override {
        redisContext* c = Connection();
        if (!c)
            return 0;
        const std::string key = TableKey(period);
        Reply r(redisCommand(c, "ZCARD %b", key.data(), key.size()));
        if (!r.ok())
            Drop(c, r.r != nullptr);
        return r.ok() && r.r->type == REDIS_REPLY_INTEGER ? r.r->integer : 0;
    }

    std::vector<Row> Around(const std::string& player, Period period, int count) override {
        redisContext* c = Connection();
        if (!c)
            return {};
        const std::string key = TableKey(period);
        Reply rank(redisCommand(c, "ZREVRANK %b %b", key.data(), key.size(), player.data(), player.size()));
        if (!rank.ok() || rank.r->type != REDIS_REPLY_INTEGER)
            return {};
        const long long at = rank.r->integer;
        return Range(period, std::max(0LL, at - count), at + count);
    }

    bool Fill(const std::vector<Player>& players, const std::vector<std::int64_t>& scores, std::int64_t now) override {
        redisContext* c = Connection();
        if (!c)
            return false;
        const std::string keys[3] = {TableKey(PeriodOf(Span::AllTime, now)), TableKey(PeriodOf(Span::Daily, now)),
                                     TableKey(PeriodOf(Span::Weekly, now))};
        constexpr std::size_t BATCH = 1000;
        for (std::size_t from = 0; from < players.size(); from += BATCH) {
            const std::size_t to = std::min(players.size(), from + BATCH);
            int sent = 0;
            for (std::size_t i = from; i < to; ++i) {
                const Player& p = players[i];
                const std::string key = PlayerKey(p.id), since = std::to_string(p.since), s = std::to_string(scores[i]);
                redisAppendCommand(c, "HSET %b name %b secret %b since %b", key.data(), key.size(), p.name.data(),
                                   p.name.size(), p.secretHash.data(), p.secretHash.size(), since.data(), since.size());
                for (const std::string& k : keys)
                    redisAppendCommand(c, "ZADD %b GT %b %b", k.data(), k.size(), s.data(), s.size(), p.id.data(),
                                       p.id.size());
                sent += 4;
            }
            for (int i = 0; i < sent; ++i) {
                void* raw = nullptr;
                if (redisGetReply(c, &raw) != REDIS_OK)
                    return Drop(c, false);
                Reply r(raw);
                if (!r.ok())
                    return false;
            }
        }
        return true;
    }

    std::string Describe() const override { return "Redis " + host_ + ":" + std::to_string(port_); }

private:
    std::string PlayerKey(const std::string& id) const { return prefix_ + "player:{" + id + "}"; }
    std::string TableKey(Period p) const {
        switch (p.span) {
            case Span::AllTime:
                return prefix_ + "table:{alltime}";
            case Span::Daily:
                return prefix_ + "table:{d" + std::to_string(p.number) + "}";
            case Span::Weekly:
                return prefix_ + "table:{w" + std::to_string(p.number) + "}";
        }
        return prefix_ + "table:{alltime}";
    }

    std::vector<Row> Range(Period period, long long from, long long to) {
        redisContext* c = Connection();
        if (!c || to < from)
            return {};
        const std::string key = TableKey(period);
        Reply r(redisCommand(c, "ZREVRANGE %b %lld %lld WITHSCORES", key.data(), key.size(), from, to));
        if (!r.ok() || r.r->type != REDIS_REPLY_ARRAY)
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
        for (Row& row : rows) {
            void* raw = nullptr;
            if (redisGetReply(c, &raw) != REDIS_OK) {
                Drop(c, false);
                return {};
            }
            Reply name(raw);
            if (name.ok() && name.r->type == REDIS_REPLY_STRING)
                row.name.assign(name.r->str, name.r->len);
        }
        if (!rows.empty()) {
            void* raw = nullptr;
            if (redisGetReply(c, &raw) != REDIS_OK) {
                Drop(c, false);
                return {};
            }
            Reply better(raw);
            const int first = better.ok() ? static_cast<int>(better.r->integer) + 1 : static_cast<int>(from) + 1;
            for (std::size_t i = 0; i < rows.size(); ++i)
                rows[i].rank = i > 0 && rows[i].score == rows[i - 1].score
                                   ? rows[i - 1].rank
                                   : (i == 0 ? first : static_cast<int>(from + i) + 1);
        }
        return rows;
    }

    // The calling thread's connection, made on first use and again after a failure.
    redisContext* Connection() {
        thread_local std::vector<std::pair<const RedisStore*, redisContext*>> mine;
        for (auto& [store, c] : mine)
            if (store == this && c && !c->err)
                return c;
        timeval timeout{2, 0};
        redisContext* c = redisConnectWithTimeout(host_.c_str(), port_, timeout);
        if (!c || c->err) {
            if (c)
                redisFree(c);
            return nullptr;
        }
        redisSetTimeout(c, timeout);
        {
            std::lock_guard<std::mutex> guard(lock_);
            all_.push_back(c);
        }
        for (auto& [store, held] : mine)
            if (store == this) {
                held = c;
                return c;
            }
        mine.emplace_back(this, c);
        return c;
    }
    // A connection whose stream is broken is closed; the thread opens another next time.
    static bool Drop(redisContext* c, bool streamFine) {
        if (!streamFine && !c->err)
            c->err = REDIS_ERR_IO;
        return false;
    }

    std::string host_;
    int port_;
    std::string prefix_;
    std::mutex lock_;
    std::vector<redisContext*> all_;
};

}  // namespace

std::unique_ptr<Store> OpenRedis(const std::string& host, int port, const std::string& prefix, std::string& error) {
    auto store = std::make_unique<RedisStore>(host, port, prefix);
    if (!store->Check(error))
        return nullptr;
    return store;
}

}  // namespace crisp::leaderboard
