#include "app/linux/LinuxStartupHost.h"

#include "common/linux/FileDescriptor.h"
#include "process/WatcherWindow.h"

#include <cstdlib>
#include <unistd.h>

std::optional<FilePath> LinuxStartupHost::createTempFile(const FilePath& directory, std::string_view prefix) {
    std::string name = directory.utf8() + std::string(prefix) + "XXXXXX";
    const FileDescriptor made(mkstemp(name.data()));
    if (!made) {
        return std::nullopt;
    }
    return FilePath::fromUtf8(name);
}

void LinuxStartupHost::removeFile(const FilePath& path) {
    unlink(path.c_str());
}

void LinuxStartupHost::setWindowTitle(std::string_view text) {
    title_.setTitle(text);
}
