#include "state/services/LeaderboardClient.h"

#include <sodium.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/replay/Replay.h"
#include "platform/services/MainThread.h"
#include "platform/text/Utf8.h"
#include "state/services/LeaderboardAddress.h"
#include "state/services/LeaderboardAnswers.h"

namespace crisp {
namespace {

using Json = nlohmann::json;

// The most bytes of a name the server keeps.
constexpr std::size_t NAME_BYTES = 24;

const char* SpanName(GameServices::TimeSpan span) {
    switch (span) {
        case GameServices::TimeSpan::Daily:
            return "daily";
        case GameServices::TimeSpan::Weekly:
            return "weekly";
        case GameServices::TimeSpan::AllTime:
            break;
    }
    return "alltime";
}

bool Ok(int status) {
    return status >= 200 && status < 300;
}

std::string Hex(const unsigned char* bytes, std::size_t n) {
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, n);
    out.pop_back();
    return out;
}

// The body of a submission: the score, and the base64 of the replay of the game that set
// it when the game kept one small enough for the server to take.
std::string SubmissionBody(std::int64_t score, const std::string& replayPath) {
    Json body{{"score", score}};
    Files::ReadResult read = Files::ReadFile(replayPath, LeaderboardClient::MAX_REPLAY_BYTES);
    if (read.ok() && !read.bytes.empty()) {
        std::string encoded(sodium_base64_ENCODED_LEN(read.bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(encoded.data(), encoded.size(), read.bytes.data(), read.bytes.size(),
                          sodium_base64_VARIANT_ORIGINAL);
        encoded.pop_back();  // its terminating zero
        body["replay"] = std::move(encoded);
    }
    return body.dump();
}

// The header that signs a request: HMAC-SHA256 over the method, the path with its query,
// the player, the time, a nonce and the body, keyed by the keyed BLAKE2b hash of the
// secret, which is what the server keeps of it. The secret itself never travels.
std::string SignedAuthorization(const std::string& player, const std::string& secret, const std::string& method,
                                const std::string& target, const std::string& body, std::int64_t ts) {
    static constexpr unsigned char HASH_KEY[crypto_generichash_KEYBYTES] = "crisp-leaderboard secret v1....";
    unsigned char key[crypto_generichash_BYTES];
    crypto_generichash(key, sizeof key, reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), HASH_KEY,
                       sizeof HASH_KEY);
    unsigned char nonceBytes[16];
    randombytes_buf(nonceBytes, sizeof nonceBytes);
    const std::string nonce = Hex(nonceBytes, sizeof nonceBytes);
    std::string message = "crisp-hmac-v1\n";
    message.append(method).append("\n").append(target).append("\n").append(player).append("\n");
    message.append(std::to_string(ts)).append("\n").append(nonce).append("\n").append(body);
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state st;
    crypto_auth_hmacsha256_init(&st, key, sizeof key);
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(message.data()), message.size());
    crypto_auth_hmacsha256_final(&st, mac);
    sodium_memzero(key, sizeof key);
    return "Crisp-HMAC player=" + player + ", ts=" + std::to_string(ts) + ", nonce=" + nonce +
           ", sig=" + Hex(mac, sizeof mac);
}

// The server's clock, when a refusal for the request's time says it.
std::optional<std::int64_t> ServerTime(int status, const std::string& body) {
    if (status != 401)
        return std::nullopt;
    const Json j = Json::parse(body, nullptr, false);
    if (!j.is_object() || !j.contains("now") || !j["now"].is_number_integer())
        return std::nullopt;
    return j["now"].get<std::int64_t>();
}

}  // namespace

std::string LeaderboardClient::TrustedCaFile() {
    const char* file = std::getenv(CA_VARIABLE);
    return file ? file : "";
}

LeaderboardClient::LeaderboardClient(std::string url, std::string identityFolder, Timeouts timeouts, std::string caFile)
    : url_(std::move(url)),
      identityFolder_(std::move(identityFolder)),
      timeouts_(timeouts),
      caFile_(std::move(caFile)) {
    if (sodium_init() < 0)
        Log::Info("libsodium could not start: the leaderboard's requests cannot be signed");
    if (identityFolder_.empty())
        identityFolder_ = UserFolders::DataPath();
    identityPath_ = IdentityPath(identityFolder_, url_);
    // Exchanges that block run on a thread of their own; the others wait between frames.
    if (net_->Blocks())
        worker_ = std::thread([this] { Worker(); });
}

LeaderboardClient::~LeaderboardClient() {
    std::deque<Job> left;
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
        left.swap(jobs_);
    }
    wake_.notify_all();
    // Cuts the request under way: its job ends now (in the browser, inside the close).
    net_->Close();
    if (worker_.joinable())
        worker_.join();
    net_.reset();
    for (Job& j : left) MainThread::Post(std::move(j.fail));
}

