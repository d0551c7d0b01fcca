#include "model/SystemPaths.h"

FilePath modulePath(FileSystem& files) {
    return files.modulePath();
}

FilePath tempDirectory(FileSystem& files, const PathStyle& style) {
    FilePath::string_type text = files.temporaryPath().native();
    if (text.empty()) {
        text = FilePath::fromUtf8(style.fallbackTemp).native();
    }
    const auto separator = static_cast<FilePath::value_type>(style.separator);
    if (text.back() != separator) {
        text.push_back(separator);
    }
    FilePath directory(std::move(text));
    // Usually it exists already; a directory that cannot be made shows up when the file is created.
    files.createDirectory(directory);
    return directory;
}
