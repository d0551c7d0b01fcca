#pragma once

#include <string_view>

// The main window's title as the watcher sets it; the text is UTF-8. A call
// from the watcher is carried out by the user-interface thread.
class WindowTitle {
public:
    virtual ~WindowTitle() = default;
    virtual void setTitle(std::string_view text) = 0;
};

// Ends, from another thread, the modal box that the watcher's thread has open,
// as if the user had pressed OK; a box that opens after this call closes at
// once. Lets the watcher stop while its exit message is up.
class BoxCloser {
public:
    virtual ~BoxCloser() = default;
    virtual void closeBoxes() = 0;
};
