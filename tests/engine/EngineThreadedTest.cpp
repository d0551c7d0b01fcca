// Three threads on one model, as in the running trainer: one firing row actions,
// one running the periodic passes, one replacing and closing the target process.
// Run under ThreadSanitizer by the native-tsan build.
#include "engine/EngineFixture.h"
#include "engine/EntryActions.h"
#include "fakes/LockedRowList.h"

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

    std::thread actions([&] {
        for (int i = 0; i < kActions; ++i) {
            const int row = i % 4;
            applyRowAction(trainer, row);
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
            trainer.setTarget(target, 7, "C:\\game.exe", "game.exe");
            std::this_thread::yield();
            trainer.clearTarget();
        }
    });
    actions.join();
    passes.join();
    watcher.join();

    // Every toggle and swap flipped as often as it was fired, whatever ran beside it.
    EXPECT_EQ(entry(1).active, fired[0] % 2);
    EXPECT_EQ(entry(2).active, fired[1] % 2);
    EXPECT_EQ(entry(3).active, 0);
    EXPECT_EQ(entry(4).active, fired[3] % 2);
    EXPECT_EQ(entry(5).active, fired[3] % 2);
}
