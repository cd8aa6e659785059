#include "progress/state/DataManager.h"

#include <memory>

#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "progress/state/SaveStream.h"

namespace crisp {
namespace {
std::unique_ptr<SaveData> _loadedData;
Bytes& WriteBuffer() {
    static Bytes buffer;
    return buffer;
}
}  // namespace

std::string DataManager::SavePath() { return UserFolders::DataPath() + SAVE_FILE_NAME; }
std::string DataManager::BackupPath() { return SavePath() + BACKUP_SUFFIX; }

void DataManager::ForgetLoadedData() { _loadedData.reset(); }

void DataManager::SetLoadedData(const SaveData& record) {
    if (_loadedData) {
        *_loadedData = record;
    } else {
        _loadedData = std::make_unique<SaveData>(record);
    }
}

SaveData& DataManager::LoadedData() {
    if (!_loadedData) ReadData();
    // Reading always leaves a record (recovery makes one when the file has none); this
    // only guards a programming error.
    if (!_loadedData) _loadedData = std::make_unique<SaveData>();
    return *_loadedData;
}

void DataManager::ReadData() {
    Log::Info("Reading from save file...");
    std::string path = SavePath();
    if (!Files::Exists(path)) {
        Log::Info("Save file doesn't exist ");
        ResetAndWrite();
        return;
    }
    std::optional<Bytes> bytes = Files::Read(path);
    if (!bytes) {
        Recover(path, "it cannot be read");
        return;
    }
    SaveStream::ReadResult result = SaveStream::Read(*bytes);
    if (!result.ok()) {
        Recover(path, result.error);
        return;
    }
    SetLoadedData(result.record);
}

void DataManager::Recover(const std::string& path, const std::string& reason) {
    std::string aside = Files::FreeNameBeside(path, DAMAGED_TAG);
    bool moved = Files::Rename(path, aside);
    std::string backup = BackupPath();
    std::optional<SaveData> restored;
    if (auto bytes = Files::Read(backup)) {
        if (auto result = SaveStream::Read(*bytes); result.ok()) restored = std::move(result.record);
    }
    Log::Info("Save file is damaged (" + reason + "); " +
              (moved ? "kept as " + aside : std::string("it could not be moved aside")) + "; " +
              (restored ? "loading the backup " + backup : std::string("starting a fresh record")));
    // Unlike a first launch, the player's preferences stay: only the file was lost.
    SetLoadedData(restored ? *restored : SaveData());
    if (moved) WriteData();
}

void DataManager::WriteData() {
    std::string path = SavePath();
    Bytes& bytes = WriteBuffer();
    SaveStream::WriteTo(LoadedData(), bytes);
    std::string error;
    if (!Files::WriteAtomicKeepingBackup(path, bytes, BackupPath(), &error)) {
        // The record stays in memory and the file as it was; the next write tries again.
        Log::Info("Save file could not be written (" + error + ")");
        return;
    }
    Log::Info("Writing to save file...");
}

void DataManager::ResetAndWrite() {
    Log::Info("Resetting...");
    Prefs::DeleteAll();
    SetLoadedData(SaveData());
    WriteData();
}

void DataManager::AddTrophiesAndWrite(int amount) {
    LoadedData().trophies += amount;
    WriteData();
}

void DataManager::SetPostFX(bool active) { Prefs::SetInt(PP_POST_FX, active ? 0 : 1); }

bool DataManager::GetPostFX() { return Prefs::GetInt(PP_POST_FX, 0) == 0; }

void DataManager::Awake() { ReadData(); }

}  // namespace crisp
