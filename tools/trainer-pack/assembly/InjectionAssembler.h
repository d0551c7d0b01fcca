#pragma once

#include "model/Injection.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

// An injection as a description writes it, before assembly.
struct InjectionSiteSource {
    std::string addressText;
    AddressExpression address;
    std::vector<uint8_t> original;
    std::optional<std::string> jumpTo;            // the cave label the default patch jumps to
    std::optional<std::vector<std::string>> code; // the site's own code instead of the jump
    std::string returnName;                       // what the cave's code calls the site's return point
};

struct InjectionSource {
    std::vector<std::string> code; // the cave's lines
    std::vector<InjectionSiteSource> sites;
    std::optional<uint32_t> caveSize;
};

// A problem in the text, by where it is ("code", "sites[1].code"), its line
// (1-based) and its column (1-based, in bytes of the line).
struct AssemblyError {
    std::string where;
    size_t line = 0;
    size_t column = 0;
    std::string message;
};

// The name the cave's first byte has when a site's patch jumps there by default.
inline constexpr std::string_view kCaveStartLabel = "_cave";

// Assembles an injection for 32- or 64-bit code. `symbols` are the slots that
// the trainer's other injections declare: the code may name them. A site's
// patch is its own code, or a jump to its `jumpTo` label (the cave's first
// byte when none), then nops up to the length of its original bytes. Every
// error in the text is reported, not just the first.
[[nodiscard]] std::variant<Injection, std::vector<AssemblyError>> assembleInjection(
    const InjectionSource& source, uint8_t bits, const std::set<std::string, std::less<>>& symbols);

// The slots the cave's lines declare (`slot name:`), without assembling:
// what other injections may name. Lines that do not parse declare nothing.
[[nodiscard]] std::vector<std::string> declaredSlots(const std::vector<std::string>& code);
