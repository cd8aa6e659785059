#pragma once
// crisp-leaderboard over HTTP/1.1 (Boost.Beast): a few event loops hold every connection
// (no thread is tied to one), and a small pool of workers runs the API, so a store call
// that blocks waits on a worker while the loops go on reading and writing for everyone else.
//
// What a client may hold: a request has a deadline for the whole of it, from its first
// byte to its last (a client that sends a byte a second gets 408 and is closed, however
// long it keeps sending); a kept-alive connection that sends nothing is closed after the
// idle time; one address holds at most so many connections, and the server at most so
// many in all (a connection over either is closed at once). Requests that arrive one
// behind the other on a connection (pipelined) are answered in their order.
//
// Every answer is JSON, also what the API never sees: an unknown path is 404, a method
// the path does not take 405 with Allow, a POST without Content-Length or chunks 411, a
// body over the limit 413, a method HTTP does not know 501, a request that is not HTTP
// 400, one that outlasts its deadline 408.
//
// Behind a proxy (nginx), every connection comes from the proxy: the client's address is
// taken from X-Real-IP, and only on connections from a peer the server is told to trust.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace crisp::leaderboard {

class Api;

struct HttpOptions {
    std::size_t maxBodyBytes = 1024;
    int loops = 2;  // event loops, a thread and an epoll each; a connection stays on one
    // Threads running the API (and so the store's calls). 0: each loop runs it itself, which
    // saves two hand-overs a request (on loopback, ranks from SQLite at twice the rate)
    // but holds the loop's other connections while a store call blocks.
    int workers = 8;
    std::chrono::milliseconds requestTimeout{10000};  // a request's first byte to its last
    std::chrono::milliseconds idleTimeout{60000};     // a kept-alive connection with nothing sent
    std::chrono::milliseconds writeTimeout{5000};     // an answer's whole write
    int maxConnections = 20000;
    int maxPerAddress = 64;
    std::size_t maxHeaderBytes = 8192;
    // Peers (addresses as text, "127.0.0.1") that are this server's own proxies: a request
    // from one is the client's of its X-Real-IP header, which the proxy sets, for the rate
    // limit; and a proxy, holding the connections of many clients, is not held to
    // maxPerAddress. From any other peer the header is ignored.
    std::vector<std::string> trustedProxies;
};

class HttpServer {
public:
    // `api` must outlive the server.
    HttpServer(Api& api, const HttpOptions& options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on `host`:`port` (0: a free one); the port, or -1 with `error` set.
    int Bind(const std::string& host, int port, std::string& error);
    // Serves on the calling thread and the other loops until Stop; returns once the
    // requests under way have been answered and every connection is closed.
    void Run();
    // From any thread: stops taking connections, closes the ones that wait for a request
    // (or are still sending one) and lets the ones under way finish their answer.
    void Stop();
    // Connections open now (for tests).
    std::size_t Connections() const;

    struct State;  // the loops, the workers and the open connections

private:
    std::shared_ptr<State> state_;
};

}  // namespace crisp::leaderboard
