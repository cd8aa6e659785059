#include "platform/services/Advertising.h"

#include <algorithm>

namespace crisp {
namespace {

// With nothing installed there is nothing to show: every request fails at once.
class NoAdvertising : public Advertising {
public:
    void Initialize(const std::string&, bool) override {}
    void Show() override { NotifyFinish(DEFAULT_PLACEMENT, ShowResult::Failed); }
};

Advertising*& installed() {
    static Advertising* a = nullptr;
    return a;
}

}  // namespace

Advertising& Advertising::Current() {
    static NoAdvertising none;
    return installed() ? *installed() : none;
}

void Advertising::Install(Advertising* advertising) {
    installed() = advertising;
}

void Advertising::AddListener(Listener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void Advertising::RemoveListener(Listener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

template <class F>
void Advertising::Notify(F&& call) {
    const std::vector<Listener*> snapshot = listeners_;
    for (Listener* l : snapshot) {
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end())
            call(*l);
    }
}

void Advertising::NotifyReady(const std::string& placementId) {
    Notify([&](Listener& l) { l.OnAdsReady(placementId); });
}
void Advertising::NotifyError(const std::string& message) {
    Notify([&](Listener& l) { l.OnAdsError(message); });
}
void Advertising::NotifyStart(const std::string& placementId) {
    Notify([&](Listener& l) { l.OnAdsStart(placementId); });
}
void Advertising::NotifyFinish(const std::string& placementId, ShowResult result) {
    Notify([&](Listener& l) { l.OnAdsFinish(placementId, result); });
}

const char* ToString(Advertising::ShowResult result) {
    switch (result) {
        case Advertising::ShowResult::Failed:
            return "failed";
        case Advertising::ShowResult::Skipped:
            return "skipped";
        case Advertising::ShowResult::Finished:
            return "finished";
    }
    return "failed";
}

void ScriptedAdvertising::Initialize(const std::string& gameId, bool test) {
    initializedWith.push_back(gameId);
    testMode = test;
    NotifyReady(DEFAULT_PLACEMENT);
}

void ScriptedAdvertising::Show() {
    ++shows;
    showing = true;
    if (onShow)
        onShow();
    NotifyStart(DEFAULT_PLACEMENT);
}

void ScriptedAdvertising::Answer(ShowResult result, const std::string& placementId) {
    showing = false;
    NotifyFinish(placementId, result);
}

}  // namespace crisp
