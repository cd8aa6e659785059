#include "Api.h"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/Game.h"
#include "platform/text/Utf8.h"

namespace crisp::leaderboard {
namespace {

using Json = nlohmann::json;

constexpr std::size_t MAX_NAME_BYTES = 24;
constexpr std::size_t MAX_CACHED_PLAYERS = 1u << 20;
constexpr std::size_t MAX_ID_BYTES = 64;
constexpr std::size_t MAX_SECRET_BYTES = 128;
// The key of the secrets' hash: fixed, so a store moves between servers. The secrets are
// 256 random bits, so a fast keyed hash is enough; a slow password hash would cost the
// server a core for every submission.
constexpr unsigned char HASH_KEY[crypto_generichash_KEYBYTES] = "crisp-leaderboard secret v1....";

// A reason may quote what the client sent (a method, a path): bytes that are not UTF-8 are
// written as U+FFFD instead of ending the request with an exception.
std::string Dump(const Json& body) {
    return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Response Error(int status, const std::string& reason) {
    return {status, Dump(Json{{"error", reason}}), 0, {}};
}

Response Ok(const Json& body, int status = 200) {
    return {status, Dump(body), 0, {}};
}

std::string Hex(const unsigned char* bytes, std::size_t n) {
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, n);
    out.pop_back();
    return out;
}

std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> b(bytes);
    randombytes_buf(b.data(), b.size());
    return Hex(b.data(), b.size());
}

bool ParseSpan(const Request& r, Span& span) {
    auto it = r.query.find("board");
    if (it == r.query.end() || it->second == "alltime") {
        span = Span::AllTime;
    } else if (it->second == "daily") {
        span = Span::Daily;
    } else if (it->second == "weekly") {
        span = Span::Weekly;
    } else {
        return false;
    }
    return true;
}

// verified=1 asks for the table of verified scores alone; absent or 0, every score.
bool ParseVerified(const Request& r, bool& verified) {
    auto it = r.query.find("verified");
    verified = it != r.query.end() && (it->second == "1" || it->second == "true");
    return it == r.query.end() || verified || it->second == "0" || it->second == "false";
}

// The replay a submission carries: standard base64 of a .crisprec file.
bool DecodeBase64(const std::string& text, Bytes& out) {
    out.resize(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return false;
    out.resize(length);
    return true;
}

// An integer query parameter in [lo, hi], `fallback` when absent.
bool ParseCount(const Request& r, int lo, int hi, int fallback, int& out) {
    auto it = r.query.find("n");
    if (it == r.query.end()) {
        out = fallback;
        return true;
    }
    const std::string& v = it->second;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    return ec == std::errc() && p == v.data() + v.size() && out >= lo && out <= hi;
}

// A name the table can show: 1..24 bytes of well-formed UTF-8 with no control characters
// (nor a separator or a bidirectional control, which would break or turn the rows).
bool GoodName(const std::string& name) {
    return !name.empty() && name.size() <= MAX_NAME_BYTES && utf8::IsPlainText(name);
}

Json RowsJson(const std::vector<Row>& rows) {
    Json list = Json::array();
    for (const Row& r : rows)
        list.push_back({{"rank", r.rank}, {"player", r.player}, {"name", r.name}, {"score", r.score}});
    return list;
}

}  // namespace

std::int64_t ScoreRules::Ceiling(std::int64_t seconds) const {
    if (seconds < 0)
        seconds = 0;
    const double taps = std::floor(static_cast<double>(seconds) / secondsPerTap) + 1.0;
    const double ceiling = taps * static_cast<double>(maxPointsPerTap);
    return ceiling >= 9.0e18 ? INT64_MAX : static_cast<std::int64_t>(ceiling);
}

ScoreRules ScoreRules::OfGame() {
    const Game defaults;
    return {defaults.maxMultiplier, static_cast<double>(defaults.stopTimeAfterCook)};
}

bool Api::CarriesReplay(const Request& r) {
    return r.path == "/v1/scores" && r.body.find("\"replay\"") != std::string::npos;
}

std::string Api::Allowed(const std::string& path) {
    if (path == "/v1/players" || path == "/v1/sessions" || path == "/v1/scores")
        return "POST";
    if (path == "/v1/rank" || path == "/v1/top" || path == "/v1/around" || path == "/v1/health")
        return "GET, HEAD";
    return {};
}

Api::Api(Store& store, ApiOptions options) : store_(store), options_(std::move(options)) {
    if (!options_.now) {
        options_.now = [] {
            using namespace std::chrono;
            return static_cast<std::int64_t>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
        };
    }
}

std::string Api::HashSecret(const std::string& secret) {
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), HASH_KEY,
                       sizeof HASH_KEY);
    return Hex(out, sizeof out);
}

