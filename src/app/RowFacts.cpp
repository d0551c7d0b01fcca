#include "app/RowFacts.h"

#include "engine/ValueText.h"
#include "input/KeyNames.h"
#include "model/DisplayTexts.h"
#include "model/Trainer.h"

#include <cstdint>
#include <mutex>

namespace {

struct RowCopy {
    uint32_t key = 0;
    ConfirmedAdress entry; // shares the value bytes with the model's: read, never changed
    HotkeyBinding binding;
};

std::string_view kindOf(const ConfirmedAdress& entry, const ExtendedEntry* extended) {
    if (extended != nullptr) {
        switch (extended->kind) {
        case ExtendedEntry::Kind::Freeze:
            return "Freeze";
        case ExtendedEntry::Kind::Injection:
            return "Injection";
        case ExtendedEntry::Kind::Patches:
            return "Patches";
        case ExtendedEntry::Kind::Add:
            return "Add";
        case ExtendedEntry::Kind::Swap:
            break; // a Swap that checks its place first is a Swap to the player
        }
    }
    constexpr std::string_view kKinds[] = {"SetValue", "Toggle", "Swap", "Inert"};
    return kKinds[static_cast<size_t>(entry.kind())];
}

RowFacts factsOf(const Trainer& trainer, const RowCopy& row) {
    RowFacts facts;
    facts.name = shownName(trainer, row.key, row.entry.name);
    facts.kind = kindOf(row.entry, trainer.extendedOf(row.key));
    facts.active = row.entry.active != 0;
    facts.reachable = row.entry.reachable != 0;
    if ((facts.kind == "SetValue" || facts.kind == "Toggle" || facts.kind == "Freeze") && trainer.codePage != nullptr) {
        facts.value = valueText(row.entry, *trainer.codePage);
    }
    facts.hotkey = bindingText(row.binding);
    if (const ExtendedEntry* extended = trainer.extendedOf(row.key);
        extended != nullptr && extended->kind == ExtendedEntry::Kind::Add) {
        facts.amount = extended->amount;
    }
    return facts;
}

// Copies under the lock; the texts are made after it.
std::vector<RowCopy> copyRows(const Trainer& trainer, int first, int count) {
    std::vector<RowCopy> copies;
    std::lock_guard lock(trainer.mutex);
    const int rows = static_cast<int>(trainer.rowKeys.size());
    for (int row = first; row < rows && row - first < count; ++row) {
        RowCopy copy;
        copy.key = trainer.rowKey(row);
        if (const ConfirmedAdress* entry = trainer.entries.lookup(copy.key)) {
            copy.entry = *entry;
        }
        copy.binding = trainer.rowHotkeys[static_cast<size_t>(row)];
        copies.push_back(std::move(copy));
    }
    return copies;
}

} // namespace

std::vector<RowFacts> readRows(const Trainer& trainer) {
    std::vector<RowFacts> rows;
    for (const RowCopy& copy : copyRows(trainer, 0, INT32_MAX)) {
        rows.push_back(factsOf(trainer, copy));
    }
    return rows;
}

std::optional<RowFacts> readRow(const Trainer& trainer, int row) {
    if (row < 0) {
        return std::nullopt;
    }
    const std::vector<RowCopy> copies = copyRows(trainer, row, 1);
    if (copies.empty()) {
        return std::nullopt;
    }
    return factsOf(trainer, copies.front());
}

bool rowTakesValue(const RowFacts& row) {
    return row.kind == "SetValue";
}
