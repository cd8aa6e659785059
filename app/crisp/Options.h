#pragma once
// The command line of the game.
#include <cstdint>
#include <string>
#include <vector>

#include "backend/desktop/DesktopApp.h"

namespace crisp::app {

inline constexpr const char* USAGE =
    "usage: crisp [--fullscreen | --windowed] [--size WxH] [--userdir DIR] [--seed N] [--scene NAME]\n"
    "             [--screenshot FILE] [--frames N] [--fixed-step SECONDS] [--stats] [--no-vsync]\n"
    "             [--hide OBJECT]... [--autoplay trophies|perfect|normal|burned|showcase] [--leaderboard URL]\n"
    "             [--press-when-shown CONTROL]... [--quality low|medium|high|auto]\n"
    "             [--help] [--version]";

struct Options {
    DesktopOptions desktop;
    std::string userDir;
    std::uint64_t seed = 0;
    std::string scene = "Intro";
    std::string autoplay;             // the automatic tapper's case, for demos and render tests
    std::vector<std::string> hidden;  // objects of the scene made inactive at once (tests, screenshots)
    std::string leaderboard;          // a crisp-leaderboard server; empty: the embedded leaderboard
    std::string quality;              // the graphics quality of this run; empty: the player's setting
    bool help = false;
    bool version = false;
};

// Reads the arguments after the program name. False with `error` set on anything it does
// not understand.
bool Parse(const std::vector<std::string>& args, Options& options, std::string& error);

}  // namespace crisp::app
