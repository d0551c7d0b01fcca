#pragma once

#include "model/InfoStrings.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class Trainer;

// What the trainer shows for its entries' names and its info texts: the
// archive's bytes decoded from its code page, unless the trainer extension
// carries the text in UTF-8 (a name the code page cannot hold, kept there
// with '?' for older runtimes). Filled at start from the extension, read-only
// after, so every thread reads it without a lock.
class DisplayTexts {
public:
    void setName(uint32_t key, std::string utf8) { names_[key] = std::move(utf8); }
    void setInfo(std::string InfoStrings::*field, std::string utf8);

    [[nodiscard]] const std::string* name(uint32_t key) const;
    [[nodiscard]] const std::string* info(std::string InfoStrings::*field) const;

private:
    std::map<uint32_t, std::string> names_;
    std::map<size_t, std::string> info_; // by the field's index in kInfoFieldMembers
};

// Entry `key`'s name as the trainer shows it (UTF-8); `ansi` is the archive's.
[[nodiscard]] std::string shownName(const Trainer& trainer, uint32_t key, std::string_view ansi);
// An info text as the trainer shows it (UTF-8).
[[nodiscard]] std::string shownInfo(const Trainer& trainer, std::string InfoStrings::*field);
