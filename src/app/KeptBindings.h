#pragma once

#include "model/FilePath.h"
#include "model/KeptBindingsDocument.h"

#include <cstdint>
#include <string>

class FileSystem;
class StatusLine;
class Trainer;

enum class KeptBindingsLoad : uint8_t {
    Nowhere,      // the system names no folder for them
    Missing,      // no file for this trainer, or none that could be read
    Damaged,      // not a file of kept bindings of this version
    OtherTrainer, // the file names another target program or title
    Applied,      // the file's bindings that still fit are the rows' bindings
};

// The bindings the player set in the hotkey dialog, kept between runs: one
// small file per trainer (KeptBindingsDocument.h) in a folder of the player's,
// named after the trainer (KeptBindingsFileName.h). A file that does not fit
// the trainer is left unread and never written over, and a binding whose
// entry is gone or renamed is not applied but stays in the file. A file that cannot be written only
// means that nothing is kept, which the status line says, once. The object is
// used on the user-interface thread only, and so needs no lock of its own.
class KeptBindings {
public:
    // `directory` ends in the separator; empty when nothing can be kept.
    KeptBindings(FileSystem& files, FilePath directory);

    // Where a save that fails is said; null: nowhere. The line must outlive its use here.
    void reportTo(StatusLine* status) { status_ = status; }

    // Reads this trainer's file and makes the bindings that still fit its rows
    // the rows' bindings, over the author's. Without one, the file of the name
    // earlier versions gave is read when it names this trainer, and copied at
    // once under this version's name, which is read from then on; the old file
    // stays as it is (another trainer may share its name). Call after the
    // archive and the extension are loaded, before the hotkey thread runs;
    // takes trainer.mutex.
    KeptBindingsLoad load(Trainer& trainer);

    // Keeps row `row`'s binding as the player just set it, with the other kept
    // ones, in the trainer's file; false when the file could not be written
    // (the binding holds for this run all the same, and the status line says
    // why until a save succeeds). Call without trainer.mutex: it takes the
    // lock to copy the row, then writes with no lock held.
    bool remember(Trainer& trainer, int row);

    // The file of `trainer`; empty when nothing can be kept.
    [[nodiscard]] FilePath fileOf(const Trainer& trainer) const;

private:
    // Names the trainer in the document, which from now on holds only its bindings.
    void identify(const Trainer& trainer);
    // The file `name` in the folder; empty when nothing can be kept.
    [[nodiscard]] FilePath inFolder(const std::string& name) const;
    // Reads the document at `path` into `file`: Applied when it names this trainer.
    KeptBindingsLoad read(const FilePath& path, KeptBindingsDocument& file);
    // Makes the bindings of `file` that still fit the rows' bindings, and the kept ones.
    void apply(Trainer& trainer, KeptBindingsDocument& file);
    // Shows `failure` on the status line, or takes the line away when it is
    // empty; nothing when it says so already.
    void report(std::string failure);

    FileSystem& files_;
    FilePath directory_;
    bool identified_ = false;
    bool othersFile_ = false;     // the file under this trainer's name names another: left alone
    KeptBindingsDocument kept_;   // what the file holds, or is to hold after the next write
    StatusLine* status_ = nullptr;
    std::string reported_;        // what the status line says of the last save; empty: nothing
};

// The folder of kept bindings in the user's application-data folder, ending in
// the separator; empty when the system names no application-data folder.
[[nodiscard]] FilePath keptBindingsDirectory(FileSystem& files);
