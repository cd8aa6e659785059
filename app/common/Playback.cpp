#include "common/Playback.h"

#include <cstdlib>
#include <optional>

#include "common/CommandLine.h"
#include "content/Scenes.h"
#include "content/online/OnlineContent.h"
#include "core/Game.h"
#include "platform/clock/Clock.h"
#include "platform/files/Files.h"
#include "platform/input/Input.h"
#include "platform/object/Component.h"
#include "platform/object/Handle.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Screen.h"
#include "platform/scene/World.h"
#include "platform/services/MainThread.h"
#include "platform/session/PlatformSession.h"
#include "state/progress/DataManager.h"
#include "state/scenes/PersistByName.h"
#include "state/services/OnlineServices.h"

namespace crisp::playback {

std::string GameVersion() {
    const std::string line = cli::CommandLine("crisp").Version();  // "crisp <version>"
    return line.substr(line.find(' ') + 1);
}

namespace {

std::string MakeScratchFolder(const std::string& in) {
    if (in.empty())
        return Files::MakeTempFolder("crisp-replay-");
    std::string name = in + "crisp-replay-XXXXXX";
    if (!::mkdtemp(name.data()))
        return {};
    return name + "/";
}

// What a frame of a run does before it is stepped; the time to step it with, or nothing
// when the run is over.
using NextFrame = std::function<std::optional<float>(World&)>;

// A run as the game makes one, on a fresh user folder holding the files of `start`: its
// seed, its scene, its screen and its wall clock. `begin` is called once the world stands,
// before the first scene opens, and gives the frames.
Played Run(const Replay& start, const Options& options, const std::function<NextFrame(World&, ReplayPlayer&)>& begin) {
    Played played;
    const std::string folder = MakeScratchFolder(options.scratchIn);
    if (folder.empty()) {
        played.problem = "cannot make a temporary user folder";
        return played;
    }
    {
        DataManager::ForgetLoadedData();
        PersistByName::ForgetAll();
        UserFolders::Configure(folder);
        ReplayPlayer player(start);
        std::string problem;
        if (!player.PlaceFiles(problem)) {
            played.problem = "cannot place the replay's files: " + problem;
            Files::RemoveTree(folder);
            return played;
        }
        PlatformOptions platform;
        platform.userDir = folder;
        platform.seed = start.seed;
        platform.echoLog = options.echoLog;
        PlatformSession session(platform);
        DataManager::SetWritesOn(options.writeFiles);
        // The services as the game installs them, so a game over goes on as it went.
        content::online::InstallServicesAtLaunch("");
        {
            World world;
            if (options.writeFiles)
                session.Attach(world);  // the preferences saved as the game saves them
            world.System<MainThreadCalls>();
            world.System<Screen>().size = glm::vec2(start.screen);
            content::RegisterScenes(world);
            if (!world.HasScene(start.scene)) {
                played.problem = "the replay opens " + cli::Quoted(start.scene) + ", a scene this game does not have";
            } else {
                Handle<Game> game;
                world.SetSceneBuiltHook([&](World& w) {
                    if (options.sceneBuilt)
                        options.sceneBuilt(w);
                    game = w.FindObjectOfType<Game>();
                });
                player.InstallClock();
                const NextFrame next = begin(world, player);
                world.OpenScene(start.scene);
                while (!world.quitRequested()) {
                    const std::optional<float> dt = next(world);
                    if (!dt)
                        break;
                    world.Step(*dt);
                    ++played.frames;
                }
                played.ok = true;
                played.score = game ? game->Score() : 0;
                world.Quit();
                world.SetSceneBuiltHook({});
            }
        }
        OnlineServices::Uninstall();
        Prefs::Close();
        DataManager::SetWritesOn(true);
    }
    DataManager::FinishWrites();  // the disk is done with the replay's folder before it goes
    Files::RemoveTree(folder);
    return played;
}

// Taps through Input, as a player's finger does, `delay` frames after the sweep enters
// the good window; a game over is tapped away the same way a second later.
class SteadyTapper : public Component {
public:
    explicit SteadyTapper(int delay) : delay_(delay) {}

    void Update() override {
        Game* game = world().FindObjectOfType<Game>();
        if (!game || game->IsStopped()) {
            inside_ = -1;
            return;
        }
        if (!game->ResultOf(game->Normal())) {
            inside_ = -1;
            return;
        }
        if (++inside_ == delay_)
            Input::Tap(world());
    }

private:
    int delay_;
    int inside_ = -1;  // frames since the sweep entered the window
};

}  // namespace

Played Play(const Replay& replay, const Options& options) {
    return Run(replay, options, [](World&, ReplayPlayer& player) -> NextFrame {
        return [&player](World& w) -> std::optional<float> {
            if (player.done())
                return std::nullopt;
            return player.Feed(w);
        };
    });
}

Replay RecordSteadyGame(const SteadyGame& game) {
    Replay header;
    header.gameVersion = GameVersion();
    header.seed = game.seed;
    header.scene = "breakfast";
    header.clockTicks = game.clockTicks;
    // The tutorial was put away in earlier games.
    const std::string prefs = "{\"tutorial_games_count\": {\"int\": 3}}\n";
    header.files.push_back({ReplayFile::Folder::Config, Prefs::FILE_NAME, Bytes(prefs.begin(), prefs.end())});
    ReplayRecorder recorder;
    ReplayClock clock(header.clockTicks);
    std::size_t left = game.frames;
    Options options;
    options.sceneBuilt = [&game](World& w) { w.CreateObject("Steady").AddComponent<SteadyTapper>(game.delayFrames); };
    const Played played = Run(header, options, [&](World& world, ReplayPlayer&) -> NextFrame {
        recorder.Begin(world, header);
        Clock::Install(&clock);
        return [&](World&) -> std::optional<float> {
            if (left == 0) {
                recorder.End();  // while the world it listens to stands
                return std::nullopt;
            }
            --left;
            recorder.Frame(game.micros);  // with what the last frame's taps sent
            clock.Advance(game.micros);
            return Replay::Seconds(game.micros);
        };
    });
    Replay recorded = recorder.replay();
    recorded.score = played.score;
    return recorded;
}

}  // namespace crisp::playback
