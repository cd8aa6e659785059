// The SQLite store: one file in WAL mode. Writes go through one connection, one at a time;
// reads go through a connection of the reading thread's own, so a reader never waits for
// the writer or for another reader. Every statement is prepared once a connection with
// bound parameters. With WAL and synchronous=NORMAL a commit survives the server being
// killed (the log is in the kernel's hands when the commit returns); only a power cut can
// take the last commits.
//
// A rank is the number of better rows plus one. Counting them row by row costs a table's
// length, so each table also keeps how many players hold each score, at eight levels of
// buckets: level L counts the scores by score >> 8L. The players above a score are then
// the buckets above its own among its 255 siblings at each level, a few hundred rows to
// add up whatever the table's size. A better score moves the buckets of the levels where
// it falls in another one (two or three for most), in the submission's own transaction.
//
// The log is copied back into the file (a checkpoint, with its fsyncs) by a thread of its
// own, not by whichever submission happens to fill it, and made to start again from its
// beginning once it grows long, so its file stays bounded under steady writes.
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "Store.h"

namespace crisp::leaderboard {
namespace {

constexpr int SCHEMA_VERSION = 1;  // PRAGMA user_version: 1 has the buckets
constexpr int BUCKET_BITS = 8;
constexpr int BUCKET_LEVELS = 8;  // 8 levels of 8 bits: every int64 score
constexpr int WRITER_CACHE_KIB = 2 * 1024;
// A new file's pages. Each page a commit touches is written whole to the log (and copied
// back by the checkpoint), and a submission touches a few dozen scattered ones; small
// pages make each of them cheaper. A file made before keeps the size it has.
constexpr int PAGE_BYTES = 1024;
// Log bytes after which the log is copied back into the file, by a thread of its own.
constexpr std::int64_t CHECKPOINT_BYTES = std::int64_t{4} << 20;
// A log this long is made to start again from its beginning, and its file is cut back to
// that length when it does (see Checkpoints).
constexpr std::int64_t RESTART_BYTES = 16 * CHECKPOINT_BYTES;
// How long that restart waits for readers still on an older snapshot, the writer held,
// and how often it looks again meanwhile (a rank is read in well under a millisecond).
constexpr int RESTART_WAIT_US = 20000, RESTART_POLL_US = 50;
// The scores' span column: 0 to 2 the tables of every score, 8 to 10 their verified twins.
constexpr std::int64_t VERIFIED_SPAN = 8;

constexpr const char* SCHEMA = R"(
CREATE TABLE IF NOT EXISTS players(id TEXT PRIMARY KEY, name TEXT NOT NULL, secret_hash TEXT NOT NULL,
                                   since INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS scores(span INTEGER NOT NULL, period INTEGER NOT NULL, player TEXT NOT NULL,
                                  score INTEGER NOT NULL, PRIMARY KEY(span, period, player)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS scores_by_score ON scores(span, period, score DESC, player);
CREATE TABLE IF NOT EXISTS bucket_levels(level INTEGER PRIMARY KEY, shift INTEGER NOT NULL, last INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS buckets(span INTEGER NOT NULL, period INTEGER NOT NULL, level INTEGER NOT NULL,
                                   key INTEGER NOT NULL, n INTEGER NOT NULL,
                                   PRIMARY KEY(span, period, level, key)) WITHOUT ROWID;
)";

// The buckets made again from the scores: level 0 from the index in score order, each
// level above from the one below it.
std::string RebuildBuckets() {
    std::string sql =
        "DELETE FROM buckets; INSERT INTO buckets(span, period, level, key, n) "
        "SELECT span, period, 0, score, COUNT(*) FROM scores GROUP BY span, period, score;";
    for (int level = 1; level < BUCKET_LEVELS; ++level)
        sql += "INSERT INTO buckets(span, period, level, key, n) SELECT span, period, " + std::to_string(level) +
               ", key >> " + std::to_string(BUCKET_BITS) +
               ", SUM(n) FROM buckets WHERE level = " + std::to_string(level - 1) + " GROUP BY span, period, key >> " +
               std::to_string(BUCKET_BITS) + ";";
    return sql;
}

std::string Levels() {
    std::string sql = "DELETE FROM bucket_levels; INSERT INTO bucket_levels(level, shift, last) VALUES ";
    for (int level = 0; level < BUCKET_LEVELS; ++level)
        sql += (level ? ", (" : "(") + std::to_string(level) + ", " + std::to_string(level * BUCKET_BITS) + ", " +
               (level + 1 == BUCKET_LEVELS ? "1)" : "0)");
    return sql + ";";
}

[[noreturn]] void Fail(sqlite3* db) {
    throw StoreError(std::string("the SQLite store failed: ") + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// One run of a prepared statement: parameters bound in order, rows read, and the statement
// reset when it goes.
class Query {
public:
    Query(sqlite3* db, sqlite3_stmt* s) : db_(db), s_(s) {}
    ~Query() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    Query& Bind(std::int64_t v) {
        sqlite3_bind_int64(s_, next_++, v);
        return *this;
    }
    Query& Bind(Span v) { return Bind(static_cast<std::int64_t>(v)); }
    Query& Bind(const std::string& v) {
        sqlite3_bind_text(s_, next_++, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // A verified table is its span's number plus VERIFIED_SPAN.
    Query& Bind(Period p) {
        return Bind(static_cast<std::int64_t>(p.span) + (p.verified ? VERIFIED_SPAN : 0)).Bind(p.number);
    }
    bool Next() {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        Fail(db_);
    }
    void Run() {
        while (Next()) {
        }
    }
    std::int64_t Int(int i) const { return sqlite3_column_int64(s_, i); }
    std::string Text(int i) const {
        const unsigned char* t = sqlite3_column_text(s_, i);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s_, i)))
                 : std::string();
    }
    // The first column of the first row, `fallback` when there is none.
    std::int64_t Single(std::int64_t fallback = 0) { return Next() ? Int(0) : fallback; }

private:
    sqlite3* db_;
    sqlite3_stmt* s_;
    int next_ = 1;
};

constexpr const char* ROW = "SELECT s.player, p.name, s.score FROM scores s JOIN players p ON p.id = s.player ";

// A connection to the file and its statements.
struct Connection {
    sqlite3* db = nullptr;
    std::vector<sqlite3_stmt*> all;
    sqlite3_stmt *addPlayer = nullptr, *findPlayer = nullptr, *upsert = nullptr, *best = nullptr, *above = nullptr,
                 *atScore = nullptr, *count = nullptr, *top = nullptr, *tiesBefore = nullptr, *before = nullptr,
                 *tiesAfter = nullptr, *after = nullptr, *begin = nullptr, *beginWrite = nullptr, *commit = nullptr,
                 *rollback = nullptr, *check = nullptr, *raise = nullptr, *insert = nullptr;
    // The writer's: moves[k] changes the counts of k buckets in one statement.
    std::array<sqlite3_stmt*, 2 * BUCKET_LEVELS + 1> moves{};

    ~Connection() {
        for (sqlite3_stmt* s : all) sqlite3_finalize(s);
        if (db)
            sqlite3_close(db);
    }
    // `first` runs before the file is put in WAL mode (a page size takes only before).
    void Open(const std::string& path, int flags, const std::string& first = "") {
        if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            Fail(db);
        sqlite3_busy_timeout(db, 2000);
        Exec(first + "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    }
    void Exec(const std::string& sql) {
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(db);
    }
    // The one value a statement run once answers (a pragma's).
    std::int64_t Value(const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            Fail(db);
        std::int64_t v = 0;
        try {
            v = Query(db, s).Single();
        } catch (...) {
            sqlite3_finalize(s);
            throw;
        }
        sqlite3_finalize(s);
        return v;
    }
    void Prepare() {
        auto prepare = [this](sqlite3_stmt*& s, const std::string& sql) {
            if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
                Fail(db);
            all.push_back(s);
        };
        prepare(addPlayer, "INSERT OR IGNORE INTO players(id, name, secret_hash, since) VALUES (?, ?, ?, ?)");
        prepare(findPlayer, "SELECT name, secret_hash, since FROM players WHERE id = ?");
        prepare(upsert,
                "INSERT INTO scores(span, period, player, score) VALUES (?, ?, ?, ?) "
                "ON CONFLICT(span, period, player) DO UPDATE SET score = excluded.score "
                "WHERE excluded.score > scores.score");
        prepare(best, "SELECT score FROM scores WHERE span = ? AND period = ? AND player = ?");
        prepare(raise, "UPDATE scores SET score = ?4 WHERE span = ?1 AND period = ?2 AND player = ?3");
        prepare(insert, "INSERT INTO scores(span, period, player, score) VALUES (?, ?, ?, ?)");
        // The players above score ?3: at each level the buckets after its own among its
        // siblings (the same bucket one level up), and at the last level every one after it.
        prepare(above,
                "SELECT COALESCE(SUM(b.n), 0) FROM bucket_levels l CROSS JOIN buckets b "
                "ON b.span = ?1 AND b.period = ?2 AND b.level = l.level AND b.key > (?3 >> l.shift) "
                "AND b.key <= CASE WHEN l.last THEN 9223372036854775807 ELSE (?3 >> l.shift) | " +
                    std::to_string((1 << BUCKET_BITS) - 1) + " END");
        prepare(atScore, "SELECT n FROM buckets WHERE span = ? AND period = ? AND level = 0 AND key = ?");
        prepare(count, "SELECT COALESCE(SUM(n), 0) FROM buckets WHERE span = ? AND period = ? AND level = " +
                           std::to_string(BUCKET_LEVELS - 1));
        prepare(top, std::string(ROW) + "WHERE s.span = ? AND s.period = ? ORDER BY s.score DESC, s.player LIMIT ?");
        // Around a player: the rows just before it in the table's order (score, then id),
        // nearest first, and the rows just after it.
        prepare(tiesBefore, std::string(ROW) +
                                "WHERE s.span = ?1 AND s.period = ?2 AND s.score = ?3 AND s.player < ?4 "
                                "ORDER BY s.player DESC LIMIT ?5");
        prepare(before, std::string(ROW) +
                            "WHERE s.span = ?1 AND s.period = ?2 AND s.score > ?3 "
                            "ORDER BY s.score, s.player DESC LIMIT ?4");
        prepare(tiesAfter, std::string(ROW) +
                               "WHERE s.span = ?1 AND s.period = ?2 AND s.score = ?3 AND s.player > ?4 "
                               "ORDER BY s.player LIMIT ?5");
        prepare(after, std::string(ROW) +
                           "WHERE s.span = ?1 AND s.period = ?2 AND s.score < ?3 "
                           "ORDER BY s.score DESC, s.player LIMIT ?4");
        prepare(begin, "BEGIN");
        prepare(beginWrite, "BEGIN IMMEDIATE");
        prepare(commit, "COMMIT");
        prepare(rollback, "ROLLBACK");
        prepare(check, "SELECT COUNT(*) FROM bucket_levels");
    }
    void PrepareWriter() {
        for (std::size_t k = 1; k < moves.size(); ++k) {
            std::string sql = "INSERT INTO buckets(span, period, level, key, n) VALUES ";
            for (std::size_t i = 0; i < k; ++i) {
                const std::size_t at = 3 + 3 * i;
                sql += (i ? ", (?1, ?2, ?" : "(?1, ?2, ?") + std::to_string(at) + ", ?" + std::to_string(at + 1) +
                       ", ?" + std::to_string(at + 2) + ")";
            }
            sql += " ON CONFLICT(span, period, level, key) DO UPDATE SET n = n + excluded.n";
            if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &moves[k], nullptr) != SQLITE_OK)
                Fail(db);
            all.push_back(moves[k]);
        }
    }
};

// A transaction that rolls back unless committed.
class Transaction {
public:
    Transaction(Connection& c, bool write) : c_(c) { Query(c.db, write ? c.beginWrite : c.begin).Run(); }
    ~Transaction() {
        if (!done_) {
            sqlite3_reset(c_.rollback);
            sqlite3_step(c_.rollback);
            sqlite3_reset(c_.rollback);
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        Query(c_.db, c_.commit).Run();
        done_ = true;
    }

private:
    Connection& c_;
    bool done_ = false;
};

std::optional<std::int64_t> BestOf(Connection& c, const std::string& player, Period period) {
    Query q(c.db, c.best);
    q.Bind(period).Bind(player);
    if (!q.Next())
        return std::nullopt;
    return q.Int(0);
}

std::int64_t Above(Connection& c, Period period, std::int64_t score) {
    return Query(c.db, c.above).Bind(period).Bind(score).Single();
}

std::int64_t AtScore(Connection& c, Period period, std::int64_t score) {
    return Query(c.db, c.atScore).Bind(period).Bind(score).Single();
}

void ReadRows(Query& q, std::vector<Row>& rows) {
    while (q.Next()) {
        Row r;
        r.player = q.Text(0);
        r.name = q.Text(1);
        r.score = q.Int(2);
        rows.push_back(std::move(r));
    }
}

class SqliteStore : public Store {
public:
    ~SqliteStore() override {
        {
            std::lock_guard<std::mutex> guard(queueLock_);
            writerStopping_ = true;
        }
        queued_.notify_one();
        if (writing_.joinable())
            writing_.join();
        {
            std::lock_guard<std::mutex> guard(checkpointLock_);
            stopping_ = true;
        }
        checkpointWanted_.notify_one();
        if (checkpointer_.joinable())
            checkpointer_.join();
        readers_.clear();
        // What the submissions cost the log, for whoever runs the server under load.
        if (commits_ > 0)
            std::fprintf(stderr,
                         "SQLite store: %llu submissions in %llu commits wrote %llu log pages of %d bytes in %lld ms\n",
                         static_cast<unsigned long long>(submitted_), static_cast<unsigned long long>(commits_),
                         static_cast<unsigned long long>(logPages_), pageSize_,
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(busy_).count()));
        if (writer_.db)
            sqlite3_wal_checkpoint_v2(writer_.db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }

    void Open(const std::string& path) {
        path_ = path;
        // The page size is that of a file with no table yet, and ignored for any other.
        writer_.Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                     "PRAGMA page_size=" + std::to_string(PAGE_BYTES) + ";");
        writer_.Exec("BEGIN IMMEDIATE");
        try {
            writer_.Exec(SCHEMA);
            const std::int64_t was = writer_.Value("PRAGMA user_version");
            if (was < SCHEMA_VERSION) {
                // A file from before the buckets: they are counted from its scores once, in
                // this one transaction, so a crash leaves the file as it was.
                writer_.Exec(Levels() + RebuildBuckets() + "PRAGMA user_version = " + std::to_string(SCHEMA_VERSION) +
                             ";");
            }
            writer_.Exec("COMMIT");
        } catch (...) {
            sqlite3_exec(writer_.db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        pageSize_ = static_cast<int>(writer_.Value("PRAGMA page_size"));
        checkpointPages_ = static_cast<int>(CHECKPOINT_BYTES / pageSize_);
        restartPages_ = static_cast<int>(RESTART_BYTES / pageSize_);
        writer_.Prepare();
        writer_.PrepareWriter();
        // The writer's cache stays small: each commit walks the cache's whole hash table to
        // drop the pages past the end of the file, a cost that grows with the cache and is
        // paid inside the group commit. Its misses are read from the kernel's page cache.
        writer_.Exec("PRAGMA cache_size=-" + std::to_string(WRITER_CACHE_KIB) + ";");
        checkpoints_.Open(path, SQLITE_OPEN_READWRITE);
        sqlite3_busy_handler(checkpoints_.db, &SqliteStore::WaitForReaders, nullptr);
        writer_.Exec("PRAGMA wal_autocheckpoint=0; PRAGMA journal_size_limit=" + std::to_string(RESTART_BYTES) + ";");
        sqlite3_wal_hook(writer_.db, &SqliteStore::Logged, this);
        checkpointer_ = std::thread([this] { Checkpoints(); });
        writing_ = std::thread([this] { Writes(); });
    }

    bool AddPlayer(const Player& p) override {
        std::lock_guard<std::mutex> guard(writeLock_);
        Query q(writer_.db, writer_.addPlayer);
        q.Bind(p.id).Bind(p.name).Bind(p.secretHash).Bind(p.since).Run();
        return sqlite3_changes(writer_.db) == 1;
    }

    std::optional<Player> FindPlayer(const std::string& id) override {
        Connection& c = Reader();
        Query q(c.db, c.findPlayer);
        q.Bind(id);
        if (!q.Next())
            return std::nullopt;
        return Player{id, q.Text(0), q.Text(1), q.Int(2)};
    }

    // Submissions that arrive while one commits wait and go together in the next
    // transaction (a group commit): one commit's cost is shared by all of them, and each
    // answers only once its transaction has committed. The transactions are the writing
    // thread's (see Writes).
    bool Submit(const std::string& player, std::int64_t score, std::int64_t now, bool verified,
                std::int64_t& best) override {
        Submission mine{player, score, now, verified, false, 0, false, {}, {}};
        {
            std::unique_lock<std::mutex> lock(queueLock_);
            queue_.push_back(&mine);
            if (writerIdle_)
                queued_.notify_one();
            mine.committed.wait(lock, [&] { return mine.done; });
        }
        if (!mine.failure.empty())
            throw StoreError(mine.failure);
        best = mine.best;
        return mine.beat;
    }

    std::optional<Row> RankOf(const std::string& player, Period period) override {
        Connection& c = Reader();
        Transaction t(c, false);
        std::optional<std::int64_t> best = BestOf(c, player, period);
        if (!best)
            return std::nullopt;
        Row row;
        row.player = player;
        row.score = *best;
        row.rank = static_cast<int>(Above(c, period, *best)) + 1;
        return row;
    }

    std::vector<Row> Top(Period period, int count) override {
        Connection& c = Reader();
        std::vector<Row> rows;
        Query q(c.db, c.top);
        q.Bind(period).Bind(count);
        ReadRows(q, rows);
        // From the top of the table: ties share the rank of the first of them.
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i].rank = i > 0 && rows[i].score == rows[i - 1].score ? rows[i - 1].rank : static_cast<int>(i) + 1;
        return rows;
    }

    std::int64_t Count(Period period) override {
        Connection& c = Reader();
        return Query(c.db, c.count).Bind(period).Single();
    }

    std::vector<Row> Around(const std::string& player, Period period, int count) override {
        Connection& c = Reader();
        Transaction t(c, false);
        Row me;
        {
            Query q(c.db, c.best);
            q.Bind(period).Bind(player);
            if (!q.Next())
                return {};
            me.player = player;
            me.score = q.Int(0);
        }
        {
            Query q(c.db, c.findPlayer);
            q.Bind(player);
            if (q.Next())
                me.name = q.Text(0);
        }
        std::vector<Row> before, after;
        {
            Query q(c.db, c.tiesBefore);
            q.Bind(period).Bind(me.score).Bind(player).Bind(count);
            ReadRows(q, before);
        }
        if (static_cast<int>(before.size()) < count) {
            Query q(c.db, c.before);
            q.Bind(period).Bind(me.score).Bind(count - static_cast<std::int64_t>(before.size()));
            ReadRows(q, before);
        }
        {
            Query q(c.db, c.tiesAfter);
            q.Bind(period).Bind(me.score).Bind(player).Bind(count);
            ReadRows(q, after);
        }
        if (static_cast<int>(after.size()) < count) {
            Query q(c.db, c.after);
            q.Bind(period).Bind(me.score).Bind(count - static_cast<std::int64_t>(after.size()));
            ReadRows(q, after);
        }
        // The rows are one stretch of the table, so from the player's rank each next score
        // down ranks after everyone holding the score above it, and each score up before.
        me.rank = static_cast<int>(Above(c, period, me.score)) + 1;
        std::vector<Row> rows(before.rbegin(), before.rend());
        const std::size_t at = rows.size();
        rows.push_back(me);
        rows.insert(rows.end(), after.begin(), after.end());
        for (std::size_t i = at; i-- > 0;)
            rows[i].rank = rows[i].score == rows[i + 1].score
                               ? rows[i + 1].rank
                               : rows[i + 1].rank - static_cast<int>(AtScore(c, period, rows[i].score));
        for (std::size_t i = at + 1; i < rows.size(); ++i)
            rows[i].rank = rows[i].score == rows[i - 1].score
                               ? rows[i - 1].rank
                               : rows[i - 1].rank + static_cast<int>(AtScore(c, period, rows[i - 1].score));
        return rows;
    }

    bool Fill(const std::vector<Player>& players, const std::vector<std::int64_t>& scores, std::int64_t now) override {
        std::lock_guard<std::mutex> guard(writeLock_);
        try {
            FillLocked(players, scores, now);
        } catch (const StoreError&) {
            return false;
        }
        return true;
    }

    std::string Describe() const override { return "SQLite " + path_; }

    void Check() override {
        Connection& c = Reader();
        Query(c.db, c.check).Run();
    }

private:
    // After each commit: the log's length in pages.
    static int Logged(void* self, sqlite3*, const char*, int pages) {
        auto* store = static_cast<SqliteStore*>(self);
        if (pages >= store->checkpointPages_) {
            std::lock_guard<std::mutex> guard(store->checkpointLock_);
            store->checkpointDue_ = true;
            store->checkpointWanted_.notify_one();
        }
        return SQLITE_OK;
    }
    // The checkpoints' busy handler: SQLite's own sleeps a millisecond and more at a time.
    static int WaitForReaders(void*, int tries) {
        if (tries * RESTART_POLL_US >= RESTART_WAIT_US)
            return 0;
        std::this_thread::sleep_for(std::chrono::microseconds(RESTART_POLL_US));
        return 1;
    }
    // A passive checkpoint waits for no one: readers and the writer go on meanwhile. It
    // cannot start the log again, though: under steady writes there is always a commit past
    // what it copied, so the log only grows. Once it is RESTART_BYTES long, the writer is
    // held off for a moment (only the frames since the passive copy are left to copy) while
    // a restart checkpoint copies the rest and waits briefly for the readers to leave the
    // log; the next commit then writes from the log's beginning and cuts its file back.
    void Checkpoints() {
        std::unique_lock<std::mutex> lock(checkpointLock_);
        while (!stopping_) {
            checkpointWanted_.wait(lock, [this] { return checkpointDue_ || stopping_; });
            if (stopping_)
                break;
            checkpointDue_ = false;
            lock.unlock();
            int logged = 0;
            sqlite3_wal_checkpoint_v2(checkpoints_.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, nullptr);
            if (logged >= restartPages_) {
                // Once more without the writer held: what it wrote during the copy above.
                sqlite3_wal_checkpoint_v2(checkpoints_.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
                std::lock_guard<std::mutex> writing(writeLock_);
                sqlite3_wal_checkpoint_v2(checkpoints_.db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
            }
            lock.lock();
        }
    }

    struct Submission {
        const std::string& player;
        std::int64_t score, now;
        bool verified = false;
        bool beat = false;
        std::int64_t best = 0;
        bool done = false;  // these under queueLock_
        std::string failure;
        std::condition_variable committed;
    };
    // The group commits, one after another on a thread of their own: the next batch starts
    // as soon as the last has committed, not once some submitter has woken to take it, and
    // each submitter is woken only when its own has.
    void Writes() {
        std::unique_lock<std::mutex> lock(queueLock_);
        std::vector<Submission*> batch;
        for (;;) {
            writerIdle_ = true;
            queued_.wait(lock, [this] { return !queue_.empty() || writerStopping_; });
            writerIdle_ = false;
            if (queue_.empty())
                return;
            batch.clear();
            batch.swap(queue_);
            lock.unlock();
            std::string failure;
            try {
                std::lock_guard<std::mutex> guard(writeLock_);
                const auto start = std::chrono::steady_clock::now();
                int pages = 0, unused = 0;
                sqlite3_db_status(writer_.db, SQLITE_DBSTATUS_CACHE_WRITE, &pages, &unused, 1);
                Transaction t(writer_, true);
                for (Submission* s : batch) SubmitLocked(*s);
                t.Commit();  // throws when the file cannot take it: nothing worked out above is answered
                sqlite3_db_status(writer_.db, SQLITE_DBSTATUS_CACHE_WRITE, &pages, &unused, 1);
                logPages_ += static_cast<std::uint64_t>(pages);
                submitted_ += batch.size();
                ++commits_;
                busy_ += std::chrono::steady_clock::now() - start;
            } catch (const StoreError& e) {
                failure = e.what();
            } catch (const std::exception& e) {  // out of memory: the submitters hear of it
                failure = std::string("the SQLite store failed: ") + e.what();
            }
            lock.lock();
            // Woken with the lock held: once it sees `done` a submitter returns, and its
            // submission (with the condition) is gone.
            for (Submission* s : batch) {
                s->failure = failure;
                s->done = true;
                s->committed.notify_one();
            }
        }
    }
    void SubmitLocked(Submission& s) {
        s.best = s.score;
        for (bool verified : {false, true}) {
            if (verified && !s.verified)
                break;
            for (Span span : {Span::AllTime, Span::Daily, Span::Weekly}) {
                const Period period = PeriodOf(span, s.now, verified);
                const std::optional<std::int64_t> was = BestOf(writer_, s.player, period);
                const bool counts = span == Span::AllTime && !verified;  // what the call answers
                if (was && *was >= s.score) {
                    if (counts)
                        s.best = *was;
                    continue;
                }
                Query(writer_.db, was ? writer_.raise : writer_.insert).Bind(period).Bind(s.player).Bind(s.score).Run();
                Recount(period, was, s.score);
                if (counts)
                    s.beat = true;
            }
        }
    }

    // A player's row went from `was` (none: a new row) to `score`: the buckets of each level
    // where the two fall apart, one less in the old one and one more in the new, all in one
    // statement. Where they share a bucket, they share every one above.
    void Recount(Period period, std::optional<std::int64_t> was, std::int64_t score) {
        struct Move {
            int level;
            std::int64_t key, by;
        };
        std::array<Move, std::size_t{2} * BUCKET_LEVELS> moves{};
        std::size_t n = 0;
        for (int level = 0; level < BUCKET_LEVELS; ++level) {
            const int shift = level * BUCKET_BITS;
            if (was && (*was >> shift) == (score >> shift))
                break;
            if (was)
                moves[n++] = {level, *was >> shift, -1};
            moves[n++] = {level, score >> shift, 1};
        }
        if (n == 0)
            return;
        Query q(writer_.db, writer_.moves[n]);
        q.Bind(period);
        for (std::size_t i = 0; i < n; ++i) q.Bind(moves[i].level).Bind(moves[i].key).Bind(moves[i].by);
        q.Run();
    }

    void FillLocked(const std::vector<Player>& players, const std::vector<std::int64_t>& scores, std::int64_t now) {
        Transaction t(writer_, true);
        // Counting a million scores one at a time takes minutes: the buckets are made again
        // once the scores are in, in the same transaction.
        for (std::size_t i = 0; i < players.size(); ++i) {
            const Player& p = players[i];
            Query(writer_.db, writer_.addPlayer).Bind(p.id).Bind(p.name).Bind(p.secretHash).Bind(p.since).Run();
            for (Span span : {Span::AllTime, Span::Daily, Span::Weekly})
                Query(writer_.db, writer_.upsert).Bind(PeriodOf(span, now)).Bind(p.id).Bind(scores[i]).Run();
        }
        writer_.Exec(RebuildBuckets());
        t.Commit();
    }

    // The calling thread's connection for reading, opened on its first read. A thread's
    // connections are found by the store's serial number, not its address: a store made
    // where a closed one was would otherwise find that one's closed connections.
    Connection& Reader() {
        thread_local std::vector<std::pair<std::uint64_t, Connection*>> mine;
        for (auto& [store, c] : mine)
            if (store == serial_)
                return *c;
        auto c = std::make_unique<Connection>();
        c->Open(path_, SQLITE_OPEN_READWRITE);
        c->Exec("PRAGMA query_only=ON;");
        c->Prepare();
        Connection* raw = c.get();
        {
            std::lock_guard<std::mutex> guard(readersLock_);
            readers_.push_back(std::move(c));
        }
        mine.emplace_back(serial_, raw);
        return *raw;
    }

    static inline std::atomic<std::uint64_t> stores_{0};
    const std::uint64_t serial_ = ++stores_;
    std::string path_;
    std::mutex writeLock_;
    Connection writer_;
    std::mutex queueLock_;
    std::condition_variable queued_;
    std::vector<Submission*> queue_;  // waiting for the next transaction
    bool writerIdle_ = false, writerStopping_ = false;
    std::uint64_t submitted_ = 0, commits_ = 0, logPages_ = 0;
    std::chrono::steady_clock::duration busy_{};                    // the group commits' (under writeLock_)
    int pageSize_ = 4096, checkpointPages_ = 0, restartPages_ = 0;  // set by Open, before the checkpoints start
    std::mutex readersLock_;
    std::vector<std::unique_ptr<Connection>> readers_;
    Connection checkpoints_;
    std::mutex checkpointLock_;
    std::condition_variable checkpointWanted_;
    bool checkpointDue_ = false, stopping_ = false;
    std::thread checkpointer_, writing_;  // last: they go first, before what they use
};

}  // namespace

Period PeriodOf(Span span, std::int64_t now, bool verified) {
    const std::int64_t day = now >= 0 ? now / 86400 : (now - 86399) / 86400;
    switch (span) {
        case Span::AllTime:
            return {span, 0, verified};
        case Span::Daily:
            return {span, day, verified};
        case Span::Weekly: {
            const std::int64_t monday = day - ((day % 7 + 7 + 3) % 7);  // 1970-01-01 was a Thursday
            return {span, monday >= 0 ? monday / 7 : (monday - 6) / 7, verified};
        }
    }
    return {span, 0, verified};
}

std::unique_ptr<Store> OpenSqlite(const std::string& path, std::string& error) {
    // SQLite counts the memory it holds under one lock of the process's by default, taken at
    // every allocation of every connection: the writer and each reader would queue on it. It
    // can be turned off only before SQLite's first use (else this changes nothing).
    static const int uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)uncounted;
    auto store = std::make_unique<SqliteStore>();
    try {
        store->Open(path);
    } catch (const StoreError& e) {
        error = e.what();
        return nullptr;
    }
    return store;
}

}  // namespace crisp::leaderboard
