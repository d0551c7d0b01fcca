#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// The caves one attached game holds for the trainer's injections, and the
// addresses their slots give the trainer's symbols. A cave stays allocated
// for the life of the process (a game thread may still run in it after its
// sites are put back) and is used again at the injection's next switch-on; a
// new process starts with none.
//
// Any thread may use it; a leaf lock guards it and is never held across a
// call into the game.
class SessionCaves {
public:
    struct Cave {
        uint64_t address = 0;
        uint64_t size = 0;
        bool placed = false; // its code has been written
    };

    [[nodiscard]] std::optional<Cave> cave(uint32_t key) const;
    void setCave(uint32_t key, Cave cave);
    // Takes `cave` for `key` unless the injection has one already (another
    // thread placed one meanwhile); true when it was taken.
    bool addCave(uint32_t key, Cave cave);

    // A symbol's address in the game, or none while the injection that
    // declares it has no cave here, or is memory alone and switched off.
    [[nodiscard]] std::optional<uint64_t> symbol(std::string_view name) const;
    void setSymbol(std::string_view name, uint64_t address);
    // The symbol has no address here again (its memory stays).
    void forgetSymbol(std::string_view name);

private:
    mutable std::mutex mutex_; // guards the maps; a leaf lock
    std::map<uint32_t, Cave> caves_;
    std::map<std::string, uint64_t, std::less<>> symbols_;
};
