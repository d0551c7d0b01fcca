#include "app/ExtensionSetup.h"

#include "model/DisplayTexts.h"
#include "model/PackageReader.h"
#include "model/Trainer.h"
#include "model/TrainerExtension.h"
#include "process/AddressPlaces.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// The list row of entry `key`, or -1 for an entry without one (a group member).
int rowOf(const Trainer& trainer, uint32_t key) {
    const auto it = std::ranges::find(trainer.rowKeys, key);
    return it == trainer.rowKeys.end() ? -1 : static_cast<int>(it - trainer.rowKeys.begin());
}

} // namespace

ExtensionLoad loadTrainerExtension(Trainer& trainer, PackageReader& package) {
    const int32_t index = package.findEntry(kTrainerExtensionEntryName);
    if (index < 0) {
        return {};
    }
    std::vector<std::byte> bytes;
    const PackageStatus status = package.readOwnEntry(index, kMaxTrainerExtensionBytes, bytes);
    if (status != PackageOk) {
        return {ExtensionOutcome::Rejected, "the package entry cannot be read (status " +
                                                std::to_string(static_cast<int>(status)) + ")"};
    }
    const auto read =
        readTrainerExtension(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (const auto* problem = std::get_if<std::string>(&read)) {
        return {ExtensionOutcome::Rejected, *problem};
    }
    if (auto problem = applyTrainerExtension(trainer, std::get<TrainerExtension>(read))) {
        return {ExtensionOutcome::Rejected, std::move(*problem)};
    }
    return {ExtensionOutcome::Applied, {}};
}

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

    std::vector<AddressExpression> expressions;
    for (const auto& [key, entry] : extension.entries) {
        // A freeze entry keeps the value it reads; until the engine does that,
        // its Toggle stays at the archive's address 0, where it writes nothing.
        if (entry.address && entry.kind != ExtensionKind::Freeze) {
            expressions.push_back(*entry.address);
            const auto place = static_cast<uint32_t>(expressions.size());
            ConfirmedAdress& record = trainer.entries.at(key);
            record.place = place;
            if (ConfirmedAdress* slot = trainer.backupSlotOf(key, record)) {
                slot->place = place;
            }
        }
        if (entry.hotkey) {
            trainer.rowHotkeys[static_cast<size_t>(rowOf(trainer, key))] = *entry.hotkey;
        }
    }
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
