#include "common/Playback.h"

#include "common/CommandLine.h"
#include "content/Scenes.h"
#include "content/online/OnlineContent.h"
#include "core/Game.h"
#include "platform/files/Files.h"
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

Played Play(const Replay& replay, const Options& options) {
    Played played;
    const std::string folder = Files::MakeTempFolder("crisp-replay-");
    if (folder.empty()) {
        played.problem = "cannot make a temporary user folder";
        return played;
    }
    {
        DataManager::ForgetLoadedData();
        PersistByName::ForgetAll();
        UserFolders::Configure(folder);
        ReplayPlayer player(replay);
        std::string problem;
        if (!player.PlaceFiles(problem)) {
            played.problem = "cannot place the replay's files: " + problem;
            Files::RemoveTree(folder);
            return played;
        }
        PlatformOptions platform;
        platform.userDir = folder;
        platform.seed = replay.seed;
        platform.echoLog = options.echoLog;
        PlatformSession session(platform);
        // The services as the game installs them, so a game over goes on as it went.
        content::online::InstallServicesAtLaunch("");
        {
            World world;
            session.Attach(world);
            world.System<MainThreadCalls>();
            world.System<Screen>().size = glm::vec2(replay.screen);
            content::RegisterScenes(world);
            if (!world.HasScene(replay.scene)) {
                played.problem = "the replay opens " + cli::Quoted(replay.scene) + ", a scene this game does not have";
            } else {
                Handle<Game> game;
                world.SetSceneBuiltHook([&](World& w) {
                    if (options.sceneBuilt)
                        options.sceneBuilt(w);
                    game = w.FindObjectOfType<Game>();
                });
                player.InstallClock();
                world.OpenScene(replay.scene);
                while (!player.done() && !world.quitRequested()) world.Step(player.Feed(world));
                played.ok = true;
                played.frames = player.frame();
                played.score = game ? game->Score() : 0;
                world.Quit();
                world.SetSceneBuiltHook({});
            }
        }
        OnlineServices::Uninstall();
        Prefs::Close();
    }
    DataManager::FinishWrites();  // the disk is done with the replay's folder before it goes
    Files::RemoveTree(folder);
    return played;
}

}  // namespace crisp::playback
