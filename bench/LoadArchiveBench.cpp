// Loading a trainer archive of 10, 1,000 and 100,000 entries from memory into
// a fresh model, with a list that only counts its rows. Reports time per entry.
#include "fakes/ArchiveBuilder.h"
#include "model/ArchiveReader.h"
#include "model/CodePage.h"
#include "model/FileSource.h"
#include "model/Trainer.h"
#include "model/WindowServices.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

// Takes the place of a real list control: texts, icons and selection are dropped, so the timings
// carry no drawing cost.
class CountingList final : public RowList {
public:
    void insertItem(int, std::string_view, uint32_t) override { ++rows; }
    void setItem(int, int, std::string_view, std::optional<int>) override {}
    [[nodiscard]] int nextSelected(int) const override { return -1; }
    void select(int) override {}
    int rows = 0;
};

// A mix like a real trainer's: solo toggles and set-value entries, swap groups with members.
std::vector<std::byte> archiveOf(int entries) {
    ArchiveBuilder a;
    a.info.trainerTitle = "Benchmark";
    for (int i = 0; i < entries; ++i) {
        ConfirmedAdress r;
        // Each run of five entries holds one toggle, one set-value entry, one swap head and two
        // members of that head's group. Every count registered below is a multiple of five, so no
        // group is cut short.
        switch (i % 5) {
        case 0: r = makeRecord(EntryKind::Toggle, GroupRole::Solo, 0, "Health"); break;
        case 1: r = makeRecord(EntryKind::SetValue, GroupRole::Solo, 0, "Money"); break;
        case 2: r = makeRecord(EntryKind::Swap, GroupRole::Head, static_cast<uint32_t>(i), "No reload"); break;
        // Integer division takes a member back to its head's index, which is the group number: for
        // i = 8, 8 / 5 * 5 + 2 = 7, the i that the head of that run passed.
        default: r = makeRecord(EntryKind::Swap, GroupRole::Member, static_cast<uint32_t>(i / 5 * 5 + 2)); break;
        }
        if (r.kind() == EntryKind::Swap) {
            r.valueType = static_cast<uint8_t>(ValueType::ByteString);
            // Must come before the fill, which writes six bytes through r.bytes.
            r.allocate(6);
            std::fill_n(r.bytes->data(), 6, std::byte{0x90});
        }
        // Four bytes apart, so no two entries share an address.
        r.address = 0x00400000u + static_cast<uint32_t>(i) * 4;
        a.records.push_back(r);
    }
    return a.build();
}

void loadArchive(benchmark::State& state) {
    const auto entries = static_cast<int>(state.range(0));
    const auto bytes = archiveOf(entries);
    const auto codePage = codePageFor(1251);
    for (auto _ : state) {
        // Model, list, source and reader are built anew in each iteration, so every load starts
        // with no rows and at the archive's first byte. Their construction and destruction are
        // timed too; the archive and the code page are made once, outside the loop.
        Trainer trainer;
        CountingList list;
        trainer.list = &list;
        MemorySource source(bytes);
        ArchiveReader reader(source, *codePage);
        benchmark::DoNotOptimize(trainer.loadArchive(reader));
        benchmark::DoNotOptimize(list.rows);
    }
    // The rate is entries times iterations over time, and kInvert turns it into seconds per entry:
    // 1,000 entries loaded in 2 ms show as 2 µs.
    state.counters["per_entry"] =
        benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
    state.SetLabel(std::to_string(bytes.size()) + " archive bytes");
}

// The same through a file and the loader's 4096-byte buffer, as the runtime reads it.
void loadArchiveFile(benchmark::State& state) {
    const auto entries = static_cast<int>(state.range(0));
    const auto bytes = archiveOf(entries);
    const auto path = std::filesystem::temp_directory_path() / ("trainer-bench-" + std::to_string(entries) + ".bin");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loop opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    const auto codePage = codePageFor(1251);
    for (auto _ : state) {
        Trainer trainer;
        CountingList list;
        trainer.list = &list;
        // Opened in each iteration, so the cost of opening and closing counts towards the result.
        auto source = FileSource::open(path);
        ArchiveReader reader(*source, *codePage);
        benchmark::DoNotOptimize(trainer.loadArchive(reader));
    }
    std::filesystem::remove(path);
    state.counters["per_entry"] =
        benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(loadArchive)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(loadArchiveFile)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
