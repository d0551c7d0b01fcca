// applyRowAction: what the set-value button and a row hotkey do.
#include "engine/EntryActions.h"

#include "engine/AddToValue.h"
#include "model/CodePage.h"
#include "model/Trainer.h"
#include "model/WindowServices.h"
#include "process/CaveInjection.h"
#include "process/TrainerPatches.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

bool succeeded(int32_t result) {
    return result != 0 && result != -10 && result != kPatchDiffers;
}

// Flips a swap entry. Switching on writes the patch, with the game's bytes at
// its place saved first; switching off puts back the bytes of every place the
// patch was written to in this game, where they still hold it. When the save
// fails (no game, an unreadable page, a short read) nothing is written and the
// entry stays off: the row's red cross says why nothing happened.
void swapEntry(Trainer& trainer, uint32_t key, ConfirmedAdress& entry, std::string& problem) {
    if (entry.active != 0) {
        if (!succeeded(restorePatches(trainer, key))) {
            entry.reachable = 0;
        }
        entry.active = 0;
        return;
    }
    const ExtendedEntry* extended = trainer.extendedOf(key);
    const int32_t result = writePatch(trainer, key, entry, extended != nullptr ? std::span(extended->original)
                                                                               : std::span<const uint8_t>());
    if (!succeeded(result)) {
        entry.reachable = 0;
        if (result == kPatchDiffers) {
            problem = "по адресу записи не те байты, что ждёт трейнер (другая версия игры?)";
        }
        return;
    }
    entry.active = 1;
}

// Switches an injection in or out; see injectCave. The cave stays in the game when it goes out.
void switchInjection(Trainer& trainer, uint32_t key, const ExtendedEntry& extended, ConfirmedAdress& entry,
                     std::string& problem) {
    if (entry.active != 0) {
        if (!removeCave(trainer, key)) {
            entry.reachable = 0;
        }
        entry.active = 0;
        return;
    }
    InjectionOutcome outcome = injectCave(trainer, key, extended);
    if (!outcome.in) {
        entry.reachable = 0;
        problem = std::move(outcome.problem);
        return;
    }
    entry.active = 1;
}

// A freeze entry switched on keeps the value the game holds at that moment;
// one whose value cannot be read stays off.
void freezeEntry(Trainer& trainer, ConfirmedAdress& entry) {
    if (entry.active != 0) {
        entry.active = 0;
        return;
    }
    if (!succeeded(trainer.readMemory(entry, entry))) {
        entry.reachable = 0;
        return;
    }
    entry.active = 1;
}

} // namespace

void applyRowAction(Trainer& trainer, int row) {
    // The value box belongs to the user-interface thread: read it before taking the lock.
    const std::string text = trainer.valueBox != nullptr ? trainer.valueBox->text() : std::string();
    std::string problem; // why a switch did nothing, for the status line
    {
        std::lock_guard lock(trainer.mutex);
        const uint32_t key = trainer.rowKey(row);
        if (key == 0) {
            return;
        }
        std::vector<uint32_t> keys{key};
        const ConfirmedAdress* head = trainer.entries.lookup(key);
        if (head != nullptr && head->groupRole() == GroupRole::Head) {
            const uint32_t group = head->groupId;
            trainer.entries.forEach([&](uint32_t k, const ConfirmedAdress& e) {
                if (e.groupRole() == GroupRole::Member && e.groupId == group) {
                    keys.push_back(k);
                }
            });
        }

        for (const uint32_t k : keys) {
            // A working copy, stored back whole once the action is done.
            ConfirmedAdress entry = trainer.entries.at(k);
            const ExtendedEntry* extended = trainer.extendedOf(k);
            if (extended != nullptr && extended->kind == ExtendedEntry::Kind::Injection) {
                switchInjection(trainer, k, *extended, entry, problem);
                trainer.entries.at(k) = std::move(entry);
                continue;
            }
            if (extended != nullptr && extended->kind == ExtendedEntry::Kind::Add) {
                addToEntry(trainer, *extended, entry);
                trainer.entries.at(k) = std::move(entry);
                continue;
            }
            switch (entry.kind()) {
            case EntryKind::SetValue:
                if (trainer.codePage != nullptr) {
                    (void)entry.setValueFromText(text, *trainer.codePage);
                }
                (void)trainer.writeMemory(entry);
                break;
            case EntryKind::Toggle:
                if (extended != nullptr && extended->kind == ExtendedEntry::Kind::Freeze) {
                    freezeEntry(trainer, entry);
                } else {
                    entry.active = entry.active != 0 ? 0 : 1;
                }
                break;
            case EntryKind::Swap:
                // A swap entry the loader gave no backup slot does nothing, as it always has.
                if (trainer.backupSlotOf(k, entry) != nullptr) {
                    swapEntry(trainer, k, entry, problem);
                }
                break;
            case EntryKind::Inert:
                break;
            }
            trainer.entries.at(k) = std::move(entry);
        }
    }
    // Window calls come after the lock. The line keeps what it says until
    // the next problem: it may be another part's (a hotkey not saved).
    if (trainer.statusLine != nullptr && !problem.empty()) {
        trainer.statusLine->show(problem);
    }
    trainer.refreshRow(row);
    ensureSelection(trainer);
}
