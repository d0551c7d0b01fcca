// Paths on Windows are UTF-16.
#include "common/win32/WideText.h"
#include "model/FilePath.h"

FilePath FilePath::fromUtf8(std::string_view text) {
    return FilePath(wide(text));
}

std::string FilePath::utf8() const {
    return ::utf8(native_);
}
