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

// A read-write region the game gives up (kKeyDropLoose) and takes back
// (kKeyTakeLoose, zero-filled). While it is given up nothing is mapped there:
// every read, write and protection change of another process fails, which a
// page made PAGE_NOACCESS does not do for a trainer that lifts the protection
// around each access. Above Wine's reserved range for the same reason as the
// edge region. The game never reads or writes it.
inline constexpr uint32_t kLooseRegion = 0x6FFD0000;
inline constexpr uint32_t kLooseRegionSize = 0x10000;

// The game's clock: one tick every 100 ms (health drains, the window repaints).
inline constexpr uint32_t kTickMs = 100;

// ---------------------------------------------------------------------------
// The hero: the way today's games keep their values. Nothing below lies at a
// fixed address; a trainer reaches it from the executable's or a module's
// base, through pointers and by a byte pattern in the code. In the x86_64
// build every object lies above 4 GiB and every pointer is 8 bytes wide; in
// the i686 build they lie wherever the system puts them, 4 bytes wide. The
// offsets are the same in both.

// The executable's own data: a pointer to the world object, at this offset
// from the executable's base (demogame.exe+1000). Its section is pinned there
// when the game is linked, so the offset holds whatever the compiler does.
inline constexpr uint32_t kWorldPointerOffset = 0x1000;

// The world object, allocated once at start-up.
inline constexpr uint32_t kWorldHeroOffset = 0x10; // pointer to the hero object
// Byte: the world's flags, bits the game packs together. Bit 0 the door key,
// bit 1 the map, bits 4-6 the shield (0 to 7, down by one every second, and
// at 0 back to 7), bit 7 a heartbeat the game flips every tick: a trainer
// that writes the shield must leave the others as the game has them.
inline constexpr uint32_t kWorldFlagsOffset = 0x18;
inline constexpr uint8_t kFlagKeyBit = 0;
inline constexpr uint8_t kFlagMapBit = 1;
inline constexpr uint8_t kShieldBit = 4;
inline constexpr uint8_t kShieldBits = 3;
inline constexpr uint8_t kHeartbeatBit = 7;
inline constexpr uint8_t kShieldStart = 5;
inline constexpr uint8_t kWorldFlagsStart = 1u << kFlagMapBit | kShieldStart << kShieldBit;
inline constexpr uint32_t kShieldTicks = 10; // ticks per point of shield
// Pointer-sized: the inventory slot the hero holds, 0 to kSlotCount - 1 (S
// selects the next). As wide as a pointer, so that an index term reads it whole.
inline constexpr uint32_t kWorldSlotOffset = 0x20;
inline constexpr uint32_t kSlotStart = 2;
// Pointer-sized: a marker on the map, an address the window shows in hexadecimal (0 at start).
inline constexpr uint32_t kWorldMarkerOffset = 0x30;
// The inventory: kSlotCount slots of kSlotBytes from world + 40, each a Dword
// count, a Dword item number and a Float weight. So the held slot's count is
// [demogame.exe+1000]+40+C*[[demogame.exe+1000]+20].
inline constexpr uint32_t kWorldSlotsOffset = 0x40;
inline constexpr uint32_t kSlotBytes = 0x0C;
inline constexpr uint32_t kSlotCount = 8;
inline constexpr uint32_t kSlotCountOffset = 0x00;  // Dword: 10, 20, ... 80 at start
inline constexpr uint32_t kSlotItemOffset = 0x04;   // Dword: 100, 101, ... 107
inline constexpr uint32_t kSlotWeightOffset = 0x08; // Float: 0.5, 1.0, ... 4.0

