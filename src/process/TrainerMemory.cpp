// Trainer::writeMemory and Trainer::readMemory, and the patches of Swap
// entries: one entry's bytes between the trainer and the attached game.
#include "model/Trainer.h"
#include "process/PageKnowledge.h"
#include "process/PlaceResolver.h"
#include "process/ProcessMemory.h"
#include "process/TargetSession.h"
#include "process/TrainerPatches.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kPageExecuteReadWrite = 0x40;
constexpr uint64_t kHighAddresses = 0x80000000u;
constexpr int32_t kFailed = 0;
constexpr int32_t kShortTransfer = -10;
constexpr int32_t kDone = 1;
static_assert(kPatchDiffers != kFailed && kPatchDiffers != kShortTransfer && kPatchDiffers != kDone);

// Page protection is changed below 0x80000000 on every system and everywhere on
// the NT family; the shared high region of the 95/98/Me family is left alone.
bool wantsProtection(uint64_t address, bool ntFamily) {
    return address < kHighAddresses || ntFamily;
}

// Changes the protection of the page of `address` for the life of the guard
// and puts the previous one back afterwards, when the change succeeded.
class ProtectionGuard {
public:
    ProtectionGuard(ProcessMemory& process, uint64_t address) : process_(process), address_(address) {
        changed_ = process_.protect(address_, kPageExecuteReadWrite, previous_);
    }
    ~ProtectionGuard() {
        if (changed_) {
            uint32_t scratch = 0;
            (void)process_.protect(address_, previous_, scratch);
        }
    }
    ProtectionGuard(const ProtectionGuard&) = delete;
    ProtectionGuard& operator=(const ProtectionGuard&) = delete;

    [[nodiscard]] bool changed() const { return changed_; }
    [[nodiscard]] uint32_t previous() const { return previous_; }

private:
    ProcessMemory& process_;
    uint64_t address_;
    uint32_t previous_ = 0;
    bool changed_ = false;
};

// The place to transfer at for a fixed address: the entry's address, or for an
// indirect entry the 32-bit pointer stored there (one level only). False when
// the pointer cannot be read.
bool indirectAddress(ProcessMemory& process, uint32_t entryAddress, bool indirect, uint64_t& address) {
    address = entryAddress;
    if (!indirect) {
        return true;
    }
    std::array<std::byte, 4> pointer{};
    size_t moved = 0;
    if (!process.read(entryAddress, pointer, moved)) {
        return false;
    }
    address = static_cast<uint64_t>(pointer[0]) | static_cast<uint64_t>(pointer[1]) << 8 |
              static_cast<uint64_t>(pointer[2]) << 16 | static_cast<uint64_t>(pointer[3]) << 24;
    return true;
}

int32_t transferResult(bool ok, size_t moved, size_t wanted) {
    if (!ok) {
        return kFailed;
    }
    return moved == wanted ? kDone : kShortTransfer;
}

bool succeeded(int32_t result) {
    return result != kFailed && result != kShortTransfer;
}

// Where a transfer happens: the page whose protection concerns it, and
// whether the bytes lie behind a 32-bit pointer stored there.
struct Where {
    uint64_t protectedAt = 0;
    bool indirect = false;
};

// Where a record's bytes go in `session`'s game: the fixed address (and its
// pointer), or the address its expression resolves to now. None when the
// expression does not resolve: then the game is touched nowhere.
std::optional<Where> placeOf(const TargetSession& session, const ConfirmedAdress& record) {
    if (record.place == 0) {
        return Where{record.address, record.indirect()};
    }
    const PlaceResolver* resolver = session.resolver();
    if (resolver == nullptr || record.place > resolver->places().size()) {
        return std::nullopt;
    }
    const PlaceResult place = resolver->resolve(record.place, session.memory(), &session.pages());
    if (!place.ok()) {
        return std::nullopt;
    }
    return Where{place.address, false};
}

// The pointer step (for an indirect entry) and the move, with no protection
// change around them.
template <typename Move>
int32_t pointerAndMove(ProcessMemory& process, const Where& where, Move& move) {
    uint64_t address = where.protectedAt;
    if (where.indirect && !indirectAddress(process, static_cast<uint32_t>(where.protectedAt), true, address)) {
        return kFailed;
    }
    return move(process, address);
}

