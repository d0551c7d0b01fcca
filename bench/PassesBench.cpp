// One enforcement pass and one sensing pass over 10, 1,000 and 10,000 rows
// with a target memory that costs nothing: the engine's own cost per row, and
// the heap allocations of a pass (none for numeric entries).
#include "fakes/ArchiveBuilder.h"
#include "model/ArchiveReader.h"
#include "model/CodePage.h"
#include "model/Trainer.h"
#include "model/WindowServices.h"
#include "process/ProcessMemory.h"
#include "process/TrainerTarget.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
} // namespace

// Every allocation of the program is counted, so a pass shows what it allocates.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A target whose every call succeeds at once and moves everything.
class FreeMemory final : public ProcessMemory {
public:
    bool protect(uint64_t, uint32_t, uint32_t& previous) override {
        previous = 0x04;
        return true;
    }
    bool read(uint64_t, std::span<std::byte> out, size_t& moved) override {
        moved = out.size();
        return true;
    }
    bool write(uint64_t, std::span<const std::byte> in, size_t& moved) override {
        moved = in.size();
        return true;
    }
    bool query(uint64_t address, MemoryRegion& region) override {
        region = MemoryRegion{address & ~uint64_t{0xFFF}, 0x1000, address & ~uint64_t{0xFFF}, MemoryRegion::kCommit,
                              0x04, MemoryRegion::kPrivate};
        return true;
    }
};

class NullList final : public RowList {
public:
    void insertItem(int, std::string_view, uint32_t) override {}
    void setItem(int, int, std::string_view, std::optional<int>) override {}
    [[nodiscard]] int nextSelected(int) const override { return -1; }
    void select(int) override {}
};

// `rows` active Dword toggles with names too long for the small-string buffer.
struct Fixture {
    explicit Fixture(int rows, ValueType type = ValueType::Dword) {
        ArchiveBuilder a;
        for (int i = 0; i < rows; ++i) {
            ConfirmedAdress r = makeRecord(EntryKind::Toggle, GroupRole::Solo, 0, "An entry with a long name");
            r.address = 0x10000000u + static_cast<uint32_t>(i) * 8;
            r.active = 1;
            r.valueType = static_cast<uint8_t>(type);
            if (type == ValueType::ByteString) {
                r.allocate(6);
            }
            a.records.push_back(r);
        }
        const auto bytes = a.build();
        MemorySource source(bytes);
        ArchiveReader reader(source, *codePage);
        trainer.list = &list;
        trainer.codePage = codePage.get();
        (void)trainer.loadArchive(reader);
        attachTarget(trainer, std::make_shared<FreeMemory>(), nullptr, {1, "game.exe", "game.exe"});
        trainer.senseEntries(); // settle every row's icon, as the startup does
    }
    std::unique_ptr<CodePage> codePage = codePageFor(1251);
    NullList list;
    Trainer trainer;
};

void report(benchmark::State& state, long allocated, int rows) {
    state.counters["per_row"] = benchmark::Counter(static_cast<double>(rows),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    state.counters["allocs_per_pass"] =
        static_cast<double>(allocated) / static_cast<double>(state.iterations());
}

void enforcementPass(benchmark::State& state) {
    const auto rows = static_cast<int>(state.range(0));
    Fixture f(rows);
    const long before = allocations.load();
    for (auto _ : state) {
        f.trainer.enforceActiveEntries();
    }
    report(state, allocations.load() - before, rows);
}

void sensingPass(benchmark::State& state) {
    const auto rows = static_cast<int>(state.range(0));
    Fixture f(rows);
    const long before = allocations.load();
    for (auto _ : state) {
        f.trainer.senseEntries();
    }
    report(state, allocations.load() - before, rows);
}

// Byte-string entries: sensing reads into a private copy of each block.
void sensingPassByteStrings(benchmark::State& state) {
    const auto rows = static_cast<int>(state.range(0));
    Fixture f(rows, ValueType::ByteString);
    const long before = allocations.load();
    for (auto _ : state) {
        f.trainer.senseEntries();
    }
    report(state, allocations.load() - before, rows);
}

} // namespace

BENCHMARK(enforcementPass)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(sensingPass)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(sensingPassByteStrings)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
