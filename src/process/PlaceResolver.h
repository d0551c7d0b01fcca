#pragma once

#include "process/AddressPlaces.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

class PageKnowledge;
class ProcessMemory;
struct MemoryRegion;
class SessionCaves;
class TargetModules;
struct TargetModule;

// Why a place has no address at the moment.
enum class PlaceFailure : uint8_t {
    None,
    ModuleAbsent,      // the module is not loaded (yet, or any more)
    PatternAbsent,     // the pattern was not found in its module's image (yet)
    UnreadablePointer, // a pointer of the chain cannot be read
    NullPointer,       // a pointer of the chain holds 0 (an index may)
    GuardedPointer,    // a pointer of the chain lies on a guard page: reading it would spring the game's trap
    OutOfRange,        // a number, a sum or an index times its factor does not fit the game's pointers (or falls below 0)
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

// How refresh() treats a refresh already running on another thread.
enum class RefreshWait : uint8_t {
    Wait, // wait for it, then look (the watcher at attach)
    Skip, // do nothing this time (the passes: they never wait behind a scan)
};

// The address places of a trainer as one attached target resolves them.
// Module bases and pattern matches are looked up by refresh() and kept while
// they hold: checkModules() looks at each cached base's region, and a module
// that has gone (unloaded, or loaded again elsewhere) is forgotten with its
// patterns and looked up again. Pointer chains are followed anew by every
// resolve(), since the objects they reach move.
//
// resolve() takes no lock (the cached results are atomics), so it runs under
// the model's lock on any thread. refresh() reads the target's module list,
// regions and images; refreshes are serialised by a lock of their own, run
// outside the model's lock, and only the watcher's refresh at attach ever
// waits for that lock: the passes skip their turn when it is taken.
// checkModules() and a refresh's publishing of what it found share a second,
// short lock (a few region queries and reads), so what a check forgets is
// never brought back by a scan of the image that has gone.
class PlaceResolver {
public:
    // What one search of the whole process reads at most: far more than the
    // code of any game, little enough that a search under Wine takes seconds,
    // not minutes.
    static constexpr uint64_t kProcessScanBytes = uint64_t{1} << 30;

    // `modules` may be null: then no module or pattern ever resolves.
    // `pointerBytes` is the target's pointer size, 4 or 8. `symbols` gives the
    // symbols their addresses (the slots of the caves placed in this target);
    // null, or a symbol it does not know, leaves a place that names one unresolved.
    PlaceResolver(std::shared_ptr<const AddressPlaces> places, std::shared_ptr<TargetModules> modules,
                  unsigned pointerBytes, const SessionCaves* symbols = nullptr);
    ~PlaceResolver();
    PlaceResolver(const PlaceResolver&) = delete;
    PlaceResolver& operator=(const PlaceResolver&) = delete;

    // Looks up what is still unresolved; true when everything is resolved now.
    // The module list is taken again only every few calls while a module is
    // missing (1, 2, 4, then every 8), and so is a pattern not found in an
    // unchanged image: what is missing for good costs little. A pattern of the
    // whole process (aob(*, ...)) reads up to kProcessScanBytes a search and
    // waits longer when it is not found (1, 2, 4, ... then every 64 calls):
    // code compiled at run time appears late, but a search is costly. A stop
    // request ends a pattern search between two reads.
    bool refresh(ProcessMemory& memory, const std::stop_token& stop = {}, RefreshWait wait = RefreshWait::Wait);
    // Forgets every cached module base whose region no longer holds that
    // module's image, and the patterns found in it, and every match of the
    // whole process whose region has gone, may no longer be read, or no longer
    // holds the pattern's fixed bytes (memory freed and allocated again): one
    // region query per found module, and a query and one small read per such
    // match, no module list. It has a short lock of its own, which a refresh
    // takes only to publish what it found, so it never waits behind a scan:
    // the passes and every row action run it before they write.
    void checkModules(ProcessMemory& memory);
    [[nodiscard]] bool resolved() const { return resolved_.load(std::memory_order_acquire); }

    // The address of `place` (1 to places.size()) now, reading the pointers of
    // its chain through `memory`. A pointer on a page not known in `pages` (may
    // be null) is read only after a look at its region: a guard page is never read.
    [[nodiscard]] PlaceResult resolve(uint32_t place, ProcessMemory& memory, PageKnowledge* pages = nullptr) const;

    [[nodiscard]] unsigned pointerBytes() const { return pointerBytes_; }
    [[nodiscard]] const AddressPlaces& places() const { return *places_; }
    // The base of module slot `slot`, 0 while it is not found.
    [[nodiscard]] uint64_t moduleBase(uint32_t slot) const;
    // The match of pattern slot `slot`, 0 while it is not found.
    [[nodiscard]] uint64_t patternMatch(uint32_t slot) const;

    // Whether a region's pages are committed and may be read.
    [[nodiscard]] static bool readableRegion(const MemoryRegion& region);

private:
    // Refreshes to skip before looking again, doubling up to a limit.
    struct Backoff {
        uint32_t wait = 0;
        uint32_t nextWait = 1;
        // True when it is time to look; counts a skipped turn otherwise.
        bool due();
        void missed(uint32_t longest);
        void reset() { *this = Backoff{}; }
    };
    struct PatternSearch {
        uint64_t moduleBase = 0; // the module image the last search covered
        uint64_t moduleSize = 0;
        Backoff backoff;
    };

    // All under refreshMutex_.
    bool refreshLocked(ProcessMemory& memory, const std::stop_token& stop);
    void findModules();
    void searchPattern(uint32_t slot, ProcessMemory& memory, const std::stop_token& stop);
    void searchProcess(uint32_t slot, ProcessMemory& memory, const std::stop_token& stop);
    [[nodiscard]] bool ownModule(const TargetModule& module) const;
    // Reads the pointer at `at`; false (with `result` filled) when it cannot be had.
    // An index may be 0; a pointer may not.
    bool readPointer(ProcessMemory& memory, PageKnowledge* pages, uint64_t at, uint32_t level, bool index,
                     uint64_t& pointer, PlaceResult& result) const;

    std::shared_ptr<const AddressPlaces> places_;
    std::shared_ptr<TargetModules> modules_;
    const SessionCaves* symbols_;
    unsigned pointerBytes_;
    uint64_t highest_; // the highest address the target's pointers hold

    std::unique_ptr<std::atomic<uint64_t>[]> moduleBases_;   // by module slot; 0 = not found
    std::unique_ptr<std::atomic<uint64_t>[]> patternMatches_; // by pattern slot; 0 = not found
    std::atomic<bool> resolved_{false};

    // Publishes `match` for pattern `slot` unless its module has been
    // forgotten since the search began at `moduleBase` (0: the whole process).
    void publishMatch(uint32_t slot, uint64_t moduleBase, uint64_t match);
    // Takes what checkModules() found gone: searches of those patterns start afresh.
    void takeLosses();

    std::mutex refreshMutex_; // serialises refresh() and guards the members below; held across scans
    std::vector<uint64_t> moduleSizes_;
    std::vector<PatternSearch> searches_;
    Backoff moduleList_;

    // Serialises checkModules() and the publishing of found bases and
    // matches; held for a few region queries and reads at most, never across
    // a scan, and no other lock is taken under it.
    std::mutex checkMutex_;
    std::unique_ptr<std::atomic<bool>[]> searchAfresh_; // by pattern slot: forgotten by a check
    std::atomic<bool> modulesLost_{false};              // a check forgot a module: list them again soon
};