std::string LeaderboardClient::IdentityPath(const std::string& folder, const std::string& url) {
    std::string key = IsLeaderboardAddress(url) ? ServerKey(url) : "unknown";
    std::replace(key.begin(), key.end(), ':', '_');
    return folder + "leaderboard-identity-" + key + ".json";
}

void LeaderboardClient::SetPlayerName(const std::string& name) {
    std::string kept(utf8::TruncateBytes(name, NAME_BYTES));
    if (!utf8::IsValid(kept) || kept.find_first_not_of(" \t") == std::string::npos)
        kept = DEFAULT_NAME;
    std::lock_guard<std::mutex> guard(lock_);
    name_ = std::move(kept);
}

void LeaderboardClient::SetOnRegistered(std::function<void()> call) {
    session_->onRegistered = std::move(call);
}

const std::string& LeaderboardClient::NameRefusal() const {
    return session_->nameRefusal;
}

std::size_t LeaderboardClient::Busy() const {
    std::lock_guard<std::mutex> guard(lock_);
    return jobs_.size() + running_;
}

void LeaderboardClient::Enqueue(Job job) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!stopping_) {
            jobs_.push_back(std::move(job));
            wake_.notify_one();
        } else {
            MainThread::Post(std::move(job.fail));
            return;
        }
    }
    if (!net_->Blocks())
        RunNext();
}

void LeaderboardClient::Worker() {
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(lock_);
            wake_.wait(guard, [this] { return stopping_ || (!jobs_.empty() && running_ == 0); });
            if (stopping_)
                return;
        }
        // Blocking exchanges: the job has ended when this returns.
        RunNext();
    }
}

void LeaderboardClient::RunNext() {
    Job job;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (stopping_ || running_ > 0 || jobs_.empty())
            return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
        ++running_;
    }
    // Nothing a job meets may end the thread: a job that throws fails, signed out.
    auto failed = [this, fail = job.fail](const std::exception_ptr& error) {
        std::string what = "an exception of no known type";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        Say("The leaderboard client failed (" + what + "); playing signed out");
        Finished([session = session_, fail] {
            session->signedIn = false;
            fail();
        });
    };
    try {
        Start<Answer>(
            job.run(), [this](Answer answer) { Finished(std::move(answer)); }, failed);
    } catch (...) {
        failed(std::current_exception());
    }
}

void LeaderboardClient::Finished(Answer answer) {
    if (answer)
        MainThread::Post(std::move(answer));
    {
        std::lock_guard<std::mutex> guard(lock_);
        --running_;
    }
    if (!net_->Blocks())
        RunNext();
}

HttpRequest LeaderboardClient::Request(const std::string& method, const std::string& path, const std::string& body,
                                       bool auth) {
    HttpRequest request;
    request.method = method;
    request.base = url_;
    request.target = path;
    request.connectMs = timeouts_.connectMs;
    request.readMs = timeouts_.readMs;
    request.wholeMs = timeouts_.requestMs;
    request.caFile = caFile_;
    // An answer is read up to a byte past the most the readers take, which they refuse.
    request.mostBytes = answers::MAX_BODY_BYTES;
    if (method == "POST") {
        request.body = body.empty() ? "{}" : body;
        request.headers.emplace_back("Content-Type", "application/json");
    }
    if (auth)
        request.headers.emplace_back("Authorization",
                                     SignedAuthorization(player_, secret_, method, path, request.body,
                                                         static_cast<std::int64_t>(std::time(nullptr)) + clockOffset_));
    return request;
}

Task<LeaderboardClient::Reply> LeaderboardClient::Call(std::string method, std::string path, std::string body,
                                                       bool auth) {
    Reply r = co_await Exchange(*net_, Request(method, path, body, auth));
    // A clock that is off by more than the server takes: sign again once on the server's.
    if (auth && r.reached) {
        if (std::optional<std::int64_t> now = ServerTime(r.status, r.body)) {
            clockOffset_ = *now - static_cast<std::int64_t>(std::time(nullptr));
            r = co_await Exchange(*net_, Request(method, path, body, auth));
        }
    }
    co_return r;
}

void LeaderboardClient::Say(const std::string& line) {
    MainThread::Post([line] { Log::Info(line); });
}

void LeaderboardClient::Unreachable(const std::string& why) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (stopping_)
            return;  // the request was cut at the close: nothing to tell
    }
    if (warned_)
        return;
    warned_ = true;
    Say("The leaderboard at " + url_ + " cannot be reached (" + why + "); playing signed out");
}