int Api::Limit(const std::string& key, std::int64_t now) {
    if (options_.requestsPerMinute <= 0)
        return 0;
    const std::int64_t minute = now / 60;
    const int wait = static_cast<int>(60 - now % 60);
    try {
        // A store that several servers share counts for all of them: the limit holds
        // whichever of them a client reaches.
        if (std::optional<int> count = store_.CountRequest(key, minute))
            return Over(*count, now);
    } catch (const StoreError&) {
        // A store that takes no writes now (a Redis out of memory): this server counts on
        // its own meanwhile, as it does the nonces.
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (minute != sweptMinute_) {
        // Windows of past minutes are dead weight: a flood of addresses cannot grow the map
        // beyond one minute's worth.
        for (auto it = windows_.begin(); it != windows_.end();)
            it = it->second.minute < minute ? windows_.erase(it) : std::next(it);
        sweptMinute_ = minute;
    }
    Window& w = windows_[key];
    if (w.minute != minute)
        w = Window{minute, 0};
    if (++w.count > options_.requestsPerMinute)
        return wait;
    return 0;
}

int Api::Over(int count, std::int64_t now) const {
    return count > options_.requestsPerMinute ? static_cast<int>(60 - now % 60) : 0;
}

std::string Api::SigningMessage(const std::string& method, const std::string& target, const std::string& player,
                                std::int64_t ts, const std::string& nonce, const std::string& body) {
    std::string m = "crisp-hmac-v1\n";
    m.append(method).append("\n").append(target).append("\n").append(player).append("\n");
    m.append(std::to_string(ts)).append("\n").append(nonce).append("\n").append(body);
    return m;
}

std::string Api::SignedAuthorization(const std::string& player, const std::string& secret, const std::string& method,
                                     const std::string& target, const std::string& body, std::int64_t ts,
                                     const std::string& nonce) {
    unsigned char key[crypto_generichash_BYTES];
    crypto_generichash(key, sizeof key, reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), HASH_KEY,
                       sizeof HASH_KEY);
    const std::string message = SigningMessage(method, target, player, ts, nonce, body);
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state st;
    crypto_auth_hmacsha256_init(&st, key, sizeof key);
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(message.data()), message.size());
    crypto_auth_hmacsha256_final(&st, mac);
    return "Crisp-HMAC player=" + player + ", ts=" + std::to_string(ts) + ", nonce=" + nonce +
           ", sig=" + Hex(mac, sizeof mac);
}

bool Api::FreshNonce(const std::string& player, const std::string& nonce, std::int64_t ts, std::int64_t now,
                     std::optional<int>* count) {
    // Past ts + the window the request is refused for its time: the nonce need not be kept
    // longer than that.
    const std::int64_t until = std::max(ts, now) + SIGNATURE_WINDOW + 1;
    try {
        // The player's request is counted with the nonce where the store can: one trip to
        // it instead of two.
        std::optional<bool> taken =
            count && options_.requestsPerMinute > 0
                ? store_.TakeNonceAndCount(player, nonce, until, now, "p:" + player, now / 60, *count)
                : store_.TakeNonce(player, nonce, until, now);
        if (taken)
            return *taken;
    } catch (const StoreError&) {
        // A store that takes no writes now (a Redis out of memory) still answers reads: this
        // server remembers the nonce itself meanwhile. What it refuses to keep, a score, it
        // refuses on its own.
    }
    std::string key = player + " " + nonce;
    NonceShard& shard = nonces_[std::hash<std::string>{}(key) % NONCE_SHARDS];
    std::unordered_set<std::string> gone;  // freed outside the lock
    std::lock_guard<std::mutex> guard(shard.lock);
    const std::int64_t span = now / (2 * SIGNATURE_WINDOW);
    if (span != shard.span) {
        gone.swap(shard.previous);
        if (span == shard.span + 1)
            shard.previous.swap(shard.current);
        else
            shard.current.clear();  // a span or more with no request here: nothing in it is recent
        shard.span = span;
    }
    if (shard.previous.count(key) != 0)
        return false;
    return shard.current.insert(std::move(key)).second;
}

