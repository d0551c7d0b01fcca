#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// What the logic needs of the main window's report list. Texts are UTF-8.
// Implementations belong to the user-interface thread; a call from another
// thread is carried out by that thread (see the Win32 list adapter).
class RowList {
public:
    virtual ~RowList() = default;
    // A row at index `row` showing `text` in column 0 and carrying `key` as item data.
    virtual void insertItem(int row, std::string_view text, uint32_t key) = 0;
    // One cell; column 0 also takes an image index.
    virtual void setItem(int row, int column, std::string_view text, std::optional<int> image) = 0;
    // The next selected row after `start` (-1 = before the first), or -1.
    // Asked on the list's own thread (see onOwnerThread).
    [[nodiscard]] virtual int nextSelected(int start) const = 0;
    // Gives `row` the selected state.
    virtual void select(int row) = 0;
    // Runs `work` on the thread that owns the list: at once when called there,
    // else later, without waiting. A change that depends on the list's state
    // (which row is selected) is decided inside it, so that what the user did
    // in the meantime is not undone. A list with no thread of its own runs it at once.
    virtual void onOwnerThread(std::function<void()> work) { work(); }
};

enum class MessageIcon : uint8_t { None, Error, Information };

// Modal message boxes owned by one window; show() returns when the box is closed.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void show(std::string_view text, std::string_view caption, MessageIcon icon) = 0;
};

// The main window's value box: its current text in the ANSI code page (the
// form the value text encoding reads).
class ValueBox {
public:
    virtual ~ValueBox() = default;
    [[nodiscard]] virtual std::string text() const = 0;
};

// The main window's status line: one line under the list for what the player
// should know but need not answer (bindings that could not be kept). Texts
// are UTF-8. Any thread may call; the window changes on its own thread, and
// the caller never waits for it.
class StatusLine {
public:
    virtual ~StatusLine() = default;
    // Shows `text` in place of what the line showed.
    virtual void show(std::string_view text) = 0;
    // Empties the line and takes it away.
    virtual void clear() = 0;
};
