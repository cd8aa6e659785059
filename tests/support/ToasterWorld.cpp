#include "support/ToasterWorld.h"

namespace crisp::test {

Game& ToasterWorld::BuildToaster(const std::function<void()>& configure) {
    return BuildGame([this, configure](Game& g) {
        World& w = g.world();
        auto slot = [&](const char* name, float x) {
            Object& o = w.CreateObject(name);
            o.localPosition = {x, 1.0f, 0.0f};
            auto& launcher = o.AddComponent<ToastLauncher>();
            launcher.game = &g;
            launcher.placeholder = &w.CreateObject(std::string(name) + " placeholder", &o);
            launcher.placeholder->localPosition = {0.0f, 0.1f, 0.2f};
            launcher.spawnPoint = &w.CreateObject(std::string(name) + " spawn", &o);
            launcher.spawnPoint->localPosition = {0.0f, 0.5f, -0.3f};
            launcher.toastTemplate = probe;
            return &launcher;
        };
        left = slot("left", -1.0f);
        right = slot("right", 1.0f);
        spawner = &w.CreateObject("toaster").AddComponent<ToastSpawner>();
        spawner->game = &g;
        spawner->launchers = {left, right};

        bottom = &w.CreateObject("bottom");
        bottom->localPosition = {2.0f, 1.0f, 3.0f};
        top = &w.CreateObject("top");
        top->localPosition = {2.0f, 3.0f, 4.0f};
        Object& leverObject = w.CreateObject("lever");
        leverObject.localPosition = {9.0f, 9.0f, 9.0f};
        lever = &leverObject.AddComponent<toaster::Handle>();
        lever->game = &g;
        lever->bottom = bottom;
        lever->top = top;

        miniGame = &w.CreateObject("mini game").AddComponent<PerfectMiniGame>();
        miniGame->game = &g;
        miniGame->min = &w.CreateObject("min");
        miniGame->min->localPosition = {0.0f, 10.0f, 0.0f};
        miniGame->max = &w.CreateObject("max");
        miniGame->max->localPosition = {5.0f, 20.0f, 5.0f};
        marker = miniGame->instance = &w.CreateObject("target");
        marker->localPosition = {7.0f, 0.0f, -7.0f};
        if (configure)
            configure();
    });
}

int ToasterWorld::Count(const std::string& name) const {
    int n = 0;
    for (Object* o : world->RootObjects()) n += o->name() == name && !o->isDestroyed();
    return n;
}

}  // namespace crisp::test
