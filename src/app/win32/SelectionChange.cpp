#include "app/win32/SelectionChange.h"

bool concernsSelectedRow(HWND list, const NMLISTVIEW& change) {
    if (change.iItem < 0) {
        return true; // a change of every row
    }
    if ((change.uChanged & LVIF_STATE) != 0 && ((change.uOldState ^ change.uNewState) & LVIS_SELECTED) != 0) {
        return true;
    }
    // One row's own question: the list answers it without a walk.
    return (SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(change.iItem), LVIS_SELECTED) & LVIS_SELECTED) != 0;
}
