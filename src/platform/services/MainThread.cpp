#include "platform/services/MainThread.h"

#include <mutex>
#include <vector>

namespace crisp {
namespace {
std::mutex& lock() {
    static std::mutex m;
    return m;
}
std::vector<std::function<void()>>& queue() {
    static std::vector<std::function<void()>> q;
    return q;
}
}  // namespace

void MainThread::Post(std::function<void()> call) {
    std::lock_guard<std::mutex> guard(lock());
    queue().push_back(std::move(call));
}

void MainThread::Drain() {
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> guard(lock());
        calls.swap(queue());
    }
    for (auto& call : calls) call();
}

std::size_t MainThread::Pending() {
    std::lock_guard<std::mutex> guard(lock());
    return queue().size();
}

}  // namespace crisp
