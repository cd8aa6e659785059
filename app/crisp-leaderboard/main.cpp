// crisp-leaderboard: the game's leaderboard server. See ABOUT and DOCS, or run it with --help.
#include <arpa/inet.h>
#include <signal.h>
#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Api.h"
#include "Http.h"
#include "Store.h"
#include "Verifier.h"
#include "common/CommandLine.h"

namespace {

constexpr const char* ABOUT =
    R"(The leaderboard server of Crisp: players register, sign in, submit their best scores and
read their rank and the tables (all time, today, this week) over an HTTP JSON API.)";

// Printed as the footer of the help. In this raw string a backslash and n stay two characters, as
// the signing recipe needs, and a closing parenthesis followed by a double quote would end the
// text. The 4 ms, the 32 waiting and the hour of frames at 120 a second are typed by hand from
// Verifier's constants and default, so a change there needs one here.
constexpr const char* DOCS = R"(API (JSON bodies; B is alltime, daily or weekly; auth: the request is signed, below):
  POST /v1/players   {"name": "..."}   -> 201 {"player", "secret"}   register (keep the secret)
  POST /v1/sessions                    -> 200 {"player", "since"}    sign in (auth)
  POST /v1/scores    {"score": N, "replay": "<base64>"}
                                       -> 200 {"kept", "best"}       submit a score (auth); with
                                          the replay (optional) of the game that made it, "verified" too
  GET  /v1/rank?board=B                -> 200 {"rank", "score", "ranked"}  the player's rank (auth);
                                          without a score yet, after everyone, "ranked": false
  GET  /v1/top?board=B&n=N             -> 200 {"rows": [...]}        the first N (1..100)
  GET  /v1/around?board=B&n=N          -> 200 {"rows": [...]}        N rows each side of the player (auth)
  rank, top and around take &verified=1: the table of verified scores alone
  GET  /v1/health                      -> 200 {"ok": true}; 503 {"ok": false, "error"} while
                                          the store cannot be reached

Signing: registration hands out the player's id and secret, the only time the secret
travels. Every authenticated request carries
  Authorization: Crisp-HMAC player=<id>, ts=<unix seconds>, nonce=<32 hex>, sig=<64 hex>
where sig is the hex of HMAC-SHA256, keyed by K = BLAKE2b(secret) (keyed with the fixed
"crisp-leaderboard secret v1....", 32 bytes), over the bytes
  "crisp-hmac-v1\n" METHOD "\n" PATH?QUERY "\n" id "\n" ts "\n" nonce "\n" BODY
