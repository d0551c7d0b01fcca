#pragma once

#include <string>
#include <vector>

// The program's arguments after its name, in UTF-8 (on Windows taken from the
// wide command line, so that any file name survives).
[[nodiscard]] std::vector<std::string> utf8Arguments(int argc, char** argv);

// Makes the console show the UTF-8 that trainer-pack prints.
void prepareConsole();