namespace {

constexpr const char* SIGNED_FORM =
    "Crisp-HMAC player=<id>, ts=<unix seconds>, nonce=<32 hex digits>, sig=<64 hex digits>";

struct Signature {
    std::string player, nonce;
    std::int64_t ts = 0;
    unsigned char mac[crypto_auth_hmacsha256_BYTES] = {};
};

bool IsHex(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// "player=<id>, ts=<n>, nonce=<hex>, sig=<hex>", each once, in this order.
bool ParseSignature(std::string_view h, Signature& out) {
    std::string_view fields[4];
    const char* names[4] = {"player=", "ts=", "nonce=", "sig="};
    for (int i = 0; i < 4; ++i) {
        const std::string_view name = names[i];
        if (h.substr(0, name.size()) != name)
            return false;
        h.remove_prefix(name.size());
        const auto comma = h.find(',');
        fields[i] = h.substr(0, comma);
        if (i < 3) {
            if (comma == std::string_view::npos)
                return false;
            h.remove_prefix(comma + 1);
            while (!h.empty() && h.front() == ' ') h.remove_prefix(1);
        } else if (comma != std::string_view::npos) {
            return false;
        }
    }
    if (fields[0].empty() || fields[0].size() > MAX_ID_BYTES || fields[2].size() != 32 || !IsHex(fields[2]) ||
        fields[3].size() != std::size_t{2} * crypto_auth_hmacsha256_BYTES || !IsHex(fields[3]))
        return false;
    auto [p, ec] = std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), out.ts);
    if (ec != std::errc() || p != fields[1].data() + fields[1].size() || fields[1].empty() || fields[1][0] == '-')
        return false;
    out.player = std::string(fields[0]);
    out.nonce = std::string(fields[2]);
    return sodium_hex2bin(out.mac, sizeof out.mac, fields[3].data(), fields[3].size(), nullptr, nullptr, nullptr) == 0;
}

}  // namespace

bool Api::Authenticate(const Request& r, Player& player, Response& refusal, RankRead* rank, std::optional<int>* count) {
    constexpr std::string_view BEARER = "Bearer ", SIGNED = "Crisp-HMAC ";
    const std::string& h = r.authorization;
    const std::int64_t now = options_.now();
    std::string id, secret;
    Signature signature;
    const bool bearer = options_.acceptBearer && h.compare(0, BEARER.size(), BEARER) == 0;
    if (h.compare(0, SIGNED.size(), SIGNED) == 0) {
        if (!ParseSignature(std::string_view(h).substr(SIGNED.size()), signature)) {
            refusal = Error(401, std::string("Authorization must be '") + SIGNED_FORM + "'");
            return false;
        }
        const std::int64_t off = signature.ts - now;
        if (off > SIGNATURE_WINDOW || off < -SIGNATURE_WINDOW) {
            // The server's time goes with the refusal: a client whose clock is off can sign
            // again with the difference.
            refusal = Ok({{"error", "the request's ts is " + std::to_string(off < 0 ? -off : off) + " seconds " +
                                        (off < 0 ? "behind" : "ahead of") + " the server's clock (at most " +
                                        std::to_string(SIGNATURE_WINDOW) + ")"},
                          {"now", now}},
                         401);
            return false;
        }
        id = signature.player;
    } else if (bearer) {
        const auto colon = h.find(':');
        if (colon == std::string::npos) {
            refusal = Error(401, "Authorization must be 'Bearer <player>:<secret>'");
            return false;
        }
        id = h.substr(BEARER.size(), colon - BEARER.size());
        secret = h.substr(colon + 1);
        if (id.empty() || id.size() > MAX_ID_BYTES || secret.empty() || secret.size() > MAX_SECRET_BYTES) {
            refusal = Error(401, "unknown player or wrong secret");
            return false;
        }
    } else {
        refusal = Error(401, std::string("Authorization must be '") + SIGNED_FORM + "'" +
                                 (options_.acceptBearer ? " or 'Bearer <player>:<secret>'" : ""));
        return false;
    }
    std::optional<Player> found;
    std::unordered_map<std::string, Player> stale;
    std::uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // A store that may have lost players (a Redis that came back empty): none of the
        // cached ones is taken on trust again. The map is let go of outside the lock.
        generation = store_.Generation();
        if (generation != cachedGeneration_) {
            stale.swap(players_);
            cachedGeneration_ = generation;
        }
        if (auto it = players_.find(id); it != players_.end())
            found = it->second;
    }
    if (!found) {
        if (rank) {
            found = store_.FindPlayerWithRank(id, rank->period, rank->row);
            rank->read = true;
        } else {
            found = store_.FindPlayer(id);
        }
        if (found) {
            std::lock_guard<std::mutex> guard(lock_);
            // Full: one player makes way, not all of them; clearing a million entries would
            // hold every request behind this lock for tens of milliseconds.
            if (players_.size() >= MAX_CACHED_PLAYERS)
                players_.erase(players_.begin());
            players_.emplace(id, *found);
        }
    }
    if (!found) {
        refusal = Error(401, "unknown player or wrong secret");
        return false;
    }
    if (bearer) {
        const std::string hash = HashSecret(secret);
        if (found->secretHash.size() != hash.size() ||
            sodium_memcmp(found->secretHash.data(), hash.data(), hash.size()) != 0) {
            refusal = Error(401, "unknown player or wrong secret");
            return false;
        }
    } else {
        unsigned char key[crypto_generichash_BYTES];
        const std::string message =
            SigningMessage(r.method, r.target.empty() ? r.path : r.target, id, signature.ts, signature.nonce, r.body);
        unsigned char mac[crypto_auth_hmacsha256_BYTES];
        crypto_auth_hmacsha256_state st;
        if (sodium_hex2bin(key, sizeof key, found->secretHash.data(), found->secretHash.size(), nullptr, nullptr,
                           nullptr) != 0) {
            refusal = Error(401, "unknown player or wrong secret");
            return false;
        }
        crypto_auth_hmacsha256_init(&st, key, sizeof key);
        crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(message.data()), message.size());
        crypto_auth_hmacsha256_final(&st, mac);
        if (crypto_verify_32(mac, signature.mac) != 0) {
            refusal = Error(401, "the signature does not match the request (or the secret is wrong)");
            return false;
        }
        // Only a request that is the player's own spends its nonce.
        if (!FreshNonce(id, signature.nonce, signature.ts, now, count)) {
            refusal = Error(401, "the request was already served once (its nonce was used): a replay");
            return false;
        }
        // The nonce may have been the first call to a store that came back empty: a player
        // taken from the cache is looked up again.
        if (store_.Generation() != generation) {
            std::optional<Player> again = store_.FindPlayer(id);
            if (!again || again->secretHash != found->secretHash) {
                refusal = Error(401, "unknown player or wrong secret");
                return false;
            }
        }
    }
    player = *found;
    return true;
}

