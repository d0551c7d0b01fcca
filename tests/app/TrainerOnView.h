#pragma once

// A trainer whose windows are a TrainerView, as trainer-run composes it: the
// tests of the views, the control and the threads that share them start so.
#include "app/Startup.h"
#include "app/TrainerView.h"
#include "fakes/FakeProcessMemory.h"
#include "fakes/LoadedRecords.h"
#include "model/CodePage.h"
#include "model/Trainer.h"
#include "process/TrainerTarget.h"

#include <functional>
#include <memory>
#include <string>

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
    return loadRecords(trainer, codePage, std::move(records));
}

// `rows` Solo rows named "Row 0", "Row 1", ... of the kind `kindOf` gives,
// each a Dword at 0x10000000 + 4 * row that `memory` holds as 0; shown on
// `view` and attached to `memory` as game.exe (process 7). False when they
// do not load.
[[nodiscard]] inline bool attachRowsOnView(Trainer& trainer, TrainerView& view, const CodePage& codePage,
                                           const std::shared_ptr<FakeProcessMemory>& memory, int rows,
                                           const std::function<EntryKind(int)>& kindOf) {
    std::vector<ConfirmedAdress> records;
    for (int i = 0; i < rows; ++i) {
        ConfirmedAdress r = makeRecord(kindOf(i), GroupRole::Solo, 0, "Row " + std::to_string(i));
        r.address = 0x10000000u + static_cast<uint32_t>(i) * 4;
        memory->mapU32(r.address, 0);
        records.push_back(r);
    }
    if (!loadOnView(trainer, view, codePage, std::move(records))) {
        return false;
    }
    trainer.ownerWindow = &view;
    for (int row = 0; row < rows; ++row) {
        trainer.refreshRow(row);
    }
    attachTarget(trainer, memory, nullptr, {7, "Z:\\game.exe", "game.exe"});
    return true;
}
