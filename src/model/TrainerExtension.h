#pragma once

#include "model/AddressExpression.h"
#include "model/BitField.h"
#include "model/EntryTypes.h"
#include "model/InfoStrings.h"
#include "model/Injection.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// What a trainer carries beyond its archive, in a second package entry that
// older runtimes never read: a small UTF-8 JSON document keyed by entry key.
//
//   {
//     "format": "trainer-ext",
//     "version": 1,
//     "entries": {
//       "3": { "address": "[[game.exe+1A2B3C]+10]+8" },
//       "5": { "hotkey": [29, 59] },
//       "6": { "hotkey": [264, 265, 256] }
//     }
//   }
//
// "address" is an address expression (AddressExpression.h); the archive holds
// address 0 for such an entry, so that a runtime without the extension never
// writes to a stale place. "hotkey" is the author's binding: one to seven
// different key codes (KeyCode: DirectInput scan codes 1 to 255).
//
// Version 2 adds, per entry:
//   "kind": "freeze"      switched on, the entry keeps the value the game holds
//                         then; it has an "address", and the archive holds a
//                         Toggle at address 0
//   "original": "29 47"   the bytes a Swap entry expects at its place
//   "injection": { ... }  a code cave (Injection.h, InjectionReader.h for its
//                         fields); the archive holds an Inert entry at address 0
//   "hotkey": [264, 265, 256]  key codes 256 to 271 too: the keys of a game
//                         controller, which the archive has no place for
//                         (this one is PAD_LB+PAD_RB+PAD_UP)
// Address expressions may then name the injections' slots. A document that
// uses none of these is written as version 1, byte for byte as before, and a
// runtime that reads only version 1 refuses version 2 and runs the archive.
//
// Version 3 adds the texts that the archive's code page cannot hold, in UTF-8
// (the archive keeps them with '?' for what it cannot hold, for older runtimes):
//   "name": "Здоровье ⚠"                  per entry, its row's name
//   "info": {"trainerTitle": "ゲーム +3"}  at the top, info texts by their name
// A document with such texts is version 3 even when it uses nothing else of
// version 2; one without them is written as before.
//
// Version 4 adds, per entry, several places that one entry patches as one
// (all in or none; checked first, then written together):
//   "patches": {"sites": [{"address": "game.exe+1A2B", "original": "29 47 08", "patch": "90 90 90"},
//                         {"address": "game.exe+1C00", "original": "7E 05", "patch": "EB 05"}]}
// It stands alone, as an injection does, and the archive holds an Inert entry
// at address 0 for it; a document with none is written as before.
//
// Version 4 also adds what real tables' values need, per entry:
//   "bitStart": 3, "bitLength": 2   a bit field of the integer value (BitField.h)
//   "kind": "add", "amount": "-5"   a row that adds the amount (a decimal text,
//                                   a real for Float and Double) to the value the game holds
//   "valueType": "pointer"          the archive's Qword as wide as the game's pointers
//   "address": "1C*[game.exe+10]"   index terms in address expressions
// Such an entry has its "address" here, and the archive holds a harmless
// record at address 0 for it (its own kind for a bit field or a pointer, an
// Inert one for an add). A document without them is written as before.
//
// Version 5 adds an injection without sites: memory alone, which the trainer
// allocates and fills with its code when its row is switched on, whose slots
// other injections' code and entries' addresses use ("sites": []). A document
// without one is written as before.
inline constexpr std::string_view kTrainerExtensionEntryName = "trainer-ext.json";
inline constexpr std::string_view kTrainerExtensionFormat = "trainer-ext";
inline constexpr int kTrainerExtensionFirstVersion = 1;
inline constexpr int kTrainerExtensionNamesVersion = 3;
inline constexpr int kTrainerExtensionPatchesVersion = 4;
inline constexpr int kTrainerExtensionValuesVersion = 4; // the same version: both came before any runtime read it
inline constexpr int kTrainerExtensionMemoryVersion = 5;
inline constexpr int kTrainerExtensionVersion = 5; // the newest, which this reader knows
// Far more than any trainer needs; a larger entry is damaged or hostile.
inline constexpr size_t kMaxTrainerExtensionBytes = 16u << 20;

enum class ExtensionKind : uint8_t {
    Freeze, // "freeze"
    Add,    // "add"
};

enum class ExtensionValueType : uint8_t {
    Pointer, // "pointer"
};

struct EntryExtension {
    std::optional<std::string> addressText; // as the author wrote it
    std::optional<AddressExpression> address;
    std::optional<HotkeyBinding> hotkey;
    std::optional<ExtensionKind> kind;
    std::optional<std::vector<uint8_t>> original; // a Swap's expected bytes, 1 to kMaxSiteBytes
    std::optional<Injection> injection;
    std::optional<std::string> name; // UTF-8, no control characters
    std::optional<BitField> bits;    // valid()
    std::optional<std::string> amount; // kind Add: "10", "-1", "0.5" (isAmountText)
    std::optional<ExtensionValueType> valueType;
    // Several places patched as one: an injection without a cave, whose
    // sites have no relocations and a patch as long as their original bytes.
    std::optional<Injection> patches;

    friend bool operator==(const EntryExtension&, const EntryExtension&) = default;
};

struct TrainerExtension {
    std::map<uint32_t, EntryExtension> entries; // by entry key, 1 to N in archive order
    // Version 3: info texts in UTF-8 (no NUL), in the order of kInfoFieldNames.
    std::array<std::optional<std::string>, std::size(kInfoFieldNames)> info;

    friend bool operator==(const TrainerExtension&, const TrainerExtension&) = default;
};

// An add's amount: an optional sign, decimal digits, and for a real an
// optional fraction and exponent ("-2.5e1"); a whole number fits 64 bits signed.
[[nodiscard]] bool isAmountText(std::string_view text);
// Whether the amount has a fraction or an exponent, which only a real can add.
[[nodiscard]] bool isRealAmount(std::string_view text);

// Reads the document; a damaged one, or one of another version, gives a
// message that says what is wrong with it, naming the entry and the field.
// Beyond the fields' shapes: each injection passes injectionProblem, every
// slot name is declared once in the trainer and every symbol a relocation
// names is declared, a freeze entry has an address, an injection (and the
// patches of several places) stands alone (no address, kind or original bytes
// beside it), a name holds no control character and an info text no NUL; a
// bit field has both its numbers and lies in 64 bits, an add has its amount,
// and an entry with a bit field, an add or the pointer type has an address
// (ExtensionValues.h).
[[nodiscard]] std::variant<TrainerExtension, std::string> readTrainerExtension(std::string_view json);

// The document of `extension`, as readTrainerExtension reads it back: the
// lowest version that holds what it uses (1 when it uses nothing newer).
[[nodiscard]] std::string writeTrainerExtension(const TrainerExtension& extension);
