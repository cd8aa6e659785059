// The API over HTTP, as bytes on a socket: every method and path, with and without a
// body's length, gets a status that says what is wrong, an Allow header where the method
// is wrong, and a JSON reason for every error.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Api.h"
#include "Http.h"
#include "LeaderboardTestSupport.h"

namespace crisp::leaderboard {
namespace {

// Sends `request` on a connection of its own; the whole answer, once the server closes or
// goes quiet.
std::string Exchange(int port, const std::string& request) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    timeval quiet{0, 300000};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &quiet, sizeof quiet);
    std::string answer;
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        send(s, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        for (ssize_t n; (n = recv(s, buffer, sizeof buffer, 0)) > 0;)
            answer.append(buffer, static_cast<std::size_t>(n));
    }
    close(s);
    return answer;
}

// A client socket from `from` (any loopback address) to the server.
int Connect(int port, const char* from = "127.0.0.1") {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in me{};
    me.sin_family = AF_INET;
    inet_pton(AF_INET, from, &me.sin_addr);
    (void)bind(s, reinterpret_cast<sockaddr*>(&me), sizeof me);  // a failure shows as the connect's
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    timeval quiet{0, 300000};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &quiet, sizeof quiet);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// What comes until the server closes or goes quiet; `closed` says which.
std::string Drain(int s, bool* closed = nullptr) {
    std::string answer;
    char buffer[4096];
    ssize_t n;
    while ((n = recv(s, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<std::size_t>(n));
    if (closed)
        *closed = n == 0 || (n < 0 && errno == ECONNRESET);
    return answer;
}

struct Answer {
    int status = 0;
    std::string allow, connection, body;
};

Answer Parse(const std::string& raw) {
    Answer a;
    const auto end = raw.find("\r\n\r\n");
    if (raw.size() < 12 || end == std::string::npos)
        return a;
    a.status = std::atoi(raw.substr(9, 3).c_str());
    a.body = raw.substr(end + 4);
    std::size_t at = raw.find("\r\n") + 2;
    while (at < end) {
        const auto next = raw.find("\r\n", at);
        const std::string line = raw.substr(at, next - at);
        const auto colon = line.find(": ");
        const std::string name = line.substr(0, colon), value = line.substr(colon + 2);
        if (name == "Allow")
            a.allow = value;
        if (name == "Connection")
            a.connection = value;
        at = next + 2;
    }
    return a;
}

// An API on a fresh SQLite board, served on loopback by a thread of its own until it goes.
struct ServedBoard {
    // False, with `error` set, when the board or the listening socket cannot be had.
    bool Start(ApiOptions options, const HttpOptions& http, const char* address = "127.0.0.1") {
        if (sodium_init() < 0) {
            error = "libsodium cannot start";
            return false;
        }
        store = OpenSqlite(folder.path() + "board.sqlite", error);
        if (!store)
            return false;
        api = std::make_unique<Api>(*store, std::move(options));
        server = std::make_unique<HttpServer>(*api, http);
        port = server->Bind(address, 0, error);
        if (port <= 0)
            return false;
        serving = std::thread([this] { server->Run(); });
        return true;
    }
    // Waits until the server holds `n` connections.
    bool Holds(std::size_t n) {
        for (int i = 0; i < 200 && server->Connections() != n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return server->Connections() == n;
    }
    ~ServedBoard() {
        if (serving.joinable()) {
            server->Stop();
            serving.join();
        }
    }
    test::Folder folder;
    std::string error;
    std::unique_ptr<Store> store;
    std::unique_ptr<Api> api;
    std::unique_ptr<HttpServer> server;
    std::thread serving;
    int port = 0;
};

TEST(Http, EveryMethodPathAndLengthGetsItsStatusAndAJsonReason) {
    ServedBoard board;
    ApiOptions options;
    options.requestsPerMinute = 0;
    ASSERT_TRUE(board.Start(options, HttpOptions{})) << board.error;
    const int port = board.port;

    const std::string big(2000, ' ');
    struct Case {
        std::string request;  // after the method and path: the headers' end and the body
        int status;
        const char* allow;   // the Allow header, "" for none
        const char* reason;  // a part of the JSON reason, "" for an answer that is no error
    };
    const std::string none = "\r\n";  // no more headers, no body
    const std::string two = "Content-Length: 2\r\n\r\n{}";
    const Case cases[] = {
        {"GET /v1/health", 200, "", ""},
        {"HEAD /v1/health", 200, "", ""},
        {"OPTIONS /v1/scores", 204, "POST, OPTIONS", ""},
        {"PATCH /v1/scores " + two, 405, "POST", "takes POST"},
        {"PUT /v1/players " + two, 405, "POST", "takes POST"},
        {"DELETE /v1/top", 405, "GET, HEAD", "takes GET, HEAD"},
        {"POST /v1/health " + two, 405, "GET, HEAD", "takes GET"},
        {"GET /v1/sessions", 405, "POST", "takes POST"},
        {"TRACE /v1/rank", 405, "GET, HEAD", "not TRACE"},
        {"BREW /v1/scores", 501, "", "BREW"},
        {"POST /v1/scores", 411, "", "Content-Length"},
        {"POST /v1/top", 405, "GET, HEAD", "takes GET"},
        {"PUT /v1/scores", 405, "POST", "takes POST"},
        {"POST /v1/nothing", 404, "", "no such"},
        {"GET /nothing", 404, "", "no such"},
        {"DELETE /nothing", 404, "", "no such"},
        {"POST /v1/scores Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", 401, "", "Crisp-HMAC"},
        {"POST /v1/scores " + two, 401, "", "Crisp-HMAC"},
        {"POST /v1/players Content-Length: 2000\r\n\r\n" + big, 413, "", "larger than 1024"},
        {"GET /v1/top?n=0", 400, "", "1 to 100"},
    };
    for (const Case& c : cases) {
        // "METHOD PATH [headers]": the request line, then Host, then what the case brings.
        const auto method = c.request.find(' '), path = c.request.find(' ', method + 1);
        const std::string line = c.request.substr(0, path == std::string::npos ? c.request.size() : path);
        const std::string rest = path == std::string::npos ? none : c.request.substr(path + 1);
        std::string request = line;
        request.append(" HTTP/1.1\r\nHost: test\r\nConnection: close\r\n").append(rest);
        const Answer a = Parse(Exchange(port, request));
        EXPECT_EQ(a.status, c.status) << line;
        EXPECT_EQ(a.allow, c.allow) << line;
        if (*c.reason) {
            const auto body = nlohmann::json::parse(a.body, nullptr, false);
            ASSERT_TRUE(body.is_object() && body["error"].is_string()) << line << ": " << a.body;
            EXPECT_NE(body["error"].get<std::string>().find(c.reason), std::string::npos) << line << ": " << a.body;
        }
        if (c.status == 411) {
            EXPECT_EQ(a.connection, "close") << "a body of no length cannot be told from the next request";
        }
    }
    const Answer garbage = Parse(Exchange(port, "\x01\x02 nonsense\r\n\r\n"));
    EXPECT_EQ(garbage.status, 400);
    EXPECT_TRUE(nlohmann::json::parse(garbage.body, nullptr, false).contains("error")) << garbage.body;
}

// The answers' statuses in the order they came.
std::vector<int> Statuses(const std::string& raw) {
    std::vector<int> out;
    for (std::size_t at = raw.find("HTTP/1.1 "); at != std::string::npos; at = raw.find("HTTP/1.1 ", at + 1))
        out.push_back(std::atoi(raw.substr(at + 9, 3).c_str()));
    return out;
}

// With workers running the API, and with the loops running it themselves (0 workers).
class HttpLimits : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ApiOptions options;
        options.requestsPerMinute = 0;
        HttpOptions http;
        http.requestTimeout = std::chrono::milliseconds(400);
        http.idleTimeout = std::chrono::milliseconds(5000);
        http.maxPerAddress = 3;
        http.workers = GetParam();
        ASSERT_TRUE(board.Start(options, http)) << board.error;
        port = board.port;
    }
    bool Holds(std::size_t n) { return board.Holds(n); }
    ServedBoard board;
    int port = 0;
};

TEST_P(HttpLimits, PipelinedRequestsAreAnsweredInTheirOrder) {
    const int s = Connect(port);
    const std::string three =
        "GET /v1/top?n=0 HTTP/1.1\r\nHost: t\r\n\r\n"
        "GET /v1/health HTTP/1.1\r\nHost: t\r\n\r\n"
        "OPTIONS /v1/scores HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n";
    ASSERT_EQ(send(s, three.data(), three.size(), 0), static_cast<ssize_t>(three.size()));
    bool closed = false;
    const std::string raw = Drain(s, &closed);
    close(s);
    EXPECT_EQ(Statuses(raw), (std::vector<int>{400, 200, 204})) << raw;
    EXPECT_TRUE(closed) << "the last asked to close";
}

TEST_P(HttpLimits, ASlowRequestIsCutAtItsDeadlineWhileOthersAreServed) {
    // A byte every 50 ms: each byte is in time, the whole request is not.
    const int slow = Connect(port);
    const std::string line = "GET /v1/health HTTP/1.1\r\nHost: t\r\nX-Slow: ";
    const auto start = std::chrono::steady_clock::now();
    bool cut = false;
    std::string answer;
    for (int i = 0; i < 40 && !cut; ++i) {
        if (send(slow, &line[std::min<std::size_t>(i, line.size() - 1)], 1, MSG_NOSIGNAL) != 1)
            break;
        if (i == 4) {
            // Meanwhile another client is answered at once.
            EXPECT_EQ(Parse(Exchange(port, "GET /v1/health HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n")).status,
                      200);
        }
        char buffer[512];
        timeval brief{0, 50000};
        setsockopt(slow, SOL_SOCKET, SO_RCVTIMEO, &brief, sizeof brief);
        const ssize_t n = recv(slow, buffer, sizeof buffer, 0);
        if (n > 0)
            answer.append(buffer, static_cast<std::size_t>(n));
        cut = n == 0 || (n < 0 && errno == ECONNRESET);
    }
    close(slow);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(cut) << "a request dripping in was never cut";
    EXPECT_LT(took, std::chrono::milliseconds(1500));
    const Answer a = Parse(answer);
    EXPECT_EQ(a.status, 408) << answer;
    EXPECT_NE(a.body.find("within 400 ms"), std::string::npos) << a.body;
}

TEST_P(HttpLimits, OneAddressHoldsAtMostItsShareOfConnections) {
    int held[3];
    for (int& h : held) h = Connect(port);
    ASSERT_TRUE(Holds(3));
    const int fourth = Connect(port);
    bool closed = false;
    const std::string nothing = Drain(fourth, &closed);
    close(fourth);
    EXPECT_TRUE(closed && nothing.empty()) << "a fourth connection from one address was kept: " << nothing;
    // Another address is served meanwhile, and the first one again once it lets one go.
    const int other = Connect(port, "127.0.0.2");
    const std::string ask = "GET /v1/health HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n";
    send(other, ask.data(), ask.size(), 0);
    EXPECT_EQ(Parse(Drain(other)).status, 200);
    close(other);
    close(held[0]);
    ASSERT_TRUE(Holds(2));
    const int again = Connect(port);
    send(again, ask.data(), ask.size(), 0);
    EXPECT_EQ(Parse(Drain(again)).status, 200);
    close(again);
    close(held[1]);
    close(held[2]);
}

INSTANTIATE_TEST_SUITE_P(Workers, HttpLimits, ::testing::Values(8, 0));

// Behind a proxy: the client a trusted proxy names in X-Real-IP is the one the limits
// count, and the proxy may hold more connections than one address. Any other peer's header
// is ignored, and so is a trusted proxy's that names no address.
TEST(Http, OnlyATrustedProxyNamesTheClient) {
    ServedBoard board;
    ApiOptions options;
    options.requestsPerMinute = 2;
    options.now = [] { return std::int64_t{1'800'000'000}; };  // one minute throughout: the counts never reset
    HttpOptions http;
    http.maxPerAddress = 2;
    http.trustedProxies = {"127.0.0.1"};
    ASSERT_TRUE(board.Start(options, http)) << board.error;
    const int port = board.port;
    auto top = [port](const char* from, const std::string& realIp) {
        const int s = Connect(port, from);
        const std::string ask = "GET /v1/top?n=1 HTTP/1.1\r\nHost: t\r\n" +
                                (realIp.empty() ? "" : "X-Real-IP: " + realIp + "\r\n") + "Connection: close\r\n\r\n";
        send(s, ask.data(), ask.size(), 0);
        const int status = Parse(Drain(s)).status;
        close(s);
        return status;
    };
    struct Case {
        const char* from;
        std::string realIp;
        int status;
    };
    const Case cases[] = {
        {"127.0.0.1", "198.51.100.1", 200},
        {"127.0.0.1", "198.51.100.1", 200},
        {"127.0.0.1", "198.51.100.1", 429},  // that client's third
        {"127.0.0.1", "2001:db8::1", 200},   // another client, through the same proxy
        {"127.0.0.2", "198.51.100.7", 200},
        {"127.0.0.2", "198.51.100.8", 200},
        {"127.0.0.2", "198.51.100.9", 429},  // not a proxy: the header changes nothing
        {"127.0.0.1", "", 200},
        {"127.0.0.1", "198.51.100.1, 10.0.0.1", 200},
        {"127.0.0.1", "not an address", 429},  // the proxy's own third
    };
    for (const Case& c : cases) EXPECT_EQ(top(c.from, c.realIp), c.status) << c.from << " naming " << c.realIp;

    int held[3];
    for (int& h : held) h = Connect(port, "127.0.0.1");
    EXPECT_TRUE(board.Holds(3)) << "the proxy held to one address's share";
    for (int h : held) close(h);
}

// Listening on [::], an IPv4 peer arrives as ::ffff:a.b.c.d: it is still the trusted proxy
// 127.0.0.1, and a client it names either way is one client to the limits.
TEST(Http, AProxySeenOverIpv6IsStillTrusted) {
    ServedBoard board;
    ApiOptions options;
    options.requestsPerMinute = 1;
    options.now = [] { return std::int64_t{1'800'000'000}; };
    HttpOptions http;
    http.maxPerAddress = 1;
    http.trustedProxies = {"127.0.0.1"};
    if (!board.Start(options, http, "::")) {
        ASSERT_TRUE(board.store) << board.error;
        GTEST_SKIP() << "no IPv6 here: " << board.error;
    }
    const int port = board.port;
    auto top = [port](const std::string& realIp) {
        const int s = Connect(port);
        const std::string ask =
            "GET /v1/top?n=1 HTTP/1.1\r\nHost: t\r\nX-Real-IP: " + realIp + "\r\nConnection: close\r\n\r\n";
        send(s, ask.data(), ask.size(), 0);
        const int status = Parse(Drain(s)).status;
        close(s);
        return status;
    };
    struct Case {
        std::string realIp;
        int status;
    };
    const Case cases[] = {
        {"198.51.100.1", 200},
        {"198.51.100.2", 200},         // another client: the proxy was trusted
        {"::ffff:198.51.100.1", 429},  // the first client again
    };
    for (const Case& c : cases) EXPECT_EQ(top(c.realIp), c.status) << "naming " << c.realIp;

    int held[2];
    for (int& h : held) h = Connect(port);
    EXPECT_TRUE(board.Holds(2)) << "the proxy held to one address's share";
    for (int h : held) close(h);
}

}  // namespace
}  // namespace crisp::leaderboard
