#pragma once

// The one transfer between the trainer and the game that every entry's
// memory operation goes through, with the memory rules around it: the
// protection step, the pointer of an indirect entry, and the move itself.
#include "model/MemoryResult.h"
#include "process/PageKnowledge.h"
#include "process/ProcessMemory.h"
#include "process/ProtectionGuard.h"
#include "process/TargetSession.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

class ConfirmedAdress;

// Where a transfer happens: the page whose protection concerns it, and
// whether the bytes lie behind a 32-bit pointer stored there.
struct Where {
    uint64_t protectedAt = 0;
    bool indirect = false;
};

// Where a record's bytes go in `session`'s game: the fixed address (and its
// pointer), or the address its expression resolves to now. None when the
// expression does not resolve: then the game is touched nowhere.
[[nodiscard]] std::optional<Where> placeOf(const TargetSession& session, const ConfirmedAdress& record);

// The bytes of a record's value: the inline bytes its type moves, or its block.
[[nodiscard]] std::span<const std::byte> valueBytes(const ConfirmedAdress& record);

[[nodiscard]] inline MemoryResult transferResult(bool ok, size_t moved, size_t wanted) {
    if (!ok) {
        return MemoryResult::Failed;
    }
    return moved == wanted ? MemoryResult::Done : MemoryResult::ShortTransfer;
}

// Page protection is changed below 0x80000000 on every system and everywhere on
// the NT family; the shared high region of the 95/98/Me family is left alone.
[[nodiscard]] inline bool wantsProtection(uint64_t address, bool ntFamily) {
    return address < 0x80000000u || ntFamily;
}

// The address behind an indirect entry's 32-bit pointer (one level only);
// false when the pointer cannot be read.
[[nodiscard]] bool pointerAt(ProcessMemory& process, uint64_t at, uint64_t& address);

// The pointer step (for an indirect entry) and the move, with no protection
// change around them. `code`: the bytes may be code a game thread runs.
template <typename Move>
MemoryResult pointerAndMove(ProcessMemory& process, const Where& where, bool code, Move& move) {
    uint64_t address = where.protectedAt;
    if (where.indirect && !pointerAt(process, where.protectedAt, address)) {
        return MemoryResult::Failed;
    }
    return move(process, address, code);
}

// One transfer: `move(memory, address, code)` with the protection step around it.
//
// The protection step concerns the page of `where.protectedAt`. The first time
// that page is touched, the protection change tells what the page allowed
// before; once it is known to allow every access in `accesses` on the `size`
// bytes there, the change and its restore are left out, which moves the same
// bytes. A shortcut that fails or comes short forgets the page and the
// transfer is made again at once with the change around it, so a page the game
// has since closed still gets its bytes. `move` may therefore run twice.
//
// `code` tells the move whether the bytes may be code that a game thread runs:
// false only when their page is known not to be executable (the bytes behind
// an indirect entry's pointer lie on a page not looked at: they may be code).
template <typename Move>
MemoryResult transfer(TargetSession& session, const Where& where, bool ntFamily,
                      std::initializer_list<PageAccess> accesses, size_t size, Move&& move) {
    ProcessMemory& process = session.memory();
    if (!wantsProtection(where.protectedAt, ntFamily)) {
        return pointerAndMove(process, where, true, move);
    }
    // An indirect entry reads its pointer on the protected page; a write needs
    // it writable too, since the value may share that page.
    const size_t span = where.indirect ? 4 : size;
    PageKnowledge& pages = session.pages();
    if (std::ranges::all_of(accesses, [&](PageAccess a) { return pages.allows(where.protectedAt, span, a); })) {
        const bool code = where.indirect || !pages.knownData(where.protectedAt, span);
        const MemoryResult result = pointerAndMove(process, where, code, move);
        if (result == MemoryResult::Done) {
            return result;
        }
        pages.forget(where.protectedAt, span);
    }
    // The full sequence: for an indirect entry the change concerns the
    // pointer's page, and it comes before the pointer is read.
    const ProtectionGuard guard(process, where.protectedAt);
    const uint64_t last = where.protectedAt + (span == 0 ? 0 : span - 1);
    const bool pastPage = last >> PageKnowledge::kPageShift != where.protectedAt >> PageKnowledge::kPageShift;
    const bool code = where.indirect || !guard.changed() || PageKnowledge::executes(guard.previous()) ||
                      (pastPage && !pages.knownData(last, 1));
    const MemoryResult result = pointerAndMove(process, where, code, move);
    if (result == MemoryResult::Done && guard.changed()) {
        pages.learn(where.protectedAt, guard.previous());
    }
    return result;
}