// One transfer between the trainer and the game: the protection step, the
// pointer of an indirect entry and the move itself, in the order the memory
// rules give.
//
// The protection step concerns the page of `where.protectedAt`. The first time
// that page is touched, the protection change tells what the page allowed
// before; once it is known to allow every access in `accesses` on the `size`
// bytes there, the change and its restore are left out, which moves the same
// bytes. A shortcut that fails or comes short forgets the page and the
// transfer is made again at once with the change around it, so a page the game
// has since closed still gets its bytes. `move` may therefore run twice.
template <typename Move>
int32_t transfer(TargetSession& session, const Where& where, bool ntFamily, std::initializer_list<PageAccess> accesses,
                 size_t size, Move&& move) {
    ProcessMemory& process = session.memory();
    if (!wantsProtection(where.protectedAt, ntFamily)) {
        return pointerAndMove(process, where, move);
    }
    // An indirect entry reads its pointer on the protected page; a write needs
    // it writable too, since the value may share that page.
    const size_t span = where.indirect ? 4 : size;
    PageKnowledge& pages = session.pages();
    if (std::ranges::all_of(accesses, [&](PageAccess a) { return pages.allows(where.protectedAt, span, a); })) {
        const int32_t result = pointerAndMove(process, where, move);
        if (result == kDone) {
            return result;
        }
        pages.forget(where.protectedAt, span);
    }
    // The full sequence: for an indirect entry the change concerns the
    // pointer's page, and it comes before the pointer is read.
    const ProtectionGuard guard(process, where.protectedAt);
    const int32_t result = pointerAndMove(process, where, move);
    if (result == kDone && guard.changed()) {
        pages.learn(where.protectedAt, guard.previous());
    }
    return result;
}

std::span<const std::byte> valueBytes(const ConfirmedAdress& record) {
    if (holdsBytes(record.valueType)) {
        return std::as_const(*record.bytes).bytes();
    }
    return std::as_bytes(std::span(record.value)).first(inlineValueWidth(record.valueType));
}

} // namespace

int32_t Trainer::writeMemory(const ConfirmedAdress& record) {
    // One session for the whole call: a game that exits meanwhile closes only after it.
    const std::shared_ptr<TargetSession> session = target();
    if (!session) {
        return kFailed;
    }
    // An expression resolves first: the page made writable is the one
    // written, and a place that does not resolve is touched nowhere.
    const std::optional<Where> where = placeOf(*session, record);
    if (!where) {
        return kFailed;
    }
    const std::span<const std::byte> bytes = valueBytes(record);
    return transfer(*session, *where, isNtFamily.load() != 0, {PageAccess::Write}, bytes.size(),
                    [&](ProcessMemory& memory, uint64_t address) {
        size_t moved = 0;
        const bool ok = memory.write(address, bytes, moved);
        return transferResult(ok, moved, bytes.size());
    });
}

int32_t Trainer::readMemory(const ConfirmedAdress& source, ConfirmedAdress& destination) {
    const std::shared_ptr<TargetSession> session = target();
    if (!session) {
        return kFailed;
    }
    // Take the source's place before the destination changes: they may be one record.
    const std::optional<Where> where = placeOf(*session, source);
    if (!where) {
        return kFailed;
    }
    const uint8_t valueType = source.valueType;

    std::span<std::byte> bytes;
    if (holdsBytes(valueType)) {
        destination.makeBytesPrivate();
        bytes = destination.bytes->bytes();
    } else {
        bytes = std::as_writable_bytes(std::span(destination.value)).first(inlineValueWidth(valueType));
    }
    return transfer(*session, *where, isNtFamily.load() != 0, {PageAccess::Read}, bytes.size(),
                    [&](ProcessMemory& memory, uint64_t address) {
        size_t moved = 0;
        const bool ok = memory.read(address, bytes, moved);
        return transferResult(ok, moved, bytes.size());
    });
}

