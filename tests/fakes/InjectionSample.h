#pragma once

#include "model/Injection.h"

#include <variant>

// A 64-bit injection the way trainer-pack makes one, small enough to check by
// hand: one site whose 6 original bytes become a jump to the cave and a nop;
// a cave that writes 999, captures rdi into its slot `hero` and jumps back.
//
//   cave+0   C7 47 08 E7 03 00 00     mov dword ptr [rdi+8], 999
//   cave+7   48 89 3D 1A 00 00 00     mov [hero], rdi          (in-cave: no relocation)
//   cave+14  E9 <rel32 return 0>      jmp return
//   cave+19  48 B8 <abs64 hero>       mov rax, hero
//   cave+29  FF 25 <rel32 symbol>     jmp [other]
//   cave+35  <pad>
//   cave+40  hero: dq 0
inline Injection sampleInjection() {
    Injection i;
    i.bits = 64;
    i.code = {0xC7, 0x47, 0x08, 0xE7, 0x03, 0x00, 0x00, 0x48, 0x89, 0x3D, 0x1A, 0x00, 0x00, 0x00,
              0xE9, 0x00, 0x00, 0x00, 0x00, 0x48, 0xB8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
              0x00, 0xFF, 0x25, 0x00, 0x00, 0x00, 0x00, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x00, 0x00,
              0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    i.caveSize = 64;
    i.alignment = 16;
    i.relocations = {
        {RelocationKind::Rel32, 15, 19, RelocationTarget::Return, "", 0, 0},
        {RelocationKind::Abs64, 21, 0, RelocationTarget::Label, "hero", 0, 0},
        {RelocationKind::Rel32, 31, 35, RelocationTarget::Symbol, "other", 0, 8},
    };
    i.labels = {{"start", 0}};
    i.slots = {{"hero", 40, 8}};
    InjectionSite site;
    site.addressText = "aob(game.exe, 85 C0 8B 47 08)+5";
    site.address = std::get<AddressExpression>(parseAddressExpression(site.addressText));
    site.original = {0x29, 0x47, 0x08, 0x8B, 0x47, 0x0C};
    site.patch = {0xE9, 0x00, 0x00, 0x00, 0x00, 0x90};
    site.relocations = {{RelocationKind::Rel32, 1, 5, RelocationTarget::Label, "start", 0, 0}};
    i.sites.push_back(site);
    return i;
}
