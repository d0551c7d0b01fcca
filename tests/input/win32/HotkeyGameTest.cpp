// Real key presses, sent while the demo game has the focus, reach the
// DirectInput poller of a background window and fire a row that writes the
// game's memory: a chord tapped with no pause at all between its key events.
#include "common/win32/Win32TickClock.h"
#include "engine/HotkeyPoller.h"
#include "engine/HotkeyThread.h"
#include "input/PadPoller.h"
#include "input/win32/DirectInputKeyboard.h"
#include "input/win32/XInputPads.h"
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

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr uint8_t kKeyA = 0x1E;
constexpr uint8_t kKeyS = 0x1F;
constexpr uint32_t kTyped = 777777;

// A plain top-level window of this program, for DirectInput to tie the keyboard to.
class OwnWindow {
public:
    OwnWindow()
        : window_(CreateWindowExW(0, L"STATIC", L"hotkey test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)) {}
    ~OwnWindow() {
        if (window_ != nullptr) {
            DestroyWindow(window_);
        }
    }
    OwnWindow(const OwnWindow&) = delete;
    OwnWindow& operator=(const OwnWindow&) = delete;
    [[nodiscard]] HWND get() const { return window_; }

private:
    HWND window_;
};

void sendKey(uint8_t scanCode, bool down) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = scanCode;
    input.ki.dwFlags = KEYEVENTF_SCANCODE | (down ? 0 : KEYEVENTF_KEYUP);
    ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
}

// Waits, within `limit`, for `done`; the game and the hotkey thread run on their own.
template <typename Condition>
bool eventually(Condition done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

TEST(HotkeyGame, AChordTappedWhileTheGameHasTheFocusFiresARowThatWritesItsMemory) {
    DemoGameProcess game;
    std::string error;
    ASSERT_TRUE(game.start(error)) << error;
    const uint32_t moneyBefore = game.dwordAt(demogame::kMoney);
    ASSERT_NE(moneyBefore, kTyped);

    // The model: one SetValue row on the game's money, bound to A+S.
    const auto codePage = codePageFor(1251);
    FakeRowList list;
    FakeMessageBoxes boxes;
    FakeValueBox valueBox;
    valueBox.current = std::to_string(kTyped);
    Trainer trainer;
    trainer.list = &list;
    trainer.ownerWindow = &boxes;
    trainer.valueBox = &valueBox;
    trainer.codePage = codePage.get();
    ArchiveBuilder archive;
    ConfirmedAdress money = makeRecord(EntryKind::SetValue, GroupRole::Solo, 0, "Money");
    money.address = demogame::kMoney;
    money.valueType = static_cast<uint8_t>(ValueType::Dword);
    archive.records.push_back(money);
    const auto bytes = archive.build();
    MemorySource source(bytes);
    ArchiveReader reader(source, *codePage);
    ASSERT_TRUE(trainer.loadArchive(reader));
    trainer.rowHotkeys[0] = HotkeyBinding{2, {kKeyA, kKeyS}};
    attachTarget(trainer, std::make_shared<Win32ProcessMemory>(game.open()), nullptr, {game.id(), "demogame.exe", "demogame.exe"});

    OwnWindow own;
    ASSERT_NE(own.get(), nullptr);
    DirectInputKeyboard directInput;
    Win32TickClock clock;
    HotkeyPoller poller(directInput, boxes, "trainer_win32_tests", trainer, clock);
    ASSERT_TRUE(poller.open(reinterpret_cast<NativeWindow>(own.get()), false, false)) << poller.lastResult();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(poller.followsEvents());
    XInputPads xinput;
    PadPoller pads(xinput);

    // Without a window manager the focus moves only when asked to.
    HWND gameWindow = nullptr;
    ASSERT_TRUE(eventually([&] { return (gameWindow = FindWindowW(L"DemoGameWindow", nullptr)) != nullptr; }, 10s));
    SetForegroundWindow(gameWindow);
    ASSERT_TRUE(eventually([&] { return GetForegroundWindow() == gameWindow; }, 5s));

    {
        HotkeyThread hotkeys(poller, pads, clock);
        sendKey(kKeyA, true);
        sendKey(kKeyS, true);
        sendKey(kKeyS, false);
        sendKey(kKeyA, false);
        const bool written = eventually([&] { return game.dwordAt(demogame::kMoney) == kTyped; }, 10s);
        EXPECT_TRUE(written) << "money is " << game.dwordAt(demogame::kMoney);
    } // the thread is stopped and joined before the poller closes
    EXPECT_EQ(GetForegroundWindow(), gameWindow); // the trainer's window stayed in the background
    poller.close();
}

} // namespace
