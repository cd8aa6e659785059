#include "Http.h"

// Boost 1.74's Asio uses std::exchange without including it.
#include <utility>
// clang-format off
#include <boost/asio.hpp>
// clang-format on
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Api.h"

namespace crisp::leaderboard {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using ErrorCode = beast::error_code;

// The methods HTTP names; any other word is one this server does not know (501).
bool KnownMethod(const std::string& m) {
    for (const char* known : {"GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH", "PRI"})
        if (m == known)
            return true;
    return false;
}

bool Word(const std::string& m) {
    return !m.empty() &&
           std::all_of(m.begin(), m.end(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '-' || c == '_'; });
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// %XX decoded (a '+' is a space in a query); anything else as it came.
std::string Decode(std::string_view s, bool plusIsSpace) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2])));
            i += 2;
        } else if (s[i] == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

void SplitTarget(std::string_view target, Request& r) {
    const auto mark = target.find('?');
    r.path = Decode(target.substr(0, mark), false);
    if (mark == std::string_view::npos)
        return;
    std::string_view query = target.substr(mark + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        if (!pair.empty()) {
            const auto eq = pair.find('=');
            r.query.emplace(Decode(pair.substr(0, eq), true),
                            eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1), true));
        }
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
}

// A server listening on [::] sees an IPv4 client as ::ffff:a.b.c.d: the same client, so it
// is named as IPv4 wherever an address is compared or counted (the proxies, the cap on
// connections, the limits).
std::string AddressText(const asio::ip::address& a) {
    if (a.is_v6() && a.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6()).to_string();
    return a.to_string();
}

// A trusted proxy as the options name it, in the form a peer's address takes.
std::string ProxyText(const std::string& text) {
    ErrorCode bad;
    const auto a = asio::ip::make_address(text, bad);
    return bad ? text : AddressText(a);
}

Response ErrorAnswer(int status, const std::string& reason) {
    return {status, nlohmann::json{{"error", reason}}.dump(), 0, {}};
}

}  // namespace

class Session;

struct HttpServer::State : std::enable_shared_from_this<HttpServer::State> {
    State(Api& a, const HttpOptions& o)
        : api(a),
          options(o),
          loops(MakeLoops(o.loops)),
          io(*loops[0]),
          workers(static_cast<std::size_t>(std::max(1, o.workers))),
          acceptor(io),
          retry(io) {
        for (auto& loop : loops) busy.emplace_back(loop->get_executor());
        for (std::string& proxy : options.trustedProxies) proxy = ProxyText(proxy);
    }
    static std::vector<std::unique_ptr<asio::io_context>> MakeLoops(int n) {
        std::vector<std::unique_ptr<asio::io_context>> out;
        for (int i = 0; i < std::max(1, n); ++i) out.push_back(std::make_unique<asio::io_context>(1));
        return out;
    }

    void Accept();
    void Forget(std::uint64_t id, const std::string& address);

    Api& api;
    HttpOptions options;
    // Each loop is a thread of its own with its own epoll: a connection lives on one, and
    // nothing of it is locked between threads. The first also accepts.
    std::vector<std::unique_ptr<asio::io_context>> loops;
    asio::io_context& io;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> busy;  // until the stop
    std::size_t nextLoop = 0;
    asio::thread_pool workers;
    tcp::acceptor acceptor;
    asio::steady_timer retry;  // after an accept that failed for want of descriptors
    std::atomic<bool> stopping{false};
    mutable std::mutex lock;
    std::unordered_map<std::string, int> perAddress;
    std::unordered_map<std::uint64_t, std::weak_ptr<Session>> sessions;
    std::uint64_t nextId = 0;
};

