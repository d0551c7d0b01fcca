#pragma once

#include "model/AddressExpression.h"
#include "model/EntryTypes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// What a trainer carries beyond its archive, in a second package entry that
// older runtimes never read: a small UTF-8 JSON document keyed by entry key.
//
//   {
//     "format": "trainer-ext",
//     "version": 1,
//     "entries": {
//       "3": { "address": "[[game.exe+1A2B3C]+10]+8" },
//       "5": { "hotkey": [29, 59] }
//     }
//   }
//
// "address" is an address expression (AddressExpression.h); the archive holds
// address 0 for such an entry, so that a runtime without the extension never
// writes to a stale place. "hotkey" is the author's binding: one to seven
// DirectInput scan codes.
inline constexpr std::string_view kTrainerExtensionEntryName = "trainer-ext.json";
inline constexpr std::string_view kTrainerExtensionFormat = "trainer-ext";
inline constexpr int kTrainerExtensionVersion = 1;
// Far more than any trainer needs; a larger entry is damaged or hostile.
inline constexpr size_t kMaxTrainerExtensionBytes = 16u << 20;

struct EntryExtension {
    std::optional<std::string> addressText; // as the author wrote it
    std::optional<AddressExpression> address;
    std::optional<HotkeyBinding> hotkey;

    friend bool operator==(const EntryExtension&, const EntryExtension&) = default;
};

struct TrainerExtension {
    std::map<uint32_t, EntryExtension> entries; // by entry key, 1 to N in archive order

    friend bool operator==(const TrainerExtension&, const TrainerExtension&) = default;
};

// Reads the document; a damaged one, or one of another version, gives a
// message that says what is wrong with it.
[[nodiscard]] std::variant<TrainerExtension, std::string> readTrainerExtension(std::string_view json);

// The document of `extension`, as readTrainerExtension reads it back.
[[nodiscard]] std::string writeTrainerExtension(const TrainerExtension& extension);
