// Writes killed at random moments never leave a damaged or missing save file: the next
// launch reads the record of the last finished write or of the one that was under way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "support/SaveFolder.h"

namespace crisp {
namespace {

// Record number k, recognisable from any of its members.
void MakeRecord(SaveData& d, int k) {
    d.ResetSkins();
    for (int i = 0; i < k % 20; ++i) d.unlockedSkins.Add(k);
    d.trophies = k;
    d.highScore = 3 * k;
}

bool IsRecord(const SaveData& d, int k) {
    return d.trophies == k && d.highScore == 3 * k && d.unlockedSkins.size() == 1 + k % 20 &&
           (k % 20 == 0 || d.unlockedSkins[d.unlockedSkins.size() - 1] == k);
}

class CrashSafetyTest : public test::SaveFolder {};

TEST_F(CrashSafetyTest, KilledWritesLeaveTheOldOrTheNewRecord) {
    MakeRecord(DataManager::LoadedData(), 0);
    DataManager::WriteData();
    int finished = 0;  // the last write known to have returned
    std::mt19937 random(2024);
    for (int round = 0; round < 200; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            for (int k = finished + 1;; ++k) {
                MakeRecord(DataManager::LoadedData(), k);
                DataManager::WriteData();
                if (write(fds[1], &k, sizeof k) != sizeof k) _exit(1);
            }
        }
        close(fds[1]);
        usleep(static_cast<useconds_t>(random() % 4000));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        for (int k; read(fds[0], &k, sizeof k) == sizeof k;) finished = k;
        close(fds[0]);

        DataManager::ForgetLoadedData();
        log.Clear();
        const SaveData& d = DataManager::LoadedData();
        ASSERT_EQ(log.Lines(), std::vector<std::string>{"Reading from save file..."}) << "round " << round;
        ASSERT_TRUE(IsRecord(d, finished) || IsRecord(d, finished + 1))
            << "round " << round << ": read record " << d.trophies << " after write " << finished;
        finished = d.trophies;
        ASSERT_TRUE(SaveStream::Read(FileBytes(DataManager::BackupPath())).ok()) << "round " << round;
    }
}

}  // namespace
}  // namespace crisp
