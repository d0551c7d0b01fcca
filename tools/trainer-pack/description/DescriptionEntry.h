#pragma once

#include "trainer-pack/description/DescriptionFields.h"
#include "trainer-pack/description/TrainerDescription.h"
#include "model/ConfirmedAdress.h"
#include "model/Injection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One entry of a description: its record for the archive, and what it gives
// the trainer extension.

namespace description_entry {

// What an entry gives the trainer extension.
struct EntryExtras {
    std::optional<std::string> name; // in UTF-8, when the code page cannot hold it
    std::optional<EntryPlace> place;
    std::optional<HotkeyBinding> hotkey;
    bool freeze = false;
    std::optional<std::vector<uint8_t>> original;
    std::optional<Injection> injection;
};

// A field that must be present: reports it missing otherwise.
[[nodiscard]] const DescriptionJson* required(FieldReader& reader, const std::string& where, const DescriptionJson& entry,
                                              std::string_view field);
[[nodiscard]] const DescriptionJson* optional(const DescriptionJson& entry, std::string_view field);

// The entry's record; `bits` is the architecture its injection is assembled for, if the description gives one.
[[nodiscard]] ConfirmedAdress readEntry(FieldReader& reader, const DescriptionJson& entry, const std::string& where,
                                        EntryExtras& extras, std::optional<uint8_t> bits);
// Puts what an entry gives the trainer extension there.
void addExtras(FieldReader& reader, const std::string& where, TrainerDescription& description, uint32_t key,
               EntryExtras extras);

} // namespace description_entry
