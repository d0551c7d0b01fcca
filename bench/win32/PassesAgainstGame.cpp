// passes_against_game.exe [passes]
// The enforcement and sensing passes against the live demo game under Wine,
// next to bare loops of the same Win32 calls on the same addresses: what the
// engine adds to the cost of the calls it has to make.
//
// The first touch of each page makes a protection change, the transfer and
// the restore; the sensing pass before the timing makes it, so the timed
// passes find the scratch page known and move the bytes alone. Each pass is
// compared both with a bare WriteProcessMemory loop (the goal: within 1.3 of
// it) and with the bare protect-write-restore loop that every write used to
// be; a sensing read likewise with ReadProcessMemory and protect-read-restore.
#include "BenchTiming.h"
#include "model/ArchiveReader.h"
#include "model/ByteSource.h"
#include "model/CodePage.h"
#include "model/Trainer.h"
#include "process/win32/Win32ProcessMemory.h"

#include "demogame/DemoGameLayout.h"
#include "fakes/ArchiveBuilder.h"
#include "fakes/FakeWindows.h"
#include "process/win32/DemoGameProcess.h"
#include "process/TrainerTarget.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using bench::seconds;


// Microseconds per row of `run`, repeated `passes` times over `rows` rows.
double perRow(int passes, int rows, const std::function<void()>& run) {
    const double start = seconds();
    for (int i = 0; i < passes; ++i) {
        run();
    }
    return (seconds() - start) * 1e6 / passes / rows;
}

uint32_t addressOf(int row) {
    return demogame::kScratch + static_cast<uint32_t>(row % (demogame::kScratchSize / 4)) * 4;
}

} // namespace

int main(int argc, char** argv) {
    const int passes = argc > 1 ? std::atoi(argv[1]) : 5;
    DemoGameProcess game;
    std::string error;
    if (!game.start(error)) {
        std::fprintf(stderr, "cannot start the demo game: %s\n", error.c_str());
        return 1;
    }
    ProcessHandle bare = game.open();
    const auto codePage = codePageFor(1251);

    std::printf("| Rows | Enforcement pass | Bare write | Bare protect+write+restore | Ratio to bare write | Ratio to "
                "protect+write+restore |\n|---|---|---|---|---|---|\n");
    std::vector<std::string> sensingLines;
    for (const int rows : {10, 100, 1000}) {
        ArchiveBuilder a;
        for (int i = 0; i < rows; ++i) {
            ConfirmedAdress r = makeRecord(EntryKind::Toggle, GroupRole::Solo, 0, "Entry");
            r.address = addressOf(i);
            r.active = 1;
            a.records.push_back(r);
        }
        const auto bytes = a.build();
        MemorySource source(bytes);
        ArchiveReader reader(source, *codePage);
        FakeRowList list;
        Trainer trainer;
        trainer.list = &list;
        trainer.codePage = codePage.get();
        (void)trainer.loadArchive(reader);
        trainer.isNtFamily = 1;
        attachTarget(trainer, std::make_shared<Win32ProcessMemory>(game.open()), nullptr, {game.id(), "demogame.exe", "demogame.exe"});
        trainer.senseEntries();

        const uint32_t value = 7;
        const double enforce = perRow(passes, rows, [&] { trainer.enforceActiveEntries(); });
        const double write = perRow(passes, rows, [&] {
            for (int i = 0; i < rows; ++i) {
                SIZE_T moved = 0;
                WriteProcessMemory(bare.get(), reinterpret_cast<void*>(uintptr_t{addressOf(i)}), &value, 4, &moved);
            }
        });
        const double guarded = perRow(passes, rows, [&] {
            for (int i = 0; i < rows; ++i) {
                void* at = reinterpret_cast<void*>(uintptr_t{addressOf(i)});
                DWORD previous = 0;
                DWORD scratch = 0;
                SIZE_T moved = 0;
                const BOOL changed = VirtualProtectEx(bare.get(), at, 1, PAGE_EXECUTE_READWRITE, &previous);
                WriteProcessMemory(bare.get(), at, &value, 4, &moved);
                if (changed) {
                    VirtualProtectEx(bare.get(), at, 1, previous, &scratch);
                }
            }
        });
        std::printf("| %d | %.1f µs | %.1f µs | %.1f µs | %.2f | %.2f |\n", rows, enforce, write, guarded,
                    enforce / write, enforce / guarded);

        const double sense = perRow(passes, rows, [&] { trainer.senseEntries(); });
        const double read = perRow(passes, rows, [&] {
            for (int i = 0; i < rows; ++i) {
                uint32_t into = 0;
                SIZE_T moved = 0;
                ReadProcessMemory(bare.get(), reinterpret_cast<void*>(uintptr_t{addressOf(i)}), &into, 4, &moved);
            }
        });
        const double guardedRead = perRow(passes, rows, [&] {
            for (int i = 0; i < rows; ++i) {
                void* at = reinterpret_cast<void*>(uintptr_t{addressOf(i)});
                DWORD previous = 0;
                DWORD scratch = 0;
                uint32_t into = 0;
                SIZE_T moved = 0;
                const BOOL changed = VirtualProtectEx(bare.get(), at, 1, PAGE_EXECUTE_READWRITE, &previous);
                ReadProcessMemory(bare.get(), at, &into, 4, &moved);
                if (changed) {
                    VirtualProtectEx(bare.get(), at, 1, previous, &scratch);
                }
            }
        });
        char line[256];
        std::snprintf(line, sizeof line, "| %d | %.1f µs | %.1f µs | %.1f µs | %.2f | %.2f |", rows, sense, read,
                      guardedRead, sense / read, sense / guardedRead);
        sensingLines.emplace_back(line);
    }
    std::printf("\n| Rows | Sensing pass | Bare read | Bare protect+read+restore | Ratio to bare read | Ratio to "
                "protect+read+restore |\n|---|---|---|---|---|---|\n");
    for (const auto& l : sensingLines) {
        std::printf("%s\n", l.c_str());
    }
    return 0;
}
