#pragma once
// The HTTP JSON API of crisp-leaderboard, as a function from a request to a response, so
// that the server, the tests and the fuzz target run the same code.
//
//   POST /v1/players   {"name": "..."}            -> 201 {"player", "secret"}   register
//   POST /v1/sessions                            -> 200 {"player", "since"}    sign in
//   POST /v1/scores    {"score": N}              -> 200 {"kept", "best"}       submit
//                      {"score": N, "replay": R} -> 200 {"kept", "best", "verified"}
//   GET  /v1/rank?board=B                        -> 200 {"rank", "score", "ranked"}  without a
//                                                   score of its own, after everyone: ranked false
//   GET  /v1/top?board=B&n=N                     -> 200 {"rows": [...]}        N in 1..100
//   GET  /v1/around?board=B&n=N                  -> 200 {"rows": [...]}        N in 0..25
//   GET  /v1/health                              -> 200 {"ok": true}; 503 {"ok": false, "error"}
//                                                   while the store cannot be used
// B is alltime (the default), daily or weekly; rank, top and around take verified=1 for the
// board's table of verified scores alone. R is the base64 of the replay of the game that
// made the score (the .crisprec the game kept): the Verifier plays it with the game's rules
// and the score is verified, and kept in the verified tables too, when the game ends on it;
// else 422 with the reason, and nothing is kept. A submission without one is judged by
// ScoreRules alone and answered as it always was. All but registration, top and health are
// signed by the player:
//   Authorization: Crisp-HMAC player=<id>, ts=<unix seconds>, nonce=<32 hex>, sig=<64 hex>
// sig is HMAC-SHA256 of SigningMessage (method, target, player, ts, nonce, body), keyed by
// the signing key: the keyed hash of the secret that registration handed out (SigningKey),
// the very value the store keeps. A request is taken within SIGNATURE_WINDOW seconds of
// its ts and once only (its nonce is remembered for as long). The old form
// "Bearer <player>:<secret>" is taken only where ApiOptions::acceptBearer says. Rows are {"rank", "player", "name",
// "score"}. HEAD is taken wherever GET is, OPTIONS answers 204 with Allow. Errors are
// {"error": reason} with 400 (malformed), 401 (who are you), 404, 405 (with Allow), 413
// (body too large: maxBodyBytes, or maxReplayBodyBytes for a submission carrying its
// replay), 422 (a score the game cannot make, or a replay that does not make it), 429
// (with Retry-After) and 503 (the store cannot be reached or could not keep a write;
// nothing was kept that was not acknowledged, and nothing acknowledged that was not kept;
// also, with Retry-After, while too many replays wait to be played).
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "Store.h"
#include "Verifier.h"

namespace crisp::leaderboard {

struct Request {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> query;
    std::string authorization;  // the header's value
    std::string body;
    std::string address;  // of the client
    std::string target;   // path and query as the request line has them; `path` when empty
};

struct Response {
    int status = 200;
    std::string body;    // JSON
    int retryAfter = 0;  // seconds, for 429
    std::string allow;   // the methods the path takes, for 405 and OPTIONS
};

// What the game allows: a scoring tap is worth at most the highest multiplier, and the
// sweep freezes for the stop time after each one, so a player cannot score faster than
// that since its first session began. Taken from Game's own settings.
struct ScoreRules {
    std::int64_t maxPointsPerTap;
    double secondsPerTap;
    // The highest score the game allows after `seconds` of play.
    std::int64_t Ceiling(std::int64_t seconds) const;
    static ScoreRules OfGame();
};

struct ApiOptions {
    std::size_t maxBodyBytes = 1024;
    // A submission that carries its replay may be this large (a five-minute game's replay
    // is a few KB, one whose every frame differs some 70 KB, and base64 a third more).
    std::size_t maxReplayBodyBytes = std::size_t{256} * 1024;
    // Plays the replays submissions carry; without one a replay is taken unread and its
    // score is not marked verified.
    Verifier* verifier = nullptr;
    int requestsPerMinute = 60;  // per player and per address; 0: no limit
    ScoreRules rules = ScoreRules::OfGame();
    std::function<std::int64_t()> now;  // seconds since 1970; the wall clock when empty
    // "Bearer <player>:<secret>", as game builds before signing sent it. A captured request
    // of that form hands its secret to whoever captured it: off unless the server is told.
    bool acceptBearer = false;
};

class Api {
public:
    Api(Store& store, ApiOptions options);
    Response Handle(const Request& request);

    // How far a signed request's ts may be from the server's clock, either way.
    static constexpr std::int64_t SIGNATURE_WINDOW = 60;
    // The secret's stored form: hex of BLAKE2b, keyed. It is also the signing key's hex.
    static std::string HashSecret(const std::string& secret);
    // What a signature covers; the client builds the same bytes.
    static std::string SigningMessage(const std::string& method, const std::string& target, const std::string& player,
                                      std::int64_t ts, const std::string& nonce, const std::string& body);
    // The Authorization header of a request signed with the secret (for tests, the fuzz
    // target and the benchmark).
    static std::string SignedAuthorization(const std::string& player, const std::string& secret,
                                           const std::string& method, const std::string& target,
                                           const std::string& body, std::int64_t ts, const std::string& nonce);
    // The methods `path` takes, as an Allow header lists them; empty for no such resource.
    static std::string Allowed(const std::string& path);
    // A request whose answer waits on a replay being played: the HTTP layer hands it to a
    // worker even when the loops run the API themselves.
    static bool CarriesReplay(const Request& request);

private:
    Response Serve(const Request& request);  // Handle, but a store's failure is thrown
    // Counts a request for `key` in the current minute, in the store when it keeps the
    // counts (several servers, one limit) and here otherwise; seconds to wait when over.
    int Limit(const std::string& key, std::int64_t now);
    // Seconds to wait for a request that is the `count`th of its minute; 0 within the limit.
    int Over(int count, std::int64_t now) const;
    // When `rank` is given and the player is not cached, its row in `rank->period` is read
    // in the same trip to the store and `rank->read` set.
    struct RankRead {
        Period period;
        std::optional<Row> row;
        bool read = false;
    };
    // When `count` is given, a store that takes the nonce may count the player's request in
    // the same trip and set it (the minute's count so far); else it stays empty.
    bool Authenticate(const Request& r, Player& player, Response& refusal, RankRead* rank = nullptr,
                      std::optional<int>* count = nullptr);
    // True the first time `nonce` of `player` is seen within the window; `count` as for
    // Authenticate.
    bool FreshNonce(const std::string& player, const std::string& nonce, std::int64_t ts, std::int64_t now,
                    std::optional<int>* count);

    Store& store_;
    ApiOptions options_;
    std::mutex lock_;
    struct Window {
        std::int64_t minute = 0;
        int count = 0;
    };
    std::unordered_map<std::string, Window> windows_;
    std::int64_t sweptMinute_ = 0;
    std::unordered_map<std::string, Player> players_;  // authenticated players, a bounded cache
    std::uint64_t cachedGeneration_ = 0;               // the store's generation they came from
    // Nonces seen ("player nonce"), for a store that keeps none. Each shard holds the ones
    // of its current span and of the span before, a span being twice the window, so a nonce
    // is kept at least as long as its request could be taken; a span's set goes whole. The
    // shards keep a burst of requests from waiting on one lock or one set's growth.
    struct NonceShard {
        std::mutex lock;
        std::unordered_set<std::string> current, previous;
        std::int64_t span = 0;
    };
    static constexpr std::size_t NONCE_SHARDS = 16;
    NonceShard nonces_[NONCE_SHARDS];
};

}  // namespace crisp::leaderboard
