// The patches of Swap entries: the game's bytes saved at each place before
// the first patch there, and put back at switch-off.
#include "process/TrainerPatches.h"

#include "model/Trainer.h"
#include "process/HeldThreads.h"
#include "process/MemoryTransfer.h"
#include "process/PatchSaves.h"
#include "process/TargetSession.h"

#include <algorithm>
#include <vector>

namespace {

// Saves the game's bytes at `address` (once per place) and writes `patch`
// there; see writePatch for `expected`. With `code`, the game's threads are
// held by the caller and the bytes found are compared with the save as well.
class PatchWrite {
public:
    PatchWrite(PatchSaves& saves, uint32_t key, std::span<const std::byte> patch, std::span<const uint8_t> expected)
        : saves_(saves), key_(key), patch_(patch), expected_(std::as_bytes(expected)), found_(patch.size()) {}

    // Code that holds the patch already is not written again: one read, no hold.
    [[nodiscard]] bool inAlready(ProcessMemory& memory, uint64_t address) {
        return saves_.has(key_, address) && readWhole(memory, address, found_) && std::ranges::equal(found_, patch_);
    }

    MemoryResult write(ProcessMemory& memory, uint64_t address, bool code) {
        const bool saved = saves_.has(key_, address);
        // The game's bytes are saved before the first patch at this place in
        // this process; what cannot be saved is not patched.
        if ((!saved || code) && !readWhole(memory, address, found_)) {
            return MemoryResult::Failed;
        }
        const bool patchIn = std::ranges::equal(found_, patch_);
        if (!saved && !expected_.empty()) {
            if (patchIn) {
                // Our patch, left in by a trainer that ran before: the game's bytes are the expected ones.
                return saves_.add(key_, address, expected_, patch_) ? MemoryResult::Done : MemoryResult::Failed;
            }
            if (!std::ranges::equal(found_, expected_)) {
                return MemoryResult::PatchDiffers;
            }
        } else if (!saved && patchIn) {
            // In already, and nothing tells what it replaced: it is not taken for the game's bytes.
            return saves_.add(key_, address, found_, patch_, false) ? MemoryResult::Done : MemoryResult::Failed;
        } else if (saved && code) {
            // Code is rewritten only over the game's own bytes: anything else there is another's change.
            const auto save = saves_.at(key_, address);
            if (patchIn) {
                return MemoryResult::Done;
            }
            if (!save || !save->known || !std::ranges::equal(found_, save->original)) {
                return MemoryResult::PatchDiffers;
            }
        }
        const bool added = !saved && saves_.add(key_, address, found_, patch_);
        size_t moved = 0;
        const bool ok = memory.write(address, patch_, moved);
        const MemoryResult result = transferResult(ok, moved, patch_.size());
        if (result != MemoryResult::Done && added) {
            // A patch that did not go in whole is taken out again, and a later one saves afresh.
            if (moved != 0) {
                (void)memory.write(address, found_, moved);
            }
            saves_.drop(key_, address);
        }
        if (code && moved != 0) {
            memory.flushInstructions(address, moved);
        }
        return result;
    }

private:
    PatchSaves& saves_;
    uint32_t key_;
    std::span<const std::byte> patch_;
    std::span<const std::byte> expected_;
    std::vector<std::byte> found_;
};

// Puts one save back; `readable` tells whether the place could still be read.
MemoryResult restoreSave(TargetSession& session, bool ntFamily, const PatchSaves::Save& save, bool& readable) {
    std::vector<std::byte> now(save.patch.size());
    const auto putBack = [&](ProcessMemory& memory, uint64_t address, bool code) {
        readable = readWhole(memory, address, now);
        if (!readable) {
            return MemoryResult::Failed; // tried again with the protection lifted, then taken as gone
        }
        // The place no longer holds our patch: the game has put its own bytes there.
        if (now != save.patch) {
            return MemoryResult::Done;
        }
        if (!save.known) {
            return MemoryResult::BytesUnknown;
        }
        size_t moved = 0;
        const bool ok = memory.write(address, save.original, moved);
        if (code && moved != 0) {
            memory.flushInstructions(address, moved);
        }
        return transferResult(ok, moved, save.original.size());
    };
    return transfer(session, Where{save.address, false}, ntFamily, {PageAccess::Read, PageAccess::Write},
                    save.patch.size(), [&](ProcessMemory& memory, uint64_t address, bool code) {
        if (!code) {
            return putBack(memory, address, false);
        }
        // A look first, so that a place that is not ours never holds the game.
        readable = readWhole(memory, address, now);
        if (!readable) {
            return MemoryResult::Failed;
        }
        if (now != save.patch) {
            return MemoryResult::Done;
        }
        if (!save.known) {
            return MemoryResult::BytesUnknown;
        }
        const CodeRange range{address, save.patch.size()};
        const HeldThreads held(session.threads(), std::span(&range, 1), session.patience());
        if (!succeeded(held.result())) {
            return held.result();
        }
        return putBack(memory, address, true);
    });
}

} // namespace

MemoryResult writePatch(Trainer& trainer, uint32_t key, const ConfirmedAdress& entry, std::span<const uint8_t> expected) {
    const std::shared_ptr<TargetSession> session = trainer.target();
    if (!session) {
        return MemoryResult::Failed;
    }
    const std::optional<Where> where = placeOf(*session, entry);
    if (!where) {
        return MemoryResult::Failed;
    }
    const std::span<const std::byte> patch = valueBytes(entry);
    // Expected bytes of another length than the patch say nothing about it.
    if (expected.size() != patch.size()) {
        expected = {};
    }
    PatchWrite write(session->saves(), key, patch, expected);
    return transfer(*session, *where, trainer.isNtFamily.load() != 0, {PageAccess::Read, PageAccess::Write},
                    patch.size(), [&](ProcessMemory& memory, uint64_t address, bool code) {
        if (!code) {
            return write.write(memory, address, false);
        }
        if (write.inAlready(memory, address)) {
            return MemoryResult::Done;
        }
        const CodeRange range{address, patch.size()};
        const HeldThreads held(session->threads(), std::span(&range, 1), session->patience());
        if (!succeeded(held.result())) {
            return held.result();
        }
        return write.write(memory, address, true);
    });
}

MemoryResult restorePatches(Trainer& trainer, uint32_t key) {
    const std::shared_ptr<TargetSession> session = trainer.target();
    if (!session) {
        return MemoryResult::Done; // the saves went with their process: nothing of ours is left anywhere
    }
    std::vector<PatchSaves::Save> unrestored;
    bool unknown = false;
    for (PatchSaves::Save& save : session->saves().take(key)) {
        bool readable = true;
        const MemoryResult result = restoreSave(*session, trainer.isNtFamily.load() != 0, save, readable);
        unknown = unknown || result == MemoryResult::BytesUnknown;
        // A place that cannot be read even so is gone (the game freed it): nothing of ours is there.
        if (!succeeded(result) && readable) {
            unrestored.push_back(std::move(save));
        }
    }
    if (unrestored.empty()) {
        return MemoryResult::Done;
    }
    session->saves().putBack(std::move(unrestored));
    return unknown ? MemoryResult::BytesUnknown : MemoryResult::Failed;
}
