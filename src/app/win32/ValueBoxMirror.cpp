#include "app/win32/ValueBoxMirror.h"

#include "model/CodePage.h"

void ValueBoxMirror::changed(std::string text) {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
}

std::string ValueBoxMirror::text() const {
    std::string copy;
    {
        std::lock_guard lock(mutex_);
        copy = text_;
    }
    return codePage_.utf8ToAnsi(copy);
}
