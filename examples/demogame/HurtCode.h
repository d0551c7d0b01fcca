#pragma once

#include <cstdint>

// The hero's hurt code (DemoGameLayout.h): takes two points of the health of
// the hero object `hero`, which it gets in a register as a game's method gets
// its object. Written in assembly, so that its bytes are the ones the layout promises.
extern "C" void demoHurtHero(uint64_t hero) __asm__("demoHurtHero");
// The first byte of the tagged sequence, where the layout's pattern matches.
extern "C" const unsigned char demoHurtTag[] __asm__("demoHurtTag");

// The hero's potion code (DemoGameLayout.h): the hero drinks one of its
// potions, unless it has none left: a compare, a relative jump over the drink.
extern "C" void demoDrinkPotion(uint64_t hero) __asm__("demoDrinkPotion");
extern "C" const unsigned char demoDrinkTag[] __asm__("demoDrinkTag");
