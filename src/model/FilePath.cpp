#include "model/FilePath.h"

namespace {

bool isSeparator(FilePath::value_type c) {
#ifdef _WIN32
    return c == L'\\' || c == L'/';
#else
    return c == '/';
#endif
}

} // namespace

FilePath FilePath::stem() const {
    size_t start = native_.size();
    while (start > 0 && !isSeparator(native_[start - 1])) {
        --start;
    }
    string_type name = native_.substr(start);
    // As std::filesystem has it: "." and ".." and a name that only starts with a dot have no extension.
    const size_t dot = name.rfind(static_cast<value_type>('.'));
    const bool dots = name.find_first_not_of(static_cast<value_type>('.')) == string_type::npos;
    if (dot != string_type::npos && dot != 0 && !dots) {
        name.resize(dot);
    }
    return FilePath(std::move(name));
}
