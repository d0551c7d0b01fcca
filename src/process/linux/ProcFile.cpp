#include "process/linux/ProcFile.h"

#include "common/linux/FileDescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>

std::string procPath(int pid, const char* name) {
    return "/proc/" + std::to_string(pid) + "/" + name;
}

std::optional<std::string> readProcFile(const std::string& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        return std::nullopt;
    }
    std::string text;
    constexpr size_t kPiece = 64 * 1024;
    for (;;) {
        const size_t have = text.size();
        text.resize(have + kPiece);
        const ssize_t got = ::read(file.get(), text.data() + have, kPiece);
        if (got < 0 && errno == EINTR) {
            text.resize(have);
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        text.resize(have + static_cast<size_t>(got));
        if (got == 0) {
            return text;
        }
    }
}

namespace {

struct CloseDirectory {
    void operator()(DIR* directory) const { static_cast<void>(::closedir(directory)); }
};

} // namespace

std::vector<int> threadIds(int pid) {
    std::vector<int> ids;
    const std::unique_ptr<DIR, CloseDirectory> directory(::opendir(procPath(pid, "task").c_str()));
    if (!directory) {
        return ids;
    }
    while (const dirent* entry = ::readdir(directory.get())) {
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
