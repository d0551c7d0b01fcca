/*
 * Holds the trainer's lookups by row and entry key, its error display and the shared target
 * session, which is swapped and copied under targetMutex_.
 */
#include "model/Trainer.h"

#include "model/WindowServices.h"

#include <utility>

Trainer::Trainer() : emptyBlock_(senseScratch_.bytes) {}
Trainer::~Trainer() = default;

uint32_t Trainer::rowKey(int row) const {
    return row >= 0 && static_cast<size_t>(row) < rowKeys.size() ? rowKeys[static_cast<size_t>(row)] : 0;
}

// The slot must also carry the entry's key; a slot number left over from another entry gives null.
ConfirmedAdress* Trainer::backupSlotOf(uint32_t key, const ConfirmedAdress& entry) {
    const auto slot = static_cast<size_t>(entry.backupSlot);
    if (entry.backupSlot < 0 || slot >= backups.size() || backupKeys[slot] != key) {
        return nullptr;
    }
    return &backups[slot];
}

void Trainer::showError(std::string_view text, std::string_view caption) {
    if (ownerWindow != nullptr) {
        ownerWindow->show(text, caption, MessageIcon::Error);
    }
}

void Trainer::setTarget(std::shared_ptr<TargetSession> session) {
    {
        std::lock_guard lock(targetMutex_);
        session.swap(target_);
    }
    // The previous session is released here, outside the lock: closing a handle may take a while.
}

void Trainer::clearTarget() { setTarget(nullptr); }

// Returns a counted reference, so a session stays alive for its user even if setTarget replaces it
// meanwhile.
std::shared_ptr<TargetSession> Trainer::target() const {
    std::lock_guard lock(targetMutex_);
    return target_;
}
