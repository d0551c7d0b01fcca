#pragma once

#include "process/linux/GameCalls.h"
#include "process/linux/ProcMaps.h"

#include <cstdint>
#include <span>

// Where a `syscall` instruction (0F 05) lies in the game's executable
// mappings of files (its libraries: every Linux process has them); 0 when
// none is found. The processor runs those two bytes as the instruction
// wherever they lie, so any pair will do; a file's mapping stays put, where
// a game's own code may be rewritten under it.
[[nodiscard]] uint64_t findSyscallInstruction(std::span<const MapsEntry> maps, GameCalls& calls);

// True when the two bytes at `address` are still 0F 05.
[[nodiscard]] bool holdsSyscallInstruction(uint64_t address, GameCalls& calls);
