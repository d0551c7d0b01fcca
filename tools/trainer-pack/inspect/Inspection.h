#pragma once

#include "model/AddressExpression.h"
#include "model/EntryTypes.h"
#include "model/InfoStrings.h"
#include "model/Injection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class AddressPlaces;
class ByteSource;
class CodePage;

// One directory record of a package, as the package reader gave it.
struct PackageEntryView {
    std::string name; // UTF-8
    int64_t offset = 0;
    int64_t size = 0;
};

// One entry as the runtime's loader left it in the model.
struct InspectedEntry {
    uint32_t key = 0;
    std::string name; // UTF-8
    uint8_t kind = 0;
    uint8_t groupRole = 0;
    bool indirect = false;
    uint32_t flags = 0;
    uint32_t groupId = 0;
    uint32_t address = 0;
    uint8_t valueType = 0;
    uint8_t textEncoding = 0;
    bool active = false;
    std::vector<uint8_t> bytes;                                         // what a write puts into the target
    std::optional<std::variant<uint64_t, int64_t, float, double>> number; // the inline types
    std::optional<std::string> text;                                    // a Text value in UTF-8
    std::optional<int32_t> backupSlot;                                  // the slot the loader gave it
    int32_t storedBackupSlot = 0;                                       // the record's field as it stands
    std::optional<int> row;                                             // its list row; members have none
    uint32_t reserved = 0;
    // From the trainer extension, when the runtime accepts it:
    uint32_t place = 0;                         // the address expression's place; 0: the fixed address
    std::optional<std::string> expressionText;  // as the author wrote it
    std::optional<AddressExpression> expression;
    std::optional<HotkeyBinding> hotkey;        // the author's binding
    bool freeze = false;                        // kind Freeze: keeps the value the game holds
    std::optional<std::vector<uint8_t>> original; // a Swap's expected bytes at its place
    std::optional<Injection> injection;         // a code cave
};

// What the runtime makes of a package's trainer extension.
struct ExtensionInspection {
    bool applied = false;
    std::string problem; // why the runtime refuses it; it then shows an error box and runs the archive alone
    size_t addresses = 0; // entries with an address expression
    size_t hotkeys = 0;   // entries with an author's hotkey
    size_t injections = 0;
    size_t freezes = 0;
    size_t originals = 0; // Swap entries with their expected bytes
};

struct Inspection {
    bool loaded = false;
    std::vector<std::string> messages; // the loader's error boxes, "caption: text"
    InfoStrings info;                  // UTF-8
    std::vector<InspectedEntry> entries;
    std::vector<uint32_t> rowKeys; // item data of each list row
    size_t backupCount = 0;
    std::optional<ExtensionInspection> extension; // none when there is no extension
    std::shared_ptr<const AddressPlaces> places;  // the entries' address expressions; null when none
};

// Runs the runtime's archive loader on `archive` with recording windows and
// describes the model it built. Texts are decoded from `codePage` to UTF-8.
[[nodiscard]] Inspection inspectArchive(ByteSource& archive, const CodePage& codePage);

// The same, then the trainer extension `extension` (a package's
// trainer-ext.json) read and put into the model as the runtime does at start.
[[nodiscard]] Inspection inspectTrainer(ByteSource& archive, std::optional<std::string_view> extension,
                                        const CodePage& codePage);
