#pragma once

#include "model/WindowServices.h"
#include "process/WatcherWindow.h"

#include "common/win32/WindowsApi.h"

#include <atomic>
#include <mutex>
#include <set>

// Modal message boxes owned by one window (or by none). As a BoxCloser it can
// end, from another thread, the boxes that are open on other threads, which
// lets a background thread stop while its box is up.
class Win32MessageBoxes final : public MessageBoxes, public BoxCloser {
public:
    explicit Win32MessageBoxes(HWND owner) : owner_(owner) {}

    void show(std::string_view text, std::string_view caption, MessageIcon icon) override;
    // Ends every box open through this object as if OK was pressed; boxes opened later close at once.
    void closeBoxes() override;

private:
    HWND owner_;
    std::atomic<bool> closing_{false};
    std::mutex mutex_;          // guards threads_
    std::set<DWORD> threads_;   // threads that have a box open
};
