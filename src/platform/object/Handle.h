#pragma once
// Handles name objects, components and routines by slot and generation. A handle whose
// target has been destroyed reads as empty; it never dangles.
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace crisp {

class Object;
class Component;

// Process-wide on purpose: a handle outlives the world that made its target, and reads as
// empty there too. Slots are reused with a new generation, so a stale handle never finds
// the newcomer.
//
// A slot keeps what it was given as that exact type (an Object*, a Component*, a routine's
// promise) and says which: a component reached through a Handle<T> is converted from
// Component* to T* by the compiler, so a component whose Component base is not its first
// base (one that also implements an interface) comes back at its own address.
class HandleTable {
public:
    enum class Kind : std::uint8_t { None, Object, Component, Routine };

    struct Id {
        std::uint32_t index = 0;  // 0 is the null slot
        std::uint32_t generation = 0;
        bool operator==(const Id&) const = default;
        explicit operator bool() const { return index != 0; }
    };

    static Id Acquire(Object* object) { return Acquire(object, Kind::Object); }
    static Id Acquire(Component* component) { return Acquire(component, Kind::Component); }
    static Id AcquireRoutine(void* promise) { return Acquire(promise, Kind::Routine); }
    static void Release(Id id);

    // Whether the target is still there, whatever its kind.
    static bool Alive(Id id) { return Find(id) != nullptr; }
    static Object* ResolveObject(Id id) { return static_cast<Object*>(Resolve(id, Kind::Object)); }
    static Component* ResolveComponent(Id id) { return static_cast<Component*>(Resolve(id, Kind::Component)); }
    static void* ResolveRoutine(Id id) { return Resolve(id, Kind::Routine); }

private:
    struct Slot {
        void* target = nullptr;
        std::uint32_t generation = 1;
        Kind kind = Kind::None;
    };
    static Id Acquire(void* target, Kind kind);
    static const Slot* Find(Id id) {
        const auto& s = slots();
        if (id.index == 0 || id.index >= s.size())
            return nullptr;
        const Slot& slot = s[id.index];
        return slot.generation == id.generation && slot.target ? &slot : nullptr;
    }
    static void* Resolve(Id id, Kind kind) {
        const Slot* slot = Find(id);
        return slot && slot->kind == kind ? slot->target : nullptr;
    }
    static std::vector<Slot>& slots();
    static std::vector<std::uint32_t>& freeList();
};

namespace detail {
// A call through an empty handle is a programming error in every build: one log line
// naming the handle's type, on the log and on standard error, then the process aborts.
[[noreturn]] void CallThroughEmptyHandle(const std::type_info& type);
}  // namespace detail

// A typed reference to a live object or component; empty once the target is gone.
// get() and the bool test never fail; -> and * on an empty handle abort (see above).
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : id_(target ? target->handleId() : HandleTable::Id{}) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other) : id_(other.id()) {}

    T* get() const {
        if constexpr (std::is_same_v<std::remove_cv_t<T>, Object>) {
            return HandleTable::ResolveObject(id_);
        } else {
            static_assert(std::is_base_of_v<Component, T>, "a handle names an Object or a Component");
            // Only a T's own id gets into a Handle<T>, so the component behind it is a T.
            return static_cast<T*>(HandleTable::ResolveComponent(id_));
        }
    }
    T* operator->() const {
        T* t = get();
        if (!t) [[unlikely]]
            detail::CallThroughEmptyHandle(typeid(T));
        return t;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return HandleTable::Alive(id_); }
    bool operator==(const Handle& other) const { return id_ == other.id_; }
    HandleTable::Id id() const { return id_; }

private:
    HandleTable::Id id_;
};

}  // namespace crisp
