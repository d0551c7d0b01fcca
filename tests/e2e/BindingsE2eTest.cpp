// Bindings a trainer starts with: the author's, from the trainer's
// description, and the player's own, set in the hotkey dialog in an earlier
// run and kept in the application-data folder.
#include "demogame/DemoGameLayout.h"
#include "e2e/DisplaySetting.h"
#include "e2e/HotkeySession.h"
#include "e2e/Screenshot.h"
#include "e2e/TrainerPackages.h"
#include "model/KeptBindingsDocument.h"
#include "model/KeptBindingsFileName.h"

#include <optional>
#include <string>
#include <vector>

namespace e2e {
namespace {

constexpr int kStatusLineId = 1007;
constexpr std::string_view kNotSaved = "Горячие клавиши не сохранены: ";

// The test trainer with the author's hotkeys: LCTRL+F7 on the health row and
// F8 on the stock row; titled `title`.
std::string authorsTrainer(std::string_view title = kTitle) {
    std::string json(kTestTrainer);
    const std::string titleField = "\"trainerTitle\": \"" + std::string(kTitle) + "\"";
    if (const size_t at = json.find(titleField); at != std::string::npos) {
        json.replace(at, titleField.size(), "\"trainerTitle\": \"" + std::string(title) + "\"");
    } else {
        ADD_FAILURE() << "no title in the test trainer";
    }
    for (const auto& [name, hotkey] : {std::pair<std::string_view, std::string_view>{"Здоровье 999", "LCTRL+F7"},
                                       {"Запас", "F8"}}) {
        const std::string field = "{\"name\": \"" + std::string(name) + "\",";
        const size_t at = json.find(field);
        if (at == std::string::npos) {
            ADD_FAILURE() << "no entry " << name << " in the test trainer";
            return json;
        }
        json.insert(at + field.size(), " \"hotkey\": \"" + std::string(hotkey) + "\",");
    }
    return json;
}

class BindingsTest : public HotkeySession {
protected:
    void SetUp() override {
        savedScale_ = logPixels();
        HotkeySession::SetUp();
    }
    void TearDown() override {
        HotkeySession::TearDown();
        setLogPixels(savedScale_); // a test that changes the display scale leaves the prefix's own
    }

    // The trainer with the author's hotkeys, started beside a running game, up to its main window.
    void openAuthorsTrainer() {
        std::string error;
        const std::vector<std::byte> trainer = packagedTrainer(runtime_, authorsTrainer(), error);
        ASSERT_FALSE(trainer.empty()) << error;
        ASSERT_TRUE(writeFileBytes(folderPath("trainer.exe"), trainer));
        ASSERT_NO_FATAL_FAILURE(startGame());
        ASSERT_NO_FATAL_FAILURE(startAgain());
    }

    // The same trainer started (again), up to its main window with the game found.
    void startAgain() {
        ASSERT_NO_FATAL_FAILURE(startTrainer());
        ASSERT_NO_FATAL_FAILURE(passInfoBox()); // the first box is the information box: no other came before it
        ASSERT_NO_FATAL_FAILURE(waitAttached());
    }

    // Trainer `name`, titled `title`, started beside the running game, up to its main window with the game found.
    void startTitled(const std::string& name, std::string_view title) {
        ASSERT_NO_FATAL_FAILURE(startTrainer(name));
        const auto box = waitForBox(trainer_.id(), kPatience);
        ASSERT_TRUE(box.has_value()) << "no information box";
        ASSERT_EQ(box->caption, std::string(title) + " About") << box->text;
        ASSERT_TRUE(pressOk(*box, kPatience));
        main_ = waitForMainWindow(trainer_.id(), kPatience);
        ASSERT_NE(main_, nullptr);
        list_ = std::make_unique<RemoteListView>(GetDlgItem(main_, 1002), trainer_.id());
        const std::string found = std::string(title) + " - OK; Sys = ";
        EXPECT_TRUE(waitTitle(found + expectedSystemText()).starts_with(found));
        const auto shown = waitRows([](const std::vector<ListRow>& r) {
            return r.size() == kRowCount && r[kRowMoney].image == kGreenTick;
        });
        ASSERT_EQ(shown.size(), static_cast<size_t>(kRowCount));
        EXPECT_EQ(shown[kRowMoney].image, kGreenTick);
    }

