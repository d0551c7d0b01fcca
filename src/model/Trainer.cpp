#include "model/Trainer.h"

#include "model/WindowServices.h"
#include "process/AddressPlaces.h"
#include "process/PageKnowledge.h"
#include "process/PlaceResolver.h"
#include "process/ProcessMemory.h"
#include "process/TargetModules.h"

#include <utility>

Trainer::Trainer() : emptyBlock_(senseScratch_.bytes) {}
Trainer::~Trainer() = default;

uint32_t Trainer::rowKey(int row) const {
    return row >= 0 && static_cast<size_t>(row) < rowKeys.size() ? rowKeys[static_cast<size_t>(row)] : 0;
}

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

void Trainer::setTarget(std::shared_ptr<ProcessMemory> process, std::shared_ptr<TargetModules> modules, uint32_t id,
                        std::string path, std::string name) {
    // A fresh resolver and page knowledge: nothing learnt of an earlier target carries over.
    std::shared_ptr<PlaceResolver> resolver;
    if (places && process) {
        resolver = std::make_shared<PlaceResolver>(places, std::move(modules));
    }
    std::shared_ptr<PageKnowledge> pages;
    if (process) {
        pages = std::make_shared<PageKnowledge>();
    }
    std::shared_ptr<ProcessMemory> previous;
    std::shared_ptr<PlaceResolver> previousResolver;
    std::shared_ptr<PageKnowledge> previousPages;
    {
        std::lock_guard lock(targetMutex_);
        processId_ = id;
        processPath_ = std::move(path);
        processName_ = std::move(name);
        previous = std::exchange(processHandle_, std::move(process));
        previousResolver = std::exchange(placeResolver_, std::move(resolver));
        previousPages = std::exchange(pageKnowledge_, std::move(pages));
    }
    // `previous` is released here, outside the lock: closing a handle may take a while.
}

void Trainer::clearTarget() {
    std::shared_ptr<ProcessMemory> previous;
    std::shared_ptr<PlaceResolver> previousResolver;
    std::shared_ptr<PageKnowledge> previousPages;
    {
        std::lock_guard lock(targetMutex_);
        previous = std::move(processHandle_);
        previousResolver = std::move(placeResolver_);
        previousPages = std::move(pageKnowledge_);
    }
}

std::shared_ptr<PlaceResolver> Trainer::placeResolver() const {
    std::lock_guard lock(targetMutex_);
    return placeResolver_;
}

std::pair<std::shared_ptr<ProcessMemory>, std::shared_ptr<PlaceResolver>> Trainer::target() const {
    std::lock_guard lock(targetMutex_);
    return {processHandle_, placeResolver_};
}

Trainer::MemoryTarget Trainer::memoryTarget() const {
    std::lock_guard lock(targetMutex_);
    return {processHandle_, placeResolver_, pageKnowledge_};
}

bool Trainer::refreshPlaces() {
    const auto [process, resolver] = target();
    if (!resolver) {
        return !places; // with places, no resolver means no target
    }
    return resolver->refresh(*process);
}

std::shared_ptr<ProcessMemory> Trainer::processHandle() const {
    std::lock_guard lock(targetMutex_);
    return processHandle_;
}

uint32_t Trainer::processId() const {
    std::lock_guard lock(targetMutex_);
    return processId_;
}

std::string Trainer::processPath() const {
    std::lock_guard lock(targetMutex_);
    return processPath_;
}

std::string Trainer::processName() const {
    std::lock_guard lock(targetMutex_);
    return processName_;
}
