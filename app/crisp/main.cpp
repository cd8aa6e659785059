// crisp: the toaster game in a portrait desktop window.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Options.h"
#include "Report.h"
#include "backend/desktop/DesktopApp.h"
#include "backend/desktop/WebPage.h"
#include "content/Scenes.h"
#include "content/online/OnlineContent.h"
#include "core/Game.h"
#include "crisp-sim/Replays.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/render/Quality.h"
#include "platform/render/Screen.h"
#include "platform/replay/Replay.h"
#include "platform/scene/World.h"
#include "platform/services/MainThread.h"
#include "platform/session/PlatformSession.h"
#include "state/progress/DataManager.h"

namespace {

// Every game the window plays is recorded, from the launch: a replay starts where the run
// did, so it holds the games before its own too. Each game's end shelves the run so far in
// the data folder (the last five, and every record), and --record FILE gets it as well.
class Recording {
public:
    Recording(std::string recordPath, std::string version)
        : path_(std::move(recordPath)), version_(std::move(version)) {}

    crisp::ReplayRecorder& recorder() { return recorder_; }

    void Begin(crisp::World& world, const crisp::app::Options& options, std::uint64_t seed) {
        crisp::Replay header;
        header.gameVersion = version_;
        header.seed = seed;
        header.scene = options.scene;
        header.autoplay = options.autoplay;
        header.clockTicks = crisp::Clock::Now().ticks;
        header.screen = glm::ivec2(crisp::Screen::SizeOf(world));
        header.files = crisp::sim::StartFiles();
        recorder_.Begin(world, std::move(header));
    }

    void Follow(crisp::Game& game) {
        crisp::Handle<crisp::Game> handle(&game);
        game.OnFirstTap.Add(this, [this] { unkept_ = true; });
        game.OnGameOver.Add(this, [this, handle] {
            if (const crisp::Game* g = handle.get())
                Keep(g->Score(), g->IsNewHighScore());
        });
        game_ = handle;
    }

    // At the end of the run: a game under way is kept too.
    void End() {
        const crisp::Game* g = game_.get();
        if (unkept_ && g)
            Keep(g->Score(), g->IsNewHighScore());
        else if (!path_.empty())
            WriteRequested();
    }

    crisp::Bytes Bytes() const { return recorder_.replay().Encode(); }

private:
    void Keep(int score, bool record) {
        unkept_ = false;
        recorder_.SetScore(score);
        std::string error;
        std::string kept = crisp::ReplayShelf::Keep(Bytes(), record, score, &error);
        if (kept.empty())
            crisp::Log::Info("The game's replay could not be kept: " + error);
        WriteRequested();
    }

    void WriteRequested() {
        if (path_.empty())
            return;
        std::string error;
        if (!crisp::Files::WriteAtomic(path_, Bytes(), &error))
            std::fprintf(stderr, "crisp: the replay could not be written to %s: %s\n", path_.c_str(), error.c_str());
    }

    std::string path_, version_;
    crisp::ReplayRecorder recorder_;
    crisp::Handle<crisp::Game> game_;
    bool unkept_ = false;  // a game has begun since the last one kept
};

// In a browser the page learns the score as it changes and the high score at each game's
// start and end (WebPage::Publish); natively this does nothing.
void PublishToPage(crisp::Game& game) {
    if (!crisp::WebPage::InBrowser())
        return;
    crisp::WebPage::Publish("highScore", crisp::DataManager::LoadedData().highScore);
    crisp::Handle<crisp::Game> handle(&game);
    game.OnScoreChange.Add(&game, [](int score) { crisp::WebPage::Publish("score", score); });
    // Every judged tap, scoring or not: the page's test taps until one scores.
    auto judged = [handle] {
        if (const crisp::Game* g = handle.get())
            crisp::WebPage::Publish("judgedAt", static_cast<int>(g->Value() * 1000.0f));
    };
    game.OnInteraction.Add(&game, judged);
    game.OnBurnt.Add(&game, judged);
    game.OnBurnt0Score.Add(&game, judged);
    game.OnGameOver.Add(&game, [handle] {
        crisp::WebPage::Publish("highScore", crisp::DataManager::LoadedData().highScore);
        if (const crisp::Game* g = handle.get())
            crisp::WebPage::Publish("gameOverScore", g->Score());
    });
}

}  // namespace

