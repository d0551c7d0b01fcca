#include "model/SystemPaths.h"

std::filesystem::path modulePath(FileSystem& files) {
    return files.modulePath();
}

std::filesystem::path tempDirectory(FileSystem& files, const PathStyle& style) {
    std::filesystem::path::string_type text = files.temporaryPath().native();
    if (text.empty()) {
        text = std::filesystem::path(style.fallbackTemp).native();
    }
    const auto separator = static_cast<std::filesystem::path::value_type>(style.separator);
    if (text.back() != separator) {
        text.push_back(separator);
    }
    std::filesystem::path directory(std::move(text));
    // Usually it exists already; a directory that cannot be made shows up when the file is created.
    files.createDirectory(directory);
    return directory;
}
