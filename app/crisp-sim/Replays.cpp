#include "crisp-sim/Replays.h"

#include <ostream>

#include "common/CommandLine.h"
#include "common/Playback.h"
#include "content/Autoplay.h"
#include "core/Game.h"
#include "crisp-sim/Trace.h"
#include "platform/files/Files.h"
#include "platform/object/Handle.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/World.h"

namespace crisp::sim {

std::string GameVersion() {
    return playback::GameVersion();
}

std::vector<ReplayFile> StartFiles() {
    std::vector<ReplayFile> files;
    auto add = [&files](ReplayFile::Folder folder, const std::string& folderPath, const std::string& name) {
        Files::ReadResult read = Files::ReadFile(folderPath + name);
        if (read.ok())
            files.push_back({folder, name, std::move(read.bytes)});
    };
    add(ReplayFile::Folder::Data, UserFolders::DataPath(), "data.morvel");
    add(ReplayFile::Folder::Config, UserFolders::ConfigPath(), Prefs::FILE_NAME);
    return files;
}

bool ReadReplay(const std::string& path, Replay& out, std::string& problem) {
    Files::ReadResult read = Files::ReadFile(path);
    if (!read.ok()) {
        problem = path + ": " + read.error.reason;
        return false;
    }
    Replay::Reading reading = Replay::Decode(read.bytes, out, GameVersion());
    if (!reading.ok()) {
        problem = path + ": " + reading.problem;
        return false;
    }
    return true;
}

struct RunHook::Impl {
    std::unique_ptr<Tracer> tracer;
    std::optional<TestScores::TestCase> autoplay;
    bool showcase = false;
    bool built = false;
    Handle<Game> game;
};

RunHook::RunHook(World& world, std::ostream* trace, const std::string& autoplay) : impl_(std::make_unique<Impl>()) {
    if (trace)
        impl_->tracer = std::make_unique<Tracer>(world, *trace);
    impl_->autoplay = content::TestCaseFromName(autoplay);
    impl_->showcase = autoplay == content::Showcase::NAME;
}

RunHook::~RunHook() = default;

void RunHook::SceneBuilt(World& w) {
    if (impl_->tracer && impl_->built)
        impl_->tracer->SceneLoaded(w.sceneName());
    impl_->built = true;
    Game* found = w.FindObjectOfType<Game>();
    impl_->game = found;
    if (!found)
        return;
    if (impl_->tracer)
        impl_->tracer->Follow(*found);
    if (impl_->autoplay)
        content::AddAutoplay(w, *impl_->autoplay);
    else if (impl_->showcase)
        content::AddShowcase(w);
}

Game* RunHook::game() const {
    return impl_->game.get();
}

namespace {

constexpr const char* PLAYBACK_ABOUT =
    R"(Plays a replay of Crisp (written by the game, see docs/replay.md) headless, on a fresh
temporary user folder holding the save record and preferences the game began with, and
prints the final score. A replay of another version of the game is refused.)";

}  // namespace

int PlaybackMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string path;
    bool trace = false, echoLog = false;
    cli::CommandLine cli("crisp-sim", PLAYBACK_ABOUT);
    CLI::App& app = cli.app();
    app.add_option("--replay", path, "the replay to play")->type_name("FILE")->required()->check(cli::NotEmpty());
    app.add_flag("--trace", trace, "print every event of the Game as it is raised (as a script's --trace)");
    app.add_flag("--log", echoLog, "print the game's log lines on standard output too");
    if (auto code = cli.Parse(args, out, err))
        return *code;

    Replay replay;
    std::string problem;
    if (!ReadReplay(path, replay, problem)) {
        err << "crisp-sim: " << problem << '\n';
        return cli::EXIT_FAILED;
    }
    std::unique_ptr<RunHook> hook;
    playback::Options options;
    options.echoLog = echoLog;
    options.sceneBuilt = [&](World& w) {
        if (!hook)
            hook = std::make_unique<RunHook>(w, trace ? &out : nullptr, replay.autoplay);
        hook->SceneBuilt(w);
    };
    const playback::Played played = playback::Play(replay, options);
    int code = cli::EXIT_OK;
    if (!played.ok) {
        err << "crisp-sim: " << path << ": " << played.problem << '\n';
        code = cli::EXIT_FAILED;
    } else {
        out << "replay frames=" << played.frames << " seconds=" << Fixed(replay.Seconds()) << " score=" << played.score;
        if (replay.score)
            out << " recorded=" << *replay.score;
        out << '\n';
        if (replay.score && *replay.score != played.score) {
            err << "crisp-sim: the replay ended on " << played.score << ", not on the " << *replay.score
                << " it recorded\n";
            code = cli::EXIT_FAILED;
        }
    }
    out.flush();
    return code;
}

}  // namespace crisp::sim
