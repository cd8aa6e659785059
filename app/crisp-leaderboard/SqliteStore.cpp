// The SQLite store: one file in WAL mode, one connection used by one thread at a time.
// Every statement is prepared once with bound parameters. With WAL and synchronous=NORMAL a
// commit survives the server being killed (the log is in the kernel's hands when the
// commit returns); only a power cut can take the last commits.
#include <sqlite3.h>

#include <algorithm>
#include <mutex>

#include "Store.h"

namespace crisp::leaderboard {
namespace {

constexpr const char* SCHEMA = R"(
CREATE TABLE IF NOT EXISTS players(id TEXT PRIMARY KEY, name TEXT NOT NULL, secret_hash TEXT NOT NULL,
                                   since INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS scores(span INTEGER NOT NULL, period INTEGER NOT NULL, player TEXT NOT NULL,
                                  score INTEGER NOT NULL, PRIMARY KEY(span, period, player)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS scores_by_score ON scores(span, period, score DESC, player);
)";

std::string Column(sqlite3_stmt* s, int i) {
    const unsigned char* t = sqlite3_column_text(s, i);
    return t ? reinterpret_cast<const char*>(t) : "";
}

class SqliteStore : public Store {
public:
    ~SqliteStore() override {
        for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
        if (db_) {
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            sqlite3_close(db_);
        }
    }

    bool Open(const std::string& path, std::string& error) {
        path_ = path;
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            error = db_ ? sqlite3_errmsg(db_) : "out of memory";
            return false;
        }
        sqlite3_busy_timeout(db_, 2000);
        const char* setup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;";
        if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_exec(db_, SCHEMA, nullptr, nullptr, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return false;
        }
        return Prepare(addPlayer_, "INSERT OR IGNORE INTO players(id, name, secret_hash, since) VALUES (?, ?, ?, ?)",
                       error) &&
               Prepare(findPlayer_, "SELECT name, secret_hash, since FROM players WHERE id = ?", error) &&
               Prepare(upsert_,
                       "INSERT INTO scores(span, period, player, score) VALUES (?, ?, ?, ?) "
                       "ON CONFLICT(span, period, player) DO UPDATE SET score = excluded.score "
                       "WHERE excluded.score > scores.score",
                       error) &&
               Prepare(best_, "SELECT score FROM scores WHERE span = ? AND period = ? AND player = ?", error) &&
               Prepare(ahead_, "SELECT COUNT(*) FROM scores WHERE span = ? AND period = ? AND score > ?", error) &&
               Prepare(top_,
                       "SELECT s.player, p.name, s.score FROM scores s JOIN players p ON p.id = s.player "
                       "WHERE s.span = ? AND s.period = ? ORDER BY s.score DESC, s.player LIMIT ? OFFSET ?",
                       error) &&
               Prepare(count_, "SELECT COUNT(*) FROM scores WHERE span = ? AND period = ?", error) &&
               Prepare(begin_, "BEGIN IMMEDIATE", error) && Prepare(commit_, "COMMIT", error) &&
               Prepare(rollback_, "ROLLBACK", error);
    }

    bool AddPlayer(const Player& p) override {
        std::lock_guard<std::mutex> guard(lock_);
        Reset(addPlayer_);
        BindText(addPlayer_, 1, p.id);
        BindText(addPlayer_, 2, p.name);
        BindText(addPlayer_, 3, p.secretHash);
        sqlite3_bind_int64(addPlayer_, 4, p.since);
        return sqlite3_step(addPlayer_) == SQLITE_DONE && sqlite3_changes(db_) == 1;
    }

    std::optional<Player> FindPlayer(const std::string& id) override {
        std::lock_guard<std::mutex> guard(lock_);
        Reset(findPlayer_);
        BindText(findPlayer_, 1, id);
        if (sqlite3_step(findPlayer_) != SQLITE_ROW)
            return std::nullopt;
        return Player{id, Column(findPlayer_, 0), Column(findPlayer_, 1), sqlite3_column_int64(findPlayer_, 2)};
    }

    bool Submit(const std::string& player, std::int64_t score, std::int64_t now, std::int64_t& best) override {
        std::lock_guard<std::mutex> guard(lock_);
        if (!Run(begin_))
            return false;
        bool beat = false;
        bool ok = true;
        for (Span span : {Span::AllTime, Span::Daily, Span::Weekly}) {
            const Period period = PeriodOf(span, now);
            Reset(upsert_);
            sqlite3_bind_int(upsert_, 1, static_cast<int>(span));
            sqlite3_bind_int64(upsert_, 2, period.number);
            BindText(upsert_, 3, player);
            sqlite3_bind_int64(upsert_, 4, score);
            ok = ok && sqlite3_step(upsert_) == SQLITE_DONE;
            if (span == Span::AllTime)
                beat = sqlite3_changes(db_) == 1;
        }
        best = BestLocked(player, Period{Span::AllTime, 0}).value_or(0);
        if (!ok || !Run(commit_)) {
            Run(rollback_);
            return false;
        }
        return beat;
    }

    std::optional<Row> RankOf(const std::string& player, Period period) override {
        std::lock_guard<std::mutex> guard(lock_);
        std::optional<std::int64_t> best = BestLocked(player, period);
        if (!best)
            return std::nullopt;
        Row row;
        row.player = player;
        row.score = *best;
        row.rank = AheadLocked(period, *best) + 1;
        return row;
    }

    std::vector<Row> Top(Period period, int count) override {
        std::lock_guard<std::mutex> guard(lock_);
        return RowsLocked(period, 0, count);
    }

    std::int64_t Count(Period period) override {
        std::lock_guard<std::mutex> guard(lock_);
        Reset(count_);
        sqlite3_bind_int(count_, 1, static_cast<int>(period.span));
        sqlite3_bind_int64(count_, 2, period.number);
        return sqlite3_step(count_) == SQLITE_ROW ? sqlite3_column_int64(count_, 0) : 0;
    }

    std::vector<Row> Around(const std::string& player, Period period, int count) override {
        std::lock_guard<std::mutex> guard(lock_);
        std::optional<std::int64_t> best = BestLocked(player, period);
        if (!best)
            return {};
        // The player's place in the order of the table (score, then id), not its shared rank.
        const int ahead = AheadLocked(period, *best);
        const int from = std::max(0, ahead - count);
        std::vector<Row> rows = RowsLocked(period, from, ahead - from + count + 1 + 32);
        // Rows tied with the player come in id order: find the player and cut around it.
        auto at = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.player == player; });
        if (at == rows.end())
            return {};
        const auto index = at - rows.begin();
        const auto lo = std::max<std::ptrdiff_t>(0, index - count);
        const auto hi = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(rows.size()), index + count + 1);
        return {rows.begin() + lo, rows.begin() + hi};
    }

    bool Fill(const std::vector<Player>& players, const std::vector<std::int64_t>& scores, std::int64_t now) override {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (!Run(begin_))
                return false;
        }
        bool ok = true;
        for (std::size_t i = 0; i < players.size() && ok; ++i) {
            std::lock_guard<std::mutex> guard(lock_);
            Reset(addPlayer_);
            BindText(addPlayer_, 1, players[i].id);
            BindText(addPlayer_, 2, players[i].name);
            BindText(addPlayer_, 3, players[i].secretHash);
            sqlite3_bind_int64(addPlayer_, 4, players[i].since);
            ok = sqlite3_step(addPlayer_) == SQLITE_DONE;
            for (Span span : {Span::AllTime, Span::Daily, Span::Weekly}) {
                Reset(upsert_);
                sqlite3_bind_int(upsert_, 1, static_cast<int>(span));
                sqlite3_bind_int64(upsert_, 2, PeriodOf(span, now).number);
                BindText(upsert_, 3, players[i].id);
                sqlite3_bind_int64(upsert_, 4, scores[i]);
                ok = ok && sqlite3_step(upsert_) == SQLITE_DONE;
            }
        }
        std::lock_guard<std::mutex> guard(lock_);
        if (!ok) {
            Run(rollback_);
            return false;
        }
        return Run(commit_);
    }

    std::string Describe() const override { return "SQLite " + path_; }

