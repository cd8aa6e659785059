#pragma once
// Steps that wait for answers: a C++20 coroutine that returns a T and may co_await an HTTP
// exchange (Exchange.h) or another Task. It starts when it is awaited, and an await that
// is answered at once (a blocking exchange) goes straight on, so a job written once runs
// through on a thread that blocks, and waits between frames where nothing may block.
//
//   Task<int> Status(HttpExchanges& net) { co_return (co_await Exchange(net, request)).status; }
//   Start(Status(net), [](int status) { ... });
//
// A Task is awaited once. Awaiting resumes without tail calls (the web's WebAssembly has
// none), so a Task that is answered later resumes its awaiter from inside its own end.
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace crisp {

namespace detail {
// Resumes `waiting` through a call the compiler cannot see into: a resume that ends a
// suspension would otherwise become a tail call, which the web's WebAssembly lacks.
void ResumeWaiting(std::coroutine_handle<> waiting);
}  // namespace detail

template <class T>
class [[nodiscard]] Task {
public:
    struct promise_type {
        std::optional<T> value;
        std::exception_ptr error;
        std::coroutine_handle<> awaiter;
        bool finished = false;
        bool awaiterSuspended = false;

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct End {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> self) const noexcept {
                promise_type& p = self.promise();
                p.finished = true;
                // Nothing of this frame is touched after the awaiter runs: it destroys it.
                if (p.awaiterSuspended)
                    detail::ResumeWaiting(p.awaiter);
            }
            void await_resume() const noexcept {}
        };
        End final_suspend() noexcept { return {}; }
        template <class V>
        void return_value(V&& v) {
            value.emplace(std::forward<V>(v));
        }
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task(Task&& other) noexcept : coroutine_(std::exchange(other.coroutine_, {})) {}
    Task& operator=(Task&&) = delete;
    ~Task() {
        if (coroutine_)
            coroutine_.destroy();
    }

    bool await_ready() const noexcept { return false; }
    // Runs the task up to its end or its first real wait; only then is the awaiter suspended.
    bool await_suspend(std::coroutine_handle<> awaiter) {
        promise_type& p = coroutine_.promise();
        p.awaiter = awaiter;
        coroutine_.resume();
        if (p.finished)
            return false;
        p.awaiterSuspended = true;
        return true;
    }
    T await_resume() {
        promise_type& p = coroutine_.promise();
        if (p.error)
            std::rethrow_exception(p.error);
        return std::move(*p.value);
    }

private:
    explicit Task(Handle h) : coroutine_(h) {}
    Handle coroutine_;
};

namespace detail {
struct Detached {
    struct promise_type {
        Detached get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
};
template <class T>
Detached Drive(Task<T> task, std::function<void(T)> done, std::function<void(std::exception_ptr)> failed) {
    std::exception_ptr error;
    std::optional<T> value;
    try {
        value.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        failed(error);
    else
        done(std::move(*value));
}
}  // namespace detail

// Runs `task` now, up to its end or its first wait; `done` gets its value when it ends
// (before Start returns when nothing waited), `failed` what it threw instead. The task owns
// itself meanwhile: whatever it awaits must answer it once, at the latest when closed.
template <class T>
void Start(Task<T> task, std::function<void(T)> done, std::function<void(std::exception_ptr)> failed) {
    detail::Drive(std::move(task), std::move(done), std::move(failed));
}

}  // namespace crisp
