#pragma once
// Where crisp-leaderboard keeps its players and tables. Two stores behind one interface:
// SQLite (one file, WAL) for a studio's single machine, Redis sorted sets for scale.
// Every call is safe from any of the server's threads. A table is all-time, a day or a
// week; each holds one row a player, its best in that span.
//
// A store that cannot answer (a full disk, a Redis that is down) throws StoreError from
// any call: an answer of nothing (no player, no rows) always means the store holds
// nothing, never that it could not be asked.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace crisp::leaderboard {

// The store could not be reached or could not keep a write; what() says why.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Span { AllTime, Daily, Weekly };

struct Player {
    std::string id;
    std::string name;
    // Hex of the keyed hash of the secret, which is also the key that signs the player's
    // requests; the secret itself is never kept.
    std::string secretHash;
    std::int64_t since = 0;  // seconds since 1970: when the player's first session began
};

struct Row {
    int rank = 0;
    std::string player;
    std::string name;
    std::int64_t score = 0;
};

// The tables a score at `now` goes into: all time, its day and its week. Each has a
// verified twin that holds only the scores a replay showed the game making.
struct Period {
    Span span;
    std::int64_t number;  // the day or week since 1970 (weeks from Monday); 0 for all time
    bool verified = false;
};
Period PeriodOf(Span span, std::int64_t now, bool verified = false);

class Store {
public:
    virtual ~Store() = default;
    // False when the id is taken (the caller draws another).
    virtual bool AddPlayer(const Player& player) = 0;
    virtual std::optional<Player> FindPlayer(const std::string& id) = 0;
    // FindPlayer, and when the player is found `row` set as RankOf would: a store across a
    // network does both in one round trip. The caller hands the row on only to the player
    // it has authenticated.
    virtual std::optional<Player> FindPlayerWithRank(const std::string& id, Period period, std::optional<Row>& row) {
        std::optional<Player> p = FindPlayer(id);
        if (p)
            row = RankOf(id, period);
        return p;
    }
    // Keeps `score` in each of the three tables of `now` where it beats the player's best,
    // and when `verified` in their verified twins too. True when it beat the all-time best
    // (of every score, verified or not); `best` is that best after the call. The
    // call returns once the score is durable in the store; when the store cannot keep it
    // the call throws, and nothing it computed on the way is answered.
    virtual bool Submit(const std::string& player, std::int64_t score, std::int64_t now, bool verified,
                        std::int64_t& best) = 0;
    // The player's row in the table of `period`, or nothing.
    virtual std::optional<Row> RankOf(const std::string& player, Period period) = 0;
    virtual std::vector<Row> Top(Period period, int count) = 0;
    // How many players have a row in the table of `period`.
    virtual std::int64_t Count(Period period) = 0;
    // `count` rows above and below the player, and the player's own.
    virtual std::vector<Row> Around(const std::string& player, Period period, int count) = 0;
    // For tests and the benchmark's fill: many players at once, each with a score; false
    // when the store could not take them (and then it holds none of them).
    virtual bool Fill(const std::vector<Player>& players, const std::vector<std::int64_t>& scores,
                      std::int64_t now) = 0;
    virtual std::string Describe() const = 0;
    // Throws StoreError when the store cannot be reached or used now.
    virtual void Check() = 0;
    // Marks `nonce` of `player` used until `until` (seconds since 1970): true the first time,
    // false when it already was. A store that several servers share keeps the nonces where
    // each of them sees them; one that keeps none answers nothing, and the server remembers
    // them itself.
    virtual std::optional<bool> TakeNonce(const std::string& player, const std::string& nonce, std::int64_t until,
                                          std::int64_t now) {
        return std::nullopt;
    }
    // TakeNonce, and when it answers true CountRequest(key, minute) too, its count in
    // `count`: a store across a network does both in one round trip. `key` is the player's
    // ("p:<id>"). `count` stays empty when the store did not count; the caller then counts
    // as it would have.
    virtual std::optional<bool> TakeNonceAndCount(const std::string& player, const std::string& nonce,
                                                  std::int64_t until, std::int64_t now, const std::string& key,
                                                  std::int64_t minute, std::optional<int>& count) {
        return TakeNonce(player, nonce, until, now);
    }
    // Counts one request of `key` (an address or a player) in `minute` (minutes since 1970)
    // and answers the minute's count so far. A store that several servers share keeps the
    // counts where each of them sees them, so they hold one limit between them; one that
    // keeps none answers nothing, and the server counts itself.
    virtual std::optional<int> CountRequest(const std::string& key, std::int64_t minute) { return std::nullopt; }
    // Changes when the store may have lost players it held (a Redis that came back empty):
    // whatever a caller remembers of the store's players is stale from then on.
    virtual std::uint64_t Generation() const { return 0; }
};

// Opens (creating) the SQLite file at `path`; nothing and `error` set when it cannot.
std::unique_ptr<Store> OpenSqlite(const std::string& path, std::string& error);
// Connects to Redis at `host`:`port`; keys start with `prefix`.
std::unique_ptr<Store> OpenRedis(const std::string& host, int port, const std::string& prefix, std::string& error);

}  // namespace crisp::leaderboard
