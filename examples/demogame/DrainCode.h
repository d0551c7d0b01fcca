#pragma once

#include <cstdint>

// The hero's drain code (DemoGameLayout.h): takes one point of `health`.
// Written in assembly, so that its bytes are the ones the layout promises.
extern "C" void demoDrainHealth(volatile uint32_t* health) __asm__("demoDrainHealth");
// The first byte of the tagged sequence, where the layout's pattern matches.
extern "C" const unsigned char demoDrainTag[] __asm__("demoDrainTag");
