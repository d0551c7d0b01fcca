#include "app/TerminalLines.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

TerminalFrame searching() {
    TerminalFrame frame;
    frame.title = "Demo - Searching...";
    frame.rows = {RowFacts{"Health", "Toggle", false, false, "999", "F1 ", ""},
                  RowFacts{"God mode", "Injection", false, false, "", "", ""}};
    return frame;
}

TEST(TerminalLinesTest, TheFirstFrameWholeThenWhatChanged) {
    TerminalLines lines;
    EXPECT_EQ(lines.next(searching()),
              (Lines{"title: Demo - Searching...", "game: none",
                     "row 0: Health [Toggle] off, not reached, value 999, hotkey F1",
                     "row 1: God mode [Injection] off, not reached"}));
    EXPECT_EQ(lines.next(searching()), Lines{});

    TerminalFrame attached = searching();
    attached.title = "Demo - OK; Sys = Linux";
    attached.attached = AttachedGame{77, "demogame.exe"};
    attached.rows[1].active = true;
    attached.rows[1].reachable = true;
    attached.status = "по адресу записи не те байты";
    attached.notices.push_back({1, "Error!", "Process was closed! Searching...\nПроцесс закрыт! Идет поиск..."});
    EXPECT_EQ(lines.next(attached),
              (Lines{"title: Demo - OK; Sys = Linux", "game: demogame.exe, process 77",
                     "row 1: God mode [Injection] on, reached", "status: по адресу записи не те байты",
                     "notice: Error!: Process was closed! Searching...\n    Процесс закрыт! Идет поиск..."}));

    attached.status.clear();
    EXPECT_EQ(lines.next(attached), Lines{"status: (nothing)"});
}

TEST(TerminalLinesTest, ATrainerThatDidNotStartShowsNoEmptyTitle) {
    TerminalLines lines;
    TerminalFrame frame;
    frame.notices.push_back({1, "Ошибка", "Ошибка при инициализации трейнера"});
    EXPECT_EQ(lines.next(frame), (Lines{"game: none", "notice: Ошибка: Ошибка при инициализации трейнера"}));
}

} // namespace
