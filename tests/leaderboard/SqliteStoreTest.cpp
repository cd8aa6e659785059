// The SQLite store's file: one made before the counts of players by score opens with its
// ranks (the counts are made from its scores once), readers do not wait for a writer, and
// the log stops growing under steady writes beside readers.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "LeaderboardTestSupport.h"
#include "Store.h"

namespace crisp::leaderboard {
namespace {

constexpr std::int64_t NOW = 1767268800;  // 2026-01-01 12:00 UTC

void Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
}

// A pragma's value in the file at `path`, read on a connection of its own.
std::int64_t Pragma(const std::string& path, const std::string& name) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, ("PRAGMA " + name).c_str(), -1, &s, nullptr);
    const std::int64_t v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return v;
}

TEST(SqliteStore, AFileFromBeforeTheCountsOpensWithItsRanks) {
    test::Folder folder;
    const std::string path = folder.path() + "old.sqlite";
    {
        // The tables as the server kept them before it counted players by score.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        Exec(db, R"(PRAGMA journal_mode=WAL;
CREATE TABLE players(id TEXT PRIMARY KEY, name TEXT NOT NULL, secret_hash TEXT NOT NULL, since INTEGER NOT NULL)
  WITHOUT ROWID;
CREATE TABLE scores(span INTEGER NOT NULL, period INTEGER NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL,
  PRIMARY KEY(span, period, player)) WITHOUT ROWID;
CREATE INDEX scores_by_score ON scores(span, period, score DESC, player);
INSERT INTO players VALUES ('a', 'Ann', 'h', 0), ('b', 'Bo', 'h', 0), ('c', 'Cy', 'h', 0), ('d', 'Di', 'h', 0);
INSERT INTO scores VALUES (0, 0, 'a', 300), (0, 0, 'b', 70000), (0, 0, 'c', 300), (0, 0, 'd', 5);)");
        sqlite3_close(db);
    }
    std::string error;
    std::unique_ptr<Store> store = OpenSqlite(path, error);
    ASSERT_TRUE(store) << error;
    const Period allTime = PeriodOf(Span::AllTime, NOW);
    EXPECT_EQ(store->Count(allTime), 4);
    for (const auto& [player, rank] : {std::pair{"b", 1}, {"a", 2}, {"c", 2}, {"d", 4}})
        EXPECT_EQ(store->RankOf(player, allTime)->rank, rank) << player;
    EXPECT_EQ(Pragma(path, "user_version"), 1);
    EXPECT_EQ(Pragma(path, "page_size"), 4096) << "an old file keeps its pages";

    std::int64_t best = 0;
    EXPECT_TRUE(store->Submit("d", 301, NOW, false, best));
    EXPECT_EQ(store->RankOf("d", allTime)->rank, 2);
    EXPECT_EQ(store->RankOf("a", allTime)->rank, 3);
    store.reset();
    store = OpenSqlite(path, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->RankOf("a", allTime)->rank, 3) << "counted once, not again on every open";
    EXPECT_EQ(store->Count(allTime), 4);
}

// A new file takes small pages, which it can only before it is first put in WAL mode (the
// other tests run on such files).
TEST(SqliteStore, ANewFileHasSmallPages) {
    test::Folder folder;
    const std::string path = folder.path() + "new.sqlite";
    std::string error;
    std::unique_ptr<Store> store = OpenSqlite(path, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(Pragma(path, "page_size"), 1024);
}

// Another process holds the file's write lock (a long transaction): ranks and tables are
// still read at once, from the last commit.
TEST(SqliteStore, ReadersDoNotWaitForAWriter) {
    test::Folder folder;
    const std::string path = folder.path() + "board.sqlite";
    std::string error;
    std::unique_ptr<Store> store = OpenSqlite(path, error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->AddPlayer({"a", "Ann", "h", 0}));
    std::int64_t best = 0;
    store->Submit("a", 40, NOW, false, best);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    Exec(other, "BEGIN IMMEDIATE; UPDATE scores SET score = 41 WHERE player = 'a';");
    const auto start = std::chrono::steady_clock::now();
    const Period allTime = PeriodOf(Span::AllTime, NOW);
    EXPECT_EQ(store->RankOf("a", allTime)->score, 40);
    EXPECT_EQ(store->Top(allTime, 10).size(), 1u);
    EXPECT_EQ(store->FindPlayer("a")->name, "Ann");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    Exec(other, "ROLLBACK;");
    sqlite3_close(other);
}

// Commits back to back while a reader always holds a snapshot: a passive checkpoint then
// never finds the log wholly copied, so without a restart the log's file grows by every
// page written (here some 450 MiB). With one, the file is cut back to a bounded length
// again and again while the writes go on.
TEST(SqliteStore, TheLogIsCutBackUnderWritesBesideAReader) {
    test::Folder folder;
    const std::string path = folder.path() + "board.sqlite";
    std::string error;
    std::unique_ptr<Store> store = OpenSqlite(path, error);
    ASSERT_TRUE(store) << error;
    constexpr int PLAYERS = 500, COMMITS = 6000;
    for (int p = 0; p < PLAYERS; ++p) ASSERT_TRUE(store->AddPlayer({"p" + std::to_string(p), "P", "h", 0}));

    std::atomic<bool> writing{true};
    std::thread reader([&] {
        while (writing) store->RankOf("p0", PeriodOf(Span::AllTime, NOW));
    });
    std::uintmax_t smallest = UINTMAX_MAX;  // of the log's file, once it had time to grow
    for (int i = 0; i < COMMITS; ++i) {
        std::int64_t best = 0;
        // Each a better score, far from the last: a few pages of each table a commit.
        store->Submit("p" + std::to_string(i % PLAYERS), std::int64_t{i} * 4099 + i % PLAYERS, NOW, false, best);
        if (i >= COMMITS / 2 && i % 10 == 0)
            smallest = std::min(smallest, std::filesystem::file_size(path + "-wal"));
    }
    writing = false;
    reader.join();
    EXPECT_LT(smallest, std::uintmax_t{128} << 20);
}

}  // namespace
}  // namespace crisp::leaderboard
