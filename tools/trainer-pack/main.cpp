// trainer-pack: builds, inspects and unpacks packaged trainers.
#include "trainer-pack/Commands.h"
#include "trainer-pack/ToolConsole.h"

#include <iostream>

int main(int argc, char** argv) {
    prepareConsole();
    const auto args = utf8Arguments(argc, argv);
    return static_cast<int>(runTrainerPack(args, std::cout, std::cerr));
}
