// applyRowAction: what the set-value button and a row hotkey do.
#include "engine/EntryActions.h"

#include "model/CodePage.h"
#include "model/Trainer.h"
#include "model/WindowServices.h"

#include <utility>
#include <vector>

namespace {

bool succeeded(int32_t result) {
    return result != 0 && result != -10;
}

// Flips a swap entry. Switching on saves the target's bytes into the slot and
// then writes the patch; switching off writes the saved bytes back. When the
// save fails (no target, an unreadable page, a short read) nothing is written,
// the slot keeps what it held and the entry stays off: otherwise the slot would
// hold the patch and switching off could never put the game's bytes back.
void swapEntry(Trainer& trainer, ConfirmedAdress& entry, ConfirmedAdress& slot) {
    if (entry.active != 0) {
        (void)trainer.writeMemory(slot);
        entry.active = 0;
        return;
    }
    // Read into a copy: a short read would leave the slot half overwritten.
    ConfirmedAdress saved = slot;
    if (!succeeded(trainer.readMemory(slot, saved))) {
        entry.reachable = 0; // the row's red cross says why nothing happened
        return;
    }
    slot = std::move(saved);
    (void)trainer.writeMemory(entry);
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
                // Without a slot of its own the entry could not put the bytes back: it does nothing.
                if (ConfirmedAdress* slot = trainer.backupSlotOf(k, entry)) {
                    swapEntry(trainer, entry, *slot);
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
