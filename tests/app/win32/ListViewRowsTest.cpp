// Rows that other threads ask the list to show again, shown on the window's
// thread in bounded turns, with real windows and messages under Wine.
#include "app/win32/ListViewRows.h"
#include "app/win32/QueueWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace {

// The list is never touched: rows asked for from another thread only reach `showRow`.
struct RequestedRows {
    UiQueue queue;
    QueueWindow window{queue};
    std::vector<int> shown;
    std::function<void(int)> showRow = [this](int row) { shown.push_back(row); };
    ListViewRows rows{nullptr, queue, [this](int row) { showRow(row); }};

    RequestedRows() { queue.attach(window.handle()); }

    // As the passes do: every row's cells change on a background thread.
    void requestFromAnotherThread(int count) {
        std::thread([&] {
            for (int row = 0; row < count; ++row) {
                rows.setItem(row, 0, "Entry", 1);
                rows.setItem(row, 1, "", std::nullopt);
            }
        }).join();
    }
    // How many rows each message showed, until no message is left.
    std::vector<size_t> shownPerMessage() {
        std::vector<size_t> perMessage;
        size_t before = shown.size();
        while (QueueWindow::pumpOne()) {
            perMessage.push_back(shown.size() - before);
            before = shown.size();
        }
        return perMessage;
    }
};

} // namespace

TEST(ListViewRowsTest, ManyRequestedRowsAreShownOnceEachInTurnsOfBoundedSize) {
    RequestedRows r;
    const int count = 2 * ListViewRows::kRowsPerTurn + 200;
    r.requestFromAnotherThread(count);
    EXPECT_TRUE(r.shown.empty());
    const std::vector<size_t> turns = r.shownPerMessage();
    EXPECT_EQ(turns, (std::vector<size_t>{ListViewRows::kRowsPerTurn, ListViewRows::kRowsPerTurn, 200}));
    ASSERT_EQ(r.shown.size(), static_cast<size_t>(count));
    for (int row = 0; row < count; ++row) {
        EXPECT_EQ(r.shown[static_cast<size_t>(row)], row);
    }
}

// Rows that take long to show end a turn early: the window answers between them.
TEST(ListViewRowsTest, ATurnEndsOnceItHasTakenItsTime) {
    RequestedRows r;
    r.showRow = [&r](int row) {
        r.shown.push_back(row);
        Sleep(static_cast<DWORD>(ListViewRows::kTurnTime.count()) + 5);
    };
    r.requestFromAnotherThread(3);
    EXPECT_EQ(r.shownPerMessage(), (std::vector<size_t>{1, 1, 1}));
    EXPECT_EQ(r.shown, (std::vector<int>{0, 1, 2}));
}

// A row asked for again while it waits is shown once.
TEST(ListViewRowsTest, ARowAskedForTwiceWhileItWaitsIsShownOnce) {
    RequestedRows r;
    r.requestFromAnotherThread(2);
    r.requestFromAnotherThread(2);
    EXPECT_EQ(r.shownPerMessage(), (std::vector<size_t>{2}));
}
