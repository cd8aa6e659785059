#include "platform/object/Handle.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/log/Log.h"

namespace crisp {

std::vector<HandleTable::Slot>& HandleTable::slots() {
    static std::vector<Slot> table(1);  // slot 0 stays null
    return table;
}

std::vector<std::uint32_t>& HandleTable::freeList() {
    static std::vector<std::uint32_t> list;
    return list;
}

HandleTable::Id HandleTable::Acquire(void* target, Kind kind) {
    auto& s = slots();
    auto& free = freeList();
    std::uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(s.size());
        s.emplace_back();
    }
    s[index].target = target;
    s[index].kind = kind;
    return {index, s[index].generation};
}

void HandleTable::Release(Id id) {
    auto& s = slots();
    if (id.index == 0 || id.index >= s.size() || s[id.index].generation != id.generation)
        return;
    s[id.index].target = nullptr;
    s[id.index].kind = Kind::None;
    ++s[id.index].generation;
    freeList().push_back(id.index);
}

namespace detail {

void CallThroughEmptyHandle(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    const std::string line = std::string("Call through an empty Handle<") +
                             (status == 0 && demangled ? demangled.get() : type.name()) +
                             ">: its target has been destroyed or was never set";
    Log::Info(line);
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::abort();
}

}  // namespace detail
}  // namespace crisp
