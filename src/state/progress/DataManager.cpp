#include "state/progress/DataManager.h"

#include <memory>
#include <optional>

#include "platform/files/FileWriter.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/MainThread.h"
#include "state/progress/SaveStream.h"

namespace crisp {
namespace {
std::unique_ptr<SaveData> _loadedData;
// Whether the last write's backup problem was already reported: a lasting one (a folder
// in the backup's place) is said once, not at every write.
bool backupProblemReported = false;
// Why the last write failed, and how many writes in a row have failed.
FileError writeProblem;
int failedWrites = 0;
bool writesOn = true;

bool IsSoundRecord(const Bytes& bytes) {
    return SaveStream::Read(bytes).ok();
}
}  // namespace

std::string DataManager::SavePath() {
    return UserFolders::DataPath() + SAVE_FILE_NAME;
}
std::string DataManager::BackupPath() {
    return SavePath() + BACKUP_SUFFIX;
}

// The writes go to the disk on the writer's thread; what they came to is said here, on the
// main thread: in the next frame's input phase, or sooner when the record is asked about.
FileWriter& DataManager::Writer() {
    // The main thread's queue is made first, so that it outlives the writer: a write that
    // finishes while the process exits may still post to it, until the writer is joined.
    static const bool queueFirst = (MainThread::Pending(), true);
    (void)queueFirst;
    static FileWriter writer([] { MainThread::Post([] { ReportWrites(); }); });
    return writer;
}

void DataManager::FinishWrites() {
    Writer().Wait();
    ReportWrites();
}

void DataManager::ReportWrites() {
    if (!writesOn)
        return;  // nothing was written since the writes went off
    for (const Files::WriteResult& written : Writer().TakeFinished()) Report(written);
}

void DataManager::ForgetLoadedData() {
    FinishWrites();
    _loadedData.reset();
    backupProblemReported = false;
    writeProblem = {};
    failedWrites = 0;
}

void DataManager::SetLoadedData(const SaveData& record) {
    if (_loadedData) {
        *_loadedData = record;
    } else {
        _loadedData = std::make_unique<SaveData>(record);
    }
}

SaveData& DataManager::LoadedData() {
    if (!_loadedData)
        ReadData();
    // Reading always leaves a record (recovery makes one when the file has none); this
    // only guards a programming error.
    if (!_loadedData)
        _loadedData = std::make_unique<SaveData>();
    return *_loadedData;
}

std::optional<SaveData> DataManager::ReadBackup(std::string* problem) {
    Files::ReadResult file = Files::ReadFile(BackupPath());
    if (!file.ok()) {
        if (problem && file.error.cause != FileError::Cause::Missing)
            *problem = file.error.reason;
        return std::nullopt;
    }
    SaveStream::ReadResult read = SaveStream::Read(file.bytes);
    if (!read.ok()) {
        if (problem)
            *problem = read.error;
        return std::nullopt;
    }
    return std::move(read.record);
}

void DataManager::ReadData() {
    FinishWrites();  // the file as the last write leaves it
    Log::Info("Reading from save file...");
    std::string path = SavePath();
    Files::ReadResult file = Files::ReadFile(path);
    if (file.error.cause == FileError::Cause::Missing) {
        // Only a launch with neither a save nor a backup is a first launch. A save can go
        // missing while the backup holds the player's progress (a damaged file was moved
        // aside and the disk was full when its replacement was written).
        std::string problem;
        std::optional<SaveData> backup = ReadBackup(&problem);
        if (!backup && problem.empty()) {
            Log::Info("Save file doesn't exist ");
            ResetAndWrite();
            return;
        }
        Log::Info(backup ? "Save file doesn't exist; loading the backup " + BackupPath()
                         : "Save file doesn't exist; the backup is damaged (" + problem + "); starting a fresh record");
        // The player's preferences stay: only the file was lost.
        SetLoadedData(backup ? *backup : SaveData());
        WriteData();
        return;
    }
    if (!file.ok()) {
        Recover(path, "Save file cannot be read (" + file.error.reason + ")");
        return;
    }
    SaveStream::ReadResult result = SaveStream::Read(file.bytes);
    if (!result.ok()) {
        Recover(path, "Save file is damaged (" + result.error + ")");
        return;
    }
    SetLoadedData(result.record);
}

void DataManager::Recover(const std::string& path, const std::string& problem) {
    // The name itself is moved aside: a link stays a link to what it named, and nothing
    // outside the data folder is ever renamed.
    std::string aside = Files::FreeNameBeside(path, DAMAGED_TAG);
    FileError notMoved;
    bool moved = Files::Rename(path, aside, &notMoved);
    std::optional<SaveData> restored = ReadBackup();
    Log::Info(problem + "; " + (moved ? "kept as " + aside : "it could not be moved aside (" + notMoved.reason + ")") +
              "; " + (restored ? "loading the backup " + BackupPath() : std::string("starting a fresh record")));
    // Unlike a first launch, the player's preferences stay: only the file was lost.
    SetLoadedData(restored ? *restored : SaveData());
    // A file that stays in place is not written over now; were a later write to replace
    // it, the damaged bytes still never become the backup.
    if (moved)
        WriteData();
}

void DataManager::SetWritesOn(bool on) {
    FinishWrites();
    writesOn = on;
}

void DataManager::WriteData() {
    if (!writesOn)
        return;
    ReportWrites();
    FileWriter::Job job{SavePath(), BackupPath(), {}, IsSoundRecord};
    SaveStream::WriteTo(LoadedData(), job.bytes);
    Writer().Write(std::move(job));
}

void DataManager::Report(const Files::WriteResult& written) {
    if (!written.ok()) {
        // The record stays in memory and the file as it was; the next write tries again.
        if (failedWrites++ == 0)
            Log::Info("Save file could not be written (" + written.error.reason + ")");
        writeProblem = written.error;
        return;
    }
    if (failedWrites > 0) {
        Log::Info("Save file written again, after " + std::to_string(failedWrites) +
                  (failedWrites == 1 ? " failed write" : " failed writes"));
    }
    failedWrites = 0;
    writeProblem = {};
    if (written.backupError && !backupProblemReported) {
        Log::Info("Save file backup could not be kept (" + written.backupError.reason + ")");
    }
    backupProblemReported = static_cast<bool>(written.backupError);
    Log::Info("Writing to save file...");
}

const FileError& DataManager::WriteProblem() {
    ReportWrites();
    return writeProblem;
}

void DataManager::WriteIfBehind() {
    FinishWrites();
    if (writeProblem)
        WriteData();
}

void DataManager::ResetAndWrite() {
    Log::Info("Resetting...");
    Prefs::DeleteAll();
    SetLoadedData(SaveData());
    WriteData();
}

void DataManager::AddTrophiesAndWrite(int amount) {
    LoadedData().trophies = TrophySum(LoadedData().trophies, amount);
    WriteData();
}

void DataManager::SetPostFX(bool active) {
    Prefs::SetInt(PP_POST_FX, active ? 0 : 1);
}

bool DataManager::GetPostFX() {
    return Prefs::GetInt(PP_POST_FX, 0) == 0;
}

void DataManager::Awake() {
    ReadData();
}

}  // namespace crisp
