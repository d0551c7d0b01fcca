#pragma once

#include "app/StartupServices.h"
#include "app/win32/UiQueue.h"
#include "model/WindowServices.h"

#include "common/win32/WindowsApi.h"

#include <commctrl.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

// The main window's report list (control 1002) for the logic: rows, cells,
// selection, columns and row icons.
//
// On the user-interface thread every call goes straight to the list. From
// another thread (the hotkey thread) nothing waits for the user-interface
// thread: a cell change becomes a request to show that row again from the
// model (so a late request can never show stale data), and work that reads
// and changes the selection is posted whole (onOwnerThread), so that it sees
// the selection as it is when it runs.
class ListViewRows final : public RowList, public ListSetup {
public:
    // What one turn of showing requested rows may take, as a row count and as
    // time; the rest waits for the next turn.
    static constexpr int kRowsPerTurn = 500;
    static constexpr std::chrono::milliseconds kTurnTime{20};

    // `showRow` shows a row anew from the model; it runs on the user-interface thread.
    ListViewRows(HWND list, UiQueue& queue, std::function<void(int)> showRow);
    ~ListViewRows() override;
    ListViewRows(const ListViewRows&) = delete;
    ListViewRows& operator=(const ListViewRows&) = delete;

    void insertItem(int row, std::string_view text, uint32_t key) override;
    void setItem(int row, int column, std::string_view text, std::optional<int> image) override;
    [[nodiscard]] int nextSelected(int start) const override;
    void select(int row) override;
    void onOwnerThread(std::function<void()> work) override;

    [[nodiscard]] int dotsPerInch() override;
    [[nodiscard]] int clientWidth() override;
    void insertColumn(int index, std::string_view heading, ColumnAlign align, int widthPixels) override;
    int appendRowIcon(int iconId, int sizePixels) override;
    void attachRowIcons() override;

    // The window moved to a display of `dpi` dots per inch: the columns and
    // the row icons take its scale (the system scales the dialog itself).
    void changeDpi(int dpi);

    [[nodiscard]] int itemCount() const;
    [[nodiscard]] uint32_t itemKey(int row) const;

private:
    void showQueuedRows();

    HWND list_;
    UiQueue& queue_;
    std::function<void(int)> showRow_;
    HIMAGELIST images_ = nullptr; // owned until the list takes it
    bool imagesAttached_ = false;
    std::vector<int> iconIds_; // the row icons' resources, in image list order
    int iconSize_ = 16;
    int dpi_ = 96;             // the display's when the columns were sized

    std::mutex pendingMutex_; // guards pending_
    std::set<int> pending_;   // rows to show again, asked for by other threads
};
