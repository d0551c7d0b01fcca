// The enforcement and sensing passes over the list rows, and the reachability
// state that both keep in step with the row icon.
#include "engine/RowTexts.h"
#include "model/DisplayTexts.h"
#include "model/Trainer.h"
#include "model/WindowServices.h"
#include "process/CaveInjection.h"
#include "process/PlaceResolver.h"
#include "process/TargetSession.h"
#include "process/TrainerPatches.h"
#include "process/TrainerTarget.h"

#include <span>
#include <string>

void Trainer::enforceActiveEntries(const std::stop_token& stop) {
    // One game for the whole pass's injections. A module that has gone since
    // the last pass is forgotten before anything is written into it.
    const std::shared_ptr<TargetSession> session = target();
    const bool nt = isNtFamily.load() != 0;
    if (session) {
        session->checkModules();
    }
    size_t rows = 0;
    {
        std::lock_guard lock(mutex);
        rows = rowKeys.size();
    }
    for (size_t row = 0; row < rows && !stop.stop_requested(); ++row) {
        uint32_t key = 0;
        {
            std::lock_guard lock(mutex);
            key = rowKeys[row];
        }
        // An injection's cave is made without the lock (a new process lacks it):
        // finding room may take thousands of region queries.
        const ExtendedEntry* added = extendedOf(key);
        std::string notPrepared;
        if (added != nullptr && added->writesUnit()) {
            bool active = false;
            {
                std::lock_guard lock(mutex);
                const ConfirmedAdress* entry = entries.lookup(key);
                active = entry != nullptr && entry->active != 0;
            }
            if (!active || !session) {
                if (active) {
                    setRowReachable(static_cast<int>(row), 0);
                }
                continue;
            }
            notPrepared = prepareCave(*session, nt, key, *added);
        }
        MemoryResult result = MemoryResult::Done;
        {
            // The write runs under the lock so that an action on the same entry
            // (switching it off, say) cannot slip between reading it and writing it.
            std::lock_guard lock(mutex);
            const ConfirmedAdress* entry = entries.lookup(key);
            if (entry == nullptr || entry->active == 0) {
                continue;
            }
            // A patch saves the game's bytes at each new place before it goes in
            // there; an injection is put in again where a new process lacks it.
            if (added != nullptr && added->writesUnit()) {
                const bool in = notPrepared.empty() && injectCave(*session, nt, key, *added).in;
                result = in ? MemoryResult::Done : MemoryResult::Failed;
            } else if (entry->kind() == EntryKind::Swap) {
                result = writePatch(*this, key, *entry,
                                    added != nullptr ? std::span(added->original) : std::span<const uint8_t>());
            } else {
                result = writeMemory(*entry);
            }
        }
        // A successful write never marks a row reachable; only the sensing pass does.
        if (!succeeded(result)) {
            setRowReachable(static_cast<int>(row), 0);
        }
    }
}

void Trainer::senseEntries(const std::stop_token& stop) {
    // Modules load late and code may be unpacked late: what the target has not
    // resolved yet is looked for again before each sensing pass.
    // A scan that another thread runs (the watcher's, at attach) is not waited for.
    (void)refreshPlaces(*this, stop, RefreshWait::Skip);
    const std::shared_ptr<TargetSession> session = target();
    const bool nt = isNtFamily.load() != 0;
    size_t rows = 0;
    {
        std::lock_guard lock(mutex);
        rows = rowKeys.size();
    }
    for (size_t row = 0; row < rows && !stop.stop_requested(); ++row) {
        MemoryResult result = MemoryResult::Failed;
        {
            std::lock_guard lock(mutex);
            const ConfirmedAdress* entry = entries.lookup(rowKeys[row]);
            if (entry == nullptr) {
                continue;
            }
            // The bytes read go into a scratch record and are dropped. A text or
            // byte-string read needs a block of the entry's size: sharing the
            // entry's block makes readMemory take a private copy of it.
            const ExtendedEntry* added = extendedOf(rowKeys[row]);
            if (added != nullptr && added->writesUnit()) {
                const bool fit = session && caveSitesFit(*session, nt, rowKeys[row], *added);
                result = fit ? MemoryResult::Done : MemoryResult::Failed;
            } else {
                senseScratch_.bytes = holdsBytes(entry->valueType) ? entry->bytes : emptyBlock_;
                result = readMemory(*entry, senseScratch_);
                senseScratch_.bytes = emptyBlock_;
            }
        }
        setRowReachable(static_cast<int>(row), succeeded(result) ? 1 : 0);
    }
}

void Trainer::setRowReachable(int row, uint8_t reachable) {
    std::string name;
    bool active = false;
    uint32_t key = 0;
    {
        std::lock_guard lock(mutex);
        key = rowKey(row);
        if (key == 0) {
            return;
        }
        ConfirmedAdress& entry = entries.at(key);
        if (entry.reachable == reachable) {
            return; // a steady state costs no window traffic and no allocation
        }
        // Only `reachable` is stored: a concurrent action's change to the entry stays.
        entry.reachable = reachable;
        name = entry.name;
        active = entry.active != 0;
    }
    if (list == nullptr) {
        return;
    }
    list->setItem(row, 0, shownName(*this, key, name), reachable != 0 ? imageReachable : imageUnreachable);
    list->setItem(row, 1, stateText(active), std::nullopt);
}