    // Binds the health row to `key` in the hotkey dialog, where it showed `before`.
    void bindHealth(std::string_view before, uint16_t key, std::string_view shown) {
        ASSERT_NO_FATAL_FAILURE(selectRow(kRowHealth));
        ASSERT_NO_FATAL_FAILURE(openHotkeyDialog(before));
        EXPECT_EQ(captureHolding({key}), shown);
        ASSERT_NO_FATAL_FAILURE(pressDialogOk());
    }

    // Closes the trainer as its user would and waits for it to end.
    void closeTrainer() {
        ASSERT_TRUE(PostMessageW(main_, WM_CLOSE, 0, 0));
        ASSERT_EQ(trainer_.waitExit(kPromptExit), std::optional<DWORD>(0));
        list_.reset();
        main_ = nullptr;
    }

    // The hotkey column of every row.
    std::vector<std::string> hotkeys() {
        std::vector<std::string> shown;
        for (const ListRow& row : rows()) {
            shown.push_back(row.hotkey);
        }
        return shown;
    }

    std::optional<DWORD> savedScale_;
};

const std::vector<std::string> kAuthorsHotkeys = {"LCTRL F7 ", "", "", "", "", "F8 ", ""};

TEST_F(BindingsTest, TheAuthorsBindingFiresWithNoDialogEverOpened) {
    ASSERT_NO_FATAL_FAILURE(openAuthorsTrainer());
    EXPECT_EQ(hotkeys(), kAuthorsHotkeys);
    EXPECT_EQ(fireUntil({kScanLeftCtrl, kScanF7}, kRowHealth, kActive), kActive);
    EXPECT_GE(waitGameDword(demogame::kHealth, [](uint32_t v) { return v >= 990; }), 990u);
    EXPECT_EQ(fireUntil({kScanF8}, kRowStock, ""), "") << "the stock row, on from the archive, switched off";
    EXPECT_EQ(findHotkeyDialog(trainer_.id()), nullptr);
    EXPECT_FALSE(std::filesystem::exists(keptBindingsFile())) << "nothing is kept that the player did not set";
}

TEST_F(BindingsTest, ThePlayersBindingsAreTheRowsBindingsAtTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(openAuthorsTrainer());
    // The health row bound anew over the author's, the stock row emptied.
    ASSERT_NO_FATAL_FAILURE(selectRow(kRowHealth));
    ASSERT_NO_FATAL_FAILURE(openHotkeyDialog("LCTRL F7 "));
    EXPECT_EQ(captureHolding({kScanF5}), " F5 ");
    ASSERT_NO_FATAL_FAILURE(pressDialogOk());
    ASSERT_NO_FATAL_FAILURE(selectRow(kRowStock));
    ASSERT_NO_FATAL_FAILURE(openHotkeyDialog("F8 "));
    EXPECT_EQ(captureHolding({}), "");
    ASSERT_NO_FATAL_FAILURE(pressDialogOk());
    EXPECT_TRUE(pollFor(kPatience, [&] { return std::filesystem::exists(keptBindingsFile()); }));
    ASSERT_NO_FATAL_FAILURE(closeTrainer());

    ASSERT_NO_FATAL_FAILURE(startAgain());
    EXPECT_EQ(hotkeys(), (std::vector<std::string>{"F5 ", "", "", "", "", "", ""}));
    {
        // The author's binding no longer fires the row.
        ASSERT_TRUE(focusWindow(gameWindow_, kPatience));
        HeldKeys authors({kScanLeftCtrl, kScanF7});
        EXPECT_FALSE(pollFor(1500ms, [&] { return rows()[kRowHealth].state == kActive; }));
    }
    EXPECT_EQ(fireUntil({kScanF5}, kRowHealth, kActive), kActive);
    EXPECT_GE(waitGameDword(demogame::kHealth, [](uint32_t v) { return v >= 990; }), 990u);
    // The dialog shows the kept binding as the row's.
    ASSERT_NO_FATAL_FAILURE(selectRow(kRowHealth));
    ASSERT_NO_FATAL_FAILURE(openHotkeyDialog("F5 "));
    ASSERT_TRUE(PostMessageW(dialog_, WM_CLOSE, 0, 0));
    ASSERT_TRUE(waitGone(dialog_, kPatience));
}

TEST_F(BindingsTest, ADamagedBindingsFileChangesNothingButTheBindings) {
    std::filesystem::create_directory(keptBindingsFile().parent_path());
    const std::string damaged = R"({"format": "trainer-bindings", "version": 1, "targetProgram": "e2egame.exe",)";
    ASSERT_TRUE(writeFileBytes(keptBindingsFile(), std::as_bytes(std::span(damaged))));

    ASSERT_NO_FATAL_FAILURE(openAuthorsTrainer());
    const auto shown = rows();
    ASSERT_EQ(shown.size(), static_cast<size_t>(kRowCount));
    EXPECT_EQ(shown[kRowHealth].name, "Здоровье 999");
    EXPECT_EQ(shown[kRowStock].state, kActive);
    EXPECT_EQ(hotkeys(), kAuthorsHotkeys);
    EXPECT_EQ(fireUntil({kScanLeftCtrl, kScanF7}, kRowHealth, kActive), kActive);

    // The next binding the player sets writes the file whole again, with no temporary file beside it.
    ASSERT_NO_FATAL_FAILURE(selectRow(kRowMoney));
    ASSERT_NO_FATAL_FAILURE(openHotkeyDialog(""));
    EXPECT_EQ(captureHolding({kScanF6}), " F6 ");
    ASSERT_NO_FATAL_FAILURE(pressDialogOk());
    // Written right after the dialog has gone.
    const auto readKept = [&] {
        const std::vector<std::byte> bytes = readFileBytes(keptBindingsFile());
        return readKeptBindings(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    };
    auto read = readKept();
    pollFor(kPatience, [&] {
        read = readKept();
        return std::holds_alternative<KeptBindingsDocument>(read);
    });
    ASSERT_TRUE(std::holds_alternative<KeptBindingsDocument>(read))
        << "problem " << static_cast<int>(std::get<KeptBindingsProblem>(read));
    const auto& kept = std::get<KeptBindingsDocument>(read);
    EXPECT_EQ(kept.targetProgram, kGameName);
    EXPECT_EQ(kept.trainerTitle, kTitle);
    EXPECT_EQ(kept.entries, (std::map<uint32_t, KeptBinding>{{2, {"Деньги", HotkeyBinding{1, {0x40}}}}}));
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(keptBindingsFile().parent_path())) {
        names.push_back(item.path().filename().string());
    }
    EXPECT_EQ(names.size(), 1u) << "a temporary file stayed beside the kept bindings";
}

// Titles that made one file name before the hash in it: each trainer keeps its own bindings.
TEST_F(BindingsTest, TwoTrainersWithNearlyOneTitleKeepTheirOwnBindings) {
    const std::string titles[2] = {"Тест-трейнер 1/2", "Тест-трейнер 1?2"};
    const uint16_t keys[2] = {kScanF5, kScanF6};
    const std::string shown[2] = {"F5 ", "F6 "};
    ASSERT_NO_FATAL_FAILURE(startGame());
    for (int i = 0; i < 2; ++i) {
        std::string error;
        const std::vector<std::byte> trainer = packagedTrainer(runtime_, authorsTrainer(titles[i]), error);
        ASSERT_FALSE(trainer.empty()) << error;
        ASSERT_TRUE(writeFileBytes(folderPath("trainer" + std::to_string(i) + ".exe"), trainer));
    }
    const auto fileOf = [&](int i) {
        return appDataFolder() / L"Trainer bindings" / wide(keptBindingsFileName(kGameName, titles[i]));
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(titles[i]);
        ASSERT_NO_FATAL_FAILURE(startTitled("trainer" + std::to_string(i) + ".exe", titles[i]));
        ASSERT_NO_FATAL_FAILURE(bindHealth("LCTRL F7 ", keys[i], " " + shown[i]));
        EXPECT_TRUE(pollFor(kPatience, [&] { return std::filesystem::exists(fileOf(i)); }));
        ASSERT_NO_FATAL_FAILURE(closeTrainer());
    }
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(titles[i]);
            ASSERT_NO_FATAL_FAILURE(startTitled("trainer" + std::to_string(i) + ".exe", titles[i]));
            EXPECT_EQ(hotkeys()[kRowHealth], shown[i]);
            ASSERT_NO_FATAL_FAILURE(closeTrainer());
        }
    }
    size_t files = 0;
    for (const auto& item : std::filesystem::directory_iterator(appDataFolder() / L"Trainer bindings")) {
        files += item.path().extension() == ".json" ? 1 : 0;
    }
    EXPECT_EQ(files, 2u);
}