private:
    bool Prepare(sqlite3_stmt*& s, const char* sql, std::string& error) {
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return false;
        }
        statements_.push_back(s);
        return true;
    }
    static void Reset(sqlite3_stmt* s) {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    static void BindText(sqlite3_stmt* s, int i, const std::string& v) {
        sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    static bool Run(sqlite3_stmt* s) {
        sqlite3_reset(s);
        return sqlite3_step(s) == SQLITE_DONE;
    }
    std::optional<std::int64_t> BestLocked(const std::string& player, Period period) {
        Reset(best_);
        sqlite3_bind_int(best_, 1, static_cast<int>(period.span));
        sqlite3_bind_int64(best_, 2, period.number);
        BindText(best_, 3, player);
        if (sqlite3_step(best_) != SQLITE_ROW)
            return std::nullopt;
        return sqlite3_column_int64(best_, 0);
    }
    int AheadLocked(Period period, std::int64_t score) {
        Reset(ahead_);
        sqlite3_bind_int(ahead_, 1, static_cast<int>(period.span));
        sqlite3_bind_int64(ahead_, 2, period.number);
        sqlite3_bind_int64(ahead_, 3, score);
        return sqlite3_step(ahead_) == SQLITE_ROW ? static_cast<int>(sqlite3_column_int64(ahead_, 0)) : 0;
    }
    std::vector<Row> RowsLocked(Period period, int offset, int count) {
        std::vector<Row> rows;
        Reset(top_);
        sqlite3_bind_int(top_, 1, static_cast<int>(period.span));
        sqlite3_bind_int64(top_, 2, period.number);
        sqlite3_bind_int(top_, 3, count);
        sqlite3_bind_int(top_, 4, offset);
        while (sqlite3_step(top_) == SQLITE_ROW) {
            Row r;
            r.player = Column(top_, 0);
            r.name = Column(top_, 1);
            r.score = sqlite3_column_int64(top_, 2);
            // Ties share the rank of the first of them.
            r.rank =
                !rows.empty() && rows.back().score == r.score
                    ? rows.back().rank
                    : (rows.empty() ? AheadLocked(period, r.score) + 1 : offset + static_cast<int>(rows.size()) + 1);
            rows.push_back(std::move(r));
        }
        Reset(top_);
        return rows;
    }

    std::mutex lock_;
    std::string path_;
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
    sqlite3_stmt *addPlayer_ = nullptr, *findPlayer_ = nullptr, *upsert_ = nullptr, *best_ = nullptr, *ahead_ = nullptr,
                 *top_ = nullptr, *count_ = nullptr, *begin_ = nullptr, *commit_ = nullptr, *rollback_ = nullptr;
};

}  // namespace

Period PeriodOf(Span span, std::int64_t now) {
    const std::int64_t day = now >= 0 ? now / 86400 : (now - 86399) / 86400;
    switch (span) {
        case Span::AllTime:
            return {span, 0};
        case Span::Daily:
            return {span, day};
        case Span::Weekly: {
            const std::int64_t monday = day - ((day % 7 + 7 + 3) % 7);  // 1970-01-01 was a Thursday
            return {span, monday >= 0 ? monday / 7 : (monday - 6) / 7};
        }
    }
    return {span, 0};
}

std::unique_ptr<Store> OpenSqlite(const std::string& path, std::string& error) {
    auto store = std::make_unique<SqliteStore>();
    if (!store->Open(path, error))
        return nullptr;
    return store;
}

}  // namespace crisp::leaderboard
