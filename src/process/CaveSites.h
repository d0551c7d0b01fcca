#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TargetSession;
struct ExtendedEntry;
struct Injection;

// What the sites of one injection (or of one entry's several patches, an
// injection without a cave) hold in the game, looked at before anything is
// written there.

// What one site holds now.
enum class SiteState : uint8_t {
    Original, // the game's code, as the author found it
    Saved,    // our patch, saved in this game (switched on before)
    Left,     // our patch, left in by a trainer that ran before, leading to our code
};

struct Site {
    uint64_t address = 0;
    SiteState state = SiteState::Original;
    std::vector<uint8_t> found;
    std::optional<uint64_t> cave; // Left: the cave its jump leads to
};

// Whether the injection carries a cave; one that does not is a set of patches.
[[nodiscard]] bool hasCave(const Injection& injection);

// What the player is told of a site: `before`, the site ("место вставки 2",
// "место записи 2"; "месте ..." after "в"), then `after`.
[[nodiscard]] std::string siteText(const Injection& injection, size_t site, std::string_view after);
[[nodiscard]] std::string siteIn(const Injection& injection, size_t site, std::string_view before,
                                 std::string_view after);

// Why the injection's code cannot run in this game: a cave made for the
// other pointer size. None when it can (or it has no cave).
[[nodiscard]] std::optional<std::string> architectureProblem(const TargetSession& session, const Injection& injection);

// Resolves and reads every site of injection `key` and tells what each holds,
// or why it must not be touched: a site not found or unreadable, another
// version of the game's code, or a place another program has changed (a jump
// that does not lead to this injection's own code). Reads only.
[[nodiscard]] std::optional<std::string> lookAtSites(TargetSession& session, bool ntFamily, uint32_t key,
                                                     const ExtendedEntry& entry, std::vector<Site>& sites);