TEST_F(BindingsTest, AFolderThatCannotBeWrittenOnlyMeansNothingIsKept) {
    // An application-data folder inside a file: nothing can be made there.
    const std::filesystem::path unwritable = folder_ / kGameName / "appdata";
    ASSERT_TRUE(SetEnvironmentVariableW(L"APPDATA", unwritable.wstring().c_str()));
    ASSERT_NO_FATAL_FAILURE(openAuthorsTrainer());
    ASSERT_NO_FATAL_FAILURE(selectRow(kRowHealth));
    ASSERT_NO_FATAL_FAILURE(openHotkeyDialog("LCTRL F7 "));
    EXPECT_EQ(captureHolding({kScanF5}), " F5 ");
    ASSERT_NO_FATAL_FAILURE(pressDialogOk());
    EXPECT_EQ(waitRows([](const std::vector<ListRow>& r) { return r[kRowHealth].hotkey == "F5 "; })[kRowHealth].hotkey,
              "F5 ");
    EXPECT_FALSE(waitForBox(trainer_.id(), 1s).has_value()) << "a box about the bindings that were not kept";
    EXPECT_TRUE(windowText(control(kStatusLineId)).starts_with(kNotSaved)) << windowText(control(kStatusLineId));
    EXPECT_EQ(fireUntil({kScanF5}, kRowHealth, kActive), kActive) << "the binding holds for this run";
    ASSERT_NO_FATAL_FAILURE(closeTrainer());

    ASSERT_NO_FATAL_FAILURE(startAgain());
    EXPECT_EQ(hotkeys(), kAuthorsHotkeys);
}