// One connection: waits for a request, reads it whole against its deadline, hands it to a
// worker, writes the answer, and again. Every step runs on the connection's strand.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(std::shared_ptr<HttpServer::State> state, tcp::socket socket, std::string address, std::uint64_t id,
            bool proxy)
        : state_(std::move(state)),
          socket_(std::move(socket)),
          timer_(socket_.get_executor()),
          address_(std::move(address)),
          id_(id),
          proxy_(proxy) {}
    ~Session() { state_->Forget(id_, address_); }

    void Start() {
        asio::dispatch(socket_.get_executor(), [self = shared_from_this()] { self->Wait(); });
    }
    // The server stops: a connection with no answer under way goes now.
    void Shut() {
        asio::post(socket_.get_executor(), [self = shared_from_this()] {
            if (!self->busy_)
                self->Close();
        });
    }

private:
    const HttpOptions& options() const { return state_->options; }

    // One clock for whatever the connection waits on now; past it, what waits is cut
    // (and sees `expired_`).
    void Arm(std::chrono::milliseconds within) {
        expired_ = false;
        const std::uint64_t armed = ++armed_;
        timer_.expires_after(within);
        timer_.async_wait([self = shared_from_this(), armed](ErrorCode ec) {
            if (ec || armed != self->armed_ || self->closed_)
                return;
            self->expired_ = true;
            ErrorCode ignored;
            self->socket_.cancel(ignored);
        });
    }

    void Wait() {
        busy_ = false;
        if (state_->stopping)
            return Close();
        if (buffer_.size() > 0)
            return Read();  // the next request is already here (pipelined)
        Arm(options().idleTimeout);
        socket_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](ErrorCode ec, std::size_t n) {
            if (ec)
                return self->Close();
            self->buffer_.commit(n);
            self->Read();
        });
    }

    // From the request's first byte, the whole of it must come within the deadline.
    void Read() {
        parser_.emplace();
        parser_->body_limit(options().maxBodyBytes);
        parser_->header_limit(static_cast<std::uint32_t>(options().maxHeaderBytes));
        Arm(options().requestTimeout);
        http::async_read(socket_, buffer_, *parser_,
                         [self = shared_from_this()](ErrorCode ec, std::size_t) { self->Got(ec); });
    }

    void Got(ErrorCode ec) {
        if (closed_)
            return;
        if (ec && expired_) {
            const auto ms = options().requestTimeout.count();
            return Answer(ErrorAnswer(408, "the request did not arrive whole within " + std::to_string(ms) + " ms"),
                          false, false);
        }
        if (ec == http::error::body_limit)
            return Answer(
                ErrorAnswer(413, "the body is larger than " + std::to_string(options().maxBodyBytes) + " bytes"), false,
                false);
        if (ec == http::error::header_limit)
            return Answer(ErrorAnswer(431, "the request's headers are larger than " +
                                               std::to_string(options().maxHeaderBytes) + " bytes"),
                          false, false);
        if (ec) {
            // Not HTTP at all: 400. The connection gone (closed, reset, cut mid-request, or at
            // the stop): nothing to answer.
            const bool http = ec.category() == http::make_error_code(http::error::bad_method).category();
            if (!http || ec == http::error::end_of_stream || ec == http::error::partial_message)
                return Close();
            return Answer(ErrorAnswer(400, "malformed request"), false, false);
        }

        auto& req = parser_->get();
        const std::string method(req.method_string());
        const bool head = method == "HEAD";
        bool keep = req.keep_alive();
        if (!KnownMethod(method)) {
            if (Word(method))
                return Answer(ErrorAnswer(501, "the method " + method + " is not one this server knows"), false, false);
            return Answer(ErrorAnswer(400, "malformed request"), false, false);
        }
        Request r;
        r.method = method;
        r.target = std::string(req.target());
        SplitTarget(r.target, r);
        r.authorization = std::string(req[http::field::authorization]);
        r.address = address_;
        if (proxy_) {
            // The proxy's word for its client, when it is an address; its own requests (a
            // health check) carry none and count as its own.
            ErrorCode bad;
            const auto client = asio::ip::make_address(std::string(req["X-Real-IP"]), bad);
            if (!bad)
                r.address = AddressText(client);
        }
        // A body of neither a stated length nor chunks: whatever bytes follow cannot be told
        // from the next request, so the connection goes after the answer. The method and the
        // path are the first faults to name.
        const bool bodied = method == "POST" || method == "PUT" || method == "PATCH";
        if (bodied && !req.has_content_length() && !req.chunked()) {
            keep = false;
            if (method == "POST" && Api::Allowed(r.path) == "POST")
                return Answer(ErrorAnswer(411, "a POST needs a Content-Length (or a chunked body)"), false, false);
        }
        r.body = std::move(req.body());
        parser_.reset();
        busy_ = true;
        if (options().workers == 0 && !Api::CarriesReplay(r)) {
            // The loops run the API themselves: a call that blocks holds its own loop thread,
            // and the others go on. A replay to play is a worker's, whatever the setting.
            const Response answer = state_->api.Handle(r);
            return Answer(answer, head, keep);
        }
        asio::post(state_->workers, [self = shared_from_this(), r = std::move(r), head, keep]() mutable {
            Response answer = self->state_->api.Handle(r);
            asio::post(self->socket_.get_executor(),
                       [self, answer = std::move(answer), head, keep]() mutable { self->Answer(answer, head, keep); });
        });
    }

    void Answer(const Response& a, bool head, bool keep) {
        if (closed_)
            return;
        busy_ = true;
        keep = keep && !state_->stopping;
        out_ = "HTTP/1.1 " + std::to_string(a.status) + " ";
        const beast::string_view reason = http::obsolete_reason(static_cast<http::status>(a.status));
        out_.append(reason.data(), reason.size());
        out_.append("\r\n");
        // In the order of their names, as the answers have always come.
        if (!a.allow.empty())
            out_.append("Allow: ").append(a.allow).append("\r\n");
        if (!keep)
            out_.append("Connection: close\r\n");
        out_.append("Content-Length: ").append(std::to_string(a.body.size())).append("\r\n");
        if (!a.body.empty())
            out_.append("Content-Type: application/json\r\n");
        if (keep) {
            const auto idle = std::chrono::duration_cast<std::chrono::seconds>(options().idleTimeout).count();
            out_.append("Keep-Alive: timeout=").append(std::to_string(idle)).append(", max=100000\r\n");
        }
        if (a.retryAfter > 0)
            out_.append("Retry-After: ").append(std::to_string(a.retryAfter)).append("\r\n");
        out_.append("\r\n");
        if (!head)
            out_.append(a.body);
        Arm(options().writeTimeout);
        asio::async_write(socket_, asio::buffer(out_), [self = shared_from_this(), keep](ErrorCode ec, std::size_t) {
            if (ec)
                return self->Close();
            if (!keep)
                return self->Linger();
            self->Wait();
        });
    }

    // The answer is out: the connection goes once the client has read it. Closing with
    // bytes of its request still unread would reset the connection, and a reset can throw
    // away the answer before the client reads it, so what still comes is read and dropped
    // for a moment first.
    void Linger() {
        ErrorCode ignored;
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
        busy_ = false;
        Arm(std::chrono::milliseconds(1000));
        Drain();
    }
    void Drain() {
        socket_.async_read_some(asio::buffer(drain_), [self = shared_from_this()](ErrorCode ec, std::size_t) {
            if (ec)
                return self->Close();
            self->Drain();
        });
    }

    void Close() {
        if (closed_)
            return;
        closed_ = true;
        ErrorCode ignored;
        timer_.cancel();
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    std::shared_ptr<HttpServer::State> state_;
    tcp::socket socket_;
    asio::steady_timer timer_;
    std::string address_;
    std::uint64_t id_;
    bool proxy_;  // from a trusted proxy: the client is the one its X-Real-IP names
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string out_;
    char drain_[4096];
    std::uint64_t armed_ = 0;
    bool expired_ = false;
    bool busy_ = false;  // a request is with a worker, or its answer being written
    bool closed_ = false;
};

