// The page knowledge of one target used by several threads at once while the
// watcher attaches the target again and again (run under ThreadSanitizer).
#include "fakes/FakeProcessMemory.h"
#include "model/Trainer.h"
#include "process/TrainerTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

ConfirmedAdress dword(uint32_t address, uint32_t v) {
    ConfirmedAdress r;
    r.address = address;
    r.valueType = static_cast<uint8_t>(ValueType::Dword);
    std::memcpy(r.value.data(), &v, 4);
    return r;
}

// Eight pages used in turn for 300 rounds, so each thread comes back to a page often enough to
// profit from what was learnt.
constexpr uint32_t kBase = 0x10000;
constexpr int kPages = 8;
constexpr int kRounds = 300;

} // namespace

TEST(TrainerMemoryPagesThreadedTest, WritersReadersAndReattachingShareTheKnowledgeSafely) {
    auto memory = std::make_shared<FakeProcessMemory>();
    for (int page = 0; page < kPages; ++page) {
        memory->map(kBase + 0x1000u * static_cast<uint32_t>(page), std::vector<uint8_t>(16, 0));
    }
    Trainer trainer;
    trainer.isNtFamily = 1;
    attachTarget(trainer, memory, nullptr, {1, "C:\\game.exe", "game.exe"});

    std::atomic<int> failures{0};
    std::vector<std::jthread> threads;
    for (uint32_t t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            ConfirmedAdress into;
            for (int i = 0; i < kRounds; ++i) {
                const uint32_t at = kBase + 0x1000u * static_cast<uint32_t>(i % kPages) + 4 * t;
                // As the passes and actions do: one entry's memory calls under the model's lock.
                std::lock_guard lock(trainer.mutex);
                if (trainer.writeMemory(dword(at, static_cast<uint32_t>(i))) != MemoryResult::Done ||
                    trainer.readMemory(dword(at, 0), into) != MemoryResult::Done || into.value[0] != static_cast<uint8_t>(i)) {
                    ++failures;
                }
            }
        });
    }
    threads.emplace_back([&] {
        for (int i = 0; i < kRounds / 10; ++i) {
            attachTarget(trainer, memory, nullptr, {1, "C:\\game.exe", "game.exe"}); // the watcher, without the model's lock
            std::this_thread::yield();
        }
    });
    threads.clear();

    EXPECT_EQ(failures.load(), 0);
    for (int page = 0; page < kPages; ++page) {
        EXPECT_EQ(memory->protectionAt(kBase + 0x1000u * static_cast<uint32_t>(page)), FakeProcessMemory::kReadWrite);
    }
    const auto calls = memory->takeCalls();
    const auto protects = std::count_if(calls.begin(), calls.end(),
                                        [](const auto& c) { return c.op == FakeProcessMemory::Op::Protect; });
    EXPECT_LT(static_cast<size_t>(protects), calls.size() / 2) << "most transfers went without a change";
}
