#include "app/win32/ListViewRows.h"

#include "app/win32/WindowDpi.h"
#include "common/win32/WideText.h"

#include <commctrl.h>

#include <chrono>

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
    // A turn shows rows for a bounded time and leaves the rest to its next
    // turn, a message of its own: a pass that changes thousands of rows at
    // once (the target found, or gone) must not keep the window from answering.
    const auto deadline = std::chrono::steady_clock::now() + kTurnTime;
    for (int shown = 0; shown < kRowsPerTurn; ++shown) {
        int row = 0;
        {
            std::lock_guard lock(pendingMutex_);
            if (pending_.empty()) {
                return;
            }
            row = *pending_.begin();
            pending_.erase(pending_.begin());
        }
        showRow_(row);
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
    }
    bool more = false;
    {
        std::lock_guard lock(pendingMutex_);
        more = !pending_.empty();
    }
    // While rows wait, other threads post nothing: the next turn is ours to ask for.
    if (more) {
        queue_.post([this] { showQueuedRows(); });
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

int ListViewRows::dotsPerInch() {
    dpi_ = windowDpi(list_);
    return dpi_;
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

namespace {

// The icon resource's frame nearest in size, scaled to `sizePixels` if none fits.
int appendIcon(HIMAGELIST images, int iconId, int sizePixels) {
    const auto icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(iconId), IMAGE_ICON,
                                                    sizePixels, sizePixels, LR_DEFAULTCOLOR));
    const int index = ImageList_ReplaceIcon(images, -1, icon);
    if (icon != nullptr) {
        DestroyIcon(icon); // the image list keeps its own copy
    }
    return index;
}

HIMAGELIST createImages(int sizePixels) {
    return ImageList_Create(sizePixels, sizePixels, ILC_COLOR32 | ILC_MASK, 1, 1);
}

} // namespace

int ListViewRows::appendRowIcon(int iconId, int sizePixels) {
    if (images_ == nullptr) {
        images_ = createImages(sizePixels);
        iconSize_ = sizePixels;
    }
    iconIds_.push_back(iconId);
    return appendIcon(images_, iconId, iconSize_);
}

void ListViewRows::changeDpi(int dpi) {
    if (dpi <= 0 || dpi == dpi_) {
        return;
    }
    const int columns = Header_GetItemCount(ListView_GetHeader(list_));
    for (int i = 0; i < columns; ++i) {
        const int width = ListView_GetColumnWidth(list_, i);
        ListView_SetColumnWidth(list_, i, MulDiv(width, dpi, dpi_));
    }
    iconSize_ = MulDiv(iconSize_, dpi, dpi_);
    dpi_ = dpi;
    if (!imagesAttached_) {
        return;
    }
    // The same icons in the same order, so every row keeps its image index.
    HIMAGELIST images = createImages(iconSize_);
    for (const int id : iconIds_) {
        appendIcon(images, id, iconSize_);
    }
    images_ = images;
    if (HIMAGELIST old = ListView_SetImageList(list_, images_, LVSIL_SMALL)) {
        ImageList_Destroy(old);
    }
}

void ListViewRows::attachRowIcons() {
    SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images_));
    imagesAttached_ = true;
}
