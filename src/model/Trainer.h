#pragma once

#include "model/ConfirmedAdress.h"
#include "model/EntryMap.h"
#include "model/EntryTypes.h"
#include "model/ExtendedEntries.h"
#include "model/InfoStrings.h"
#include "model/MemoryResult.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class AddressPlaces;
class ArchiveReader;
class CodePage;
class DisplayTexts;
class MessageBoxes;
class RowList;
class StatusLine;
class SystemQuery;
class TargetSession;
class ValueBox;

// The state of a running trainer: the entries, the per-row tables of the
// list, the backup slots, the target process and the windows the engine
// updates. One instance lives for the whole program.
//
// Threads and locking
// -------------------
// `mutex` guards entries, backups, rowKeys, rowHotkeys and rowLastFired. It is
// held for copying records out and storing them back, and around the target
// memory calls of one entry (so that an action and a pass on the same entry
// never interleave). It is never held while calling the list, a message box
// or the value box, nor while waiting on another thread: the Win32 list and
// value box may hand a call to the user-interface thread and wait for it.
// The loader fills the model before any other thread starts and so needs no lock.
//
// The attached game is one TargetSession (its handle, places, page knowledge
// and patch saves), held as a shared_ptr swapped under `targetMutex_` (a leaf
// lock, held only to copy or replace the pointer). A memory operation copies
// the pointer once and uses that one session for the whole call; the watcher
// drops its reference when the game exits, and the session goes when the last
// operation using it is done. So no operation ever uses a closed handle, nor
// what was learnt of one process in another.
class Trainer {
public:
    Trainer();
    ~Trainer();
    Trainer(const Trainer&) = delete;
    Trainer& operator=(const Trainer&) = delete;

    // --- Loading (user-interface thread, before the background threads) ---

    // Reads a trainer archive into this empty model; true when it was accepted.
    // A wrong signature or version, damaged data, more than kMaxEntries entries or
    // an archive too large for memory shows an error box and gives false.
    [[nodiscard]] bool loadArchive(ArchiveReader& archive);
    // The most entries an archive may hold: ten times the 10,000 rows of the largest
    // trainer we try. An entry costs some 220 bytes in the model (22 MB at the limit)
    // besides its list item; millions would exhaust a 32-bit process.
    static constexpr int32_t kMaxEntries = 100000;
    // A modal error box owned by the main window.
    void showError(std::string_view text, std::string_view caption);

    // --- Target memory ---

    // Writes the record's value into the target: Failed, ShortTransfer or Done.
    [[nodiscard]] MemoryResult writeMemory(const ConfirmedAdress& record);
    // Reads the target at source's address into destination's value (same results).
    [[nodiscard]] MemoryResult readMemory(const ConfirmedAdress& source, ConfirmedAdress& destination);

    // --- Rows and periodic passes ---

    // The key of row `row`, or 0 for a row that does not exist. Call under `mutex`.
    [[nodiscard]] uint32_t rowKey(int row) const;
    // The backup slot the loader gave entry `key`, or null (a swap entry outside a
    // swap group, or a slot index from the archive that is out of range). Call under `mutex`.
    [[nodiscard]] ConfirmedAdress* backupSlotOf(uint32_t key, const ConfirmedAdress& entry);

    // Shows row `row`: name and reachability icon, the "Активно" state, the hotkey text.
    void refreshRow(int row);
    // Writes every active row's entry into the target again; a failed write marks the row unreachable.
    // A stop requested on `stop` ends the pass before its next row: with thousands of rows a
    // pass takes seconds under Wine, and the program must not wait for it to close.
    void enforceActiveEntries(const std::stop_token& stop = {});
    // Reads every row's entry from the target and shows whether it could be read; ends like the above.
    void senseEntries(const std::stop_token& stop = {});
    // Sets a row entry's `reachable` and its icon; no list request when it is unchanged.
    void setRowReachable(int row, uint8_t reachable);

    // --- Target process (written by the watcher) ---

    // The running system in words; sets isNtFamily. Runs on the watcher thread.
    [[nodiscard]] std::string describeSystem(SystemQuery& system);

    // The attached game, or none: set by the watcher at attach, cleared at exit.
    void setTarget(std::shared_ptr<TargetSession> session);
    // Forgets the game; its session (and handle) goes once no memory operation uses it.
    void clearTarget();
    [[nodiscard]] std::shared_ptr<TargetSession> target() const;

    // --- Model data ---

    mutable std::mutex mutex; // guards the containers below; see the class comment

    EntryMap entries;
    int32_t entryCount = 0;                 // the last key handed out
    std::vector<uint32_t> rowKeys;          // item data of each list row: the key of its entry
    std::vector<HotkeyBinding> rowHotkeys;  // by row
    std::vector<uint32_t> rowLastFired;     // tick of each row's last hotkey firing
    std::vector<ConfirmedAdress> backups;   // backup slots of swap entries
    std::vector<uint32_t> backupKeys;       // the key of the entry each slot was given to

    InfoStrings info;

    // The entries' address expressions (an entry's `place` indexes them); null
    // when the trainer has none. Set at start, before the background threads.
    std::shared_ptr<const AddressPlaces> places;
    // The names and info texts the extension carries in UTF-8 (shownName,
    // shownInfo); null when it carries none. Set at start, like `places`.
    std::shared_ptr<const DisplayTexts> displayTexts;
    // What the trainer extension adds to entries (freeze, checked swaps,
    // injections); set at start like `places`, read-only after.
    ExtendedEntries extendedEntries;
    [[nodiscard]] const ExtendedEntry* extendedOf(uint32_t key) const {
        const auto it = extendedEntries.find(key);
        return it == extendedEntries.end() ? nullptr : &it->second;
    }

    // Windows of the main dialog, not owned; set by the startup sequence.
    RowList* list = nullptr;
    MessageBoxes* ownerWindow = nullptr;
    ValueBox* valueBox = nullptr;
    StatusLine* statusLine = nullptr; // why a switch did nothing; may be null
    const CodePage* codePage = nullptr; // the ANSI code page of texts shown and typed

    int32_t imageUnreachable = 0;
    int32_t imageReachable = 0;

    std::atomic<uint8_t> isNtFamily{0}; // set by the system description, read by the memory operations

private:
    // Destination of the sensing reads, kept so that a pass over numeric entries allocates nothing.
    ConfirmedAdress senseScratch_;
    ByteBlockRef emptyBlock_;

    mutable std::mutex targetMutex_; // guards target_; a leaf lock
    std::shared_ptr<TargetSession> target_;
};
