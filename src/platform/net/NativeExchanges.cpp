// The native exchanges: cpp-httplib, blocking the caller's thread. A watch thread shuts the
// request's socket down when its deadline passes or the exchanges close, so neither a
// server that trickles its answer nor one that never accepts holds the caller longer; over
// TLS the socket under the handshake and the encrypted answer is the same one, so it holds
// there too. An https server's certificate is checked against the system's CAs (OpenSSL's
// default paths: on Debian /usr/lib/ssl, links to /etc/ssl/certs), and a request's own CA
// file when it names one, and must name the host; the check is never turned off.
#ifndef __EMSCRIPTEN__
// httplib.h brings the sockets (dup, shutdown, close) with it.
#include <httplib.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/net/Exchange.h"

namespace crisp {
namespace {

std::chrono::milliseconds Ms(int ms) {
    return std::chrono::milliseconds(std::max(ms, 1));
}

// OpenSSL's words for the last error of this thread, "" when it kept none.
std::string OpenSslReason() {
    const unsigned long error = ERR_peek_last_error();
    const char* reason = error != 0 ? ERR_reason_error_string(error) : nullptr;
    return reason ? reason : "";
}

constexpr std::string_view TLS = "https://";

// Why a request to `base` over TLS failed, in OpenSSL's words where it has them.
std::string TlsFailure(httplib::Client& client, httplib::Error error, const std::string& base) {
    const std::string hostPort = base.substr(TLS.size());
    const std::string host = hostPort.substr(0, hostPort.find_first_of(":/"));
    const std::string reason = OpenSslReason();
    switch (error) {
        case httplib::Error::SSLServerVerification: {
            const long verified = client.get_openssl_verify_result();
            if (verified != X509_V_OK)
                return "certificate verify failed: " + std::string(X509_verify_cert_error_string(verified));
            return "certificate verify failed: the certificate is not for " + host;
        }
        case httplib::Error::SSLConnection:
            return "the TLS handshake failed" + (reason.empty() ? "" : ": " + reason);
        case httplib::Error::SSLLoadingCerts:
            return "the system's CA certificates could not be read" + (reason.empty() ? "" : ": " + reason);
        default:
            return httplib::to_string(error);
    }
}

class NativeExchanges final : public HttpExchanges {
public:
    NativeExchanges() : watcher_([this] { Watch(); }) {}
    ~NativeExchanges() override {
        Close();
        {
            std::lock_guard<std::mutex> guard(lock_);
            watchEnds_ = true;
        }
        watch_.notify_all();
        watcher_.join();
    }

    bool Blocks() const override { return true; }

    void Close() override {
        {
            std::lock_guard<std::mutex> guard(lock_);
            closing_ = true;
        }
        watch_.notify_all();  // cuts the request under way
    }

    void Send(HttpRequest request, std::function<void(HttpReply)> done) override { done(Run(request)); }

private:
    using Clock = std::chrono::steady_clock;

    HttpReply Run(const HttpRequest& request) {
        HttpReply out;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (closing_) {
                out.why = CLOSING;
                return out;
            }
            calling_ = true;
            timedOut_ = false;
            deadline_ = Clock::now() + std::chrono::milliseconds(request.wholeMs);
        }
        watch_.notify_all();

        httplib::Client client(request.base);
        const bool secure = request.base.starts_with(TLS);
        if (secure) {
            client.enable_server_certificate_verification(true);
            ERR_clear_error();
            // Added to the context's store; the system's CAs join it when the handshake
            // begins (httplib's default, with no path of its own set).
            SSL_CTX* context = client.ssl_context();
            if (!context)
                out.why = "OpenSSL made no TLS context" + (OpenSslReason().empty() ? "" : ": " + OpenSslReason());
            else if (!request.caFile.empty() &&
                     SSL_CTX_load_verify_locations(context, request.caFile.c_str(), nullptr) != 1)
                out.why = "the CA file " + request.caFile + " could not be read" +
                          (OpenSslReason().empty() ? "" : ": " + OpenSslReason());
            if (!out.why.empty()) {
                Ended();
                return out;
            }
        }
        client.set_connection_timeout(Ms(std::min(request.connectMs, request.wholeMs)));
        client.set_read_timeout(Ms(request.readMs));
        client.set_write_timeout(Ms(request.readMs));
        // Each socket of the request is also ours, so the watch can shut it down.
        client.set_socket_options([this](socket_t socket) {
            httplib::default_socket_options(socket);
            const int mine = ::dup(socket);
            std::lock_guard<std::mutex> guard(lock_);
            if (socket_ >= 0)
                ::close(socket_);
            socket_ = mine;
        });
        httplib::Request sent;
        sent.method = request.method;
        sent.path = request.target;
        sent.body = request.body;
        for (const auto& [name, value] : request.headers) sent.set_header(name, value);
        // An answer is read up to a byte past the most it may be.
        std::string received;
        const std::size_t most = request.mostBytes;
        sent.content_receiver = [&received, most](const char* data, std::size_t size, std::uint64_t, std::uint64_t) {
            received.append(data, std::min(size, most + 1 - received.size()));
            return received.size() <= most;
        };
        httplib::Response response;
        httplib::Error error = httplib::Error::Success;
        const bool ok = client.send(sent, response, error);

        bool timedOut = false, closing = false;
        Ended(&timedOut, &closing);
        const bool tooLong = received.size() > most;
        if (!ok && !tooLong) {
            out.why = closing    ? CLOSING
                      : timedOut ? "no whole answer within " + std::to_string(request.wholeMs) + " ms"
                      : secure   ? TlsFailure(client, error, request.base)
                                 : httplib::to_string(error);
            return out;
        }
        out.reached = true;
        out.status = response.status;
        out.body = std::move(received);
        return out;
    }

    // The request has ended: the watch lets it be, and what it saw is told.
    void Ended(bool* timedOut = nullptr, bool* closing = nullptr) {
        std::lock_guard<std::mutex> guard(lock_);
        calling_ = false;
        if (socket_ >= 0)
            ::close(socket_);
        socket_ = -1;
        if (timedOut)
            *timedOut = timedOut_;
        if (closing)
            *closing = closing_;
    }

    void Watch() {
        std::unique_lock<std::mutex> guard(lock_);
        while (!watchEnds_) {
            if (calling_ && (closing_ || Clock::now() >= deadline_)) {
                timedOut_ = !closing_;
                if (socket_ >= 0)
                    ::shutdown(socket_, SHUT_RDWR);
                // Again a little later: a socket shut before it began to connect would connect.
                watch_.wait_for(guard, std::chrono::milliseconds(10));
            } else if (calling_) {
                watch_.wait_until(guard, deadline_);
            } else {
                watch_.wait(guard);
            }
        }
    }

    std::mutex lock_;
    std::condition_variable watch_;  // a request begun, the close or the end
    bool closing_ = false;
    bool watchEnds_ = false;
    // The request under way: its deadline, and a duplicate of its socket (ours to close),
    // which the watch shuts down when the deadline passes or the exchanges close.
    bool calling_ = false;
    bool timedOut_ = false;
    Clock::time_point deadline_;
    int socket_ = -1;
    std::thread watcher_;  // last: it starts once the rest is made
};

}  // namespace

std::unique_ptr<HttpExchanges> HttpExchanges::Make() {
    return std::make_unique<NativeExchanges>();
}

}  // namespace crisp
#endif
