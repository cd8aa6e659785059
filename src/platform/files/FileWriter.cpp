#include "platform/files/FileWriter.h"

#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/files/BrowserStorage.h"

namespace crisp {

struct FileWriter::Impl {
    pid_t process = ::getpid();
    std::function<void()> finished;  // set before the thread starts, never changed
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::optional<Job> queued;
    bool writing = false, stopping = false;
    std::vector<Files::WriteResult> done;
    std::thread thread;  // started by the first write

    bool Idle() const { return !queued && !writing; }

    // False where the process is at its limit of threads, and always in the browser's
    // build, which has the page's one thread: its writes go to memory and the storage's
    // sync runs in the background, so no frame waits for a disk there either.
    bool Start() {
        if (BrowserStorage::InUse())
            return false;
        try {
            thread = std::thread([this] { Run(); });
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }

    static Files::WriteResult Carry(const Job& job) {
        return Files::WriteAtomicKeepingBackup(job.path, job.bytes, job.backup, job.keepable);
    }

    // Stopping still writes what is queued: the writer's end waits for the last write.
    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return queued || stopping; });
            if (!queued)
                return;
            Job job = std::move(*queued);
            queued.reset();
            writing = true;
            lock.unlock();
            Files::WriteResult result = Carry(job);
            lock.lock();
            const bool tell = finished && done.empty() && !stopping;
            done.push_back(std::move(result));
            if (tell) {
                lock.unlock();
                finished();
                lock.lock();
            }
            // Only now: whoever waits for the writer finds the caller told.
            writing = false;
            if (Idle())
                idle.notify_all();
        }
    }
};

FileWriter::FileWriter(std::function<void()> finished) : impl_(std::make_unique<Impl>()) {
    impl_->finished = std::move(finished);
}

// A forked child has a copy of the writer but not its thread, and perhaps a lock that the
// thread held at the fork: it starts afresh. The copy is left as it is, never destroyed
// (its thread object would end the process, being joinable with no thread to join).
FileWriter::Impl& FileWriter::Own() {
    if (impl_->process != ::getpid()) {
        auto fresh = std::make_unique<Impl>();
        fresh->finished = impl_->finished;
        (void)impl_.release();
        impl_ = std::move(fresh);
    }
    return *impl_;
}

FileWriter::~FileWriter() {
    Impl& impl = Own();
    {
        std::lock_guard lock(impl.mutex);
        impl.stopping = true;
    }
    impl.wake.notify_all();
    if (impl.thread.joinable())
        impl.thread.join();
}

void FileWriter::Write(Job job) {
    Impl& impl = Own();
    std::unique_lock lock(impl.mutex);
    impl.queued = std::move(job);
    if (!impl.thread.joinable() && !impl.Start()) {
        // No thread to be had: written here and now, as the caller would without a
        // writer. The next write tries for a thread again.
        Job now = std::move(*impl.queued);
        impl.queued.reset();
        impl.writing = true;
        lock.unlock();
        Files::WriteResult result = Impl::Carry(now);
        lock.lock();
        impl.writing = false;
        impl.done.push_back(std::move(result));
        impl.idle.notify_all();
        return;
    }
    lock.unlock();
    impl.wake.notify_one();
}

std::vector<Files::WriteResult> FileWriter::TakeFinished() {
    Impl& impl = Own();
    std::lock_guard lock(impl.mutex);
    std::vector<Files::WriteResult> taken;
    taken.swap(impl.done);
    return taken;
}

void FileWriter::Wait() {
    Impl& impl = Own();
    std::unique_lock lock(impl.mutex);
    impl.idle.wait(lock, [&impl] { return impl.Idle(); });
}

}  // namespace crisp
