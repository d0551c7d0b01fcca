// Any bytes as a trainer archive: the loader either accepts them or shows the
// damaged-archive box; it never reads out of bounds or allocates without bound.
#include "fakes/FakeWindows.h"
#include "model/ArchiveReader.h"
#include "model/CodePage.h"
#include "model/Trainer.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto codePage = codePageFor(1251);
    FakeRowList list;
    FakeMessageBoxes boxes;
    Trainer trainer;
    trainer.list = &list;
    trainer.ownerWindow = &boxes;
    MemorySource source(std::as_bytes(std::span(data, size)));
    ArchiveReader reader(source, *codePage);
    const bool loaded = trainer.loadArchive(reader);
    // A rejected archive says so exactly once; an accepted one says nothing.
    if (loaded != boxes.boxes.empty() || list.rows.size() != trainer.rowKeys.size()) {
        __builtin_trap();
    }
    return 0;
}
