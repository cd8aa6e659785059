// Fuzz: any request the network can bring (method, path, query, authorization and body,
// cut from the input) goes through the leaderboard's API on a SQLite store: it answers
// with a status and JSON, never crashes, and leaves the store readable. A submission's
// replay is read and, when it reads, played by the server's verifier.
#include <sodium.h>

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "Api.h"

using namespace crisp::leaderboard;

namespace {
struct Fixture {
    Verifier verifier;
    std::unique_ptr<Store> store;
    std::unique_ptr<Api> api;
    std::string auth;
    Fixture() {
        if (sodium_init() < 0)
            std::abort();
        std::string error;
        char path[] = "/tmp/crisp-fuzz-leaderboard-XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0)
            close(fd);
        store = OpenSqlite(path, error);
        if (!store)
            std::abort();
        ApiOptions options;
        options.requestsPerMinute = 0;
        options.acceptBearer = true;  // the inputs reach the routes behind a sign-in without signing each one
        options.verifier = &verifier;
        api = std::make_unique<Api>(*store, options);
        Request r{"POST", "/v1/players", {}, "", R"({"name":"fuzz"})", "127.0.0.1", ""};
        auto j = nlohmann::json::parse(api->Handle(r).body);
        auth = "Bearer " + j["player"].get<std::string>() + ":" + j["secret"].get<std::string>();
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture f;
    // Fields are separated by newlines: method, path, query (k=v&...), auth ('-' = the
    // fixture's own), then the body.
    std::string in(reinterpret_cast<const char*>(data), size);
    std::string fields[4];
    for (std::string& field : fields) {
        const auto nl = in.find('\n');
        field = in.substr(0, nl);
        in = nl == std::string::npos ? "" : in.substr(nl + 1);
    }
    Request r;
    r.method = fields[0];
    r.path = fields[1];
    for (std::size_t at = 0; at < fields[2].size();) {
        const auto amp = std::min(fields[2].find('&', at), fields[2].size());
        const std::string kv = fields[2].substr(at, amp - at);
        const auto eq = kv.find('=');
        r.query.emplace(kv.substr(0, eq), eq == std::string::npos ? "" : kv.substr(eq + 1));
        at = amp + 1;
    }
    r.authorization = fields[3] == "-" ? f.auth : fields[3];
    r.body = in;
    r.address = "127.0.0.1";
    Response out = f.api->Handle(r);
    if (out.status < 200 || out.status > 599 || nlohmann::json::parse(out.body, nullptr, false).is_discarded())
        std::abort();
    if (!f.store->FindPlayer(f.auth.substr(7, f.auth.find(':') - 7)))
        std::abort();
    return 0;
}
