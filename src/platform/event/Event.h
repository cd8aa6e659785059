#pragma once
// Events: ordered lists of handlers. Adding appends; removing takes out the most recently
// added equal handler (same owner, same operation); raising calls the list as it stood when
// the raise began. Handlers whose owner has been destroyed are skipped.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/object/Handle.h"

namespace crisp {

namespace detail {
// Identity of a handler's operation: the bytes of a member-function pointer, or a tag.
struct OperationKey {
    std::array<unsigned char, 2 * sizeof(void*)> bytes{};
    bool operator==(const OperationKey&) const = default;

    template <class M>
    static OperationKey Of(M method) {
        static_assert(sizeof(M) <= sizeof(bytes));
        OperationKey key;
        std::memcpy(key.bytes.data(), &method, sizeof(M));
        return key;
    }
    static OperationKey OfTag(const void* tag) {
        OperationKey key;
        std::memcpy(key.bytes.data(), &tag, sizeof(tag));
        key.bytes.back() = 0xA5;  // never equal to a method pointer of the same bits
        return key;
    }
};
}  // namespace detail

template <class... Args>
class Event {
public:
    using Function = std::function<void(Args...)>;

    struct Handler {
        HandleTable::Id owner;  // empty for handlers that belong to no object
        detail::OperationKey operation;
        Function function;
        bool Alive() const { return !owner || HandleTable::Alive(owner); }
    };
    using List = std::shared_ptr<const std::vector<Handler>>;

    // A list of handlers taken as a value: later adds and removes do not touch it.
    class Snapshot {
    public:
        Snapshot() = default;
        explicit Snapshot(List list) : list_(std::move(list)) {}
        void Invoke(Args... args) const {
            if (!list_)
                return;
            for (const Handler& h : *list_) {
                if (h.Alive() && h.function)
                    h.function(args...);
            }
        }
        explicit operator bool() const { return list_ != nullptr; }
        std::size_t Count() const { return list_ ? list_->size() : 0; }

    private:
        List list_;
    };

    // Every event starts with one empty handler of its own, so raising one is always safe.
    Event() {
        auto list = std::make_shared<std::vector<Handler>>();
        list->push_back(Handler{{}, detail::OperationKey::OfTag(this), nullptr});
        handlers_ = std::move(list);
    }

    // Adds `owner->method` as a handler. `owner` is a component (anything with handleId()).
    template <class C, class R>
    void Add(C* owner, R (C::*method)(Args...)) {
        Append(Handler{owner->handleId(), detail::OperationKey::Of(method),
                       [owner, method](Args... args) { (owner->*method)(args...); }});
    }
    template <class C, class R>
    void Remove(C* owner, R (C::*method)(Args...)) {
        RemoveLast(owner->handleId(), detail::OperationKey::Of(method));
    }

    // A handler with no owning object, told apart by `tag` when removed.
    void Add(const void* tag, Function function) {
        Append(Handler{{}, detail::OperationKey::OfTag(tag), std::move(function)});
    }
    // A handler owned by a component but not one of its member functions.
    template <class C>
    void Add(C* owner, const void* tag, Function function) {
        Append(Handler{owner->handleId(), detail::OperationKey::OfTag(tag), std::move(function)});
    }
    void Remove(const void* tag) { RemoveLast({}, detail::OperationKey::OfTag(tag)); }
    template <class C>
    void Remove(C* owner, const void* tag) {
        RemoveLast(owner->handleId(), detail::OperationKey::OfTag(tag));
    }

    void Raise(Args... args) const { Snapshot(handlers_).Invoke(args...); }
    void operator()(Args... args) const { Raise(args...); }

    Snapshot Take() const { return Snapshot(handlers_); }
    std::size_t Count() const { return handlers_->size(); }

private:
    void Append(Handler h) {
        auto list = std::make_shared<std::vector<Handler>>(*handlers_);
        list->push_back(std::move(h));
        handlers_ = std::move(list);
    }
    void RemoveLast(HandleTable::Id owner, const detail::OperationKey& op) {
        const auto& current = *handlers_;
        for (std::size_t i = current.size(); i-- > 0;) {
            if (current[i].owner == owner && current[i].operation == op) {
                auto list = std::make_shared<std::vector<Handler>>(current);
                list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
                handlers_ = std::move(list);
                return;
            }
        }
    }

    List handlers_;
};

}  // namespace crisp
