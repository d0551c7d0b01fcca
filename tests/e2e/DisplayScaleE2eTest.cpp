// The main window on a display at 100 % and at 150 % scaling (96 and 144 dots
// per inch, Wine's LogPixels setting): the dialog grows with its font, and
// the columns and the row icons grow with it, so the list is filled as before.
#include "e2e/DisplaySetting.h"
#include "e2e/Screenshot.h"
#include "e2e/TrainerSession.h"

#include <optional>

namespace e2e {
namespace {

int scaled(int pixels, int dpi) {
    return MulDiv(pixels, dpi, 96);
}

struct ListLayout {
    int clientWidth = 0;
    int columns[3] = {};
    int iconWidth = 0;
    int iconHeight = 0;
};

class DisplayScaleTest : public TrainerSession {
protected:
    void SetUp() override {
        saved_ = logPixels();
        TrainerSession::SetUp();
    }
    void TearDown() override {
        TrainerSession::TearDown();
        setLogPixels(saved_); // the other tests run at the prefix's own setting
    }

    // The packed trainer (kTestTrainer), attached to the running game, on a display of `dpi`.
    ListLayout openAt(DWORD dpi, const std::string& screenshot) {
        setLogPixels(dpi);
        startTrainer();
        passInfoBox();
        waitAttached();
        ListLayout layout;
        RECT client{};
        GetClientRect(control(1002), &client);
        layout.clientWidth = client.right - client.left;
        for (int column = 0; column < 3; ++column) {
            layout.columns[column] = list_->columnWidth(column);
        }
        if (const auto icon = list_->iconRect(0)) {
            layout.iconWidth = icon->right - icon->left;
            layout.iconHeight = icon->bottom - icon->top;
        }
        EXPECT_EQ(saveScreenshot(main_, artifactsDirectory() / screenshot), "");
        return layout;
    }

    void closeTrainer() {
        list_.reset();
        trainer_.terminate();
        main_ = nullptr;
    }

    std::optional<DWORD> saved_;
};

TEST_F(DisplayScaleTest, At150PercentTheColumnsAndRowIconsGrowAndTheListIsStillFilled) {
    ASSERT_NO_FATAL_FAILURE(pack(kTestTrainer));
    ASSERT_NO_FATAL_FAILURE(startGame());

    const ListLayout normal = openAt(96, "screenshot-main-96dpi.png");
    ASSERT_FALSE(HasFatalFailure());
    closeTrainer();
    const ListLayout large = openAt(144, "screenshot-main-144dpi.png");
    ASSERT_FALSE(HasFatalFailure());

    for (const auto& [dpi, layout] : {std::pair{96, normal}, std::pair{144, large}}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        EXPECT_EQ(layout.columns[0], layout.clientWidth - scaled(190, dpi));
        EXPECT_EQ(layout.columns[1], scaled(70, dpi));
        EXPECT_EQ(layout.columns[2], scaled(120, dpi));
        EXPECT_EQ(layout.iconWidth, scaled(16, dpi));
        EXPECT_EQ(layout.iconHeight, scaled(16, dpi));
    }
    // The dialog's layout is in dialog units, which grow with its font.
    EXPECT_GT(large.clientWidth * 10, normal.clientWidth * 13) << normal.clientWidth << " -> " << large.clientWidth;
}

} // namespace
} // namespace e2e