int main(int argc, char** argv) {
    auto started = std::chrono::steady_clock::now();
    crisp::app::Options options;
    options.desktop.processStart = started;
    crisp::cli::CommandLine cli("crisp", crisp::app::ABOUT);
    crisp::app::Declare(cli, options);
    if (auto code = cli.Parse(argc, argv))
        return *code;
    crisp::app::Complete(options);
    const std::string version = crisp::sim::GameVersion();

    // A replay plays on a fresh user folder holding the files its run began with, so the
    // player's own are never touched.
    std::unique_ptr<crisp::ReplayPlayer> player;
    std::string replayFolder;
    if (!options.replayPath.empty()) {
        crisp::Replay replay;
        std::string problem;
        if (!crisp::sim::ReadReplay(options.replayPath, replay, problem)) {
            std::fprintf(stderr, "crisp: %s\n", problem.c_str());
            return 1;
        }
        replayFolder = crisp::Files::MakeTempFolder("crisp-replay-");
        crisp::UserFolders::Configure(replayFolder);
        player = std::make_unique<crisp::ReplayPlayer>(std::move(replay));
        if (replayFolder.empty() || !player->PlaceFiles(problem)) {
            std::fprintf(stderr, "crisp: the replay's files cannot be placed: %s\n", problem.c_str());
            return 1;
        }
        options.userDir = replayFolder;
        options.seed = player->replay().seed;
        options.scene = player->replay().scene;
        options.autoplay = player->replay().autoplay;
        options.desktop.windowSize = player->replay().screen;
        options.desktop.player = player.get();
    }

    int code = 0;
    {
        crisp::PlatformOptions platform;
        platform.userDir = options.userDir;
        platform.seed = options.seed;
        crisp::PlatformSession session(platform);
        for (const std::string& note : options.notes) {
            std::fprintf(stderr, "crisp: %s\n", note.c_str());
            crisp::Log::Info(note);
        }
        if (options.report) {
            std::string error;
            std::string path = crisp::app::WriteReport({}, version, error);
            if (path.empty()) {
                std::fprintf(stderr, "crisp: the bug report could not be written: %s\n", error.c_str());
                return 1;
            }
            std::printf("crisp: bug report written to %s\n", path.c_str());
            return 0;
        }
        if (!options.quality.empty())
            crisp::Quality::SetRunChoice(crisp::Quality::ChoiceFromName(options.quality));
        Recording recording(options.recordPath, version);
        if (!player)
            options.desktop.recorder = &recording.recorder();
        options.desktop.report = [&recording, &version, &player] {
            std::string error;
            std::string path = crisp::app::WriteReport(player ? crisp::Bytes{} : recording.Bytes(), version, error);
            if (path.empty()) {
                crisp::Log::Info("The bug report could not be written: " + error);
            } else {
                crisp::Log::Info("Bug report written to " + path);
                std::printf("crisp: bug report written to %s\n", path.c_str());
            }
        };
        crisp::DesktopApp app(options.desktop);
        crisp::World world;  // made after the app, so it goes first and its renderer frees GL in time
        session.Attach(world);
        crisp::content::online::InstallServicesAtLaunch(options.leaderboard);
        world.System<crisp::MainThreadCalls>();
        std::string error;
        bool noDisplay = false;
        if (!app.Open(world, error, noDisplay)) {
            if (noDisplay) {
                std::fprintf(stderr, "crisp: %s; for a run without a window use crisp-sim\n", error.c_str());
            } else {
                std::fprintf(stderr, "crisp: %s\n", error.c_str());
            }
            return 1;
        }
        crisp::content::RegisterScenes(world);  // --scene named one of them
        // Every gameplay scene, the first and each reload, gets its own tapper and trace.
        crisp::sim::RunHook hook(world, options.trace ? &std::cout : nullptr, options.autoplay);
        world.SetSceneBuiltHook([&hook, &recording, recordingOn = !player](crisp::World& w) {
            hook.SceneBuilt(w);
            if (crisp::Game* game = hook.game(); game && recordingOn)
                recording.Follow(*game);
            if (crisp::Game* game = hook.game())
                PublishToPage(*game);
        });
        if (player) {
            world.System<crisp::Screen>().size = glm::vec2(player->replay().screen);
            player->InstallClock();
        } else {
            recording.Begin(world, options, session.seed());
        }
        world.OpenScene(options.scene);
        if (crisp::WebPage::InBrowser())
            crisp::WebPage::Publish("highScore", crisp::DataManager::LoadedData().highScore);
        for (const std::string& name : options.hidden) {
            crisp::Object* object = world.Find(name);
            if (!object) {
                std::fprintf(stderr, "crisp: the scene has no active object named '%s'\n", name.c_str());
                return 2;
            }
            object->SetActive(false);
        }
        code = app.Run(world);
        if (player) {
            const crisp::Game* game = hook.game();
            std::printf("crisp: replay played %zu of %zu frames, score %d\n", player->frame(),
                        player->replay().frames.size(), game ? game->Score() : 0);
        } else {
            recording.End();
        }
        world.SetSceneBuiltHook({});
    }
    player.reset();
    if (!replayFolder.empty()) {
        crisp::DataManager::FinishWrites();  // the disk is done with the replay's folder before it goes
        crisp::Files::RemoveTree(replayFolder);
    }
    return code;
}
