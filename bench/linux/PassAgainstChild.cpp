// trainer-run's enforcement pass against a real process, beside the bare
// system calls it makes: a pass over N active Dword toggles written into a
// child of ours through the Linux memory backend, and N process_vm_writev
// calls of the same four bytes to the same places with nothing around them.
// The difference is what the trainer adds to each write (the model's lock,
// the row's copy, the page knowledge, the result).
#include "fakes/ArchiveBuilder.h"
#include "model/ArchiveReader.h"
#include "model/ByteSource.h"
#include "model/CodePage.h"
#include "model/Trainer.h"
#include "model/WindowServices.h"
#include "process/TrainerTarget.h"
#include "process/linux/LinuxTargetProcess.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <sys/mman.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Where the rows write, below 4 GiB so that an archive's 32-bit address
// names it: mapped before the child is forked, so the child has it too.
constexpr uint64_t kRegion = 0x30000000;
constexpr size_t kRegionBytes = 1 << 20;
constexpr uint32_t kStride = 8;

// A child that only waits, with the region of its parent.
class Child {
public:
    Child() {
        void* at = mmap(reinterpret_cast<void*>(kRegion), kRegionBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (at != reinterpret_cast<void*>(kRegion)) {
            std::abort();
        }
        pid_ = fork();
        if (pid_ == 0) {
            for (;;) {
                pause();
            }
        }
    }
    ~Child() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    [[nodiscard]] pid_t id() const { return pid_; }

private:
    pid_t pid_ = -1;
};

Child& child() {
    static Child one;
    return one;
}

class NullList final : public RowList {
public:
    void insertItem(int, std::string_view, uint32_t) override {}
    void setItem(int, int, std::string_view, std::optional<int>) override {}
    [[nodiscard]] int nextSelected(int) const override { return -1; }
    void select(int) override {}
};

void enforcementPass(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const auto codePage = codePageFor(1251);
    NullList list;
    Trainer trainer;
    trainer.codePage = codePage.get();
    trainer.list = &list;
    ArchiveBuilder archive;
    for (int i = 0; i < rows; ++i) {
        ConfirmedAdress r = makeRecord(EntryKind::Toggle, GroupRole::Solo, 0, "An entry with a long name");
        r.address = static_cast<uint32_t>(kRegion) + static_cast<uint32_t>(i) * kStride;
        r.active = 1;
        r.value = {0xE7, 0x03};
        archive.records.push_back(r);
    }
    const auto bytes = archive.build();
    MemorySource source(bytes);
    ArchiveReader reader(source, *codePage);
    if (!trainer.loadArchive(reader)) {
        state.SkipWithError("the archive did not load");
        return;
    }
    auto opened = LinuxTargetProcess::open(child().id(), 8, nullptr);
    if (auto* refused = std::get_if<SystemError>(&opened)) {
        state.SkipWithError(("the child cannot be opened: " + refused->text).c_str());
        return;
    }
    auto process = std::get<std::shared_ptr<LinuxTargetProcess>>(opened);
    attachTarget(trainer, process, process, {static_cast<uint32_t>(child().id()), "child", "child"});
    trainer.enforceActiveEntries(); // every page known from here on, as after the first pass
    for (auto _ : state) {
        trainer.enforceActiveEntries();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void bareWrites(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    uint32_t value = 999;
    for (auto _ : state) {
        for (int i = 0; i < rows; ++i) {
            const iovec local{&value, sizeof value};
            const iovec remote{reinterpret_cast<void*>(kRegion + static_cast<uint64_t>(i) * kStride), sizeof value};
            benchmark::DoNotOptimize(process_vm_writev(child().id(), &local, 1, &remote, 1, 0));
        }
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace

BENCHMARK(enforcementPass)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(bareWrites)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
