// Paths on Linux are bytes; the program treats them as UTF-8.
#include "model/FilePath.h"

FilePath FilePath::fromUtf8(std::string_view text) {
    return FilePath(std::string(text));
}

std::string FilePath::utf8() const {
    return native_;
}
