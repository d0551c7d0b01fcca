#pragma once

#include "common/win32/ProcessHandle.h"

#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The row icons in the order the trainer appends them to its image list.
inline constexpr int kRedCross = 0;
inline constexpr int kGreenTick = 1;

struct ListRow {
    std::string name;   // column 0
    std::string state;  // column 1: "Активно" or empty
    std::string hotkey; // column 2
    int image = -1;     // kRedCross or kGreenTick
};

// The report-style list view of another process. List-view requests carry
// pointers, which the list resolves in its own process: every request goes
// through a buffer allocated there, read back with ReadProcessMemory.
class RemoteListView {
public:
    RemoteListView(HWND list, DWORD processId);
    ~RemoteListView();
    RemoteListView(const RemoteListView&) = delete;
    RemoteListView& operator=(const RemoteListView&) = delete;

    [[nodiscard]] bool usable() const { return buffer_ != nullptr; }
    // All rows; nullopt when the list did not answer.
    [[nodiscard]] std::optional<std::vector<ListRow>> rows();
    // Selects the row as a click would (the list then notifies its window).
    bool select(int row);
    // The first selected row, -1 for none.
    [[nodiscard]] int selected() const;
    // Where the list draws `row`'s icon, in its client coordinates.
    [[nodiscard]] std::optional<RECT> iconRect(int row);
    // The width of `column` in pixels; -1 when the list did not answer.
    [[nodiscard]] int columnWidth(int column) const;

private:
    [[nodiscard]] std::optional<std::string> cellText(int row, int column);
    [[nodiscard]] std::optional<int> rowImage(int row);

    HWND list_;
    ProcessHandle process_;
    void* buffer_ = nullptr; // in the list's process
};

} // namespace e2e
