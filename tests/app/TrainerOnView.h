#pragma once

// A trainer whose windows are a TrainerView, as trainer-run composes it: the
// tests of the views, the control and the threads that share them start so.
#include "app/Startup.h"
#include "app/TrainerView.h"
#include "fakes/ArchiveBuilder.h"
#include "model/ArchiveReader.h"
#include "model/ByteSource.h"
#include "model/CodePage.h"
#include "model/Trainer.h"

#include <vector>

// Shows `trainer` on `view` (its list, value box and status line, in
// `codePage`) and loads `records` into it; false when they do not load.
// The rows are shown by the caller, once it has set what they show.
[[nodiscard]] inline bool loadOnView(Trainer& trainer, TrainerView& view, const CodePage& codePage,
                                     std::vector<ConfirmedAdress> records) {
    ListSetup& setup = view;
    trainer.imageUnreachable = setup.appendRowIcon(kIconUnreachable, 16);
    trainer.imageReachable = setup.appendRowIcon(kIconReachable, 16);
    trainer.list = &view;
    trainer.valueBox = &view;
    trainer.statusLine = &view;
    trainer.codePage = &codePage;
    ArchiveBuilder archive;
    archive.records = std::move(records);
    const auto bytes = archive.build();
    MemorySource source(bytes);
    ArchiveReader reader(source, codePage);
    return trainer.loadArchive(reader);
}
