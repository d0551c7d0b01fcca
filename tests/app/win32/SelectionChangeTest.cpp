// Which list changes concern the selected row, asked of a real list view under Wine.
#include "app/win32/SelectionChange.h"

#include <gtest/gtest.h>

namespace {

// A report list of three rows, row 1 selected.
class SelectionChangeTest : public ::testing::Test {
protected:
    // A list view can only be created once the common controls are initialised, so that comes
    // first.
    void SetUp() override {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        list_ = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | LVS_REPORT, 0, 0, 200, 100, parent(), nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(list_, nullptr);
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH;
        column.cx = 100;
        SendMessageW(list_, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        for (int row = 0; row < 3; ++row) {
            LVITEMW item{};
            item.iItem = row;
            SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
        LVITEMW selected{};
        selected.stateMask = LVIS_SELECTED;
        selected.state = LVIS_SELECTED;
        // LVM_SETITEMSTATE takes the row in wParam, here 1, and changes only the bits named in
        // stateMask.
        SendMessageW(list_, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&selected));
    }
    // Destroying the parent takes the child list with it, so list_ needs no call of its own.
    void TearDown() override { DestroyWindow(parent_); }

    // Creates a new window on each call and keeps only the last, so it is to be called once per
    // test. The list needs it because a WS_CHILD window cannot be created without a parent.
    HWND parent() {
        parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        return parent_;
    }

    HWND parent_ = nullptr;
    HWND list_ = nullptr;
};

// One notification and the answer expected for it, with row 1 selected throughout.
struct Case {
    const char* what;
    int row;
    UINT changed;
    UINT oldState;
    UINT newState;
    bool concerns;
};

} // namespace

TEST_F(SelectionChangeTest, OnlyChangesOfTheSelectionOrOfTheSelectedRowConcernIt) {
    const Case cases[] = {
        {"another row's text or icon", 2, LVIF_TEXT | LVIF_IMAGE, 0, 0, false},
        {"the selected row's text", 1, LVIF_TEXT, 0, 0, true},
        {"a row becoming selected", 2, LVIF_STATE, 0, LVIS_SELECTED, true},
        {"a row losing the selection", 0, LVIF_STATE, LVIS_SELECTED | LVIS_FOCUSED, LVIS_FOCUSED, true},
        {"another row taking only the focus", 2, LVIF_STATE, 0, LVIS_FOCUSED, false},
        {"every row at once", -1, LVIF_STATE, 0, LVIS_SELECTED, true},
    };
    for (const Case& c : cases) {
        // The change is only described, never applied to the list, so row 1 stays selected in
        // every case. Row 0 losing the selection therefore counts by its old and new state alone.
        NMLISTVIEW change{};
        change.hdr.hwndFrom = list_;
        change.hdr.code = LVN_ITEMCHANGED;
        change.iItem = c.row;
        change.uChanged = c.changed;
        change.uOldState = c.oldState;
        change.uNewState = c.newState;
        EXPECT_EQ(concernsSelectedRow(list_, change), c.concerns) << c.what;
    }
}
