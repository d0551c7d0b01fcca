#pragma once

#include "model/InfoStrings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Trainer;

// What the trainer shows for its entries' names and its info texts: the
// archive's bytes decoded from its code page, unless the trainer extension
// carries the text in UTF-8 (a name the code page cannot hold, kept there
// with '?' for older runtimes). Filled at start from the extension, read-only
// after, so every thread reads it without a lock.
class DisplayTexts {
public:
    void setName(uint32_t key, std::string utf8);
    // The info text kInfoFieldNames[index].
    void setInfo(size_t index, std::string utf8) { info_[index] = std::move(utf8); }

    [[nodiscard]] const std::string* name(uint32_t key) const;
    [[nodiscard]] const std::string* info(std::string InfoStrings::*field) const;

private:
    std::vector<std::optional<std::string>> names_; // by entry key
    std::array<std::optional<std::string>, std::size(kInfoFieldNames)> info_;
};

// Entry `key`'s name as the trainer shows it (UTF-8); `ansi` is the archive's.
[[nodiscard]] std::string shownName(const Trainer& trainer, uint32_t key, std::string_view ansi);
// An info text as the trainer shows it (UTF-8).
[[nodiscard]] std::string shownInfo(const Trainer& trainer, std::string InfoStrings::*field);
