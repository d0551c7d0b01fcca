#include "trainer-pack/inspect/RecordingWindows.h"

#include <algorithm>

void RecordingRowList::insertItem(int row, std::string_view text, uint32_t key) {
    // Insertion at an index, as a list control does; the loader appends.
    const auto at = std::clamp<size_t>(static_cast<size_t>(std::max(row, 0)), 0, rows.size());
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), Row{std::string(text), key});
}
