#pragma once

#include "trainer-pack/script/KnownBytes.h"
#include "model/AddressExpression.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// One statement of a script's code as a line of an injection's assembly text
// (AssemblyText.h), and pieces of code assembled on their own.

// Why a statement has no translation; the script is then left out with it.
struct StatementFailure {
    std::string why;
};

// The jump a site's patch starts with: E9 and a 32-bit displacement, in both architectures.
inline constexpr size_t kJumpBytes = 5;
// An allocation larger than this is no cave a cheat needs (scripts take a few KB at most).
inline constexpr uint64_t kMaxCaveAllocation = 64u << 10;

struct StatementContext {
    uint8_t bits = 64;
    bool cave = true; // in the cave (its own labels and the slots of other scripts may be named), or at a site
    // The spelling of a name the script knows, by its lower-case form.
    std::function<std::optional<std::string>(std::string_view lower)> names;
    const KnownBytes* known = nullptr;
    // A place of the game as a script's readmem( ) or reassemble( ) names it (throws when it is none).
    std::function<AddressExpression(const std::string& text, size_t line)> place;
    // Why a name the script does not know cannot be carried ("names game.exe+10, a place of the game: ...").
    std::function<std::string(const std::string& word)> describeUnknown;
};

// The statement in the assembly text: numbers rewritten, names spelt as
// declared, db/dw/dd/dq with commas, nop N and align N in decimal,
// readmem(place, size) and reassemble(place) as the bytes they copy where
// those are known (and, for reassemble, the instruction does the same
// anywhere). Throws StatementFailure.
[[nodiscard]] std::string translateStatement(const std::string& statement, size_t line, const StatementContext& context);

// How many bytes of nops a statement is (nop, nop N, db 90 90), or none when it is something else.
[[nodiscard]] std::optional<size_t> nopCount(std::string_view statement);

// Lines of `db 0, 0, ...` that make `sizeBytes` zeros.
[[nodiscard]] std::vector<std::string> zeroLines(uint64_t sizeBytes);

// Lines of assembly text assembled on their own, at no particular place: the
// bytes, or what is wrong. Without `outside`, naming anything is wrong (a
// patch without a cave jumps nowhere); with it, every name it accepts is
// taken for a place outside (for a patch's length).
[[nodiscard]] std::variant<std::vector<uint8_t>, std::string> assembleStatements(
    const std::vector<std::string>& lines, uint8_t bits, const std::function<bool(std::string_view)>& outside = {});

// A statement of the script's own language (db 83 69 08, or the original
// instruction as text) as the bytes it writes, when it names nothing.
[[nodiscard]] std::optional<std::vector<uint8_t>> standaloneBytes(std::string_view statement, uint8_t bits);
