#include "platform/object/Handle.h"

namespace crisp {

std::vector<HandleTable::Slot>& HandleTable::slots() {
    static std::vector<Slot> table(1);  // slot 0 stays null
    return table;
}

std::vector<std::uint32_t>& HandleTable::freeList() {
    static std::vector<std::uint32_t> list;
    return list;
}

HandleTable::Id HandleTable::Acquire(void* target) {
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
    return {index, s[index].generation};
}

void HandleTable::Release(Id id) {
    auto& s = slots();
    if (id.index == 0 || id.index >= s.size() || s[id.index].generation != id.generation) return;
    s[id.index].target = nullptr;
    ++s[id.index].generation;
    freeList().push_back(id.index);
}

}  // namespace crisp
