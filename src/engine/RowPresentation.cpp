// Trainer::refreshRow and ensureSelection: how a row shows its entry.
#include "engine/EntryActions.h"
#include "engine/RowTexts.h"
#include "input/KeyNames.h"
#include "model/DisplayTexts.h"
#include "model/Trainer.h"
#include "model/WindowServices.h"

void Trainer::refreshRow(int row) {
    if (list == nullptr) {
        return;
    }
    // Take what the row shows under the lock, talk to the list after it.
    ConfirmedAdress entry;
    HotkeyBinding binding;
    uint32_t key = 0;
    {
        std::lock_guard lock(mutex);
        key = rowKey(row);
        if (key == 0) {
            return;
        }
        if (const ConfirmedAdress* found = entries.lookup(key)) {
            entry = *found;
        }
        binding = rowHotkeys[static_cast<size_t>(row)];
    }
    list->setItem(row, 0, shownName(*this, key, entry.name), entry.reachable != 0 ? imageReachable : imageUnreachable);
    list->setItem(row, 1, stateText(entry.active != 0), std::nullopt);
    list->setItem(row, 2, bindingText(binding), std::nullopt);
}

void ensureSelection(Trainer& trainer) {
    RowList* list = trainer.list;
    if (list == nullptr) {
        return;
    }
    // Decided on the list's thread: a selection read on the hotkey thread may be
    // stale by the time it is applied, and would put the selection back on the
    // row the user has just left.
    list->onOwnerThread([list] {
        const int selected = list->nextSelected(-1);
        list->select(selected < 0 ? 0 : selected);
    });
}
