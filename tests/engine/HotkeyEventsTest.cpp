// The hotkey dispatch fed streams of key events, as the keyboard's buffer
// keeps them between two reads, and the game controllers' keys.
#include "engine/HotkeyFixture.h"

#include <string>
#include <vector>

namespace {

constexpr uint8_t kA = 0x1E;
constexpr uint8_t kLCtrl = 0x1D;
constexpr uint8_t kF1 = 0x3B;
constexpr KeyCode kPadUp = kPadKeyFirst + 0;
constexpr KeyCode kPadLB = kPadKeyFirst + 8;
constexpr KeyCode kPadRB = kPadKeyFirst + 9;
constexpr KeyCode kPadA = kPadKeyFirst + 12;

constexpr PadButtons padBit(KeyCode key) {
    return static_cast<PadButtons>(1u << (key - kPadKeyFirst));
}

// One thing that happens, in order.
struct Step {
    enum class Op { Down, Up, Read, Look, After, Lost, Pad, Unplug, ReadPads } op;
    uint32_t arg = 0;
};
Step down(uint8_t code) { return {Step::Op::Down, code}; }   // a key goes down (an event in the buffer)
Step up(uint8_t code) { return {Step::Op::Up, code}; }       // a key comes up
Step readKeys() { return {Step::Op::Read}; }                  // the thread takes the buffered events
Step look() { return {Step::Op::Look}; }                      // the thread reads the whole state
Step after(uint32_t ms) { return {Step::Op::After, ms}; }     // time passes
Step lost() { return {Step::Op::Lost}; }                      // the device was taken away, its events lost
Step pad(PadButtons down) { return {Step::Op::Pad, down}; }   // the keys down on the controller in slot 0
Step unplug() { return {Step::Op::Unplug}; }                  // the controller in slot 0 is pulled out
Step readPads() { return {Step::Op::ReadPads}; }              // the thread reads the controllers

struct Case {
    const char* name;
    HotkeyBinding binding;
    std::vector<Step> steps;
    std::vector<uint32_t> firedAt; // ms after the start
    size_t bufferCapacity = 0;     // 0: as many events as the poller asks for
};

class HotkeyEvents : public HotkeyFixture {
protected:
    void SetUp() override { loadRows({HotkeyBinding{}}); }

