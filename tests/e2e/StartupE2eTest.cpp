// Starting a packaged trainer: the information box, the searching title, the
// rows, and the found title once the game runs.
#include "demogame/DemoGameLayout.h"
#include "e2e/Screenshot.h"
#include "e2e/TrainerSession.h"

namespace e2e {
namespace {

using StartupTest = TrainerSession;

TEST_F(StartupTest, InfoBoxThenSearchingThenAttachedToTheGame) {
    // Taken before the trainer starts, so files that other programs left in the temp folder do not
    // count against it later.
    const std::set<std::wstring> tempBefore = leftoverTempFiles();
    ASSERT_NO_FATAL_FAILURE(pack(kTestTrainer));
    ASSERT_NO_FATAL_FAILURE(startTrainer());

    const auto box = waitForBox(trainer_.id(), kPatience);
    // Fatal, because the box is dereferenced from here on.
    ASSERT_TRUE(box.has_value()) << "no information box";
    EXPECT_EQ(box->caption, "Тест-трейнер +7 About");
    // One string for all statics: findBox joins them with newlines. The values come from the
    // "info" part of kTestTrainer, so a change there must be repeated here.
    EXPECT_EQ(box->text, "Program:\t\te2egame.exe\n"
                         "Version:\t\t2.5\n"
                         "Comment:\tПроверка всего трейнера\n"
                         "\n"
                         "\t-----Author-----\n"
                         "Name:\t\tТестировщик\n"
                         "Email:\t\te2e@example.org\n"
                         "Location:\t\tКазань\n"
                         "Date:\t\t01.02.2027\n"
                         "System:\t\tWindows 98 SE\n");
    EXPECT_EQ(findMainWindow(trainer_.id()), nullptr) << "the main window shows only after the information box";
    // Has to come before OK is pressed, while the box is still on the screen.
    EXPECT_EQ(saveScreenshot(box->window, artifactsDirectory() / "screenshot-info.png"), "");

    ASSERT_TRUE(pressOk(*box, kPatience));
    main_ = waitForMainWindow(trainer_.id(), kPatience);
    ASSERT_NE(main_, nullptr);
    list_ = std::make_unique<RemoteListView>(GetDlgItem(main_, 1002), trainer_.id());
    EXPECT_EQ(title(), searchingTitle());

    // Without the game no address reads: every row shows the red cross.
    const std::vector<ListRow> searching = rows();
    // Seven rows for the nine entries of kTestTrainer: the two with the group role "Member" get no
    // row of their own. The entry packed with "active": true is the one that starts as "Активно".
    const std::vector<ListRow> expected = {
        {"Здоровье 999", "", "", kRedCross},
        {"Деньги", "", "", kRedCross},
        {"Жизни (через указатель)", "", "", kRedCross},
        {"Здоровье не убывает", "", "", kRedCross},
        {"Снаряжение", "", "", kRedCross},
        {"Запас", "Активно", "", kRedCross},
        {"Недоступно", "", "", kRedCross},
    };
    // Fatal, since the loop indexes both vectors by the expected size.
    ASSERT_EQ(searching.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(searching[i].name, expected[i].name);
        EXPECT_EQ(searching[i].state, expected[i].state);
        EXPECT_EQ(searching[i].hotkey, expected[i].hotkey);
        EXPECT_EQ(searching[i].image, expected[i].image);
    }
    EXPECT_EQ(leftoverTempFiles(), tempBefore) << "the extracted archive stays behind";

    // Started only now: the searching title and the red crosses above need the game to be absent.
    ASSERT_NO_FATAL_FAILURE(startGame());
    const std::string found = waitTitle(foundTitlePrefix() + expectedSystemText());
    EXPECT_TRUE(found.starts_with(foundTitlePrefix())) << found;
    // On systems without a known text the expectation is empty and the prefix check above has to
    // do.
    if (!expectedSystemText().empty()) {
        EXPECT_EQ(found, foundTitlePrefix() + expectedSystemText());
    }
    // Every readable row turns green; the one at an unmapped address stays red.
    const std::vector<ListRow> attached = waitRows([](const std::vector<ListRow>& r) {
        // Counts ticks without saying which row lacks one: six out of seven rows. The loop below
        // then checks that the red one is the unreachable row.
        return std::count_if(r.begin(), r.end(), [](const ListRow& row) { return row.image == kGreenTick; }) ==
               kRowCount - 1;
    });
    ASSERT_EQ(attached.size(), static_cast<size_t>(kRowCount));
    for (int row = 0; row < kRowCount; ++row) {
        EXPECT_EQ(attached[row].image, row == kRowUnreachable ? kRedCross : kGreenTick) << "row " << row;
    }
    // The entry that came switched on from the archive is now in force.
    EXPECT_EQ(waitGameDword(demogame::kScratch, [](uint32_t v) { return v == 4242; }), 4242u);
    // Taken last, so the picture shows the attached state with its ticks.
    EXPECT_EQ(saveScreenshot(main_, artifactsDirectory() / "screenshot-main.png"), "");
}

} // namespace
} // namespace e2e