Response Api::Handle(const Request& r) {
    try {
        return Serve(r);
    } catch (const StoreError& e) {
        // Nothing was acknowledged: the client may send the same request again.
        return Error(503, std::string("the store is unavailable (") + e.what() + ")");
    }
}

Response Api::Serve(const Request& r) {
    const std::int64_t now = options_.now();
    // A submission may carry its replay, and so be larger than any other body.
    const bool submission = r.path == "/v1/scores" && r.method == "POST";
    const std::size_t limit =
        submission ? std::max(options_.maxBodyBytes, options_.maxReplayBodyBytes) : options_.maxBodyBytes;
    if (r.body.size() > limit)
        return Error(413, "the body is larger than " + std::to_string(limit) + " bytes");
    const std::string allowed = Allowed(r.path);
    // HEAD is a GET whose body the HTTP layer drops.
    const bool get = r.method == "GET" || r.method == "HEAD";
    const bool post = r.method == "POST";
    const bool methodFits = allowed == "POST" ? post : get;
    if (r.path == "/v1/health" && methodFits) {
        try {
            store_.Check();
        } catch (const StoreError& e) {
            return Ok({{"ok", false}, {"error", e.what()}}, 503);
        }
        return Ok({{"ok", true}});
    }
    if (int wait = Limit("a:" + r.address, now); wait > 0) {
        Response busy = Error(429, "more than " + std::to_string(options_.requestsPerMinute) + " requests a minute");
        busy.retryAfter = wait;
        return busy;
    }
    if (allowed.empty())
        return Error(404, "no such resource");
    if (!methodFits) {
        Response wrong = r.method == "OPTIONS" ? Response{204, {}, 0, {}}
                                               : Error(405, r.path + " takes " + allowed + ", not " + r.method);
        wrong.allow = allowed + (r.method == "OPTIONS" ? ", OPTIONS" : "");
        return wrong;
    }

    Json body;
    if (post && r.path != "/v1/sessions") {
        body = Json::parse(r.body, nullptr, false);
        if (body.is_discarded())
            return Error(400, "the body is not JSON");
        if (!body.is_object())
            return Error(400, "the body must be a JSON object");
    }

    if (r.path == "/v1/players") {
        auto name = body.find("name");
        if (name == body.end() || !name->is_string())
            return Error(400, "'name' must be a string");
        if (!GoodName(name->get<std::string>()))
            return Error(400, "'name' must be 1 to 24 bytes of UTF-8 without control characters");
        Player p;
        p.name = name->get<std::string>();
        p.since = now;
        const std::string secret = RandomHex(32);
        p.secretHash = HashSecret(secret);
        for (int attempt = 0; attempt < 3; ++attempt) {
            p.id = RandomHex(12);
            if (store_.AddPlayer(p))
                return Ok({{"player", p.id}, {"secret", secret}}, 201);
        }
        return Error(503, "the store could not keep the player");
    }

    if (r.path == "/v1/top") {
        Span span;
        int n;
        bool verified;
        if (!ParseSpan(r, span))
            return Error(400, "'board' must be alltime, daily or weekly");
        if (!ParseVerified(r, verified))
            return Error(400, "'verified' must be 1 or 0");
        if (!ParseCount(r, 1, 100, 10, n))
            return Error(400, "'n' must be an integer from 1 to 100");
        return Ok({{"rows", RowsJson(store_.Top(PeriodOf(span, now, verified), n))}});
    }

    // A rank is read with the player when the player is not cached (one trip to the
    // store); a bad board is still answered only to an authenticated player.
    Span span = Span::AllTime;
    const bool rank = r.path == "/v1/rank";
    bool verified = false;
    const bool goodSpan = ParseSpan(r, span);
    const bool goodVerified = ParseVerified(r, verified);
    RankRead rankRead{PeriodOf(span, now, verified), std::nullopt, false};
    Player player;
    Response refusal;
    std::optional<int> counted;  // the player's request, when the store counted it with the nonce
    if (!Authenticate(r, player, refusal, rank && goodSpan && goodVerified ? &rankRead : nullptr, &counted))
        return refusal;
    if (int wait = counted ? Over(*counted, now) : Limit("p:" + player.id, now); wait > 0) {
        Response busy = Error(429, "more than " + std::to_string(options_.requestsPerMinute) + " requests a minute");
        busy.retryAfter = wait;
        return busy;
    }

    if (r.path == "/v1/sessions")
        return Ok({{"player", player.id}, {"since", player.since}});

    if (r.path == "/v1/scores") {
        auto score = body.find("score");
        if (score == body.end() || !score->is_number_integer())
            return Error(400, "'score' must be an integer");
        if (score->is_number_unsigned() && score->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            return Error(422, "the score is higher than the game allows");
        const std::int64_t value = score->get<std::int64_t>();
        if (value < 0)
            return Error(422, "a score cannot be negative");
        if (value > options_.rules.Ceiling(now - player.since))
            return Error(422, "the score is higher than the game allows in the time since the player's first session");
        bool verified = false;
        const auto replay = body.find("replay");
        const bool carried = replay != body.end();
        if (carried) {
            Bytes bytes;
            if (!replay->is_string() || !DecodeBase64(replay->get_ref<const std::string&>(), bytes))
                return Error(400, "'replay' must be the base64 of a replay");
            if (options_.verifier) {
                const Verdict verdict = options_.verifier->Check(bytes, value);
                if (verdict.kind == Verdict::Kind::Busy) {
                    Response busy = Error(503, verdict.reason);
                    busy.retryAfter = 1;
                    return busy;
                }
                if (verdict.kind == Verdict::Kind::Refused)
                    return Error(422, verdict.reason);
                verified = true;
            }
        } else if (r.body.size() > options_.maxBodyBytes) {
            return Error(413, "the body is larger than " + std::to_string(options_.maxBodyBytes) +
                                  " bytes (a larger one carries a replay)");
        }
        std::int64_t best = 0;
        const bool kept = store_.Submit(player.id, value, now, verified, best);
        // A submission without a replay is answered as it always was.
        if (!carried)
            return Ok({{"kept", kept}, {"best", best}});
        return Ok({{"kept", kept}, {"best", best}, {"verified", verified}});
    }

    if (!goodSpan)
        return Error(400, "'board' must be alltime, daily or weekly");
    if (!goodVerified)
        return Error(400, "'verified' must be 1 or 0");
    if (rank) {
        const Period period = rankRead.period;
        std::optional<Row> row = rankRead.read ? std::move(rankRead.row) : store_.RankOf(player.id, period);
        if (row)
            return Ok({{"rank", row->rank}, {"score", row->score}, {"ranked", true}});
        // No score in this table yet: the player stands after everyone who has one.
        return Ok({{"rank", store_.Count(period) + 1}, {"score", 0}, {"ranked", false}});
    }
    int n;
    if (!ParseCount(r, 0, 25, 2, n))
        return Error(400, "'n' must be an integer from 0 to 25");
    return Ok({{"rows", RowsJson(store_.Around(player.id, PeriodOf(span, now, verified), n))}});
}

}  // namespace crisp::leaderboard