    // Runs `c` against a fresh keyboard, controllers and poller; the rows fired, by time.
    std::vector<uint32_t> play(const Case& c) {
        trainer.rowHotkeys[0] = c.binding;
        trainer.rowLastFired[0] = 0;
        clock.set(kStart);
        FakeKeyboard keys;
        keys.bufferCapacity = c.bufferCapacity;
        FakeGamePads controllers;
        PadPoller padPoller(controllers);
        HotkeyPoller hotkeys(keys, boxes, "trainer", trainer, clock);
        EXPECT_TRUE(hotkeys.open(1, false, false));
        EXPECT_TRUE(hotkeys.followsEvents());
        (void)fired();
        std::vector<uint32_t> firedAt;
        for (const Step& s : c.steps) {
            switch (s.op) {
            case Step::Op::Down: keys.press(static_cast<uint8_t>(s.arg)); break;
            case Step::Op::Up: keys.release(static_cast<uint8_t>(s.arg)); break;
            case Step::Op::Read: hotkeys.update(); break;
            case Step::Op::Look: hotkeys.look(); break;
            case Step::Op::After: clock.advance(s.arg); break;
            case Step::Op::Lost: keys.scriptEventRead(kInputLost); break;
            case Step::Op::Pad: controllers.plug(0, static_cast<PadButtons>(s.arg)); break;
            case Step::Op::Unplug: controllers.unplug(0); break;
            case Step::Op::ReadPads: hotkeys.setPadButtons(padPoller.read(clock.now())); break;
            }
            for (size_t i = fired().size(); i > 0; --i) {
                firedAt.push_back(clock.now() - kStart);
            }
        }
        return firedAt;
    }
};

using Times = std::vector<uint32_t>;

TEST_F(HotkeyEvents, EveryPressBetweenTwoReadsCounts) {
    const HotkeyBinding chord = bind({kLCtrl, kF1});
    const Case cases[] = {
        {"a tap shorter than the time between reads", bind({kA}), {down(kA), up(kA), readKeys()}, {0}},
        {"a chord pressed and released before the read", chord,
         {down(kLCtrl), down(kF1), up(kF1), up(kLCtrl), readKeys()}, {0}},
        {"the chord in the other order", chord, {down(kF1), down(kLCtrl), up(kLCtrl), up(kF1), readKeys()}, {0}},
        {"the chord's keys never down together", chord,
         {down(kLCtrl), up(kLCtrl), down(kF1), up(kF1), readKeys()}, {}},
        {"a key-up fires nothing: the chord fired when it was complete", chord,
         {down(kLCtrl), down(kF1), readKeys(), after(1500), up(kF1), readKeys()}, {0}},
        {"other keys pressed while the chord is held fire it again once its guard is over", chord,
         {down(kLCtrl), down(kF1), readKeys(), after(1001), down(kA), readKeys()}, {0, 1001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(play(c), c.firedAt);
    }
}

TEST_F(HotkeyEvents, HeldKeysFireAgainAtALookAfterMoreThanASecond) {
    const Case c = {"held", bind({kLCtrl, kF1}),
                    {down(kLCtrl), down(kF1), readKeys(), after(1000), look(), after(1), look(), after(1000), look(),
                     after(1), look()},
                    {0, 1001, 2002}};
    EXPECT_EQ(play(c), c.firedAt);
}

// The whole state is newer than the events still waiting: a look that read it
// first would replay those events on keys that have moved on since.
TEST_F(HotkeyEvents, ALookTakesTheWaitingEventsBeforeItReadsTheWholeState) {
    const HotkeyBinding chord = bind({kLCtrl, kF1});
    const Case cases[] = {
        {"a chord finished after its first key was read, looked at before its events", chord,
         {down(kLCtrl), readKeys(), down(kF1), up(kF1), up(kLCtrl), look(), readKeys()}, {0}},
        {"a key now down is not taken for down at an older key-down", chord,
         {down(kF1), up(kF1), down(kLCtrl), look(), readKeys()}, {}},
        {"keys held with no event still count at a look", chord,
         {down(kLCtrl), readKeys(), down(kF1), look()}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(play(c), c.firedAt);
    }
}

TEST_F(HotkeyEvents, TheGuardKeepsARowFromFiringTwiceWithinASecond) {
    const Case cases[] = {
        {"two taps in one read", bind({kA}), {down(kA), up(kA), down(kA), up(kA), readKeys()}, {0}},
        {"taps 500 ms apart, then 1001 ms after the first", bind({kA}),
         {down(kA), up(kA), readKeys(), after(500), down(kA), up(kA), readKeys(), after(501), down(kA), up(kA),
          readKeys()},
         {0, 1001}},
        {"exactly 1000 ms after: not yet", bind({kA}),
         {down(kA), up(kA), readKeys(), after(1000), down(kA), up(kA), readKeys()}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(play(c), c.firedAt);
    }
}

TEST_F(HotkeyEvents, EventsLostOnTheWayAreMadeGoodByReadingTheWholeState) {
    const HotkeyBinding chord = bind({kLCtrl, kF1});
    const Case cases[] = {
        // LCTRL's key-up is lost: without the state read LCTRL would stay down
        // for good, and F1 alone would fire the chord a second later.
        {"a key-up lost to a full buffer", chord,
         {down(kLCtrl), down(kF1), up(kF1), up(kLCtrl), readKeys(), after(1001), down(kF1), readKeys()}, {0}, 3},
        // The chord's key-downs are lost but the keys are still down: the state read fires it.
        {"key-downs lost to a full buffer, the keys still held", chord,
         {down(kA), up(kA), down(kLCtrl), down(kF1), readKeys()}, {0}, 2},
        {"the device taken away while the chord went down", chord, {down(kLCtrl), down(kF1), lost(), readKeys()},
         {0}},
        {"the device taken away while a tap went by: it is gone", bind({kA}), {down(kA), up(kA), lost(), readKeys()},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(play(c), c.firedAt);
    }
}

TEST_F(HotkeyEvents, ControllerChordsFireAndAnUnpluggedControllerHasItsKeysUp) {
    const HotkeyBinding chord = bind({kPadLB, kPadRB, kPadUp});
    const PadButtons shoulders = padBit(kPadLB) | padBit(kPadRB);
    const Case cases[] = {
        {"LB, then RB, then up", chord,
         {pad(padBit(kPadLB)), readPads(), after(10), pad(shoulders), readPads(), after(10),
          pad(shoulders | padBit(kPadUp)), readPads()},
         {20}},
        {"held: fires again at a look after more than a second", chord,
         {pad(shoulders | padBit(kPadUp)), readPads(), after(1001), readPads(), look()}, {0, 1001}},
        {"pulled out mid-chord, the last key pressed on the pad plugged in again: found at the next search",
         chord,
         {pad(shoulders), readPads(), unplug(), after(10), readPads(), pad(shoulders | padBit(kPadUp)), after(10),
          readPads(), after(1980), readPads()},
         {2000}},
        {"pulled out mid-chord: the keys held before count as up", chord,
         {pad(shoulders), readPads(), unplug(), after(10), readPads(), pad(padBit(kPadUp)), after(1990), readPads()},
         {}},
        {"a keyboard key and a controller key", bind({kLCtrl, kPadA}),
         {down(kLCtrl), readKeys(), pad(padBit(kPadA)), readPads()}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(play(c), c.firedAt);
    }
}

} // namespace

namespace {

// The listener hears of each row a hotkey fired, once its action has written,
// and of nothing else.
TEST_F(HotkeyEvents, TheListenerHearsOfEachFiredRowAfterItsAction) {
    loadRows({bind({kA}), bind({kF1}), bind({kLCtrl})});
    clock.set(kStart);
    FakeKeyboard keys;
    HotkeyPoller hotkeys(keys, boxes, "trainer", trainer, clock);
    std::vector<std::string> heard;
    hotkeys.onFired([&](int row) {
        heard.push_back("row " + std::to_string(row) + " wrote " + std::to_string(writes().size()));
    });
    ASSERT_TRUE(hotkeys.open(1, false, false));
    (void)fired();
    keys.press(kLCtrl);
    keys.press(kA);
    keys.release(kA);
    hotkeys.update();
    // LCTRL fires its row as it goes down; A fires its own, with LCTRL's guard still on.
    EXPECT_EQ(heard, (std::vector<std::string>{"row 2 wrote 1", "row 0 wrote 1"}));
}

} // namespace
