#pragma once

#include <cstdint>

namespace demogame {

// Other processes change the game's bytes behind the compiler's back: always go through volatile.
template <typename T>
volatile T& at(uint64_t address) {
    return *reinterpret_cast<volatile T*>(static_cast<uintptr_t>(address));
}

template <typename T>
uint64_t addressOf(volatile T* object) {
    return reinterpret_cast<uintptr_t>(object);
}

} // namespace demogame