void LeaderboardClient::Nonsense(const std::string& what, const std::string& why) {
    if (warned_)
        return;
    warned_ = true;
    Say("The leaderboard at " + url_ + " answered nonsense to " + what + " (" + why + "); playing signed out");
}

bool LeaderboardClient::LoadIdentity() {
    auto use = [this](const std::string& path) {
        Files::ReadResult read = Files::ReadFile(path, 4096);
        if (!read.ok())
            return false;
        answers::Parsed<answers::Identity> id = answers::KeptIdentity(
            std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()));
        if (!id.ok())
            return false;
        player_ = id.value.player;
        secret_ = id.value.secret;
        return true;
    };
    if (use(identityPath_))
        return true;
    // The one file of earlier versions: the identity of the server it records, or, when it
    // records none, of the first server used since.
    const std::string legacy = identityFolder_ + IDENTITY_FILE;
    Files::ReadResult read = Files::ReadFile(legacy, 4096);
    if (!read.ok())
        return false;
    std::string made;
    if (!answers::KeptIdentity(std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()),
                               &made)
             .ok())
        return false;
    const bool ours = made.empty() || !IsLeaderboardAddress(made) || ServerKey(made) == ServerKey(url_);
    const std::string home = ours ? identityPath_ : IdentityPath(identityFolder_, made);
    if (!Files::Exists(home))
        Files::Rename(legacy, home);
    return ours && use(identityPath_);
}

Task<LeaderboardClient::SignedIn> LeaderboardClient::Register() {
    SignedIn out;
    std::string name;
    {
        std::lock_guard<std::mutex> guard(lock_);
        name = name_;
    }
    const std::string body = Json{{"name", name}}.dump(-1, ' ', false, Json::error_handler_t::replace);
    const Reply r = co_await Call("POST", "/v1/players", body, false);
    if (!r.reached) {
        Unreachable(r.why);
        out.status = SignInStatus::NetworkError;
        co_return out;
    }
    if (r.status == 400) {
        // The only thing of ours a registration sends is the name.
        out.refusal = answers::Refusal(r.body);
        if (out.refusal.empty())
            out.refusal = "the name was refused";
        Say("The leaderboard at " + url_ + " refused the name '" + QuotedForLog(name) + "': " + out.refusal);
        out.status = SignInStatus::Failed;
        co_return out;
    }
    if (!Ok(r.status)) {
        Unreachable("status " + std::to_string(r.status));
        out.status = SignInStatus::InternalError;
        co_return out;
    }
    answers::Parsed<answers::Identity> id = answers::Registration(r.body);
    if (!id.ok()) {
        Nonsense("a registration", id.error);
        out.status = SignInStatus::InternalError;
        co_return out;
    }
    player_ = id.value.player;
    secret_ = id.value.secret;
    const std::string text = answers::IdentityFile(id.value, url_);
    FileError written = Files::WriteFile(identityPath_, Bytes(text.begin(), text.end()));
    ::chmod(identityPath_.c_str(), 0600);  // the secret is the player's alone
    if (written)
        Say("The leaderboard identity could not be kept: " + written.reason);
    out.status = SignInStatus::Success;
    out.registered = true;
    co_return out;
}

Task<LeaderboardClient::SignedIn> LeaderboardClient::SignIn() {
    SignedIn out;
    if (player_.empty() && !LoadIdentity()) {
        out = co_await Register();
        if (out.status != SignInStatus::Success)
            co_return out;
    }
    for (;;) {
        const Reply r = co_await Call("POST", "/v1/sessions", "", true);
        if (!r.reached) {
            Unreachable(r.why);
            out.status = SignInStatus::NetworkError;
            co_return out;
        }
        if (r.status == 401 && !out.registered) {
            // The server has lost the player (a store started afresh): a new identity there.
            Say("The leaderboard at " + url_ + " does not know this player; registering again");
            out = co_await Register();
            if (out.status != SignInStatus::Success)
                co_return out;
            continue;
        }
        if (!Ok(r.status)) {
            Unreachable("status " + std::to_string(r.status));
            out.status = SignInStatus::Failed;
            co_return out;
        }
        answers::Parsed<std::int64_t> since = answers::Session(r.body, player_);
        if (!since.ok()) {
            Nonsense("a sign-in", since.error);
            out.status = SignInStatus::InternalError;
            co_return out;
        }
        warned_ = false;
        out.status = SignInStatus::Success;
        co_return out;
    }
}

bool LeaderboardClient::IsAuthenticated() const {
    return session_->signedIn;
}

void LeaderboardClient::Authenticate(Interactivity, std::function<void(SignInStatus)> done) {
    Enqueue({[this, done] { return AuthenticateJob(done); },
             [done] {
                 if (done)
                     done(SignInStatus::NetworkError);
             }});
}

