#include "process/ExtensionApply.h"

#include "model/DisplayTexts.h"
#include "model/ExtendedEntries.h"
#include "model/ExtensionValues.h"
#include "model/Trainer.h"
#include "model/TrainerExtension.h"
#include "process/AddressPlaces.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The list row of entry `key`, or -1 for an entry without one (a group member).
int rowOf(const Trainer& trainer, uint32_t key) {
    const auto it = std::ranges::find(trainer.rowKeys, key);
    return it == trainer.rowKeys.end() ? -1 : static_cast<int>(it - trainer.rowKeys.begin());
}

// Whether `relocations` hold a relative field to one of `slots`.
bool reachesRelatively(const std::vector<Relocation>& relocations, const std::vector<DataSlot>& slots) {
    return std::ranges::any_of(relocations, [&](const Relocation& r) {
        return r.target == RelocationTarget::Symbol && isRelative(r.kind) &&
               std::ranges::any_of(slots, [&](const DataSlot& slot) { return slot.name == r.name; });
    });
}

// Memory alone must lie where the code that names its slots by rel32 reaches
// it: that code's cave lies near its sites, so the memory goes near them too.
void addReachPlaces(ExtendedEntries& extended) {
    for (auto& [key, memory] : extended) {
        if (memory.kind != ExtendedEntry::Kind::Injection || !isMemoryOnly(*memory.injection)) {
            continue;
        }
        for (const auto& [other, user] : extended) {
            if (other == key || user.kind != ExtendedEntry::Kind::Injection) {
                continue;
            }
            const Injection& code = *user.injection;
            bool reaches = reachesRelatively(code.relocations, memory.injection->slots);
            for (const InjectionSite& site : code.sites) {
                reaches = reaches || reachesRelatively(site.relocations, memory.injection->slots);
            }
            if (reaches) {
                memory.reachPlaces.insert(memory.reachPlaces.end(), user.sitePlaces.begin(), user.sitePlaces.end());
            }
        }
    }
}

} // namespace

std::optional<std::string> applyTrainerExtension(Trainer& trainer, const TrainerExtension& extension) {
    std::lock_guard lock(trainer.mutex);
    for (const auto& [key, entry] : extension.entries) {
        if (key == 0 || key > static_cast<uint32_t>(trainer.entryCount)) {
            return "entry " + std::to_string(key) + " is not in the archive, which has " +
                   std::to_string(trainer.entryCount) + " entries";
        }
        if (entry.hotkey && rowOf(trainer, key) < 0) {
            return "entry " + std::to_string(key) + " has a hotkey but no row (it is a group member)";
        }
    }

    // The archive's record must be the harmless stand-in that an older runtime
    // runs in place of what the extension adds.
    for (const auto& [key, entry] : extension.entries) {
        const ConfirmedAdress& record = trainer.entries.at(key);
        const std::string name = "entry " + std::to_string(key);
        const auto needs = [&](EntryKind kind, const char* what) -> std::optional<std::string> {
            if (record.kind() == kind && record.address == 0) {
                return std::nullopt;
            }
            return name + " is " + what + ", but the archive's entry is not one at address 0";
        };
        std::optional<std::string> problem;
        if (entry.injection) {
            problem = needs(EntryKind::Inert, "an injection, which needs an Inert entry");
        } else if (entry.patches) {
            problem = needs(EntryKind::Inert, "patches of several places, which need an Inert entry");
        } else if (entry.kind == ExtensionKind::Freeze) {
            problem = needs(EntryKind::Toggle, "a freeze entry, which needs a Toggle entry");
        } else if (entry.original && record.kind() != EntryKind::Swap) {
            problem = name + " has original bytes, but the archive's entry is no Swap";
        } else if (const char* values = standInProblem(record, entry)) {
            problem = name + ": " + values;
        }
        if (problem) {
            return problem;
        }
    }

    std::vector<AddressExpression> expressions;
    ExtendedEntries extended;
    for (const auto& [key, entry] : extension.entries) {
        if (entry.address) {
            expressions.push_back(*entry.address);
            const auto place = static_cast<uint32_t>(expressions.size());
            ConfirmedAdress& record = trainer.entries.at(key);
            record.place = place;
            record.bits = entry.bits.value_or(BitField{});
            record.pointerSized = entry.valueType == ExtensionValueType::Pointer;
            if (ConfirmedAdress* slot = trainer.backupSlotOf(key, record)) {
                slot->place = place;
                slot->bits = record.bits;
                slot->pointerSized = record.pointerSized;
            }
        }
        if (entry.injection || entry.patches) {
            // Patches of several places are an injection without a cave: one unit all the same.
            const Injection& unit = entry.injection ? *entry.injection : *entry.patches;
            ExtendedEntry& added = extended[key];
            added.kind = entry.injection ? ExtendedEntry::Kind::Injection : ExtendedEntry::Kind::Patches;
            added.injection = std::make_shared<const Injection>(unit);
            for (const InjectionSite& site : unit.sites) {
                expressions.push_back(site.address);
                added.sitePlaces.push_back(static_cast<uint32_t>(expressions.size()));
            }
        } else if (entry.kind == ExtensionKind::Freeze) {
            extended[key].kind = ExtendedEntry::Kind::Freeze;
        } else if (entry.kind == ExtensionKind::Add) {
            ExtendedEntry& added = extended[key];
            added.kind = ExtendedEntry::Kind::Add;
            added.amount = *entry.amount;
        } else if (entry.original) {
            ExtendedEntry& added = extended[key];
            added.kind = ExtendedEntry::Kind::Swap;
            added.original = *entry.original;
        }
        if (entry.hotkey) {
            trainer.rowHotkeys[static_cast<size_t>(rowOf(trainer, key))] = *entry.hotkey;
        }
    }
    addReachPlaces(extended);
    trainer.extendedEntries = std::move(extended);
    if (!expressions.empty()) {
        trainer.places = std::make_shared<const AddressPlaces>(std::move(expressions));
    }
    // Names and info texts the archive's code page cannot hold, as the trainer shows them.
    auto texts = std::make_shared<DisplayTexts>();
    bool anyText = false;
    for (const auto& [key, entry] : extension.entries) {
        if (entry.name) {
            texts->setName(key, *entry.name);
            anyText = true;
        }
    }
    for (size_t i = 0; i < extension.info.size(); ++i) {
        if (extension.info[i]) {
            texts->setInfo(i, *extension.info[i]);
            anyText = true;
        }
    }
    if (anyText) {
        trainer.displayTexts = std::move(texts);
    }
    return std::nullopt;
}
