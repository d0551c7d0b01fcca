// The hand-off from background threads to the user-interface thread, with real
// windows and messages under Wine.
#include "app/win32/UiQueue.h"
#include "app/win32/QueueWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Posts from a thread of its own, as the hotkey thread does.
void postFromAnotherThread(UiQueue& queue, std::vector<std::string>& ran, std::string name) {
    std::thread([&queue, &ran, name = std::move(name)] { queue.post([&ran, name] { ran.push_back(name); }); }).join();
}

} // namespace

TEST(UiQueueTest, WorkPostedFromAnotherThreadRunsInOrderOnTheWindowsThread) {
    UiQueue queue;
    QueueWindow window(queue);
    ASSERT_NE(window.handle(), nullptr);
    queue.attach(window.handle());
    std::vector<std::string> ran;
    postFromAnotherThread(queue, ran, "first");
    postFromAnotherThread(queue, ran, "second");
    EXPECT_TRUE(ran.empty()); // nothing runs before the window's thread gets to it
    QueueWindow::pump();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

// A wake-up that cannot be posted must not leave the queue waiting for a
// message that never comes: the next post wakes it, and the stranded work runs too.
// (Windows refuses posts to a full message queue; Wine has no such limit, so
// the refusal here is a post to a window that is gone.)
TEST(UiQueueTest, AFailedWakeUpIsTriedAgainByTheNextPost) {
    UiQueue queue;
    std::vector<std::string> ran;
    {
        QueueWindow gone(queue);
        queue.attach(gone.handle());
        gone.destroy();
        postFromAnotherThread(queue, ran, "stranded");
    }
    QueueWindow window(queue);
    queue.attach(window.handle());
    postFromAnotherThread(queue, ran, "next");
    QueueWindow::pump();
    EXPECT_EQ(ran, (std::vector<std::string>{"stranded", "next"}));
}
