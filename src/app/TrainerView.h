#pragma once

#include "app/StartupServices.h"
#include "model/WindowServices.h"
#include "process/WatcherWindow.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

class CodePage;

// A message the trainer gave: a message box of the Windows runtime, which
// here nobody has to close.
struct ViewNotice {
    uint64_t number = 0; // counts from 1 in the order they came
    std::string caption;
    std::string text;
    friend bool operator==(const ViewNotice&, const ViewNotice&) = default;
};

// One row as the list was told to show it.
struct ViewRow {
    uint32_t key = 0;
    std::string cells[3]; // name, state ("Активно" or empty), hotkey
    bool reachable = false;
    friend bool operator==(const ViewRow&, const ViewRow&) = default;
};

// What the view holds at one moment.
struct ViewState {
    uint64_t version = 0; // grows at every change
    std::string title;
    std::string status; // the status line; empty when it says nothing
    std::vector<ViewRow> rows;
    int selected = -1;
    std::string value; // the value box's text, UTF-8
    std::deque<ViewNotice> notices; // the last kKeptNotices
};

// The main window of trainer-run as the engine and the watcher see it, with
// nothing drawn: the rows, the title, the status line, the value box, the
// selection and the notices, kept for the views that show them (the
// terminal, the control socket, a window) and read by them as a copy.
//
// Any thread may call any method. `mutex_` guards the state; it is a leaf
// lock, held only to copy in or out, never while calling anything else, so
// a view that reads the model after a change can never close a cycle with it.
// A message box returns at once: the exit box of the watcher never holds the
// search back, and a startup box never waits for a player who is not there.
class TrainerView final : public RowList, public ListSetup, public StatusLine, public ValueBox, public MessageBoxes,
                          public WindowTitle {
public:
    static constexpr size_t kKeptNotices = 32;

    explicit TrainerView(const CodePage& codePage) : codePage_(codePage) {}

    [[nodiscard]] ViewState state() const;
    // Waits until the version differs from `seen`, `timeout` passes or a stop
    // is requested; gives the version then.
    [[nodiscard]] uint64_t waitForChange(uint64_t seen, std::chrono::milliseconds timeout, std::stop_token stop) const;
    // The value box as a player or a script types into it (UTF-8).
    void setValue(std::string_view utf8);

    // RowList
    void insertItem(int row, std::string_view text, uint32_t key) override;
    void setItem(int row, int column, std::string_view text, std::optional<int> image) override;
    [[nodiscard]] int nextSelected(int start) const override;
    void select(int row) override;
    // ListSetup: no pixels here; the icons only tell a reachable row.
    [[nodiscard]] int dotsPerInch() override { return 96; }
    [[nodiscard]] int clientWidth() override { return 400; }
    void insertColumn(int, std::string_view, ColumnAlign, int) override {}
    int appendRowIcon(int iconId, int sizePixels) override;
    void attachRowIcons() override {}
    // StatusLine
    void show(std::string_view text) override;
    void clear() override;
    // ValueBox: the text in the ANSI code page, as the value encoding reads it.
    [[nodiscard]] std::string text() const override;
    // MessageBoxes
    void show(std::string_view text, std::string_view caption, MessageIcon icon) override;
    // WindowTitle
    void setTitle(std::string_view text) override;

private:
    template <typename Change>
    void change(Change&& work);

    const CodePage& codePage_;
    mutable std::mutex mutex_; // guards everything below; a leaf lock
    mutable std::condition_variable changed_;
    ViewState state_;
    std::vector<int> icons_; // resource id of each icon index
    uint64_t notices_ = 0;
};