namespace {

// Saves the game's bytes at `address` (once per place) and writes `patch`
// there; see writePatch for `expected`.
int32_t patchAt(TargetSession& session, bool ntFamily, uint32_t key, const Where& where,
                std::span<const std::byte> patch, std::span<const uint8_t> expected, bool code) {
    PatchSaves& saves = session.saves();
    std::vector<std::byte> original(patch.size());
    return transfer(session, where, ntFamily, {PageAccess::Read, PageAccess::Write}, patch.size(),
                    [&](ProcessMemory& memory, uint64_t address) {
        // The game's bytes are saved before the first patch at this place in
        // this process; what cannot be saved is not patched.
        bool added = false;
        if (!saves.has(key, address)) {
            size_t read = 0;
            if (!memory.read(address, original, read) || read != original.size()) {
                return kFailed;
            }
            if (!expected.empty()) {
                const auto found = std::as_bytes(std::span(expected));
                if (std::ranges::equal(original, patch)) {
                    // Our patch, left in by a trainer that ran before: the game's bytes are the expected ones.
                    return saves.add(key, address, found, patch) ? kDone : kFailed;
                }
                if (!std::ranges::equal(original, found)) {
                    return kPatchDiffers;
                }
            }
            added = saves.add(key, address, original, patch);
        }
        size_t moved = 0;
        const bool ok = memory.write(address, patch, moved);
        const int32_t result = transferResult(ok, moved, patch.size());
        if (result != kDone && added) {
            // A patch that did not go in whole is taken out again, and a later one saves afresh.
            if (moved != 0) {
                (void)memory.write(address, original, moved);
            }
            saves.drop(key, address);
        }
        if (code && moved != 0) {
            memory.flushInstructions(address, moved);
        }
        return result;
    });
}

} // namespace

int32_t writePatch(Trainer& trainer, uint32_t key, const ConfirmedAdress& entry, std::span<const uint8_t> expected) {
    const std::shared_ptr<TargetSession> session = trainer.target();
    if (!session) {
        return kFailed;
    }
    const std::optional<Where> where = placeOf(*session, entry);
    if (!where) {
        return kFailed;
    }
    const std::span<const std::byte> patch = valueBytes(entry);
    // Expected bytes of another length than the patch say nothing about it.
    if (expected.size() != patch.size()) {
        expected = {};
    }
    return patchAt(*session, trainer.isNtFamily.load() != 0, key, *where, patch, expected, false);
}

int32_t writeCodePatch(TargetSession& session, bool ntFamily, uint32_t key, uint64_t address,
                       std::span<const std::byte> patch, std::span<const uint8_t> expected) {
    return patchAt(session, ntFamily, key, Where{address, false}, patch, expected, true);
}

int32_t readAt(TargetSession& session, bool ntFamily, uint64_t address, std::span<std::byte> out) {
    return transfer(session, Where{address, false}, ntFamily, {PageAccess::Read}, out.size(),
                    [&](ProcessMemory& memory, uint64_t at) {
        size_t moved = 0;
        const bool ok = memory.read(at, out, moved);
        return transferResult(ok, moved, out.size());
    });
}

int32_t writeAt(TargetSession& session, bool ntFamily, uint64_t address, std::span<const std::byte> in) {
    return transfer(session, Where{address, false}, ntFamily, {PageAccess::Write}, in.size(),
                    [&](ProcessMemory& memory, uint64_t at) {
        size_t moved = 0;
        const bool ok = memory.write(at, in, moved);
        return transferResult(ok, moved, in.size());
    });
}

int32_t restorePatches(Trainer& trainer, uint32_t key, bool code) {
    const std::shared_ptr<TargetSession> session = trainer.target();
    if (!session) {
        return kDone; // the saves went with their process: nothing of ours is left anywhere
    }
    std::vector<PatchSaves::Save> unrestored;
    for (PatchSaves::Save& save : session->saves().take(key)) {
        std::vector<std::byte> now(save.patch.size());
        bool readable = true;
        const int32_t result = transfer(
            *session, Where{save.address, false}, trainer.isNtFamily.load() != 0, {PageAccess::Read, PageAccess::Write},
            save.patch.size(), [&](ProcessMemory& memory, uint64_t address) {
            size_t moved = 0;
            readable = memory.read(address, now, moved) && moved == now.size();
            if (!readable) {
                return kFailed; // tried again with the protection lifted, then taken as gone
            }
            // The place no longer holds our patch: the game has put its own bytes there.
            if (now != save.patch || save.original == save.patch) {
                return kDone;
            }
            const bool ok = memory.write(address, save.original, moved);
            if (code && moved != 0) {
                memory.flushInstructions(address, moved);
            }
            return transferResult(ok, moved, save.original.size());
        });
        // A place that cannot be read even so is gone (the game freed it): nothing of ours is there.
        if (!succeeded(result) && readable) {
            unrestored.push_back(std::move(save));
        }
    }
    const bool all = unrestored.empty();
    if (!all) {
        session->saves().putBack(std::move(unrestored));
    }
    return all ? kDone : kFailed;
}