void HttpServer::State::Accept() {
    asio::io_context& loop = *loops[nextLoop++ % loops.size()];
    acceptor.async_accept(loop.get_executor(), [self = shared_from_this()](ErrorCode ec, tcp::socket socket) {
        if (self->stopping || ec == asio::error::operation_aborted)
            return;
        if (ec) {
            // Out of descriptors, most likely: try again shortly rather than spin.
            self->retry.expires_after(std::chrono::milliseconds(20));
            self->retry.async_wait([self](ErrorCode) {
                if (!self->stopping)
                    self->Accept();
            });
            return;
        }
        ErrorCode peerError;
        const std::string address = AddressText(socket.remote_endpoint(peerError).address());
        const auto& proxies = self->options.trustedProxies;
        const bool proxy = !peerError && std::find(proxies.begin(), proxies.end(), address) != proxies.end();
        bool admitted = false;
        std::uint64_t id = 0;
        if (!peerError) {
            std::lock_guard<std::mutex> guard(self->lock);
            int& held = self->perAddress[address];
            if ((proxy || held < self->options.maxPerAddress) &&
                self->sessions.size() < static_cast<std::size_t>(self->options.maxConnections)) {
                ++held;
                id = ++self->nextId;
                admitted = true;
            } else if (held == 0) {
                self->perAddress.erase(address);
            }
        }
        if (!admitted) {
            ErrorCode ignored;
            socket.close(ignored);  // over a cap: closed at once, nothing read
            return self->Accept();
        }
        // An answer goes out in one write, but with Nagle on it can wait for the ACK of the
        // last one, which the client delays: 40 ms a request on a kept-alive connection.
        ErrorCode ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        auto session = std::make_shared<Session>(self, std::move(socket), address, id, proxy);
        {
            std::lock_guard<std::mutex> guard(self->lock);
            self->sessions.emplace(id, session);
        }
        // A stop that came meanwhile did not see it: its first step closes it.
        session->Start();
        self->Accept();
    });
}

