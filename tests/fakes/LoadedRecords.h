#pragma once

#include "fakes/ArchiveBuilder.h"
#include "model/ArchiveReader.h"
#include "model/ByteSource.h"
#include "model/CodePage.h"
#include "model/Trainer.h"

#include <utility>
#include <vector>

// Loads `records`, as an archive of them in `codePage`, into `trainer`, whose
// code page becomes `codePage`; false when they do not load.
[[nodiscard]] inline bool loadRecords(Trainer& trainer, const CodePage& codePage,
                                      std::vector<ConfirmedAdress> records) {
    trainer.codePage = &codePage;
    ArchiveBuilder archive;
    archive.records = std::move(records);
    const auto bytes = archive.build();
    MemorySource source(bytes);
    ArchiveReader reader(source, codePage);
    return trainer.loadArchive(reader);
}
