#include "e2e/RemoteListView.h"

#include "e2e/RemoteWindows.h"

#include <commctrl.h>

#include <cstddef>

namespace e2e {

namespace {

constexpr UINT kAnswerTimeoutMs = 3000;
constexpr size_t kTextOffset = 512; // the text buffer follows the LVITEMW in the remote buffer
constexpr size_t kTextChars = 256;
// The selection's request has a place of its own, written once: a posted
// request is read when the list takes it, after any later request's write.
constexpr size_t kSelectOffset = kTextOffset + kTextChars * sizeof(wchar_t);
constexpr size_t kBufferBytes = kSelectOffset + 512;

} // namespace

RemoteListView::RemoteListView(HWND list, DWORD processId)
    : list_(list),
      process_(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId)) {
    static_assert(sizeof(LVITEMW) <= kTextOffset);
    if (process_) {
        buffer_ = VirtualAllocEx(process_.get(), nullptr, kBufferBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    if (buffer_ != nullptr &&
        !WriteProcessMemory(process_.get(), static_cast<std::byte*>(buffer_) + kSelectOffset, &item, sizeof item,
                            nullptr)) {
        VirtualFreeEx(process_.get(), buffer_, 0, MEM_RELEASE);
        buffer_ = nullptr;
    }
}

RemoteListView::~RemoteListView() {
    if (buffer_ != nullptr) {
        // MEM_RELEASE requires a size of 0. The process handle is still open here because members
        // are destroyed after this body.
        VirtualFreeEx(process_.get(), buffer_, 0, MEM_RELEASE);
    }
}

// Does not check usable() itself; rows() does so before calling.
std::optional<std::string> RemoteListView::cellText(int row, int column) {
    auto* remoteText = static_cast<std::byte*>(buffer_) + kTextOffset;
    LVITEMW item{};
    item.iSubItem = column;
    // The control dereferences this pointer, so it must be the remote address, never a local one.
    item.pszText = reinterpret_cast<wchar_t*>(remoteText);
    item.cchTextMax = static_cast<int>(kTextChars);
    if (!WriteProcessMemory(process_.get(), buffer_, &item, sizeof item, nullptr)) {
        return std::nullopt;
    }
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(list_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(buffer_),
                             SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &length) ||
        length >= kTextChars) {
        return std::nullopt;
    }
    std::wstring text(static_cast<size_t>(length), L'\0');
    // An empty cell needs no read and yields an empty string, distinct from nullopt.
    if (length > 0 &&
        !ReadProcessMemory(process_.get(), remoteText, text.data(), text.size() * sizeof(wchar_t), nullptr)) {
        return std::nullopt;
    }
    return utf8(text);
}

std::optional<int> RemoteListView::rowImage(int row) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    if (!WriteProcessMemory(process_.get(), buffer_, &item, sizeof item, nullptr)) {
        return std::nullopt;
    }
    DWORD_PTR ok = 0;
    if (!SendMessageTimeoutW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(buffer_), SMTO_ABORTIFHUNG,
                             kAnswerTimeoutMs, &ok) ||
        ok == 0 || !ReadProcessMemory(process_.get(), buffer_, &item, sizeof item, nullptr)) {
        return std::nullopt;
    }
    return item.iImage;
}

// All or nothing: one failed cell or image discards every row, while an empty list gives an empty
// vector.
std::optional<std::vector<ListRow>> RemoteListView::rows() {
    if (!usable()) {
        return std::nullopt;
    }
    DWORD_PTR count = 0;
    if (!SendMessageTimeoutW(list_, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &count)) {
        return std::nullopt;
    }
    std::vector<ListRow> result;
    for (int row = 0; row < static_cast<int>(count); ++row) {
        auto name = cellText(row, 0);
        auto state = cellText(row, 1);
        auto hotkey = cellText(row, 2);
        const auto image = rowImage(row);
        if (!name || !state || !hotkey || !image) {
            return std::nullopt;
        }
        result.push_back({std::move(*name), std::move(*state), std::move(*hotkey), *image});
    }
    return result;
}

bool RemoteListView::select(int row) {
    if (!usable()) {
        return false;
    }
    // Posted, not sent: a sent request overtakes the clicks posted before it
    // (a window takes sent messages first), and a click meant for the row
    // selected before would act on this one.
    if (!PostMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                      reinterpret_cast<LPARAM>(static_cast<std::byte*>(buffer_) + kSelectOffset))) {
        return false;
    }
    const DWORD start = GetTickCount();
    while (selected() != row) {
        if (GetTickCount() - start > kAnswerTimeoutMs) {
            return false;
        }
        Sleep(10);
    }
    return true;
}

int RemoteListView::selected() const {
    // The control also replies -1 when nothing is selected, so callers cannot tell that from a
    // timeout.
    DWORD_PTR row = static_cast<DWORD_PTR>(-1);
    if (!SendMessageTimeoutW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED, SMTO_ABORTIFHUNG,
                             kAnswerTimeoutMs, &row)) {
        return -1;
    }
    return static_cast<int>(static_cast<LRESULT>(row));
}

std::optional<RECT> RemoteListView::iconRect(int row) {
    if (!usable()) {
        return std::nullopt;
    }
    RECT rect{};
    // The message reads the wanted part from left before overwriting the rectangle, so this must
    // be written first. The result is in the list's client coordinates.
    rect.left = LVIR_ICON;
    DWORD_PTR ok = 0;
    if (!WriteProcessMemory(process_.get(), buffer_, &rect, sizeof rect, nullptr) ||
        !SendMessageTimeoutW(list_, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(buffer_),
                             SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &ok) ||
        ok == 0 || !ReadProcessMemory(process_.get(), buffer_, &rect, sizeof rect, nullptr)) {
        return std::nullopt;
    }
    return rect;
}

int RemoteListView::columnWidth(int column) const {
    DWORD_PTR width = 0;
    if (!SendMessageTimeoutW(list_, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0, SMTO_ABORTIFHUNG,
                             kAnswerTimeoutMs, &width)) {
        // Keeps a missing answer apart from a reported width of 0.
        return -1;
    }
    return static_cast<int>(width);
}

} // namespace e2e
