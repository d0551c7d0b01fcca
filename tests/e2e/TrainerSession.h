#pragma once

#include "e2e/ChildProcess.h"
#include "e2e/E2ePaths.h"
#include "e2e/Polling.h"
#include "e2e/RemoteListView.h"
#include "e2e/RemoteWindows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// The demo game runs under this name, so that no other demogame.exe (another
// test program's) is taken for the target and the other way round.
inline constexpr std::string_view kGameName = "e2egame.exe";
inline constexpr std::string_view kTitle = "Тест-трейнер +7";
// A trainer for the demo game's layout (examples/demogame/DemoGameLayout.h)
// with one row of every kind; rows in the order of kRow* below.
extern const std::string_view kTestTrainer;

enum Row : int {
    kRowHealth,      // Toggle, Dword 999 at the draining health
    kRowMoney,       // SetValue, Dword
    kRowLives,       // SetValue, Dword, through the player pointer
    kRowNoDrain,     // Swap, four NOPs over the drain code
    kRowGear,        // SetValue head (Word ammo) of armor (Dword) and speed (Float)
    kRowStock,       // Toggle, Dword 4242 in the scratch bytes, active from the archive
    kRowUnreachable, // Inert, at an address that never reads
    kRowCount
};

// How long a closed trainer may take to end. Wine needs about two seconds to
// end any process, however quickly it exits; a trainer that hangs never ends.
inline constexpr std::chrono::milliseconds kPromptExit = 10s;

// What the dialog template and the startup sequence show.
inline constexpr std::string_view kDefaultTitle = "Trainer_for_kv";
inline constexpr std::string_view kActive = "Активно";
inline constexpr std::string_view kSetValueCaption = "Установить значение";
inline constexpr std::string_view kActivateCaption = "Активировать";
inline constexpr std::string_view kDeactivateCaption = "Деактивировать";
inline constexpr int kSetValueId = 1003;
inline constexpr int kSetHotkeyId = 1004;
inline constexpr int kValueBoxId = 1005;
inline constexpr int kValueLabelId = 1006;
inline constexpr int kEditNowId = 1095;
inline constexpr int kKeysBoxId = 1096;

[[nodiscard]] std::string searchingTitle();
// The title once the game is found; the system part only where the driver can
// tell it (7 as a workstation, which Wine reports: "Microsoft Windows 7
// Professional Service Pack 1 (Build 7601)").
[[nodiscard]] std::string foundTitlePrefix();
[[nodiscard]] std::string expectedSystemText();
// Names of trn*.tmp files in the system's temporary directory.
[[nodiscard]] std::set<std::wstring> leftoverTempFiles();

// One test's trainer and game: a temporary folder with the runtime packed
// into a trainer and a copy of the demo game, and both programs started from
// there. Whatever a test does, both programs end and the folder goes.
class TrainerSession : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes folder/`name`: the runtime with the archive of `json` (or with `archive` as it is).
    void pack(std::string_view json, const std::string& name = "trainer.exe");
    void packArchive(std::span<const std::byte> archive, const std::string& name);
    // Writes folder/`name`: the bare runtime.
    void copyRuntime(const std::string& name);
    void startTrainer(const std::string& name = "trainer.exe");
    // Starts the game copy (with `arguments`, say L"--bank-later") and waits until its memory layout is in place.
    void startGame(const std::wstring& arguments = L"");
    // Presses a key in the game's window (a virtual-key code of DemoGameLayout.h).
    void pressGameKey(uint32_t virtualKey);
    // Closes the game as its user would (its window's close box) and waits for it to end.
    void closeGame();
    // Checks the information box, closes it and waits for the main window.
    void passInfoBox();
    // The trainer of kTestTrainer up to its main window (and attached, with the game).
    void openTrainer(bool withGame);
    void waitAttached();

    [[nodiscard]] std::string title() const { return windowText(main_); }
    [[nodiscard]] std::vector<ListRow> rows();
    // Polls the rows until `accept` takes them; returns the rows last read.
    template <typename Accept>
    std::vector<ListRow> waitRows(Accept&& accept, std::chrono::milliseconds timeout = kPatience) {
        std::vector<ListRow> last;
        pollFor(timeout, [&] {
            last = rows();
            return last.size() > 0 && accept(last);
        });
        return last;
    }
    [[nodiscard]] std::string waitTitle(std::string_view expected);
    void selectRow(int row);
    void typeValue(std::string_view text);
    void clickSetValue();
    [[nodiscard]] HWND control(int id) const { return GetDlgItem(main_, id); }
    [[nodiscard]] std::string buttonCaption() const { return windowText(control(kSetValueId)); }
    [[nodiscard]] std::string waitButtonCaption(std::string_view expected);

    [[nodiscard]] uint32_t gameDword(uint64_t address) const;
    [[nodiscard]] uint64_t gameQword(uint64_t address) const;
    [[nodiscard]] uint16_t gameWord(uint64_t address) const;
    [[nodiscard]] float gameFloat(uint64_t address) const;
    [[nodiscard]] std::vector<uint8_t> gameBytes(uint64_t address, size_t count) const;
    // Polls a game Dword until `accept` takes it; returns the value last read.
    template <typename Accept>
    uint32_t waitGameDword(uint64_t address, Accept&& accept, std::chrono::milliseconds timeout = kPatience) {
        uint32_t last = 0;
        pollFor(timeout, [&] {
            last = gameDword(address);
            return accept(last);
        });
        return last;
    }

    [[nodiscard]] std::wstring folderPath(const std::string& name) const;
    // Where the trainers of this test keep the player's bindings: every session
    // has an application-data folder of its own (APPDATA, which the programs
    // it starts inherit), so that no test sees another's bindings.
    [[nodiscard]] std::filesystem::path appDataFolder() const { return folder_ / "appdata"; }
    [[nodiscard]] std::filesystem::path keptBindingsFile() const;

    std::filesystem::path folder_;
    std::vector<std::byte> runtime_;
    ChildProcess game_;
    ChildProcess trainer_;
    HWND gameWindow_ = nullptr;
    HWND main_ = nullptr;
    std::unique_ptr<RemoteListView> list_;
};

} // namespace e2e