(the request line's target as sent). A request is taken within 60 s of ts either way, and
once: its nonce is remembered for that long (in Redis, shared by every server on it, as
SET NX with the expiry; in the server's memory with SQLite). A replay, a ts outside the
window (the refusal says the server's "now", to sign again by), a changed method, target
or body, all get 401 with the reason.
What is stored: K itself, the keyed hash that stores have always held of the secret. A
MAC is checked with the key that made it, so the server holds K whatever its form; K is
not the secret and does not give it back, and accounts from before signing sign at
once, with nothing to migrate. Whoever reads the store can sign as its players: guard it
as the key it is (encrypting K at rest would move that key to every server's command line
and gain nothing there). "Bearer <player>:<secret>" (older game builds) is refused unless
--accept-bearer is given: it sends the secret, which signs.

Connections: a few event loops (--loops) hold every connection and workers (--threads)
run the requests, so a slow store call waits on a worker, never on a loop. A request must
arrive whole within --request-timeout from its first byte (else 408 and the connection
closes), an idle kept-alive connection goes after --idle-timeout, and one address holds
at most --max-per-address connections (--max-connections in all): one more is closed at
once. Requests pipelined on a connection are answered in their order.

Behind a proxy: give its address with --trusted-proxy, and have it set X-Real-IP to the
client's (nginx: proxy_set_header X-Real-IP $remote_addr). Servers on one Redis share the
limits: a client reaching any of them is counted once.

Verified scores: a submission may carry the replay the game kept of the game that made
the score (the .crisprec file, base64, in "replay"; the body may then be --max-replay-body
long). The server plays it headless with the game's own rules, on a thread of its own
(one game at a time; more than 32 waiting get 503 with Retry-After), and the score is
verified when the game ends on it: it goes into the verified tables too. A replay of
another version of the game, a damaged one, one the automatic tapper played, one whose
recorded score or played score is not the one submitted, and one whose frames claim more
time than the game steps in one (1/3 s) or two frames in a row less than 4 ms (a game
slowed so that the sweep crawls), or more than an hour's frames at 120 a second, get 422
with the reason, and nothing is kept. A submission without a replay is judged by the
rules below alone, as before.

Rules: a player submits only for itself. A score is kept only when it beats the player's best in a table.
A score is refused (422) when it is negative or higher than the game allows in the time
since the player's first session: each scoring tap is worth at most the game's highest
multiplier and the sweep freezes for its stop time after each tap. Malformed JSON and
wrong types get 400 with a reason, a body over the limit 413, an unknown or wrong
secret 401, and more requests than the rate limit 429 with Retry-After. An unknown path
gets 404, a method a path does not take 405 with Allow, a POST without a length 411, a
request too slow to arrive 408, headers over 8 KB 431, a method HTTP does not know 501, and a store that cannot write or be reached 503: nothing
is acknowledged that the store does not hold. Every error's body is {"error": reason}.
Every statement is prepared; nothing a client sends reaches another player's row.

Redis keys (hash tags in braces, so each key sits in one Redis Cluster slot):
  <prefix>player:{<id>}    hash: name, secret (K, the hash of the secret), since
  <prefix>nonce:{<id>}:<n> a nonce used, kept 61 s past its request's time
  <prefix>limit:{<k>}:<m>  requests in minute m (since 1970) of an address (k = a:ADDRESS)
                           or a player (k = p:ID), kept 2 minutes
  <prefix>table:{alltime}  sorted set: all-time bests
  <prefix>table:{d<day>}   sorted set: the bests of a day (days since 1970), kept 8 days
  <prefix>table:{w<week>}  sorted set: the bests of a week (from Monday), kept 15 days
  <prefix>table:{valltime}, {vd<day>}, {vw<week>}  the same tables of verified scores

SIGTERM or SIGINT: stops taking connections, answers the requests under way, closes the
store (SQLite checkpoints its log) and exits 0. A score is acknowledged only once the
store holds it, so nothing acknowledged is lost, even to SIGKILL.
)";

// Splits the text and answers whether both halves are usable. "localhost:8080" gives localhost and
// 8080; "8080" has no colon and ":8080" no host, so both fail. The host itself is not looked up or
// checked here.
bool HostPort(const std::string& text, std::string& host, int& port) {
    // The last colon is the separator, so an IPv6 host keeps its own: "::1:8080" splits into "::1"
    // and 8080.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    // The host is written before the port has been read, so after a false answer neither output
    // may be used.
    host = text.substr(0, colon);
    const char* b = text.data() + colon + 1;
    const char* e = text.data() + text.size();
    auto [p, ec] = std::from_chars(b, e, port);
    // p == e turns down trailing text such as "80x". from_chars reads a minus sign, so "-1" parses
    // and falls to the range test, as 70000 does; a number too big for an int already fails in ec.
    // Zero passes, because --listen uses it to ask for a free port.
    return ec == std::errc() && p == e && b != e && port >= 0 && port <= 65535;
}

// The address as the server names a peer ("::1", not "0::1"); empty when it is none.
std::string CanonicalAddress(const std::string& text) {
    // Sized for an IPv6 address, the larger of the two families, so either fits.
    unsigned char bytes[sizeof(in6_addr)];
    char out[INET6_ADDRSTRLEN];
    // Reading the text into bytes and writing the bytes back leaves one spelling for each address:
    // "0:0:0:0:0:0:0:1" comes out as "::1". A host name parses as neither family and falls through
    // to the empty answer.
    for (int family : {AF_INET, AF_INET6})
        if (inet_pton(family, text.c_str(), bytes) == 1 && inet_ntop(family, bytes, out, sizeof out))
            return out;
    return {};
}

// Gives back the exit code, so main can report and leave in one return statement. Errors go to
// standard error, which keeps standard output for the lines a script may wait for.
int Fail(const std::string& why) {
    std::fprintf(stderr, "crisp-leaderboard: %s\n", why.c_str());
    return 2;
}

}  // namespace

// The order of the steps matters: the command line fills the options before anything is built from
// them, libsodium starts before the fill hashes secrets, and the stop signals are blocked before
// the store, the verifier and the server can start threads. After that the main thread runs the
// server until a signal stops it, and the store is closed last.
int main(int argc, char** argv) {
    using namespace crisp::leaderboard;
    // The values set here are the defaults in force; the help texts below repeat them in words, so
    // the two must be changed together.
    std::string listenHost = "127.0.0.1", redisHost = "127.0.0.1", store = "sqlite", db = "crisp-leaderboard.sqlite",
                prefix = "crisp:";
    // The two timeouts are read as plain whole numbers and become durations in HttpOptions after
    // parsing. A fill of 0 means none.
    int listenPort = 8080, redisPort = 6379, fill = 0, requestSeconds = 10, idleSeconds = 60;
    ApiOptions api;
    HttpOptions http;
    crisp::cli::CommandLine cli("crisp-leaderboard", ABOUT);
    cli.SetFooter(DOCS);
    CLI::App& app = cli.app();
    // Makes the callback for an option that takes HOST:PORT. The option's name is captured by
    // value, as the string passed in is gone by the time Parse runs the callback; host and port
    // are captured by reference, so they must be variables that outlive the parsing.
    auto address = [](const std::string& name, std::string& host, int& port) {
        return [name, &host, &port](const std::string& text) {
            if (!HostPort(text, host, port))
                crisp::cli::Refuse(name, text, "HOST:PORT with a port from 0 to 65535");
        };
    };
    app.add_option_function<std::string>("--listen", address("--listen", listenHost, listenPort),
                                         "where to listen (default 127.0.0.1:8080); port 0 picks a free one,\n"
                                         "printed on standard output as \"listening on HOST:PORT\"")
        ->type_name("HOST:PORT");
    // Held to these two words, so the choice made when the store is opened can take anything but
    // "sqlite" as Redis.
    app.add_option("--store", store, "the store (default sqlite)")
        ->type_name("sqlite|redis")
        ->check(crisp::cli::OneOf({"sqlite", "redis"}));
    app.add_option("--db", db,
                   "the SQLite file (default crisp-leaderboard.sqlite), made if missing;\n"
                   "WAL mode, so readers never wait for a writer")
        ->type_name("FILE")
        ->check(crisp::cli::NotEmpty());
    app.add_option_function<std::string>("--redis", address("--redis", redisHost, redisPort),
                                         "the Redis server (default 127.0.0.1:6379)")
        ->type_name("HOST:PORT");
    app.add_option("--redis-prefix", prefix, "the start of every Redis key (default \"crisp:\")")->type_name("TEXT");
    crisp::cli::AddWhole(app, "--threads", http.workers,
                         "threads that run requests against the store (default 8); connections\n"
                         "are not tied to them. 0: the loops run them themselves, at about twice\n"
                         "the rate of small reads, but a store call that blocks then holds the\n"
                         "other connections of its loop",
                         0, 1024);
    crisp::cli::AddWhole(app, "--loops", http.loops,
                         "event loops reading and writing the connections, a thread each\n"
                         "(default 2; each connection stays on one)",
                         1, 64);
    crisp::cli::AddWhole(app, "--request-timeout", requestSeconds,
                         "seconds from a request's first byte to its last (default 10); a\n"
                         "request still arriving then gets 408 and its connection is closed",
                         1, 3600);
    crisp::cli::AddWhole(app, "--idle-timeout", idleSeconds,
                         "seconds a kept-alive connection may send nothing (default 60)", 1, 86400);
    crisp::cli::AddWhole(app, "--max-connections", http.maxConnections,
                         "connections open at once (default 20000); more are closed at once", 1, 1000000);
    crisp::cli::AddWhole(app, "--max-per-address", http.maxPerAddress,
                         "connections open at once from one address (default 64)", 1, 1000000);
    crisp::cli::AddWhole(app, "--rate-limit", api.requestsPerMinute,
                         "requests a minute allowed from one player and from one address\n"
                         "(default 60; 0 turns the limit off, for load tests only)",
                         0);
    // The callback gets the addresses given as one list. It refuses one that does not parse and
    // stores the others in canonical spelling, so that two ways of writing one IPv6 address count
    // as the same proxy.
    app.add_option_function<std::vector<std::string>>(
           "--trusted-proxy",
           [&http](const std::vector<std::string>& given) {
               for (const std::string& text : given) {
                   const std::string address = CanonicalAddress(text);
                   if (address.empty())
                       crisp::cli::Refuse("--trusted-proxy", text, "an IPv4 or IPv6 address");
                   http.trustedProxies.push_back(address);
               }
           },
           "a proxy of this server's own (repeatable): a request that comes from it\n"
           "counts against the limits of the address its X-Real-IP header names, and it\n"
           "may hold more than --max-per-address connections. The header of any other\n"
           "peer is ignored: without this, every client behind a proxy is the proxy")
        ->type_name("ADDRESS");
    app.add_flag("--accept-bearer", api.acceptBearer,
                 "also take \"Authorization: Bearer <player>:<secret>\", as game builds from\n"
                 "before signing send it (a captured request of that form can be replayed\n"
                 "and gives its secret away: for a transition only)");
    // The braces give the lower bound the type of the option's own variable, whatever ApiOptions
    // declares; a bare 16 would be an int.
    crisp::cli::AddWhole(app, "--max-body", api.maxBodyBytes, "the largest request body taken (default 1024)",
                         decltype(api.maxBodyBytes){16})
        ->type_name("BYTES");
    crisp::cli::AddWhole(app, "--max-replay-body", api.maxReplayBodyBytes,
                         "the largest body of a submission that carries its replay\n"
                         "(default 262144; 0: no larger than --max-body)",
                         decltype(api.maxReplayBodyBytes){0})
        ->type_name("BYTES");
    crisp::cli::AddWhole(app, "--fill", fill,
                         "before serving, add N players bench0..bench<N-1> with the secrets\n"
                         "secret0..secret<N-1>, first sessions a year ago and random scores\n"
                         "(benchmarks and tests)",
                         0);
    // A value here ends the run with that exit code; an empty result means carry on. Nothing has
    // been opened or started yet, so there is nothing to undo.
    if (auto code = cli.Parse(argc, argv))
        return *code;
    http.requestTimeout = std::chrono::seconds(requestSeconds);
    http.idleTimeout = std::chrono::seconds(idleSeconds);
    // libsodium answers 0 when it starts, 1 when it was already started and -1 on failure, so only
    // a negative result stops the server. It has to come before the fill, which draws its scores
    // from libsodium.
    if (sodium_init() < 0)
        return Fail("libsodium could not start");

    // SIGTERM and SIGINT are taken by one thread that stops the server; no handler runs
    // inside a request.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // A new thread inherits the mask of the one that creates it, so blocking here, before other
    // threads are made, covers them too. A thread left with SIGTERM unblocked could receive it,
    // and the default action would kill the process with requests under way. sigwait also needs
    // the signals blocked.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then fails with an error on that one write,
    // where the default action of SIGPIPE would end the whole server.
    signal(SIGPIPE, SIG_IGN);

    std::string error;
    // This pointer owns the store; the handler below only refers to it.
    std::unique_ptr<Store> s =
        store == "sqlite" ? OpenSqlite(db, error) : OpenRedis(redisHost, redisPort, prefix, error);
    if (!s)
        return Fail("the store cannot be opened: " + error);

    if (fill > 0) {
        const std::int64_t now = static_cast<std::int64_t>(time(nullptr));
        std::vector<Player> players;
        std::vector<std::int64_t> scores;
        players.reserve(static_cast<std::size_t>(fill));
        const std::string hashPrefix;
        for (int i = 0; i < fill; ++i) {
            const std::string n = std::to_string(i);
            // The secret goes in as its hash, so a load tool can act as bench0 by using "secret0".
            // The first session is put 365 days, or 31,536,000 seconds, back, so the rule that
            // limits a score by the time since then leaves these players ample room.
            players.push_back(
                {"bench" + n, "Bench " + n, Api::HashSecret("secret" + n), now - std::int64_t{365} * 86400});
            // The upper bound is excluded, so scores run from 0 to 99999. Both vectors grow once
            // in each pass, which keeps a score at the same index as its player.
            scores.push_back(static_cast<std::int64_t>(randombytes_uniform(100000)));
        }
        if (!s->Fill(players, scores, now))
            return Fail("the store could not take the fill");
        std::printf("filled %d players\n", fill);
    }

    // Declared before the handler and the server, so it is destroyed after them: the options hold
    // only a plain pointer to it. Its thread starts here, with the stop signals already blocked.
    Verifier verifier;
    api.verifier = &verifier;
    Api handler(*s, api);
    // The server has one limit for every request, so it takes the larger: 1024 and 262144 give
    // 262144, and a replay limit of 0 leaves 1024. The handler is given both numbers. This has to
    // be set before the server is built from these options.
    http.maxBodyBytes = std::max(api.maxBodyBytes, api.maxReplayBodyBytes);
    HttpServer server(handler, http);
    std::string listenError;
    listenPort = server.Bind(listenHost, listenPort, listenError);
    if (listenPort < 0)
        return Fail(listenError);
    std::printf("listening on %s:%d (%s)\n", listenHost.c_str(), listenPort, s->Describe().c_str());
    // Standard output is buffered in full when it goes to a pipe or a file, so without the flush a
    // script waiting for this line to learn the port would not see it while the server runs.
    std::fflush(stdout);

    // Stop is called from an ordinary thread, not a signal handler, so it is free to take locks. A
    // signal that comes before this thread waits is not lost: being blocked, it stays pending
    // until sigwait takes it. The thread uses the server and the signal set by reference, so it
    // must be joined before either goes away.
    std::thread stopper([&] {
        int got = 0;
        sigwait(&stopSignals, &got);
        server.Stop();
    });
    // Holds the main thread for as long as the server is up.
    server.Run();
    // Run returns once stopped: requests under way have been answered.
    if (stopper.joinable()) {
        // The stopper waits for SIGTERM in sigwait; this wakes it, it does not kill it.
        pthread_kill(stopper.native_handle(), SIGTERM);  // NOLINT(bugprone-bad-signal-to-kill-thread)
        // Destroying a std::thread that was never joined terminates the process, so even an
        // orderly end needs this.
        stopper.join();
    }
    // Closed by hand rather than at the end of main, so that "stopped" is printed only after the
    // store has been closed. The handler still refers to the store, so no request may reach it
    // from here on.
    s.reset();
    std::printf("stopped\n");
    return 0;
}