Task<LeaderboardClient::Answer> LeaderboardClient::AuthenticateJob(std::function<void(SignInStatus)> done) {
    const SignedIn s = co_await SignIn();
    // The answer may wait in the main thread's queue after the client has gone: it reaches
    // the session, which it keeps, and not the client.
    co_return [session = session_, done, s] {
        session->signedIn = s.status == SignInStatus::Success;
        session->nameRefusal = s.refusal;
        if (done)
            done(s.status);
        if (s.registered && s.status == SignInStatus::Success && session->onRegistered)
            session->onRegistered();
    };
}

void LeaderboardClient::ReportScore(std::int64_t score, const std::string&, std::function<void(bool)> done) {
    // The game kept the replay of the game that set the record: it goes with the score, so
    // the server can play it and mark the score verified.
    std::string replayPath = ReplayShelf::Folder() + "record-" + std::to_string(score) + Replay::EXTENSION;
    Enqueue({[this, score, replayPath, done] { return ReportJob(score, replayPath, done); },
             [done] {
                 if (done)
                     done(false);
             }});
}

Task<LeaderboardClient::Answer> LeaderboardClient::ReportJob(std::int64_t score, std::string replayPath,
                                                             std::function<void(bool)> done) {
    const Reply r = co_await Call("POST", "/v1/scores", SubmissionBody(score, replayPath), true);
    bool ok = false, nonsense = false;
    if (!r.reached) {
        Unreachable(r.why);
    } else if (Ok(r.status)) {
        answers::Parsed<answers::Submission> p = answers::Scored(r.body);
        ok = p.ok();
        nonsense = !ok;
        if (nonsense)
            Nonsense("a score", p.error);
    }
    co_return [session = session_, done, ok, nonsense] {
        if (nonsense)
            session->signedIn = false;
        if (done)
            done(ok);
    };
}

void LeaderboardClient::LoadPlayerScore(const std::string&, std::function<void(Score)> done) {
    Enqueue({[this, done] { return RankJob(done); },
             [done] {
                 if (done)
                     done(Score{});
             }});
}

Task<LeaderboardClient::Answer> LeaderboardClient::RankJob(std::function<void(Score)> done) {
    const Reply r = co_await Call("GET", "/v1/rank?board=alltime", "", true);
    Score s;
    bool nonsense = false;
    if (!r.reached) {
        Unreachable(r.why);
    } else if (Ok(r.status)) {
        answers::Parsed<answers::Rank> p = answers::RankOf(r.body);
        if (p.ok()) {
            s.rank = p.value.rank;
            s.value = p.value.score;
        } else {
            nonsense = true;
            Nonsense("a rank", p.error);
        }
    }
    co_return [session = session_, done, s, nonsense] {
        if (nonsense)
            session->signedIn = false;
        if (done)
            done(s);
    };
}

void LeaderboardClient::LoadTable(const std::string&, TimeSpan span, int top, int around,
                                  std::function<void(Table)> done) {
    Enqueue({[this, span, top, around, done] { return TableJob(span, top, around, done); },
             [done] {
                 if (done)
                     done(Table{});
             }});
}

Task<LeaderboardClient::Answer> LeaderboardClient::TableJob(TimeSpan span, int top, int around,
                                                            std::function<void(Table)> done) {
    const std::string board = SpanName(span);
    const std::size_t most = static_cast<std::size_t>(std::max(top, 0));
    const std::size_t near = 2 * static_cast<std::size_t>(std::max(around, 0)) + 1;
    Table table;
    bool nonsense = false;
    const Reply t = co_await Call("GET", "/v1/top?board=" + board + "&n=" + std::to_string(top), "", true);
    if (!t.reached) {
        Unreachable(t.why);
    } else if (Ok(t.status)) {
        auto rows = answers::Rows(t.body, player_, most);
        if (!rows.ok()) {
            nonsense = true;
            Nonsense("a table", rows.error);
        } else {
            table.ok = true;
            table.top = std::move(rows.value);
        }
    }
    if (table.ok) {
        const Reply r = co_await Call("GET", "/v1/around?board=" + board + "&n=" + std::to_string(around), "", true);
        if (r.reached && Ok(r.status)) {
            auto rows = answers::Rows(r.body, player_, near);
            if (!rows.ok()) {
                nonsense = true;
                table = Table{};
                Nonsense("a table", rows.error);
            } else {
                const int last = table.top.empty() ? 0 : table.top.back().rank;
                for (Row& row : rows.value)
                    if (row.rank > last)
                        table.around.push_back(std::move(row));
            }
        }
    }
    co_return [session = session_, done, table = std::move(table), nonsense] {
        if (nonsense)
            session->signedIn = false;
        if (done)
            done(table);
    };
}

}  // namespace crisp
