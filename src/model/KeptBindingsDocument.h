#pragma once

#include "model/EntryTypes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

// The bindings a player set for one trainer, kept between runs in a small
// UTF-8 JSON file of the player's own:
//
//   {
//     "format": "trainer-bindings",
//     "version": 1,
//     "targetProgram": "game.exe",
//     "trainerTitle": "Game +3",
//     "entries": {
//       "3": { "name": "Health", "hotkey": [29, 59] },
//       "5": { "name": "Money", "hotkey": [] },
//       "6": { "name": "Ammo", "hotkey": [264, 265, 256] }
//     }
//   }
//
// The target program, the title and each entry's name tell whether the file
// and each binding still belong to the trainer that reads them. An empty
// "hotkey" is a binding the player emptied; an entry the file does not list
// keeps the author's binding. A binding lists key codes (KeyCode): scan codes,
// and 256 to 271 for the keys of a game controller ("6" is PAD_LB+PAD_RB+PAD_UP).
inline constexpr std::string_view kKeptBindingsFormat = "trainer-bindings";
inline constexpr int kKeptBindingsVersion = 1;
// Far more than the bindings of the largest trainer; a larger file is not ours.
inline constexpr size_t kMaxKeptBindingsBytes = 4u << 20;

struct KeptBinding {
    std::string name; // the entry's name, UTF-8
    HotkeyBinding hotkey;

    friend bool operator==(const KeptBinding&, const KeptBinding&) = default;
};

struct KeptBindingsDocument {
    std::string targetProgram; // UTF-8, as the trainer's info strings
    std::string trainerTitle;
    std::map<uint32_t, KeptBinding> entries; // by entry key

    friend bool operator==(const KeptBindingsDocument&, const KeptBindingsDocument&) = default;
};

// Why a document is not read.
enum class KeptBindingsProblem : uint8_t {
    TooLarge,        // more than kMaxKeptBindingsBytes
    NotJson,         // not valid JSON (or not UTF-8)
    NotAnObject,     // the document is not a JSON object
    NotKeptBindings, // no "format": "trainer-bindings"
    OtherVersion,    // no "version", or not this one
    NoTrainer,       // "targetProgram" or "trainerTitle" missing
    UnknownField,    // a field the version does not have
    NotAnEntryKey,   // an entry key that is not a whole number from 1
    IncompleteEntry, // an entry without its "name" or "hotkey"
    BadHotkey,       // not a list of at most seven key codes (0 to 271)
    Misplaced,       // any other value where the document has no place for it
};

// Reads the document; a damaged one, or one of another format or version,
// gives the first problem found.
[[nodiscard]] std::variant<KeptBindingsDocument, KeptBindingsProblem> readKeptBindings(std::string_view json);

// The document of `bindings`, as readKeptBindings reads it back.
[[nodiscard]] std::string writeKeptBindings(const KeptBindingsDocument& bindings);
