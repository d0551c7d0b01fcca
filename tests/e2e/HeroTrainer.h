#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace e2e {

// A trainer for the hero of the demo game (examples/demogame/DemoGameLayout.h),
// whose places are address expressions over the game as the tests run it
// (e2egame.exe): pointer chains from the executable, a byte pattern, the
// game's module and a module that never loads; and one fixed address.
// Rows in the order of kHero* below; the title is kTitle.
[[nodiscard]] std::string heroTrainerDescription();

enum HeroRow : int {
    kHeroRowHealth,  // Toggle, Dword 999: [[e2egame.exe+1000]+10]+8, two pointers
    kHeroRowGold,    // SetValue, Dword: [[e2egame.exe+1000]+10]+C
    kHeroRowGems,    // SetValue, Dword: [[[e2egame.exe+1000]+10]+18]+0, three pointers
    kHeroRowNoDrain, // Swap, three NOPs: aob(e2egame.exe, <the drain pattern>)+5
    kHeroRowBank,    // SetValue, Dword: demobank.dll+1000
    kHeroRowAbsent,  // SetValue, Dword: absent.dll+10001000 (the scratch bytes, were the base taken as 0)
    kHeroRowMoney,   // SetValue, Dword at the fixed address of the money
    kHeroRowSerial,  // Swap, Dword bytes EF BE AD DE: [[e2egame.exe+1000]+10]+20, the object's serial
    kHeroRowKeepBank, // Toggle, Dword 777: demobank.dll+1000
    kHeroRowCount
};

// What the serial row writes, as a Dword.
inline constexpr uint32_t kSerialPatch = 0xDEADBEEF;

// "Бессмертие": god mode by a cave at the demo game's hurt code (an Injection
// entry of a description), which keeps the hero's object in its slot `hero`.
[[nodiscard]] nlohmann::json godModeEntry();

// The hexadecimal digits of `value`, upper case, as expressions write numbers.
[[nodiscard]] std::string hex(uint64_t value);

} // namespace e2e
