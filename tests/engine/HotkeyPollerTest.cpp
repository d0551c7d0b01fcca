#include "engine/HotkeyFixture.h"

#include <mutex>

namespace {

constexpr uint8_t kA = 0x1E;
constexpr uint8_t kB = 0x30;
constexpr uint8_t kLCtrl = 0x1D;
constexpr uint8_t kF1 = 0x3B;
constexpr uint8_t kSpace = 0x39;

using HotkeyDispatch = HotkeyFixture;
using Rows = std::vector<int>;

TEST_F(HotkeyDispatch, ARowFiresWhenEveryKeyOfItsBindingIsDown) {
    loadRows({HotkeyBinding{}});
    struct Case {
        const char* name;
        HotkeyBinding binding;
        std::vector<uint8_t> down;
        bool fires;
    };
    const Case cases[] = {
        {"no hotkey, nothing down", HotkeyBinding{}, {}, false},
        {"no hotkey, whatever is down", HotkeyBinding{0, {kA}}, {0x00, kA, kB, kLCtrl}, false},
        {"one key", bind({kA}), {kA}, true},
        {"one key up", bind({kA}), {kB}, false},
        {"two keys, one down", bind({kLCtrl, kF1}), {kLCtrl}, false},
        {"two keys, the other down", bind({kLCtrl, kF1}), {kF1}, false},
        {"two keys down", bind({kLCtrl, kF1}), {kF1, kLCtrl}, true},
        {"two keys and others down", bind({kLCtrl, kF1}), {kA, kLCtrl, kSpace, kF1}, true},
        {"codes past the count are not looked at", HotkeyBinding{1, {kA, kB}}, {kA}, true},
        {"seven keys", bind({1, 2, 3, 4, 5, 6, 7}), {1, 2, 3, 4, 5, 6, 7}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trainer.rowHotkeys[0] = c.binding;
        trainer.rowLastFired[0] = 0;
        read(c.down);
        EXPECT_EQ(fired(), c.fires ? Rows{0} : Rows{});
    }
}

TEST_F(HotkeyDispatch, EveryMatchingRowFiresInTheSameReadInRowOrder) {
    loadRows({bind({kA}), bind({kA, kB}), bind({kB})});
    read({kB, kA});
    EXPECT_EQ(fired(), (Rows{0, 1, 2}));
    EXPECT_EQ(trainer.rowLastFired, (std::vector<uint32_t>{kStart, kStart, kStart}));
}

TEST_F(HotkeyDispatch, KeysHeldForThreeSecondsFireThreeTimesAboutEverySecondAndATenth) {
    loadRows({bind({kLCtrl, kF1})});
    std::vector<uint32_t> firedAt;
    for (int i = 0; i < 30; ++i) { // 30 reads 100 ms apart
        read({kLCtrl, kF1});
        if (!fired().empty()) {
            firedAt.push_back(clock.now() - kStart);
        }
        clock.advance(100);
    }
    EXPECT_EQ(firedAt, (std::vector<uint32_t>{0, 1100, 2200}));
}

TEST_F(HotkeyDispatch, TheGuardNeedsMoreThanOneSecondAcrossTheTickCountWrap) {
    loadRows({bind({kA})});
    struct Case {
        uint32_t lastFired;
        uint32_t now;
        bool fires;
    };
    const Case cases[] = {
        {5000, 6000, false},
        {5000, 6001, true},
        {0, 1000, false}, // a system up for a second or less: the first match waits
        {0, 1001, true},
        {0xFFFFFF00, 0x000002E8, false}, // 1000 ms across the wrap
        {0xFFFFFF00, 0x000002E9, true},
        {0xFFFFFF00, 0xFFFFFF00, false},
        {6000, 5000, true}, // a stamp "ahead" of the clock is 2^32 - 1000 ms old
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        trainer.rowLastFired[0] = c.lastFired;
        clock.set(c.now);
        read({kA});
        EXPECT_EQ(fired(), c.fires ? Rows{0} : Rows{});
        EXPECT_EQ(trainer.rowLastFired[0], c.fires ? c.now : c.lastFired);
    }
}

// Records, when the action reads the value box, the stamp the firing row then has.
class StampReadingBox final : public ValueBox {
public:
    explicit StampReadingBox(Trainer& trainer) : trainer_(trainer) {}
    [[nodiscard]] std::string text() const override {
        std::lock_guard lock(trainer_.mutex);
        stamps.push_back(trainer_.rowLastFired[0]);
        return "7";
    }
    mutable std::vector<uint32_t> stamps;

private:
    Trainer& trainer_;
};

TEST_F(HotkeyDispatch, TheRowIsStampedBeforeItsActionRuns) {
    loadRows({bind({kA})});
    StampReadingBox box(trainer);
    trainer.valueBox = &box;
    clock.set(777777);
    read({kA});
    EXPECT_EQ(box.stamps, (std::vector<uint32_t>{777777}));
    EXPECT_EQ(fired(), Rows{0});
}

TEST_F(HotkeyDispatch, AChangedBindingCountsAtTheNextReadWithoutResettingTheStamp) {
    loadRows({bind({kA})});
    read({kA});
    EXPECT_EQ(fired(), Rows{0});
    trainer.rowHotkeys[0] = bind({kB});
    clock.advance(500);
    read({kB});
    EXPECT_EQ(fired(), Rows{}); // still within the second after the last firing
    clock.advance(501);
    read({kB});
    EXPECT_EQ(fired(), Rows{0});
}

} // namespace
