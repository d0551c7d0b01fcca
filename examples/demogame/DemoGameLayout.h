#pragma once

#include <cstdint>

// Where demogame.exe keeps its values. The game allocates its state at these
// fixed addresses so that a trainer package (and our Wine tests) can name them
// as plain 32-bit addresses, on x86_64 and i686 builds alike.
namespace demogame {

// The state region: one 64 KiB allocation, read-write.
inline constexpr uint32_t kRegionBase = 0x10000000;
inline constexpr uint32_t kRegionSize = 0x10000;

// Written last at start-up: once it reads kReadyMagic, every value below is in place.
inline constexpr uint32_t kReady = 0x10000000;
inline constexpr uint32_t kReadyMagic = 0x4F4D4544; // "DEMO" in memory

inline constexpr uint32_t kHealth = 0x10000004; // Dword: drains by 1 every tick, 0 -> back to kHealthStart
inline constexpr uint32_t kMoney = 0x10000008;  // Dword: constant unless written
inline constexpr uint32_t kAmmo = 0x1000000C;   // Word: constant unless written
inline constexpr uint32_t kSpeed = 0x10000010;  // Float: constant unless written
// Dword: the address of the player record, for entries that go through a pointer.
inline constexpr uint32_t kPlayerPointer = 0x10000014;

inline constexpr uint32_t kHealthStart = 100;
inline constexpr uint32_t kMoneyStart = 5000;
inline constexpr uint16_t kAmmoStart = 30;
inline constexpr float kSpeedStart = 1.5f;

// The player record the pointer leads to.
inline constexpr uint32_t kPlayer = 0x10000100;
inline constexpr uint32_t kPlayerLives = kPlayer + 0; // Dword
inline constexpr uint32_t kPlayerArmor = kPlayer + 4; // Dword
inline constexpr uint32_t kLivesStart = 3;
inline constexpr uint32_t kArmorStart = 50;

// The "drain" instruction the game runs each tick: while these bytes are all
// kNop, health stops draining (the classic patch a Swap entry swaps in).
inline constexpr uint32_t kDrainCode = 0x10000200;
inline constexpr uint32_t kDrainCodeSize = 4;
inline constexpr uint8_t kDrainCodeStart[kDrainCodeSize] = {0x83, 0x28, 0x01, 0x90}; // sub dword [eax], 1; nop
inline constexpr uint8_t kNop = 0x90;

// Player name, zero-terminated ANSI text.
inline constexpr uint32_t kName = 0x10000300;
inline constexpr uint32_t kNameSize = 32;
inline constexpr char kNameStart[] = "Hero";

// Bytes the game never reads or writes: free for memory tests.
inline constexpr uint32_t kScratch = 0x10001000;
inline constexpr uint32_t kScratchSize = 0x1000;

// One page the game makes PAGE_READONLY after filling it.
inline constexpr uint32_t kReadOnlyPage = 0x10010000;
inline constexpr uint32_t kReadOnlyPageSize = 0x1000;
inline constexpr uint32_t kReadOnlyValue = 0xC0FFEE42; // Dword at kReadOnlyPage

// A read-write region that ends where nothing is mapped: a transfer that
// starts before kEdgeEnd and runs past it crosses into memory nobody can read.
// The game never touches it. (Not kept in the state region: under Wine, every
// address from about 0x00110000 up to 0x67FFFFFF reads and writes, allocated or not.)
inline constexpr uint32_t kEdgeRegion = 0x6FFF0000;
inline constexpr uint32_t kEdgeRegionSize = 0x10000;
inline constexpr uint32_t kEdgeEnd = kEdgeRegion + kEdgeRegionSize;

// The game's clock: one tick every 100 ms (health drains, the window repaints).
inline constexpr uint32_t kTickMs = 100;

} // namespace demogame
