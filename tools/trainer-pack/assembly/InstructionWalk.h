#pragma once

#include "model/Injection.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The instructions of a game's code that a site's patch replaces, read with
// capstone: a site whose original bytes end inside an instruction sends the
// game back into the middle of it, and an instruction there that is relative
// to where it lies does something else once it runs anywhere else.

struct WalkedInstruction {
    uint32_t offset = 0; // in the bytes walked
    uint32_t size = 0;
    std::string mnemonic; // "jne"
    std::string text;     // "jne 0x1c" (its target counted from the first byte at 0)
    bool relative = false; // a relative jump or call, or a rip-relative memory operand
};

struct InstructionWalk {
    std::vector<WalkedInstruction> instructions; // the whole ones, from the first byte on
    std::optional<std::string> cut; // why the bytes do not end where an instruction ends
};

// Walks `bytes` as `bits`-bit code.
[[nodiscard]] InstructionWalk walkInstructions(std::span<const uint8_t> bytes, uint8_t bits);

// The instructions among site `site`'s original bytes that are relative to
// where they lie and that neither the cave nor the site's own code carries:
// no instruction of theirs of the same kind (mnemonic) leads to a place the
// author names (a relocated field, or a label of the cave). Run in the cave as they are, or left out,
// they do something else than in the game.
[[nodiscard]] std::vector<WalkedInstruction> relativesNotCarried(const Injection& injection, size_t site);
