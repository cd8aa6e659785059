// crisp-sim: the game headless, driven by a script. See Session.h, or run crisp-sim --help.
#include <iostream>
#include <string>
#include <vector>

#include "crisp-sim/Session.h"

int main(int argc, char** argv) {
    // The game's log echoes through C's stdout; the session's lines must interleave with
    // it in order, so std::cout stays tied to it.
    std::vector<std::string> args(argv + 1, argv + argc);
    return crisp::sim::Main(args, std::cin, std::cout, std::cerr);
}
