#pragma once
// One HTTP exchange: a request sent and its whole answer, or why none came. The build
// chooses how: natively cpp-httplib, which blocks its caller (a thread of its own) until
// the answer, with a watch that cuts the socket at the request's deadline and at the close;
// in the browser its fetch, which returns at once and answers in a later frame on the
// page's one thread. Jobs of several exchanges are written once for both as Tasks that
// co_await Exchange(...).
#include <coroutine>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace crisp {

struct HttpRequest {
    std::string method = "GET";
    std::string base;    // "http://host:port" or "https://host:port"
    std::string target;  // the path with its query
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int connectMs = 1500;
    int readMs = 2500;   // the most between two reads or writes
    int wholeMs = 5000;  // the whole of it: connecting, sending and the answer
    // An answer longer than this is cut one byte past it, so that its reader refuses it.
    std::size_t mostBytes = 1 << 20;
    // https: a file of CA certificates (PEM) trusted besides the system's, for a server
    // whose certificate a private CA signed; "" for the system's alone. The certificate
    // and its host name are always checked.
    std::string caFile;
};

struct HttpReply {
    bool reached = false;  // a whole answer came (of any status)
    int status = 0;
    std::string body;
    std::string why;  // when not reached
};

class HttpExchanges {
public:
    virtual ~HttpExchanges() = default;
    // The build's own: cpp-httplib natively, the browser's fetch in the web build.
    static std::unique_ptr<HttpExchanges> Make();

    // Whether Send blocks until the answer. If not, the answer comes in a later frame, from
    // the main thread's posts (MainThread), and the caller runs on the main thread.
    virtual bool Blocks() const = 0;
    // `done` runs exactly once with the reply: before Send returns when it blocks (or
    // fails at once), otherwise later, or inside Close.
    virtual void Send(HttpRequest request, std::function<void(HttpReply)> done) = 0;
    // Cuts the exchange under way and refuses every later one: each ends, not reached,
    // "the game is closing". From any thread; a blocked Send returns soon after.
    virtual void Close() = 0;

    static constexpr const char* CLOSING = "the game is closing";
};

// co_await Exchange(exchanges, request) in a Task gives the HttpReply.
class Exchange {
public:
    Exchange(HttpExchanges& exchanges, HttpRequest request) : exchanges_(exchanges), request_(std::move(request)) {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> waiting) {
        waiting_ = waiting;
        exchanges_.Send(std::move(request_), [this](HttpReply reply) {
            reply_ = std::move(reply);
            answered_ = true;
            if (suspended_)
                waiting_.resume();
        });
        // Answered already (a blocking exchange): the task goes straight on.
        if (answered_)
            return false;
        suspended_ = true;
        return true;
    }
    HttpReply await_resume() { return std::move(reply_); }

private:
    HttpExchanges& exchanges_;
    HttpRequest request_;
    HttpReply reply_;
    std::coroutine_handle<> waiting_;
    bool answered_ = false;
    bool suspended_ = false;
};

}  // namespace crisp
