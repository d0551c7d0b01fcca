#pragma once

#include "common/win32/WindowsApi.h"

#include <commctrl.h>

// Whether a change the list notified (LVN_ITEMCHANGED) can change what the
// window shows for the selected row: the selection itself moved, or the row
// that changed is selected. Every cell set in the list notifies, so filling
// or showing anew a list of thousands of rows would otherwise ask the list
// for its selection once per row, and Wine's list answers that by walking
// every row: the window stood still for a minute at 10,000 rows.
[[nodiscard]] bool concernsSelectedRow(HWND list, const NMLISTVIEW& change);
