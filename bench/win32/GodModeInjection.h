#pragma once

#include "demogame/DemoGameLayout.h"
#include "model/Injection.h"

#include <iterator>
#include <string>
#include <variant>

namespace bench {

// The demo's god mode as trainer-pack assembles it:
//   0   48 89 0D <rel32 hero>    mov [hero], rcx
//   7   C7 41 08 FA 00 00 00     mov dword ptr [rcx+8], 250
//   14  8B 41 08                 mov eax, [rcx+8]
//   17  E9 <rel32 return>        jmp return
//   24  hero: dq 0
inline Injection godMode() {
    Injection i;
    i.bits = 64;
    i.code = {0x48, 0x89, 0x0D, 0, 0, 0, 0, 0xC7, 0x41, 0x08, 0xFA, 0, 0, 0, 0x8B, 0x41,
              0x08, 0xE9, 0,    0, 0, 0, 0x90, 0x90, 0, 0, 0, 0, 0, 0, 0, 0};
    i.caveSize = static_cast<uint32_t>(i.code.size());
    i.relocations = {{RelocationKind::Rel32, 3, 7, RelocationTarget::Label, "hero", 0, 0},
                     {RelocationKind::Rel32, 18, 22, RelocationTarget::Return, "", 0, 0}};
    i.labels = {{"start", 0}};
    i.slots = {{"hero", 24, 8}};
    InjectionSite site;
    site.addressText = std::string("aob(demogame.exe, ") + demogame::kHurtPattern + ")+5";
    site.address = std::get<AddressExpression>(parseAddressExpression(site.addressText));
    site.original.assign(std::begin(demogame::kHurtSite), std::end(demogame::kHurtSite));
    site.patch = {0xE9, 0, 0, 0, 0, 0x90, 0x90};
    site.relocations = {{RelocationKind::Rel32, 1, 5, RelocationTarget::Label, "start", 0, 0}};
    i.sites.push_back(site);
    return i;
}

} // namespace bench
