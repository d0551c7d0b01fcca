#pragma once

#include "model/AddressExpression.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A code cave as a trainer carries it: machine code that trainer-pack
// assembled, placed by the runtime into memory it allocates in the game, and
// one or more sites in the game's code, each of whose bytes are replaced by a
// patch (usually a jump into the cave, then nops). The runtime assembles
// nothing: it fills in the relocations below and writes bytes.
//
// A relocation is a field of the cave's code or of a site's patch whose value
// depends on where things are in the game. Its target is
//   Label   a label (or slot) of this injection's cave: cave + the label's offset
//   Return  a site's return point: the site's address + the length of its patch
//   Symbol  a slot of any injection of the trainer, by its name
// plus the addend; the field gets
//   Rel32, Rel8  target - (address of its code + next), a signed displacement
//                (jumps, calls, and rip-relative memory operands)
//   Abs64, Abs32 target itself
// A field's bytes in the stored code are zero; the runtime overwrites them.

enum class RelocationKind : uint8_t { Rel32, Rel8, Abs64, Abs32 };
enum class RelocationTarget : uint8_t { Label, Return, Symbol };

struct Relocation {
    RelocationKind kind = RelocationKind::Rel32;
    uint32_t offset = 0; // of the field in its code
    uint32_t next = 0;   // Rel32, Rel8: where the displacement counts from (the instruction's end), in the same code
    RelocationTarget target = RelocationTarget::Label;
    std::string name;    // Label, Symbol
    uint32_t site = 0;   // Return: the site, 0 for the first
    int64_t addend = 0;

    friend bool operator==(const Relocation&, const Relocation&) = default;
};

struct InjectionSite {
    std::string addressText; // as the author wrote it
    AddressExpression address;
    std::vector<uint8_t> original; // what the game's code holds there: the site check
    std::vector<uint8_t> patch;    // written over `original`, as long as it
    std::vector<Relocation> relocations; // fields of `patch`

    friend bool operator==(const InjectionSite&, const InjectionSite&) = default;
};

struct CaveLabel {
    std::string name;
    uint32_t offset = 0;

    friend bool operator==(const CaveLabel&, const CaveLabel&) = default;
};

// A named place in the cave that other entries can use as a symbol in their
// address expressions (`[hero]+28`): a pointer the cave captures, a flag.
struct DataSlot {
    std::string name;
    uint32_t offset = 0;
    uint32_t sizeBytes = 0; // 0: a place only (a code label made visible)

    friend bool operator==(const DataSlot&, const DataSlot&) = default;
};

struct Injection {
    uint8_t bits = 64; // of the code: 32 or 64, the game's
    std::vector<InjectionSite> sites;
    std::vector<uint8_t> code;   // the cave's first bytes
    uint32_t caveSize = 0;       // what the cave takes in the game: the code, then zeros
    uint32_t alignment = 16;     // of the cave's first byte
    std::vector<Relocation> relocations; // fields of `code`
    std::vector<CaveLabel> labels;
    std::vector<DataSlot> slots;

    friend bool operator==(const Injection&, const Injection&) = default;
};

// An injection without sites is memory alone: its cave is placed when it is
// switched on, and its slots are what other injections' code and the
// entries' addresses use.
[[nodiscard]] inline bool isMemoryOnly(const Injection& injection) { return injection.sites.empty(); }

// Bounds that the loader holds every injection to; far above what a cheat
// needs (scripts allocate a few KB at most), low enough that a damaged
// number costs no memory.
inline constexpr size_t kMaxInjectionSites = 64;
inline constexpr size_t kMaxSiteBytes = 4096;
inline constexpr size_t kMaxCaveBytes = 1u << 20;
inline constexpr uint32_t kMaxCaveAlignment = 4096;
inline constexpr size_t kMaxCaveNames = 4096; // labels and slots together
inline constexpr size_t kMaxCaveNameBytes = 64;

// Field width in bytes.
[[nodiscard]] constexpr uint32_t relocationWidth(RelocationKind kind) {
    constexpr uint8_t widths[] = {4, 1, 8, 4};
    return widths[static_cast<uint8_t>(kind)];
}
[[nodiscard]] constexpr bool isRelative(RelocationKind kind) {
    return kind == RelocationKind::Rel32 || kind == RelocationKind::Rel8;
}

// "rel32", "rel8", "abs64", "abs32": the names the extension and inspect use.
[[nodiscard]] std::string_view relocationKindName(RelocationKind kind);
[[nodiscard]] std::optional<RelocationKind> relocationKindNamed(std::string_view name);

// A label, slot or symbol name: a letter or '_', then letters, digits and '_',
// at most kMaxCaveNameBytes.
[[nodiscard]] bool isCaveName(std::string_view name);

// The cave offset of a label or slot of `injection`, or none.
[[nodiscard]] std::optional<uint32_t> caveOffsetOf(const Injection& injection, std::string_view name);

// What is wrong with `injection` by itself, naming the field ("sites[1]:
// relocations[0]: ..."), or none: sizes within the bounds, every relocation's
// field within its code and apart from the others, every label and site that a
// relocation names present, names well formed and unique. Symbols are the
// trainer's to check (see TrainerExtension.h).
[[nodiscard]] std::optional<std::string> injectionProblem(const Injection& injection);
