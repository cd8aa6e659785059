#pragma once
// The command line of the game.
#include <cstdint>
#include <string>
#include <vector>

#include "backend/desktop/DesktopApp.h"
#include "common/CommandLine.h"

namespace crisp::app {

inline constexpr const char* ABOUT = "Crisp, the toaster game, in a portrait desktop window.";

struct Options {
    DesktopOptions desktop;
    std::string userDir;
    std::uint64_t seed = 0;
    std::string scene = "Intro";
    std::string autoplay;             // the automatic tapper's case, for demos and render tests
    std::vector<std::string> hidden;  // objects of the scene made inactive at once (tests, screenshots)
    std::string leaderboard;          // a crisp-leaderboard server; empty: the embedded leaderboard
    std::string quality;              // the graphics quality of this run; empty: the player's setting
    std::string recordPath;           // the run's replay is written here too, at each game's end and at exit
    std::string replayPath;           // plays this replay in the window instead
    bool trace = false;               // the Game's events on standard output, as crisp-sim --trace prints them
    bool report = false;              // writes a bug report and exits
    std::vector<std::string> notes;   // what was taken otherwise than asked, said once the run starts
};

// Declares the game's options on `cli`, each read into `options`.
void Declare(cli::CommandLine& cli, Options& options);
// What the options imply once read: a screenshot alone still needs a frame to be taken after.
void Complete(Options& options);

}  // namespace crisp::app
