#pragma once
// Handles name objects, components and routines by slot and generation. A handle whose
// target has been destroyed reads as empty; it never dangles.
#include <cassert>
#include <cstdint>
#include <vector>

namespace crisp {

// Process-wide table of live targets. Slots are reused with a new generation, so a
// stale handle never finds the newcomer.
class HandleTable {
public:
    struct Id {
        std::uint32_t index = 0;  // 0 is the null slot
        std::uint32_t generation = 0;
        bool operator==(const Id&) const = default;
        explicit operator bool() const { return index != 0; }
    };

    static Id Acquire(void* target);
    static void Release(Id id);
    static void* Resolve(Id id) {
        auto& s = slots();
        if (id.index == 0 || id.index >= s.size()) return nullptr;
        const Slot& slot = s[id.index];
        return slot.generation == id.generation ? slot.target : nullptr;
    }

private:
    struct Slot {
        void* target = nullptr;
        std::uint32_t generation = 1;
    };
    static std::vector<Slot>& slots();
    static std::vector<std::uint32_t>& freeList();
};

// A typed reference to a live object or component; empty once the target is gone.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : id_(target ? target->handleId() : HandleTable::Id{}) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Handle(const Handle<U>& other) : id_(other.id()) {}

    T* get() const { return static_cast<T*>(HandleTable::Resolve(id_)); }
    T* operator->() const {
        T* t = get();
        assert(t && "call through an empty handle");
        return t;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& other) const { return id_ == other.id_; }
    HandleTable::Id id() const { return id_; }

private:
    HandleTable::Id id_;
};

}  // namespace crisp
