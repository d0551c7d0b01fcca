#include "app/win32/ListViewRows.h"

#include "common/win32/WideText.h"

#include <commctrl.h>

ListViewRows::ListViewRows(HWND list, UiQueue& queue, std::function<void(int)> showRow)
    : list_(list), queue_(queue), showRow_(std::move(showRow)) {}

ListViewRows::~ListViewRows() {
    // Once attached, the list destroys its image list itself.
    if (images_ != nullptr && !imagesAttached_) {
        ImageList_Destroy(images_);
    }
}

void ListViewRows::insertItem(int row, std::string_view text, uint32_t key) {
    std::wstring w = wide(text);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = w.data();
    item.lParam = static_cast<LPARAM>(key);
    SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void ListViewRows::setItem(int row, int column, std::string_view text, std::optional<int> image) {
    if (!queue_.onUiThread()) {
        bool first = false;
        {
            std::lock_guard lock(pendingMutex_);
            first = pending_.empty();
            pending_.insert(row);
        }
        if (first) {
            queue_.post([this] { showQueuedRows(); });
        }
        return;
    }
    std::wstring w = wide(text);
    LVITEMW item{};
    item.mask = LVIF_TEXT | (image ? LVIF_IMAGE : 0u);
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = w.data();
    item.iImage = image.value_or(0);
    SendMessageW(list_, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void ListViewRows::showQueuedRows() {
    std::set<int> rows;
    {
        std::lock_guard lock(pendingMutex_);
        rows.swap(pending_);
    }
    for (const int row : rows) {
        showRow_(row);
    }
}

int ListViewRows::nextSelected(int start) const {
    // Another thread would have to wait for the user-interface thread's answer,
    // and the answer could be stale when used: such questions go through onOwnerThread.
    if (!queue_.onUiThread()) {
        return -1;
    }
    return static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(start), LVNI_SELECTED));
}

void ListViewRows::select(int row) {
    if (!queue_.onUiThread()) {
        queue_.post([this, row] { select(row); });
        return;
    }
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void ListViewRows::onOwnerThread(std::function<void()> work) {
    if (queue_.onUiThread()) {
        work();
    } else {
        queue_.post(std::move(work));
    }
}

int ListViewRows::itemCount() const {
    return static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
}

uint32_t ListViewRows::itemKey(int row) const {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) == 0) {
        return 0;
    }
    return static_cast<uint32_t>(item.lParam);
}

int ListViewRows::clientWidth() {
    RECT client{};
    GetClientRect(list_, &client);
    return client.right - client.left;
}

void ListViewRows::insertColumn(int index, std::string_view heading, ColumnAlign align, int widthPixels) {
    std::wstring w = wide(heading);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = align == ColumnAlign::Left ? LVCFMT_LEFT : LVCFMT_RIGHT;
    column.cx = widthPixels;
    column.pszText = w.data();
    column.iSubItem = index;
    SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

int ListViewRows::appendRowIcon(int iconId) {
    if (images_ == nullptr) {
        images_ = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    }
    const auto icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(iconId), IMAGE_ICON,
                                                    16, 16, LR_DEFAULTCOLOR));
    const int index = ImageList_ReplaceIcon(images_, -1, icon);
    if (icon != nullptr) {
        DestroyIcon(icon); // the image list keeps its own copy
    }
    return index;
}

void ListViewRows::attachRowIcons() {
    SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images_));
    imagesAttached_ = true;
}
