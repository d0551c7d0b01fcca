#pragma once

#include "model/FilePath.h"
#include "model/KeptBindingsDocument.h"

#include <cstdint>

class FileSystem;
class Trainer;

enum class KeptBindingsLoad : uint8_t {
    Nowhere,      // the system names no folder for them
    Missing,      // no file for this trainer, or none that could be read
    Damaged,      // not a file of kept bindings of this version
    OtherTrainer, // the file names another target program or title
    Applied,      // the file's bindings that still fit are the rows' bindings
};

// The bindings the player set in the hotkey dialog, kept between runs: one
// small file per trainer (KeptBindingsDocument.h) in a folder of the player's.
// A file that does not fit the trainer is left unread, a binding whose entry
// is gone or renamed is dropped, and a folder that cannot be written only
// means that nothing is kept. The object is used on the user-interface thread
// only, and so needs no lock of its own.
class KeptBindings {
public:
    // `directory` ends in the separator; empty when nothing can be kept.
    KeptBindings(FileSystem& files, FilePath directory);

    // Reads this trainer's file and makes the bindings that still fit its rows
    // the rows' bindings, over the author's. Call after the archive and the
    // extension are loaded, before the hotkey thread runs; takes trainer.mutex.
    KeptBindingsLoad load(Trainer& trainer);

    // Keeps row `row`'s binding as the player just set it, with the other kept
    // ones, in the trainer's file; false when the file could not be written
    // (the binding holds for this run all the same). Call without trainer.mutex:
    // it takes the lock to copy the row, then writes with no lock held.
    bool remember(Trainer& trainer, int row);

    // The file of `trainer`; empty when nothing can be kept.
    [[nodiscard]] FilePath fileOf(const Trainer& trainer) const;

private:
    // Names the trainer in the document, which from now on holds only its bindings.
    void identify(const Trainer& trainer);

    FileSystem& files_;
    FilePath directory_;
    bool identified_ = false;
    KeptBindingsDocument kept_; // what the file holds, or is to hold after the next write
};

// The folder of kept bindings in the user's application-data folder, ending in
// the separator; empty when the system names no application-data folder.
[[nodiscard]] FilePath keptBindingsDirectory(FileSystem& files);
