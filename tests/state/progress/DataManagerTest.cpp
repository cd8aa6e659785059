#include "state/progress/DataManager.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>

#include "platform/prefs/Prefs.h"
#include "support/SaveFolder.h"

namespace crisp {
namespace {

using test::SaveFolder;
using Lines = std::vector<std::string>;

class DataManagerTest : public SaveFolder {
protected:
    // Preferences other parts keep, which only a real reset may wipe.
    static void SetPlayerPrefs() {
        Prefs::SetFloat("music_volume", 0.25f);
        Prefs::SetFloat("effects_volume", 0.5f);
        Prefs::SetInt(DataManager::PP_POST_FX, 1);
        Prefs::SetInt("tutorial_games_count", 3);
    }
    static bool PlayerPrefsKept() {
        return Prefs::GetFloat("music_volume") == 0.25f && Prefs::GetFloat("effects_volume") == 0.5f &&
               Prefs::GetInt(DataManager::PP_POST_FX) == 1 && Prefs::GetInt("tutorial_games_count") == 3;
    }
    static SaveData Progress(int trophies, int extraSkins = 0) {
        SaveData d;
        d.trophies = trophies;
        d.highScore = trophies * 2;
        for (int i = 0; i < extraSkins; ++i) d.unlockedSkins.Add(100 + i);
        return d;
    }
};

void ExpectFresh(const SaveData& d) {
    EXPECT_EQ(d.unlockedSkins.ToVector(), std::vector<std::int32_t>{5129324});
    EXPECT_EQ(d.equippedToast, 5129324);
    EXPECT_EQ(d.highScore, 0);
    EXPECT_EQ(d.trophies, 0);
    EXPECT_EQ(d.lastCameraPosition.ToVector3(), glm::vec3(-0.5f, 0.2f, -0.02f));
    EXPECT_EQ(d.lastCameraRotation.ToVector3(), glm::vec3(10, 25, 0));
    EXPECT_EQ(d.lastTimeGyrello.ToBinary(), 0u);
}

TEST_F(DataManagerTest, FirstLaunchWritesAFreshRecordAndWipesPreferences) {
    SetPlayerPrefs();
    const SaveData& d = DataManager::LoadedData();
    ExpectFresh(d);
    EXPECT_EQ(log.Lines(), (Lines{"Reading from save file...", "Save file doesn't exist ", "Resetting...",
                                  "Writing to save file..."}));
    // The file name is appended to the data folder's path as it is.
    EXPECT_EQ(FileBytes(folder.path() + "data.morvel"), SaveStream::Write(SaveData()));
    EXPECT_TRUE(Prefs::IsEmpty());
    EXPECT_EQ(&DataManager::LoadedData(), &d);  // read once, then kept
    EXPECT_EQ(log.Lines().size(), 4u);
}

TEST_F(DataManagerTest, PostEffectsPreferenceIsStoredInverted) {
    EXPECT_TRUE(DataManager::GetPostFX());
    struct Case {
        bool active;
        int stored;
    } cases[] = {{false, 1}, {true, 0}, {false, 1}};
    for (const Case& c : cases) {
        DataManager::SetPostFX(c.active);
        EXPECT_EQ(Prefs::GetInt(DataManager::PP_POST_FX, -1), c.stored);
        EXPECT_EQ(DataManager::GetPostFX(), c.active);
    }
}

TEST_F(DataManagerTest, AddTrophiesAndWriteReachesMemoryAndFile) {
    PutRecord(Progress(40));
    DataManager::AddTrophiesAndWrite(100);
    EXPECT_EQ(DataManager::LoadedData().trophies, 140);
    EXPECT_EQ(FileRecord(SavePath()).trophies, 140);
}

// With writes off the record changes in memory alone; the file stays as it was until they
// are on and the next write.
TEST_F(DataManagerTest, WritesTurnedOffLeaveTheFileAsItWas) {
    PutRecord(Progress(40));
    DataManager::SetWritesOn(false);
    DataManager::AddTrophiesAndWrite(100);
    DataManager::FinishWrites();
    EXPECT_EQ(DataManager::LoadedData().trophies, 140);
    EXPECT_EQ(FileRecord(SavePath()).trophies, 40);
    EXPECT_FALSE(DataManager::WriteProblem());
    DataManager::SetWritesOn(true);
    DataManager::AddTrophiesAndWrite(1);
    DataManager::FinishWrites();
    EXPECT_EQ(FileRecord(SavePath()).trophies, 141);
}

// An edited file can hold any balance; sums past the limits stop at them instead of
// wrapping round to a balance of the other sign.
TEST_F(DataManagerTest, TrophySumsStopAtTheLimits) {
    struct Case {
        int balance, amount, sum;
    } cases[] = {{INT_MAX, 1, INT_MAX},       {INT_MAX - 7, 15, INT_MAX},
                 {INT_MIN, -1, INT_MIN},      {INT_MAX, INT_MAX, INT_MAX},
                 {INT_MIN, INT_MIN, INT_MIN}, {INT_MAX, INT_MIN, -1},
                 {INT_MAX - 15, 15, INT_MAX}, {-5, 3, -2}};
    for (const Case& c : cases) {
        DataManager::LoadedData().trophies = c.balance;
        DataManager::AddTrophiesAndWrite(c.amount);
        EXPECT_EQ(DataManager::LoadedData().trophies, c.sum) << c.balance << " + " << c.amount;
        EXPECT_EQ(FileRecord(SavePath()).trophies, c.sum) << c.balance << " + " << c.amount;
    }
}

TEST_F(DataManagerTest, ComponentRereadsTheFileWhenCreated) {
    PutRecord(Progress(7));
    SaveData& d = DataManager::LoadedData();
    IntList& skins = d.unlockedSkins;  // as the shop holds it
    d.trophies = 99;                   // never written
    log.Clear();
    world->CreateObject("Data").AddComponent<DataManager>();
    EXPECT_EQ(log.Lines(), Lines{"Reading from save file..."});
    EXPECT_EQ(DataManager::LoadedData().trophies, 7);
    // The record and its list are the same objects as before: held references stay good
    // and see the file's contents.
    EXPECT_EQ(&DataManager::LoadedData(), &d);
    skins.Add(31337);
    DataManager::WriteData();
    EXPECT_TRUE(FileRecord(SavePath()).unlockedSkins.Contains(31337));
}

TEST_F(DataManagerTest, EachWriteKeepsThePreviousFileAsBackup) {
    DataManager::LoadedData().trophies = 1;
    DataManager::WriteData();
    Bytes first = FileBytes(SavePath());
    DataManager::LoadedData().trophies = 2;
    DataManager::WriteData();
    EXPECT_EQ(FileBytes(DataManager::BackupPath()), first);
    EXPECT_EQ(FileRecord(SavePath()).trophies, 2);
    EXPECT_EQ(FolderNames(), (Lines{"data.morvel", "data.morvel.bak"}));
}

// A damaged file is kept aside byte for byte, announced in one line, and replaced by the
// backup when that reads, else by a fresh record; the player's preferences stay.
TEST_F(DataManagerTest, DamagedFilesAreKeptAsideAndReplaced) {
    Bytes good = SaveStream::Write(Progress(55, 3));
    Bytes otherRoot = good;
    std::string name(SaveStream::SAVE_DATA_CLASS);
    auto at = std::search(otherRoot.begin(), otherRoot.end(), name.begin(), name.end());
    ASSERT_NE(at, otherRoot.end());
    std::copy_n("GameSettings", 12, at + 8);  // "DataManager+GameSettings", same length
    Bytes flipped = good;
    flipped[0x55] ^= 0x10;
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {{"empty", {}},
                 {"half", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))},
                 {"zeros", Bytes(good.size(), 0)},
                 {"flipped class name", flipped},
                 {"another root class", otherRoot},
                 {"text", {'{', '}', '\n'}}};
    for (bool withBackup : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withBackup ? ", with backup" : ", no backup"));
            for (const std::string& n : FolderNames()) Files::Remove(UserFolders::DataPath() + n);
            if (withBackup)
                PutFile(DataManager::BackupPath(), SaveStream::Write(Progress(12)));
            PutFile(SavePath(), c.bytes);
            SetPlayerPrefs();
            DataManager::ForgetLoadedData();
            log.Clear();

            const SaveData& d = DataManager::LoadedData();
            EXPECT_EQ(d.trophies, withBackup ? 12 : 0);
            EXPECT_TRUE(PlayerPrefsKept());
            std::string aside = SavePath() + ".damaged-1";
            EXPECT_EQ(FileBytes(aside), c.bytes);
            EXPECT_TRUE(SameRecord(FileRecord(SavePath()), d));
            ASSERT_EQ(log.Lines().size(), 3u);
            EXPECT_EQ(log.Lines()[0], "Reading from save file...");
            EXPECT_EQ(log.Lines()[1].rfind("Save file is damaged (", 0), 0u) << log.Lines()[1];
            EXPECT_NE(log.Lines()[1].find("kept as " + aside), std::string::npos) << log.Lines()[1];
            EXPECT_EQ(log.Lines()[2], "Writing to save file...");
        }
    }
}

