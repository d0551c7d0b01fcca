// applyRowAction: what the set-value button and a row hotkey do.
#include "engine/EntryActions.h"

#include "engine/AddToValue.h"
#include "model/CodePage.h"
#include "model/Trainer.h"
#include "model/WindowServices.h"
#include "process/CaveInjection.h"
#include "process/TargetSession.h"
#include "process/TrainerPatches.h"

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

// Why a patch is still in after switching it off.
std::string notPutBack(MemoryResult result) {
    return result == MemoryResult::Failed ? "не выключено: байты игры не возвращены" : codeWriteProblem(result);
}

// Flips a swap entry. Switching on writes the patch, with the game's bytes at
// its place saved first; switching off puts back the bytes of every place the
// patch was written to in this game, where they still hold it. When the save
// fails (no game, an unreadable page, a short read) nothing is written and the
// entry stays off; when the bytes cannot be put back the entry stays on: the
// row's red cross and the status line say why.
void swapEntry(Trainer& trainer, uint32_t key, ConfirmedAdress& entry, std::string& problem) {
    if (entry.active != 0) {
        const MemoryResult result = restorePatches(trainer, key);
        if (!succeeded(result)) {
            entry.reachable = 0;
            problem = notPutBack(result);
            return;
        }
        entry.active = 0;
        return;
    }
    const ExtendedEntry* extended = trainer.extendedOf(key);
    const MemoryResult result = writePatch(trainer, key, entry, extended != nullptr ? std::span(extended->original)
                                                                                    : std::span<const uint8_t>());
    if (!succeeded(result)) {
        entry.reachable = 0;
        if (result == MemoryResult::PatchDiffers) {
            problem = "по адресу записи не те байты, что ждёт трейнер (другая версия игры?)";
        } else if (result != MemoryResult::Failed && result != MemoryResult::ShortTransfer) {
            problem = codeWriteProblem(result);
        }
        return;
    }
    entry.active = 1;
}

// Switches an injection (or an entry's several patches) in or out, in the one
// game `session` is; see injectCave. The cave stays in the game when it goes out.
void switchUnit(TargetSession* session, bool ntFamily, uint32_t key, const ExtendedEntry& extended,
                std::string notPrepared, ConfirmedAdress& entry, std::string& problem) {
    if (entry.active != 0) {
        // Without a game the saves went with their process: nothing of ours is left anywhere.
        const MemoryResult result = session != nullptr ? removeCave(*session, ntFamily, key, extended) : MemoryResult::Done;
        if (!succeeded(result)) {
            entry.reachable = 0;
            problem = notPutBack(result);
            return;
        }
        entry.active = 0;
        return;
    }
    InjectionOutcome outcome;
    if (session != nullptr) {
        outcome = notPrepared.empty() ? injectCave(*session, ntFamily, key, extended)
                                      : InjectionOutcome{false, std::move(notPrepared)};
    }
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

// The keys a row's action acts on: its entry, and a group head's members.
std::vector<uint32_t> keysOf(Trainer& trainer, int row) {
    const uint32_t key = trainer.rowKey(row);
    if (key == 0) {
        return {};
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
    return keys;
}

} // namespace

void applyRowAction(Trainer& trainer, int row) {
    // The value box belongs to the user-interface thread: read it before taking the lock.
    const std::string text = trainer.valueBox != nullptr ? trainer.valueBox->text() : std::string();
    // One game for the whole action. A module that has gone since the last
    // pass is forgotten before anything is written into it.
    const std::shared_ptr<TargetSession> session = trainer.target();
    const bool nt = trainer.isNtFamily.load() != 0;
    if (session) {
        session->checkModules();
    }
    std::vector<uint32_t> keys;
    std::vector<bool> switchingOn; // by key: an injection to switch on
    {
        std::lock_guard lock(trainer.mutex);
        keys = keysOf(trainer, row);
        for (const uint32_t k : keys) {
            const ExtendedEntry* extended = trainer.extendedOf(k);
            switchingOn.push_back(extended != nullptr && extended->writesUnit() && trainer.entries.at(k).active == 0);
        }
    }
    if (keys.empty()) {
        return;
    }
    // Room for a cave is found without the lock: it may take thousands of region queries.
    std::vector<std::string> notPrepared(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        if (session && switchingOn[i]) {
            notPrepared[i] = prepareCave(*session, nt, keys[i], *trainer.extendedOf(keys[i]));
        }
    }

    std::string problem; // why a switch did nothing, for the status line
    {
        std::lock_guard lock(trainer.mutex);
        for (size_t i = 0; i < keys.size(); ++i) {
            const uint32_t k = keys[i];
            // A working copy, stored back whole once the action is done.
            ConfirmedAdress entry = trainer.entries.at(k);
            const ExtendedEntry* extended = trainer.extendedOf(k);
            if (extended != nullptr && extended->writesUnit()) {
                switchUnit(session.get(), nt, k, *extended, std::move(notPrepared[i]), entry, problem);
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
