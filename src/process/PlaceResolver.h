#pragma once

#include "process/AddressPlaces.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class ProcessMemory;
class TargetModules;

// Why a place has no address at the moment.
enum class PlaceFailure : uint8_t {
    None,
    ModuleAbsent,      // the module is not loaded (yet)
    PatternAbsent,     // the pattern was not found in its module's image (yet)
    UnreadablePointer, // a pointer of the chain cannot be read
    NullPointer,       // a pointer of the chain holds 0
    SymbolAbsent,      // the symbol has no address in this target (yet)
};

struct PlaceResult {
    uint64_t address = 0;
    PlaceFailure failure = PlaceFailure::None;
    uint32_t slot = 0;      // ModuleAbsent, PatternAbsent, SymbolAbsent: the module, pattern or symbol slot
    uint32_t level = 0;     // pointer failures: 1 for the innermost [ ], counting outwards
    uint64_t pointerAt = 0; // pointer failures: where the pointer was read

    [[nodiscard]] bool ok() const { return failure == PlaceFailure::None; }
};

// The address places of a trainer as one attached target resolves them.
// Module bases and pattern matches are looked up by refresh() and kept until
// the target goes (a new target gets a new resolver); pointer chains are
// followed anew by every resolve(), since the objects they reach move.
//
// resolve() takes no lock (the cached results are atomics), so it runs under
// the model's lock on any thread. refresh() reads the target's module list
// and scans module images; it is serialised by a lock of its own and runs
// outside the model's lock (the watcher at attach, the hotkey thread before
// each sensing pass).
class PlaceResolver {
public:
    // `modules` may be null: then no module or pattern ever resolves.
    PlaceResolver(std::shared_ptr<const AddressPlaces> places, std::shared_ptr<TargetModules> modules);
    ~PlaceResolver();
    PlaceResolver(const PlaceResolver&) = delete;
    PlaceResolver& operator=(const PlaceResolver&) = delete;

    // Looks up what is still unresolved; true when everything is resolved now.
    // A pattern not found in an unchanged module is searched again only every
    // few calls (1, 2, 4, then every 8), so that a missing pattern costs little.
    bool refresh(ProcessMemory& memory);
    [[nodiscard]] bool resolved() const { return resolved_.load(std::memory_order_acquire); }

    // The address of `place` (1 to places.size()) now, reading the pointers of its chain through `memory`.
    [[nodiscard]] PlaceResult resolve(uint32_t place, ProcessMemory& memory) const;

    [[nodiscard]] unsigned pointerBytes() const { return pointerBytes_; }
    [[nodiscard]] const AddressPlaces& places() const { return *places_; }
    // The base of module slot `slot`, 0 while it is not found.
    [[nodiscard]] uint64_t moduleBase(uint32_t slot) const;
    // The match of pattern slot `slot`, 0 while it is not found.
    [[nodiscard]] uint64_t patternMatch(uint32_t slot) const;

private:
    struct PatternSearch {
        uint64_t moduleBase = 0; // the module image the last search covered
        uint64_t moduleSize = 0;
        uint32_t wait = 0;       // refreshes to skip before searching the same image again
        uint32_t nextWait = 1;
    };

    // Both under refreshMutex_.
    void findModules();
    void searchPattern(uint32_t slot, ProcessMemory& memory);

    std::shared_ptr<const AddressPlaces> places_;
    std::shared_ptr<TargetModules> modules_;
    unsigned pointerBytes_;
    uint64_t mask_;

    std::unique_ptr<std::atomic<uint64_t>[]> moduleBases_;   // by module slot; 0 = not found
    std::unique_ptr<std::atomic<uint64_t>[]> patternMatches_; // by pattern slot; 0 = not found
    std::atomic<bool> resolved_{false};

    std::mutex refreshMutex_; // serialises refresh() and guards the members below
    std::vector<uint64_t> moduleSizes_;
    std::vector<PatternSearch> searches_;
};