void HttpServer::State::Forget(std::uint64_t id, const std::string& address) {
    std::lock_guard<std::mutex> guard(lock);
    sessions.erase(id);
    auto it = perAddress.find(address);
    if (it != perAddress.end() && --it->second <= 0)
        perAddress.erase(it);
}

HttpServer::HttpServer(Api& api, const HttpOptions& options) : state_(std::make_shared<State>(api, options)) {}

HttpServer::~HttpServer() {
    state_->workers.join();
}

int HttpServer::Bind(const std::string& host, int port, std::string& error) {
    ErrorCode ec;
    tcp::resolver resolver(state_->io);
    auto found =
        resolver.resolve(host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || found.empty()) {
        error = "cannot resolve " + host + (ec ? ": " + ec.message() : "");
        return -1;
    }
    const tcp::endpoint where = found.begin()->endpoint();
    tcp::acceptor& a = state_->acceptor;
    a.open(where.protocol(), ec);
    if (!ec)
        a.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        a.bind(where, ec);
    // The kernel's largest queue of handshakes: a burst of clients (a load test, players
    // after a restart) must not see its last ACK dropped and wait out a retransmission.
    if (!ec)
        a.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message();
        a.close();
        return -1;
    }
    return a.local_endpoint().port();
}

void HttpServer::Run() {
    asio::post(state_->io, [s = state_] {
        if (!s->stopping)
            s->Accept();
    });
    std::vector<std::thread> loops;
    for (std::size_t i = 1; i < state_->loops.size(); ++i) loops.emplace_back([s = state_, i] { s->loops[i]->run(); });
    state_->io.run();
    for (std::thread& t : loops) t.join();
    state_->workers.join();
}

void HttpServer::Stop() {
    asio::post(state_->io, [s = state_] {
        s->stopping = true;
        ErrorCode ignored;
        s->acceptor.close(ignored);
        s->retry.cancel();
        std::vector<std::shared_ptr<Session>> open;
        {
            std::lock_guard<std::mutex> guard(s->lock);
            for (auto& [id, weak] : s->sessions)
                if (auto p = weak.lock())
                    open.push_back(std::move(p));
        }
        for (auto& p : open) p->Shut();
        // Each loop returns once its last connection has closed.
        for (auto& guard : s->busy) guard.reset();
    });
}

std::size_t HttpServer::Connections() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->sessions.size();
}

}  // namespace crisp::leaderboard
