#include "platform/services/GameServices.h"

#include <algorithm>

namespace crisp {
namespace {
GameServices*& installed() {
    static GameServices* s = nullptr;
    return s;
}
}  // namespace

GameServices& GameServices::Current() {
    static LocalGameServices local;
    return installed() ? *installed() : local;
}

void GameServices::Install(GameServices* services) {
    installed() = services;
}

// By value as the interface has it: the services that answer later keep `done`.
void GameServices::LoadTable(const std::string&, TimeSpan, int, int,
                             std::function<void(Table)> done) {  // NOLINT(performance-unnecessary-value-param)
    if (done)
        done(Table{});
}

namespace {
std::function<void()>& screenOpener() {
    static std::function<void()> open;
    return open;
}
}  // namespace

void GameServices::SetScreenOpener(std::function<void()> open) {
    screenOpener() = std::move(open);
}

void GameServices::OpenScreen() {
    if (screenOpener())
        screenOpener()();
}

void LocalGameServices::Authenticate(Interactivity, std::function<void(SignInStatus)> done) {
    ++authentications;
    if (!signedIn && nextSignIn == SignInStatus::Success)
        signedIn = true;
    if (done)
        done(signedIn ? SignInStatus::Success : nextSignIn);
}

void LocalGameServices::ReportScore(std::int64_t score, const std::string& leaderboardId,
                                    std::function<void(bool)> done) {
    reports.push_back({score, leaderboardId});
    if (onReport)
        onReport(reports.back());
    if (done)
        done(signedIn);
}

void LocalGameServices::LoadPlayerScore(const std::string&, std::function<void(Score)> done) {
    Score best;
    for (const Report& r : reports) best.value = std::max(best.value, r.score);
    best.rank = signedIn ? rank : -1;
    if (done)
        done(best);
}

}  // namespace crisp
