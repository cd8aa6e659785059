#include "platform/net/Task.h"

namespace crisp::detail {

void ResumeWaiting(std::coroutine_handle<> waiting) {
    waiting.resume();
}

}  // namespace crisp::detail
