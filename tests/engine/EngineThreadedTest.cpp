// Three threads on one model, as in the running trainer: one firing row actions,
// one running the periodic passes, one replacing and closing the target process.
// Run under ThreadSanitizer by the native-tsan build.
#include "engine/EngineFixture.h"
#include "engine/EntryActions.h"
#include "fakes/LockedRowList.h"
#include "process/TrainerTarget.h"

#include <array>
#include <atomic>
#include <thread>

namespace {

class LockedValueBox final : public ValueBox {
public:
    [[nodiscard]] std::string text() const override { return "123"; }
};

using EngineThreaded = EngineFixture;

} // namespace

TEST_F(EngineThreaded, ActionsPassesAndTargetChangesLoseNoStateChange) {
    LockedRowList rows;
    LockedValueBox box;
    trainer.list = &rows;
    trainer.valueBox = &box;
    load({record(EntryKind::Toggle, GroupRole::Solo, 0x1000, 1), patch(GroupRole::Solo, 0x1004, {0x90, 0x90}),
          record(EntryKind::SetValue, GroupRole::Solo, 0x1008), record(EntryKind::Toggle, GroupRole::Head, 0x100C, 0, 7),
          record(EntryKind::Toggle, GroupRole::Member, 0x1010, 0, 7)});

    constexpr int kActions = 2000;
    std::atomic<bool> done{false};
    int fired[4] = {};
    // The swap switches on only while its bytes can be saved, i.e. while a target
    // is attached: its state is followed as this thread sees it around each action.
    const auto swapState = [&] {
        std::lock_guard lock(trainer.mutex);
        return trainer.entries.lookup(2)->active;
    };
    uint8_t swapSeen = 0;
    int swapChangedBehindItsBack = 0;
    int swapStayedOn = 0;

    std::thread actions([&] {
        for (int i = 0; i < kActions; ++i) {
            const int row = i % 4;
            if (row == 1) {
                const uint8_t before = swapState();
                swapChangedBehindItsBack += before != swapSeen ? 1 : 0;
                applyRowAction(trainer, row);
                swapSeen = swapState();
                swapStayedOn += before != 0 && swapSeen != 0 ? 1 : 0;
            } else {
                applyRowAction(trainer, row);
            }
            ++fired[row];
        }
        done = true;
    });
    std::thread passes([&] {
        while (!done) {
            trainer.enforceActiveEntries();
            trainer.senseEntries();
        }
    });
    std::thread watcher([&] {
        while (!done) {
            auto target = std::make_shared<FakeProcessMemory>();
            target->map(0x1000, std::vector<uint8_t>(32, 0));
            attachTarget(trainer, target, nullptr, {7, "C:\\game.exe", "game.exe"});
            std::this_thread::yield();
            trainer.clearTarget();
        }
    });
    actions.join();
    passes.join();
    watcher.join();

    // Every toggle flipped as often as it was fired, and the swap changed only
    // through its own actions, whatever ran beside them.
    EXPECT_EQ(entry(1).active, fired[0] % 2);
    EXPECT_EQ(swapChangedBehindItsBack, 0);
    EXPECT_EQ(swapStayedOn, 0); // switching off never fails
    EXPECT_EQ(entry(2).active, swapSeen);
    EXPECT_EQ(entry(3).value, (std::array<uint8_t, 8>{123, 0, 0, 0, 0, 0, 0, 0})); // the typed value, kept
    EXPECT_EQ(entry(4).active, fired[3] % 2);
    EXPECT_EQ(entry(5).active, fired[3] % 2);
}

// setRowReachable stores only `reachable`: a toggle that another thread makes
// between its reading and its storing the entry is never undone.
TEST_F(EngineThreaded, SetRowReachableNeverUndoesAConcurrentToggle) {
    LockedRowList rows;
    trainer.list = &rows;
    load({record(EntryKind::Toggle, GroupRole::Solo, 0x1000)});

    constexpr int kFlips = 5000;
    int undone = 0;
    std::thread actions([&] {
        uint8_t expected = 0;
        for (int i = 0; i < kFlips; ++i) {
            applyRowAction(trainer, 0);
            expected ^= 1;
            // An undone toggle shows here, or at the next one, which starts from the wrong state.
            std::lock_guard lock(trainer.mutex);
            const uint8_t now = trainer.entries.lookup(1)->active;
            if (now != expected) {
                ++undone;
                expected = now;
            }
        }
    });
    std::thread reachability([&] {
        for (int i = 0; i < kFlips; ++i) {
            trainer.setRowReachable(0, static_cast<uint8_t>(i % 2));
        }
    });
    actions.join();
    reachability.join();

    EXPECT_EQ(undone, 0);
    EXPECT_EQ(entry(1).active, 0); // an even number of flips
    EXPECT_EQ(entry(1).reachable, (kFlips - 1) % 2);
}