// A save that is there but cannot be read at all is kept aside like a damaged one, and the
// line says why it could not be read; it is never taken for a first launch.
TEST_F(DataManagerTest, UnreadableSavesAreKeptAsideWithTheCause) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* reason;
    } cases[] = {
        {"input/output error", [](const std::string& p) { ASSERT_EQ(::symlink("/proc/self/mem", p.c_str()), 0); },
         "Input/output error"},
        {"a folder", [](const std::string& p) { std::filesystem::create_directories(p + "/inside"); },
         "not a regular file"},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "not a regular file"},
        {"a device", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
         "not a regular file"},
        {"too large",
         [](const std::string& p) {
             PutRecord(Progress(3));
             ASSERT_EQ(::truncate(p.c_str(), Files::MAX_READ_BYTES + 1), 0);
         },
         "too large (16777217 bytes, at most 16777216)"},
    };
    for (bool withBackup : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withBackup ? ", with backup" : ", no backup"));
            for (const std::string& n : FolderNames()) std::filesystem::remove_all(UserFolders::DataPath() + n);
            if (withBackup)
                PutFile(DataManager::BackupPath(), SaveStream::Write(Progress(12)));
            c.make(SavePath());
            SetPlayerPrefs();
            DataManager::ForgetLoadedData();
            log.Clear();

            EXPECT_EQ(DataManager::LoadedData().trophies, withBackup ? 12 : 0);
            EXPECT_TRUE(PlayerPrefsKept());
            std::string aside = SavePath() + ".damaged-1";
            EXPECT_EQ(log.Lines(),
                      (Lines{"Reading from save file...",
                             "Save file cannot be read (" + std::string(c.reason) + "); kept as " + aside + "; " +
                                 (withBackup ? "loading the backup " + DataManager::BackupPath()
                                             : std::string("starting a fresh record")),
                             "Writing to save file..."}));
            struct stat st;
            EXPECT_EQ(::lstat(aside.c_str(), &st), 0);
            EXPECT_EQ(FileRecord(SavePath()).trophies, withBackup ? 12 : 0);
        }
    }
}