// The hero object. kKeyMoveHero frees it and allocates it anew elsewhere,
// with the same values, so a pointer chain must be followed again.
inline constexpr uint32_t kHeroHealthOffset = 0x08; // Dword: drains by 1 every tick (the drain code), 0 -> kHeroHealthStart
inline constexpr uint32_t kHeroGoldOffset = 0x0C;   // Dword: constant unless written
inline constexpr uint32_t kHeroEnergyOffset = 0x10; // Float: constant unless written
inline constexpr uint32_t kHeroPotionsOffset = 0x14; // Dword: one fewer at every blow (the potion code), down to 0
inline constexpr uint32_t kHeroBagOffset = 0x18;    // pointer to the bag object
inline constexpr uint32_t kHeroSize = 0x20;          // the part a move copies
// Dword: the object's serial, set when the object is made and never copied,
// different in every object and every process: (process id << 12) | moves + 1.
// A patch written here while the game moves the hero, or restarts, shows
// whether each object gets its own bytes back.
inline constexpr uint32_t kHeroSerialOffset = 0x20;
// The bag object, allocated once: three pointers from the executable.
inline constexpr uint32_t kBagGemsOffset = 0x00; // Dword: constant unless written

inline constexpr uint32_t kHeroHealthStart = 250;
inline constexpr uint32_t kHeroGoldStart = 1200;
inline constexpr float kHeroEnergyStart = 7.5f;
inline constexpr uint32_t kHeroPotionsStart = 900;
inline constexpr uint32_t kBagGemsStart = 12;

// The hero's drain code: a function in the executable's code section that
// the game calls every tick with the hero's health. It starts with a tag,
// `mov eax, 0x214E5244`, then `sub dword ptr [rcx], 1` (ecx in the i686
// build) and `ret`: a trainer finds it by these bytes, and while the three
// bytes of the sub are NOPs the hero's health stops draining.
// The tag, the sub and the ret, for aob(): the sub's bytes are wildcards, so
// that the code is found whether or not a trainer has patched it.
inline constexpr char kDrainPattern[] = "B8 44 52 4E 21 ?? ?? ?? C3";
inline constexpr uint32_t kDrainSubOffset = 5;                      // the sub: the pattern's match + this
inline constexpr uint32_t kDrainSubSize = 3;
inline constexpr uint8_t kDrainSub[kDrainSubSize] = {0x83, 0x29, 0x01};
inline constexpr char kDrainPatch[] = "909090"; // the Swap value that NOPs the sub out

// The hero's hurt code: a function in the executable's code section that the
// game calls every tick while the hero fights (--fight, or F), with the hero
// object in rcx (ecx in the i686 build). It starts with a tag,
// `mov eax, 0x54525548` ("HURT"), then `sub dword ptr [rcx+8], 2` and
// `mov eax, dword ptr [rcx+8]` (7 bytes, the site of a god-mode injection:
// a 5-byte jump and 2 nops fit), then `ret`. The pattern holds the tag and
// the ret with the site as wildcards, so that it finds the code whether or
// not an injection is in.
inline constexpr char kHurtPattern[] = "B8 48 55 52 54 ?? ?? ?? ?? ?? ?? ?? C3";
inline constexpr uint32_t kHurtSiteOffset = 5; // the site: the pattern's match + this
inline constexpr uint32_t kHurtSiteSize = 7;
inline constexpr uint8_t kHurtSite[kHurtSiteSize] = {0x83, 0x69, 0x08, 0x02, 0x8B, 0x41, 0x08};
inline constexpr uint32_t kHurtPoints = 2;

// The hero's potion code, beside the hurt code, which the game calls after it
// at every blow: a tag, `mov eax, 0x4E544F50` ("POTN"), then
// `cmp dword ptr [rcx+14], 0` and `je +3` (6 bytes, the site of an injection:
// a jump and a nop fit, and its cave copies the relative jump), then
// `dec dword ptr [rcx+14]` and `ret`.
inline constexpr char kDrinkPattern[] = "B8 50 4F 54 4E ?? ?? ?? ?? ?? ?? FF 49 14 C3";
inline constexpr uint32_t kDrinkSiteOffset = 5;
inline constexpr uint32_t kDrinkSiteSize = 6;
inline constexpr uint8_t kDrinkSite[kDrinkSiteSize] = {0x83, 0x79, 0x14, 0x00, 0x74, 0x03};

