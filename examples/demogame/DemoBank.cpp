// demobank.dll: the demo game's own module. It holds one value, the bank
// balance, at demobank.dll+1000 (its section is pinned there when linked; see
// CMakeLists.txt). The game reads it through the export; a trainer writes it
// as module + offset.
#include "DemoGameLayout.h"

#include <cstdint>

extern "C" {
__declspec(dllexport) __attribute__((section(".bank"), used)) volatile uint32_t demoBankBalance =
    demogame::kBankBalanceStart;
}
