// crisp-sim: the game headless, driven by a script. See Session.h, or run crisp-sim --help.
#include <iostream>
#include <string>
#include <vector>

#include "crisp-sim/Session.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    return crisp::sim::Main(args, std::cin, std::cout, std::cerr);
}
