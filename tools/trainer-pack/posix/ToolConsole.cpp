// On Linux the arguments and the terminal are UTF-8 already.
#include "trainer-pack/ToolConsole.h"

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

void prepareConsole() {}
