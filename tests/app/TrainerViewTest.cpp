#include "app/Startup.h"
#include "app/TrainerView.h"
#include "model/CodePage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

class TrainerViewTest : public testing::Test {
protected:
    std::unique_ptr<CodePage> codePage = codePageFor(1251);
    TrainerView view{*codePage};
};

TEST_F(TrainerViewTest, KeepsWhatTheListIsTold) {
    ListSetup& setup = view;
    const int red = setup.appendRowIcon(kIconUnreachable, 16);
    const int green = setup.appendRowIcon(kIconReachable, 16);
    view.insertItem(0, "B", 20);
    view.insertItem(0, "A", 10);
    view.setItem(1, 0, "B2", green);
    view.setItem(1, 1, "Активно", std::nullopt);
    view.setItem(0, 0, "A", red);
    view.setItem(5, 0, "none", green); // no such row: nothing

    const ViewState state = view.state();
    ASSERT_EQ(state.rows.size(), 2U);
    EXPECT_EQ(state.rows[0], (ViewRow{10, {"A", "", ""}, false}));
    EXPECT_EQ(state.rows[1], (ViewRow{20, {"B2", "Активно", ""}, true}));
}

TEST_F(TrainerViewTest, OnlyAChangeCountsAsOne) {
    view.insertItem(0, "A", 1);
    view.setTitle("T - Searching...");
    const uint64_t version = view.state().version;
    view.setItem(0, 0, "A", std::nullopt);
    view.setTitle("T - Searching...");
    StatusLine& status = view;
    status.clear();
    view.select(3);
    EXPECT_EQ(view.state().version, version);
    view.select(0);
    EXPECT_EQ(view.state().version, version + 1);
    EXPECT_EQ(view.nextSelected(-1), 0);
    EXPECT_EQ(view.nextSelected(0), -1);
}

TEST_F(TrainerViewTest, TheValueBoxGivesItsTextInTheCodePage) {
    view.setValue("Жук");
    const ValueBox& box = view;
    EXPECT_EQ(box.text(), "\xC6\xF3\xEA");
}

TEST_F(TrainerViewTest, AMessageBoxBecomesANoticeAndReturnsAtOnce) {
    MessageBoxes& boxes = view;
    for (size_t i = 0; i < TrainerView::kKeptNotices + 2; ++i) {
        boxes.show("text " + std::to_string(i), "Caption", MessageIcon::Error);
    }
    const ViewState state = view.state();
    ASSERT_EQ(state.notices.size(), TrainerView::kKeptNotices);
    EXPECT_EQ(state.notices.front(), (ViewNotice{3, "Caption", "text 2"}));
    EXPECT_EQ(state.notices.back().number, TrainerView::kKeptNotices + 2);
}

TEST_F(TrainerViewTest, ThreadedWaitEndsAtAChangeOrAStop) {
    const uint64_t seen = view.state().version;
    std::thread writer([this] {
        std::this_thread::sleep_for(20ms);
        view.setTitle("changed");
    });
    EXPECT_EQ(view.waitForChange(seen, 10s, {}), seen + 1);
    writer.join();

    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(20ms);
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(view.waitForChange(seen + 1, 10s, stop.get_token()), seen + 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    stopper.join();
    EXPECT_EQ(view.waitForChange(seen + 1, 10s, stop.get_token()), seen + 1); // stopped already: at once
}

} // namespace
