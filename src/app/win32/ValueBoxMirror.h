#pragma once

#include "model/WindowServices.h"

#include <mutex>
#include <string>

class CodePage;

// The value box (edit 1005) as the row actions read it. The user-interface
// thread copies the box's text here whenever it changes, so that the hotkey
// thread reads it without waiting for the user-interface thread.
class ValueBoxMirror final : public ValueBox {
public:
    explicit ValueBoxMirror(const CodePage& codePage) : codePage_(codePage) {}

    // The box's new text (UTF-8); user-interface thread.
    void changed(std::string text);
    // The text in the ANSI code page; any thread.
    [[nodiscard]] std::string text() const override;

private:
    const CodePage& codePage_;
    mutable std::mutex mutex_; // guards text_
    std::string text_;
};
