#include "process/linux/ProcFile.h"

#include "common/linux/FileDescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// Reads `path` in pieces of `piece` bytes until its end, or until `enough`
// says so of what was read.
template <typename Enough>
std::optional<std::string> readPieces(const std::string& path, size_t piece, Enough enough) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        return std::nullopt;
    }
    std::string text;
    for (;;) {
        const size_t have = text.size();
        text.resize(have + piece);
        const ssize_t got = ::read(file.get(), text.data() + have, piece);
        if (got < 0 && errno == EINTR) {
            text.resize(have);
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        text.resize(have + static_cast<size_t>(got));
        if (got == 0 || enough(std::string_view(text))) {
            return text;
        }
    }
}

// Where the last whole line of maps in `text` starts; none without a whole line.
std::optional<uint64_t> lastLineStart(std::string_view text) {
    const size_t end = text.rfind('\n');
    if (end == std::string_view::npos || end == 0) {
        return std::nullopt;
    }
    const size_t before = text.rfind('\n', end - 1);
    const std::string_view line = text.substr(before == std::string_view::npos ? 0 : before + 1);
    uint64_t start = 0;
    const auto [last, error] = std::from_chars(line.data(), line.data() + line.size(), start, 16);
    if (error != std::errc() || last == line.data()) {
        return std::nullopt;
    }
    return start;
}

struct CloseDirectory {
    void operator()(DIR* directory) const { static_cast<void>(::closedir(directory)); }
};

} // namespace

std::string procPath(int pid, const char* name) {
    return "/proc/" + std::to_string(pid) + "/" + name;
}

std::optional<std::string> readProcFile(const std::string& path) {
    return readPieces(path, 64 * 1024, [](std::string_view) { return false; });
}

std::optional<std::string> readMapsUpTo(const std::string& path, uint64_t address) {
    std::optional<std::string> text = readPieces(path, 4096, [address](std::string_view read) {
        const std::optional<uint64_t> start = lastLineStart(read);
        return start && *start > address;
    });
    // Stopped early, the last piece may end inside a line: no half line goes on.
    if (text && !text->empty() && text->back() != '\n') {
        const size_t end = text->rfind('\n');
        text->resize(end == std::string::npos ? 0 : end + 1);
    }
    return text;
}

std::vector<int> numberedEntries(const std::string& directory) {
    std::vector<int> ids;
    const std::unique_ptr<DIR, CloseDirectory> listing(::opendir(directory.c_str()));
    if (!listing) {
        return ids;
    }
    while (const dirent* entry = ::readdir(listing.get())) {
        int id = 0;
        const char* name = entry->d_name;
        const char* end = name + std::strlen(name);
        const auto [last, error] = std::from_chars(name, end, id);
        if (error == std::errc() && last == end && id > 0) {
            ids.push_back(id);
        }
    }
    return ids;
}

std::vector<int> threadIds(int pid) {
    return numberedEntries(procPath(pid, "task"));
}
