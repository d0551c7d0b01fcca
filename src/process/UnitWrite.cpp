#include "process/UnitWrite.h"

#include "process/HeldThreads.h"
#include "process/MemoryTransfer.h"
#include "process/PatchSaves.h"
#include "process/TargetSession.h"
#include "process/TrainerPatches.h"

#include <algorithm>
#include <vector>

namespace {

// The pages of every place opened for writing, each once, and put back as
// they were when it goes.
class OpenedPages {
public:
    OpenedPages(TargetSession& session, bool ntFamily, std::span<const UnitPlace> places) : memory_(session.memory()) {
        for (const UnitPlace& p : places) {
            const uint64_t last = p.address + (p.bytes.empty() ? 0 : p.bytes.size() - 1);
            for (uint64_t page = p.address >> PageKnowledge::kPageShift; page <= last >> PageKnowledge::kPageShift;
                 ++page) {
                const uint64_t at = std::max(p.address, page << PageKnowledge::kPageShift);
                if (wantsProtection(at, ntFamily) && !opened(page)) {
                    open(session, at);
                }
            }
        }
    }
    ~OpenedPages() {
        for (size_t i = opened_.size(); i-- > 0;) {
            if (opened_[i].changed) {
                uint32_t scratch = 0;
                (void)memory_.protect(opened_[i].at, opened_[i].previous, scratch);
            }
        }
    }
    OpenedPages(const OpenedPages&) = delete;
    OpenedPages& operator=(const OpenedPages&) = delete;

private:
    struct Page {
        uint64_t at = 0;
        uint32_t previous = 0;
        bool changed = false;
    };
    [[nodiscard]] bool opened(uint64_t page) const {
        for (const Page& p : opened_) {
            if (p.at >> PageKnowledge::kPageShift == page) {
                return true;
            }
        }
        return false;
    }
    void open(TargetSession& session, uint64_t at) {
        Page page{at, 0, false};
        page.changed = memory_.protect(at, ProtectionGuard::kExecuteReadWrite, page.previous);
        if (page.changed) {
            session.pages().learn(at, page.previous);
        }
        opened_.push_back(page); // a page whose change was refused is looked at once all the same
    }

    ProcessMemory& memory_;
    std::vector<Page> opened_;
};

// Gives places [0, count) their `now` bytes back; `partial` bytes of place
// `count` went in too.
void undo(ProcessMemory& memory, std::span<const UnitPlace> places, size_t count, size_t partial) {
    size_t moved = 0;
    if (partial != 0) {
        (void)memory.write(places[count].address, places[count].now.first(partial), moved);
        memory.flushInstructions(places[count].address, partial);
    }
    for (size_t i = count; i-- > 0;) {
        (void)memory.write(places[i].address, places[i].now, moved);
        memory.flushInstructions(places[i].address, places[i].now.size());
    }
}

} // namespace

UnitResult writeUnit(TargetSession& session, bool ntFamily, std::span<const UnitPlace> places) {
    if (places.empty()) {
        return {};
    }
    ProcessMemory& memory = session.memory();
    // Protection first: under Wine a change in another process is made by one
    // of its threads, which must not be held then.
    const OpenedPages opened(session, ntFamily, places);
    std::vector<CodeRange> ranges;
    for (const UnitPlace& p : places) {
        ranges.push_back({p.address, p.bytes.size()});
    }
    const HeldThreads held(session.threads(), ranges, session.patience());
    if (!succeeded(held.result())) {
        return {held.result(), 0};
    }
    std::vector<std::byte> found;
    for (size_t i = 0; i < places.size(); ++i) {
        found.resize(places[i].now.size());
        if (!readWhole(memory, places[i].address, found)) {
            return {MemoryResult::Failed, i};
        }
        if (!std::ranges::equal(found, places[i].now)) {
            return {MemoryResult::PatchDiffers, i};
        }
    }
    for (size_t i = 0; i < places.size(); ++i) {
        size_t moved = 0;
        const bool ok = memory.write(places[i].address, places[i].bytes, moved);
        const MemoryResult result = transferResult(ok, moved, places[i].bytes.size());
        if (result != MemoryResult::Done) {
            undo(memory, places, i, moved);
            return {result, i};
        }
        memory.flushInstructions(places[i].address, moved);
    }
    return {};
}

MemoryResult restoreUnit(TargetSession& session, bool ntFamily, uint32_t key) {
    PatchSaves& saves = session.saves();
    std::vector<PatchSaves::Save> taken = saves.take(key);
    std::vector<PatchSaves::Save> ours;
    std::vector<std::byte> now;
    for (PatchSaves::Save& save : taken) {
        now.resize(save.patch.size());
        // A place that cannot be read even with its protection lifted is gone
        // (the game freed it); one that holds other bytes is the game's again.
        if (succeeded(readAt(session, ntFamily, save.address, now)) && now == save.patch) {
            ours.push_back(std::move(save));
        }
    }
    if (std::ranges::any_of(ours, [](const PatchSaves::Save& save) { return !save.known; })) {
        saves.putBack(std::move(ours));
        return MemoryResult::BytesUnknown;
    }
    std::vector<UnitPlace> places;
    for (const PatchSaves::Save& save : ours) {
        places.push_back({save.address, save.patch, save.original});
    }
    const UnitResult written = writeUnit(session, ntFamily, places);
    if (written.result != MemoryResult::Done) {
        saves.putBack(std::move(ours));
    }
    return written.result;
}
