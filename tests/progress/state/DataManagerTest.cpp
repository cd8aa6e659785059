#include "progress/state/DataManager.h"

#include <gtest/gtest.h>

#include <filesystem>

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
                 {"half", Bytes(good.begin(), good.begin() + good.size() / 2)},
                 {"zeros", Bytes(good.size(), 0)},
                 {"flipped class name", flipped},
                 {"another root class", otherRoot},
                 {"text", {'{', '}', '\n'}}};
    for (bool withBackup : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withBackup ? ", with backup" : ", no backup"));
            for (const std::string& n : FolderNames()) Files::Remove(UserFolders::DataPath() + n);
            if (withBackup) PutFile(DataManager::BackupPath(), SaveStream::Write(Progress(12)));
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

TEST_F(DataManagerTest, EveryTruncationRecoversWithoutLosingTheBackup) {
    Bytes previous = SaveStream::Write(Progress(20, 1));
    Bytes latest = SaveStream::Write(Progress(21, 2));
    PutFile(DataManager::BackupPath(), previous);
    SetPlayerPrefs();
    for (std::size_t n = 0; n < latest.size(); ++n) {
        PutFile(SavePath(), Bytes(latest.begin(), latest.begin() + n));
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

}  // namespace
}  // namespace crisp
