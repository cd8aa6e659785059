#pragma once
// Owns the one in-memory save record for the whole process, reads it lazily from the save
// file and writes it back whole on request. Also owns the post-effects preference. As a
// component it re-reads the file when its object is created.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/files/Files.h"
#include "platform/object/Component.h"
#include "state/progress/SaveData.h"

namespace crisp {

class FileWriter;

class DataManager : public Component {
public:
    using SaveData = crisp::SaveData;

    static constexpr const char* SAVE_FILE_NAME = "data.morvel";
    static constexpr const char* PP_POST_FX = "post_fx";
    // Beside the save file: the file it held before the last write, and the name prefix a
    // damaged file is moved aside under ("data.morvel.damaged-1", ...).
    static constexpr const char* BACKUP_SUFFIX = ".bak";
    static constexpr const char* DAMAGED_TAG = "damaged";

    // The record, read from the file on first use. The same object serves until the process
    // ends; a re-read or a reset changes its contents in place, so references to it (and to
    // its skin list) stay valid.
    static SaveData& LoadedData();
    static void ReadData();
    // Writes the record whole, on the writer's thread (FileWriter): the caller never waits
    // for the disk. Writes go in order, and one that has not started when a newer one
    // comes is dropped for it. A write that fails leaves the file as it was and the record
    // in memory ahead of it; the next write (at the next change, or WriteIfBehind at a
    // pause or quit) tries again. What a write came to is known once it has finished, and
    // said on the main thread (the next frame's input phase, or any call here): the log
    // says when writes start failing and when they work again, once each, not at every
    // attempt. Leaving the process waits for the last write.
    static void WriteData();
    // For a run whose files nobody keeps (the leaderboard server playing a replay): while
    // off, the record changes in memory as ever and WriteData writes nothing (a write that
    // cannot fail, so nothing else of the game can tell).
    static void SetWritesOn(bool on);
    // Waits for the writes under way and says what they came to. Reading the file and
    // forgetting the record do it first.
    static void FinishWrites();
    // Why the last finished write failed; none once one works (or before any write).
    // Never waits.
    static const FileError& WriteProblem();
    // Waits for the writes under way, then writes the record if the last one failed.
    static void WriteIfBehind();
    // Wipes all progress and every preference, and writes a fresh record.
    static void ResetAndWrite();
    // Adds `amount` to the balance (TrophySum) and writes.
    static void AddTrophiesAndWrite(int amount);
    // A balance plus an amount, held at the limits of a 32-bit int: a balance at the largest
    // int stays there however much is won, and an edited file's negative balance does not
    // wrap round to a fortune. The file keeps its 32-bit field.
    static constexpr std::int32_t TrophySum(std::int32_t balance, std::int32_t amount) {
        const std::int64_t sum = std::int64_t{balance} + std::int64_t{amount};
        if (sum > INT32_MAX)
            return INT32_MAX;
        if (sum < INT32_MIN)
            return INT32_MIN;
        return static_cast<std::int32_t>(sum);
    }
    static void SetPostFX(bool active);
    static bool GetPostFX();

    static std::string SavePath();    // data folder + "data.morvel", no separator added
    static std::string BackupPath();  // SavePath() + ".bak"
    // As at process start: no record loaded (tests, simulated relaunches).
    static void ForgetLoadedData();

    void Awake() override;

private:
    static FileWriter& Writer();
    static void ReportWrites();  // what the writes finished so far came to
    static void Report(const Files::WriteResult& written);
    static void SetLoadedData(const SaveData& record);
    // A file that is there but does not read: kept aside, and the backup or a fresh record
    // (with the preferences left alone) takes its place. `problem` opens the log line.
    static void Recover(const std::string& path, const std::string& problem);
    // The backup's record, or nothing; `problem` says why when a backup is there but
    // does not read.
    static std::optional<SaveData> ReadBackup(std::string* problem = nullptr);
};

}  // namespace crisp