// demobank.dll, the game's own module, next to the executable. The game
// first reserves the module's preferred base, so that it always loads
// somewhere else and a trainer must ask where. It is loaded at start-up, or
// with --bank-later only once kKeyLoadBank is pressed.
inline constexpr char kBankModule[] = "demobank.dll";
inline constexpr uint32_t kBankBalanceOffset = 0x1000; // Dword at demobank.dll+1000 (pinned like the world pointer)
inline constexpr uint32_t kBankBalanceStart = 30000;
// The base the module asks for, where the game's reservation keeps it from loading.
inline constexpr uint64_t kBankPreferredBase64 = 0x1A0000000;
inline constexpr uint32_t kBankPreferredBase32 = 0x6C000000;

// Keys in the game's window (virtual-key codes).
inline constexpr uint32_t kKeyMoveHero = 'R'; // the hero object moves
inline constexpr uint32_t kKeyLoadBank = 'L'; // demobank.dll loads, if it has not yet
inline constexpr uint32_t kKeyDropLoose = 'U'; // the loose region is given up (nothing mapped there)
inline constexpr uint32_t kKeyTakeLoose = 'M'; // the loose region is allocated again, zero-filled
// demobank.dll unloads, and a trap block of kTrapByte takes its old range, so
// that the module loads elsewhere next time (L) and a trainer that still
// wrote to the old base would be seen.
inline constexpr uint32_t kKeyUnloadBank = 'K';
// The hero starts or stops fighting: while fighting, the hurt code runs every tick.
inline constexpr uint32_t kKeyFight = 'F';
// The hero holds the next inventory slot (after the last, the first).
inline constexpr uint32_t kKeyNextSlot = 'S';
// A second thread starts or stops hitting a sparring dummy in a tight loop
// through the hurt code (or --hammer from the start): a thread is inside or
// about to enter the code at almost every moment, as in a game's busy loop.
inline constexpr uint32_t kKeyHammer = 'H';
inline constexpr uint8_t kTrapByte = 0xCC;

// Where things are now, published in the state region for tests and
// benchmarks, so that they need not follow the chains themselves. Each is a
// Qword address, 0 while there is none.
inline constexpr uint32_t kWorldAddress = 0x10000400;
inline constexpr uint32_t kHeroAddress = 0x10000408;
inline constexpr uint32_t kBagAddress = 0x10000410;
inline constexpr uint32_t kDrainCodeAddress = 0x10000418; // the tag: where kDrainPattern matches
inline constexpr uint32_t kBankBase = 0x10000420;         // demobank.dll, once loaded
inline constexpr uint32_t kGameBase = 0x10000428;         // the executable
inline constexpr uint32_t kHeroMoves = 0x10000430;        // Dword: how often the hero object has moved
inline constexpr uint32_t kBankTrap = 0x10000438;         // the trap block at demobank.dll's last old base
inline constexpr uint32_t kBankTrapSize = 0x10000440;     // Dword: its size in bytes
inline constexpr uint32_t kHurtCodeAddress = 0x10000448;  // the hurt code's tag: where kHurtPattern matches
inline constexpr uint32_t kFighting = 0x10000450;         // Dword: 1 while the hero fights
inline constexpr uint32_t kHurtCalls = 0x10000454;        // Dword: how often the hurt code has run
inline constexpr uint32_t kHammerCalls = 0x10000458;      // Dword: how often the second thread has run it
inline constexpr uint32_t kDummyAddress = 0x10000460;     // the sparring dummy, an object like the hero
inline constexpr uint32_t kDrinkCodeAddress = 0x10000468; // the potion code's tag: where kDrinkPattern matches
// Dword: the longest time in microseconds that the stall meter's thread
// (--stall-meter) stood still since a benchmark last wrote 0 here.
inline constexpr uint32_t kLongestStall = 0x10000470;

} // namespace demogame