RECT clientRectOf(HWND control, HWND dialog) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A save that fails is said on a status line under the controls, at any display scale.
TEST_F(BindingsTest, ASaveThatFailsIsSaidUnderTheControlsAtEveryScale) {
    const std::filesystem::path unwritable = folder_ / kGameName / "appdata";
    ASSERT_TRUE(SetEnvironmentVariableW(L"APPDATA", unwritable.wstring().c_str()));
    std::string error;
    const std::vector<std::byte> trainer = packagedTrainer(runtime_, authorsTrainer(), error);
    ASSERT_FALSE(trainer.empty()) << error;
    ASSERT_TRUE(writeFileBytes(folderPath("trainer.exe"), trainer));
    ASSERT_NO_FATAL_FAILURE(startGame());
    for (const DWORD dpi : {96u, 144u}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        setLogPixels(dpi);
        ASSERT_NO_FATAL_FAILURE(startAgain());
        HWND status = control(kStatusLineId);
        ASSERT_NE(status, nullptr);
        EXPECT_FALSE(isVisible(status)) << "a status line with nothing to say";
        RECT before{};
        GetClientRect(main_, &before);

        ASSERT_NO_FATAL_FAILURE(bindHealth("LCTRL F7 ", kScanF5, " F5 "));
        EXPECT_TRUE(pollFor(kPatience, [&] { return isVisible(status); }));
        EXPECT_TRUE(windowText(status).starts_with(kNotSaved)) << windowText(status);
        // The window grew by the line, which lies below every other control.
        RECT after{};
        GetClientRect(main_, &after);
        const RECT line = clientRectOf(status, main_);
        EXPECT_EQ(line.bottom, after.bottom);
        EXPECT_EQ(after.bottom - before.bottom, line.bottom - line.top);
        EXPECT_EQ(after.right, before.right);
        for (const int id : {1002, kSetValueId, kSetHotkeyId}) {
            EXPECT_LE(clientRectOf(control(id), main_).bottom, line.top) << "control " << id;
        }
        EXPECT_EQ(saveScreenshot(main_, artifactsDirectory() / ("screenshot-status-" + std::to_string(dpi) + "dpi.png")),
                  "");
        ASSERT_NO_FATAL_FAILURE(closeTrainer());
    }
}

} // namespace
} // namespace e2e
