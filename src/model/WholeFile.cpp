/*
 * Reads and replaces small files as a whole through the FileSystem interface, so that a caller
 * gets all of the bytes or none.
 */
#include "model/WholeFile.h"

#include <span>

std::optional<std::string> readWholeFile(FileSystem& files, const FilePath& path, size_t maxBytes) {
    const auto file = files.openShared(path);
    const auto size = file ? file->size() : std::nullopt;
    if (!size || *size > maxBytes) {
        return std::nullopt;
    }
    std::string bytes(static_cast<size_t>(*size), '\0');
    size_t got = 0;
    // A read may give fewer bytes than asked for, so each pass goes on at `got`. An empty file
    // skips the loop and yields an empty string, not nullopt.
    while (got < bytes.size()) {
        const size_t n = file->read(std::as_writable_bytes(std::span(bytes)).subspan(got));
        if (n == 0) {
            return std::nullopt; // shorter than its size said: changed under us, or unreadable
        }
        got += n;
    }
    return bytes;
}

FilePath temporaryFileFor(const FilePath& path) {
    return FilePath(path.native() + FilePath::fromUtf8(".tmp").native());
}

bool writeWholeFile(FileSystem& files, const FilePath& path, std::string_view bytes) {
    const FilePath temporary = temporaryFileFor(path);
    auto file = files.create(temporary);
    if (!file) {
        return false; // nothing made, nothing to remove (another writer's file may be there)
    }
    bool written = file->write(std::as_bytes(std::span(bytes))) && file->flush();
    // close() stands first so that it runs even after a failed write.
    written = file->close() && written;
    file.reset();
    if (written && files.replaceFile(temporary, path)) {
        return true;
    }
    files.removeFile(temporary);
    return false;
}