// A folder in the backup's place never stops the save itself from being written.
TEST_F(DataManagerTest, AFolderInTheBackupsPlaceLeavesWritesWorking) {
    std::filesystem::create_directory(DataManager::BackupPath());
    PutFile(SavePath(), {1, 2, 3});
    SetPlayerPrefs();
    DataManager::LoadedData();
    DataManager::FinishWrites();  // the recovery's write, then three more
    for (int trophies : {1, 2, 3}) {
        DataManager::LoadedData().trophies = trophies;
        DataManager::WriteData();
        EXPECT_EQ(FileRecord(SavePath()).trophies, trophies);
    }
    EXPECT_TRUE(std::filesystem::is_directory(DataManager::BackupPath()));
    EXPECT_TRUE(PlayerPrefsKept());
    auto mentions = [&](const std::string& text) {
        return std::count_if(log.Lines().begin(), log.Lines().end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(mentions("Writing to save file..."), 4);
    EXPECT_EQ(mentions("could not be written"), 0);
    EXPECT_EQ(mentions("Save file backup could not be kept (refusing to replace the file: not a regular file)"), 1);
}

// Only a launch with neither a save nor a backup is a first launch: a save lost (say to a
// full disk while a damaged file was being replaced) comes back from a sound backup.
TEST_F(DataManagerTest, AMissingSaveComesBackFromTheBackup) {
    Bytes backup = SaveStream::Write(Progress(30, 2));
    PutFile(DataManager::BackupPath(), backup);
    SetPlayerPrefs();
    EXPECT_EQ(DataManager::LoadedData().trophies, 30);
    EXPECT_TRUE(PlayerPrefsKept());
    EXPECT_EQ(log.Lines(), (Lines{"Reading from save file...",
                                  "Save file doesn't exist; loading the backup " + DataManager::BackupPath(),
                                  "Writing to save file..."}));
    for (int trophies : {31, 32}) {
        DataManager::LoadedData().trophies = trophies;
        DataManager::WriteData();
        EXPECT_EQ(FileRecord(DataManager::BackupPath()).trophies, trophies - 1);
    }

    // A backup that does not read is no progress to restore, but no first launch either.
    for (const std::string& n : FolderNames()) Files::Remove(UserFolders::DataPath() + n);
    PutFile(DataManager::BackupPath(), {9, 9, 9});
    DataManager::ForgetLoadedData();
    log.Clear();
    ExpectFresh(DataManager::LoadedData());
    EXPECT_TRUE(PlayerPrefsKept());
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[1].rfind("Save file doesn't exist; the backup is damaged (", 0), 0u) << log.Lines()[1];
    EXPECT_EQ(log.Lines()[2], "Writing to save file...");
}

TEST_F(DataManagerTest, ARecoveryWhoseWriteFailsLosesNothingAtTheNextLaunch) {
    PutFile(DataManager::BackupPath(), SaveStream::Write(Progress(30)));
    PutFile(SavePath(), {1, 2, 3});
    SetPlayerPrefs();
    std::string obstacle = SavePath() + ".tmp";  // the disk is as good as full
    std::filesystem::create_directory(obstacle);
    EXPECT_EQ(DataManager::LoadedData().trophies, 30);
    EXPECT_FALSE(Files::Exists(SavePath()));

    std::filesystem::remove(obstacle);
    DataManager::ForgetLoadedData();
    EXPECT_EQ(DataManager::LoadedData().trophies, 30);
    EXPECT_TRUE(PlayerPrefsKept());
    DataManager::LoadedData().trophies = 31;
    DataManager::WriteData();
    DataManager::FinishWrites();  // two writes, not one in place of the other
    DataManager::WriteData();
    EXPECT_EQ(FileRecord(DataManager::BackupPath()).trophies, 31);
}

// Whatever the save file holds when a write comes, only a sound record becomes the
// backup; anything else leaves the backup as it was.
TEST_F(DataManagerTest, OnlyASoundRecordBecomesTheBackup) {
    Bytes backup = SaveStream::Write(Progress(30));
    PutRecord(Progress(31));
    DataManager::LoadedData();
    for (const Bytes& now : {Bytes{}, Bytes{1, 2, 3}, Bytes(backup.begin(), backup.end() - 1)}) {
        PutFile(DataManager::BackupPath(), backup);
        PutFile(SavePath(), now);  // changed behind the game's back
        DataManager::WriteData();
        EXPECT_EQ(FileBytes(DataManager::BackupPath()), backup);
        EXPECT_EQ(FileRecord(SavePath()).trophies, 31);
    }
}

// A damaged save the game may not move aside stays where it is while the backup is
// played, and never becomes the backup: an immutable file, or another user's file in a
// sticky folder.
TEST_F(DataManagerTest, ADamagedSaveThatCannotBeMovedNeverBecomesTheBackup) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make such a file";
    const uid_t nobody = 65534;
    auto immutable = [](bool on) {
        int fd = ::open(SavePath().c_str(), O_RDONLY);
        int flags = 0;
        bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                  (flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL,
                   ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        if (fd >= 0)
            ::close(fd);
        return ok;
    };
    Bytes damaged{1, 2, 3};
    Bytes backup = SaveStream::Write(Progress(12));
    for (bool sticky : {false, true}) {
        SCOPED_TRACE(sticky ? "sticky folder" : "immutable");
        for (const std::string& n : FolderNames()) Files::Remove(UserFolders::DataPath() + n);
        PutFile(SavePath(), damaged);
        PutFile(DataManager::BackupPath(), backup);
        if (sticky) {
            ::chmod(SavePath().c_str(), 0666);
            ASSERT_EQ(::chown(DataManager::BackupPath().c_str(), nobody, nobody), 0);
            ASSERT_EQ(::chmod(UserFolders::DataPath().c_str(), 01777), 0);
        } else if (!immutable(true)) {
            continue;  // a file system without the flag
        }
        DataManager::ForgetLoadedData();
        log.Clear();
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (sticky && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
                _exit(2);
            if (DataManager::LoadedData().trophies != 12)
                _exit(3);
            if (log.Lines().size() != 2 || log.Lines()[1].find("it could not be moved aside (") == std::string::npos ||
                log.Lines()[1].find("; loading the backup ") == std::string::npos)
                _exit(4);
            DataManager::AddTrophiesAndWrite(1);
            if (log.Lines().back().rfind("Save file could not be written (", 0) != 0)
                _exit(5);
            _exit(DataManager::LoadedData().trophies == 13 ? 0 : 6);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!sticky)
            immutable(false);
        ::chmod(UserFolders::DataPath().c_str(), 0700);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
        EXPECT_EQ(FileBytes(DataManager::BackupPath()), backup);
        EXPECT_EQ(FileBytes(SavePath()), damaged);
    }
}

// A save linked into a synced folder is written through the link, and the backup is
// kept beside the link; a folder standing in the save's place is refused in one line.
TEST_F(DataManagerTest, ALinkedSaveStaysALinkAndOnlyAFileIsReplaced) {
    std::string synced = folder.path() + "synced/";
    Files::MakeFolders(synced);
    PutFile(synced + "data.morvel", SaveStream::Write(Progress(5)));
    ::chmod((synced + "data.morvel").c_str(), 0600);
    ASSERT_EQ(::symlink((synced + "data.morvel").c_str(), SavePath().c_str()), 0);
    EXPECT_EQ(DataManager::LoadedData().trophies, 5);
    DataManager::AddTrophiesAndWrite(1);
    struct stat st;
    ASSERT_EQ(::lstat(SavePath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(SavePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(FileRecord(synced + "data.morvel").trophies, 6);
    EXPECT_EQ(FileRecord(DataManager::BackupPath()).trophies, 5);

    Files::Remove(SavePath());
    std::filesystem::create_directory(SavePath());
    log.Clear();
    DataManager::AddTrophiesAndWrite(1);
    EXPECT_EQ(log.Lines(), Lines{"Save file could not be written (refusing to replace the file: not a regular file)"});
    EXPECT_TRUE(std::filesystem::is_empty(SavePath()));
}

TEST_F(DataManagerTest, EveryTruncationRecoversWithoutLosingTheBackup) {
    Bytes previous = SaveStream::Write(Progress(20, 1));
    Bytes latest = SaveStream::Write(Progress(21, 2));
    PutFile(DataManager::BackupPath(), previous);
    SetPlayerPrefs();
    for (std::size_t n = 0; n < latest.size(); ++n) {
        PutFile(SavePath(), Bytes(latest.begin(), latest.begin() + static_cast<std::ptrdiff_t>(n)));
        DataManager::ReadData();
        ASSERT_EQ(DataManager::LoadedData().trophies, 20) << "truncated to " << n;
        // The bad file was moved aside before the recovered record was written, so it
        // never becomes the backup.
        ASSERT_EQ(FileBytes(DataManager::BackupPath()), previous) << "truncated to " << n;
        Files::Remove(SavePath() + ".damaged-1");
    }
    EXPECT_TRUE(PlayerPrefsKept());
}

TEST_F(DataManagerTest, FailedWriteKeepsRecordAndFileAndIsRetried) {
    PutRecord(Progress(5));
    Bytes before = FileBytes(SavePath());
    DataManager::LoadedData().trophies = 6;
    // Where the temporary file must go stands a folder: the write cannot happen.
    std::string obstacle = SavePath() + ".tmp";
    std::filesystem::create_directory(obstacle);
    log.Clear();
    DataManager::WriteData();
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].rfind("Save file could not be written (", 0), 0u) << log.Lines()[0];
    EXPECT_EQ(FileBytes(SavePath()), before);
    EXPECT_EQ(DataManager::LoadedData().trophies, 6);

    std::filesystem::remove(obstacle);
    DataManager::WriteData();
    EXPECT_EQ(log.Lines().back(), "Writing to save file...");
    EXPECT_EQ(FileRecord(SavePath()).trophies, 6);
    EXPECT_EQ(FileBytes(DataManager::BackupPath()), before);
}

TEST_F(DataManagerTest, ResetAndWriteWipesProgressAndPreferences) {
    SaveData progress;
    progress.trophies = 40;
    progress.highScore = 80;
    for (int i = 0; i < 4; ++i) progress.unlockedSkins.Add(100 + i);
    PutRecord(progress);
    DataManager::ReadData();
    Prefs::SetFloat("music_volume", 0.25f);
    Prefs::SetInt(DataManager::PP_POST_FX, 1);
    EXPECT_FALSE(DataManager::GetPostFX());
    log.Clear();

    DataManager::ResetAndWrite();

    EXPECT_EQ(log.Lines(), (Lines{"Resetting...", "Writing to save file..."}));
    EXPECT_TRUE(Prefs::IsEmpty());
    EXPECT_TRUE(DataManager::GetPostFX());
    EXPECT_EQ(DataManager::LoadedData().trophies, 0);
    // Five skins before, one after: nothing of the longer stream shows through.
    DataManager::ForgetLoadedData();
    EXPECT_EQ(DataManager::LoadedData().unlockedSkins.size(), 1);
    EXPECT_EQ(FileBytes(SavePath()), SaveStream::Write(SaveData()));
}

}  // namespace
}  // namespace crisp
