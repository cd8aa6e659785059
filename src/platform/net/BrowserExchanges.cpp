// The web build's exchanges: the browser's fetch (emscripten_fetch), which returns at once;
// the browser keeps the request's deadline (the whole of it), and its answer is taken on
// the page's one thread and handed on from the main thread's posts, in a frame's input
// phase, never from inside the browser's callback. The close aborts what is under way.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/Exchange.h"
#include "platform/services/MainThread.h"

namespace crisp {
namespace {

// Emscripten's close of a fetch under way frees it but leaves its XMLHttpRequest running,
// whose end would then write to the freed fetch: the request is aborted first, which ends
// it at once without a further callback.
// clang-format off
EM_JS(void, crisp_abort_fetch, (unsigned id), {
    var xhr = typeof Fetch == "object" && Fetch.xhrs[id - 1];
    if (xhr) xhr.abort();
});
// clang-format on

// One fetch under way, shared by its callbacks and the exchanges: its request's strings
// live as long as it does, and `done` is taken once, by whichever comes first.
struct Pending {
    std::string method;
    std::string url;
    std::vector<std::string> headerText;
    std::vector<const char*> headers;
    std::string body;
    std::size_t mostBytes = 0;
    int wholeMs = 0;
    emscripten_fetch_t* fetch = nullptr;  // while the browser has it
    bool ended = false;
    std::function<void(HttpReply)> done;
};

class BrowserExchanges final : public HttpExchanges {
public:
    ~BrowserExchanges() override { Close(); }

    bool Blocks() const override { return false; }

    void Send(HttpRequest request, std::function<void(HttpReply)> done) override {
        if (closing_) {
            done(HttpReply{false, 0, {}, CLOSING});
            return;
        }
        auto p = std::make_shared<Pending>();
        p->method = request.method;
        p->url = request.base;
        while (!p->url.empty() && p->url.back() == '/') p->url.pop_back();
        p->url += request.target;
        for (auto& [name, value] : request.headers) {
            p->headerText.push_back(name);
            p->headerText.push_back(value);
        }
        for (const std::string& s : p->headerText) p->headers.push_back(s.c_str());
        p->headers.push_back(nullptr);
        p->body = std::move(request.body);
        p->mostBytes = request.mostBytes;
        p->wholeMs = request.wholeMs;
        p->done = std::move(done);

        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strncpy(attr.requestMethod, p->method.c_str(), sizeof attr.requestMethod - 1);
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = static_cast<unsigned long>(std::max(request.wholeMs, 1));
        attr.requestHeaders = p->headers.data();
        if (!p->body.empty()) {
            attr.requestData = p->body.data();
            attr.requestDataSize = p->body.size();
        }
        attr.userData = new std::shared_ptr<Pending>(p);  // the callbacks' own share
        attr.onsuccess = Ended;
        attr.onerror = Ended;
        pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                      [](const std::weak_ptr<Pending>& w) { return w.expired(); }),
                       pending_.end());
        pending_.push_back(p);
        emscripten_fetch_t* fetch = emscripten_fetch(&attr, p->url.c_str());
        if (!p->ended)  // a fetch refused at once has ended, and is closed, already
            p->fetch = fetch;
    }

    void Close() override {
        closing_ = true;
        std::vector<std::weak_ptr<Pending>> cut;
        cut.swap(pending_);
        for (const auto& w : cut) {
            const std::shared_ptr<Pending> p = w.lock();
            if (!p)
                continue;
            if (p->fetch) {
                emscripten_fetch_t* fetch = p->fetch;
                p->fetch = nullptr;
                crisp_abort_fetch(fetch->id);
                delete static_cast<std::shared_ptr<Pending>*>(fetch->userData);
                fetch->userData = nullptr;
                emscripten_fetch_close(fetch);
            }
            Answer(*p, HttpReply{false, 0, {}, CLOSING});
        }
    }

private:
    static void Answer(Pending& p, HttpReply reply) {
        if (!p.done)
            return;
        auto done = std::move(p.done);
        p.done = nullptr;
        done(std::move(reply));
    }

    // The browser's callback, on the page's thread: the reply is taken and the fetch closed
    // here; the one waiting hears of it from the next frame's posts.
    static void Ended(emscripten_fetch_t* fetch) {
        auto* share = static_cast<std::shared_ptr<Pending>*>(fetch->userData);
        if (!share)
            return;  // cut by the close, which closes it
        std::shared_ptr<Pending> p = std::move(*share);
        delete share;
        fetch->userData = nullptr;
        HttpReply reply;
        // Status 0 is no answer at all: the server unreachable, the request refused by the
        // browser (another origin that does not allow it) or the deadline passed.
        if (fetch->status != 0 && fetch->readyState == 4) {
            reply.reached = true;
            reply.status = fetch->status;
            const std::size_t n = std::min<std::size_t>(fetch->numBytes, p->mostBytes + 1);
            if (fetch->data)
                reply.body.assign(fetch->data, n);
        } else {
            reply.why = "no answer within " + std::to_string(p->wholeMs) + " ms or the browser refused the request";
        }
        p->fetch = nullptr;
        p->ended = true;
        emscripten_fetch_close(fetch);
        MainThread::Post([p, reply = std::move(reply)]() mutable { Answer(*p, std::move(reply)); });
    }

    // What is under way, for the close: a fetch is held by its callbacks, then by the post
    // that hands its answer on, and stays here until that is done.
    std::vector<std::weak_ptr<Pending>> pending_;
    bool closing_ = false;
};

}  // namespace

std::unique_ptr<HttpExchanges> HttpExchanges::Make() {
    return std::make_unique<BrowserExchanges>();
}

}  // namespace crisp
#endif
