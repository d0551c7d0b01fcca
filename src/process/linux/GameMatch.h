#pragma once

#include "process/linux/ImageHeaders.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The rules that tell the trainer's game among the running processes.
//
// A process is a candidate when its `comm` (the program's file name, cut to
// 15 bytes) or the file name of its first argument (a Windows path under
// Wine) equals the target, compared exactly as the Windows walk compares the
// program's name. Never /proc/PID/exe, which is Wine's loader, and never a
// part of the command line: Proton's wrappers carry the game's path as an
// argument.
[[nodiscard]] bool namesMatch(std::string_view comm, std::string_view cmdline, std::string_view target);

// The program's image in a candidate's maps.
struct GameImage {
    uint64_t base = 0;
    std::string path; // the file, as the maps name it
    PeImage image;
};

// A candidate is the game once its maps show the target's program loaded: a
// mapping that starts an image (ImageHeaders.h) of a file of the target's
// name, whose headers are a PE program's, not a library's. The file's name
// is compared as Windows compares file names (ModuleNameFold.h): Wine finds
// a program's file whatever the case of the name it was started by. None
// when there is no such mapping (a process of that name that runs no such
// program, or one whose program is not mapped yet).
[[nodiscard]] std::optional<GameImage> gameImageOf(std::span<const MapsEntry> maps, std::string_view target,
                                                   ImageHeaders& headers);
