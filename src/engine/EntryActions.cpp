// applyRowAction: what the set-value button and a row hotkey do.
#include "engine/EntryActions.h"

#include "model/CodePage.h"
#include "model/Trainer.h"
#include "model/WindowServices.h"
#include "process/TrainerPatches.h"

#include <utility>
#include <vector>

namespace {

bool succeeded(int32_t result) {
    return result != 0 && result != -10;
}

// Flips a swap entry. Switching on writes the patch, with the game's bytes at
// its place saved first; switching off puts back the bytes of every place the
// patch was written to in this game, where they still hold it. When the save
// fails (no game, an unreadable page, a short read) nothing is written and the
// entry stays off: the row's red cross says why nothing happened.
void swapEntry(Trainer& trainer, uint32_t key, ConfirmedAdress& entry) {
    if (entry.active != 0) {
        if (!succeeded(restorePatches(trainer, key))) {
            entry.reachable = 0;
        }
        entry.active = 0;
        return;
    }
    if (!succeeded(writePatch(trainer, key, entry))) {
        entry.reachable = 0;
        return;
    }
    entry.active = 1;
}

} // namespace

void applyRowAction(Trainer& trainer, int row) {
    // The value box belongs to the user-interface thread: read it before taking the lock.
    const std::string text = trainer.valueBox != nullptr ? trainer.valueBox->text() : std::string();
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
            switch (entry.kind()) {
            case EntryKind::SetValue:
                if (trainer.codePage != nullptr) {
                    (void)entry.setValueFromText(text, *trainer.codePage);
                }
                (void)trainer.writeMemory(entry);
                break;
            case EntryKind::Toggle:
                entry.active = entry.active != 0 ? 0 : 1;
                break;
            case EntryKind::Swap:
                // A swap entry the loader gave no backup slot does nothing, as it always has.
                if (trainer.backupSlotOf(k, entry) != nullptr) {
                    swapEntry(trainer, k, entry);
                }
                break;
            case EntryKind::Inert:
                break;
            }
            trainer.entries.at(k) = std::move(entry);
        }
    }
    trainer.refreshRow(row);
    ensureSelection(trainer);
}
