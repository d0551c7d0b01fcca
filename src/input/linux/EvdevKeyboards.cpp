#include "input/linux/EvdevKeyboards.h"

#include "input/linux/NativeKeyCodes.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kKeyBytes = (KEY_MAX + 8) / 8;

FileDescriptor openKeyboard(const std::string& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        return {}; // most often EACCES: the system keeps it from this user
    }
    std::array<uint8_t, kKeyBytes> keyBits{};
    if (ioctl(fd.get(), EVIOCGBIT(EV_KEY, keyBits.size()), keyBits.data()) < 0 || !isKeyboard(keyBits)) {
        return {};
    }
    return fd;
}

} // namespace

EvdevKeyboards::EvdevKeyboards(std::string directory) : directory_(std::move(directory)) {
    watch_.reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (watch_ && inotify_add_watch(watch_.get(), directory_.c_str(), IN_CREATE | IN_ATTRIB) < 0) {
        watch_.reset(); // no such directory: no keyboards will come either
    }
    openNew();
}

void EvdevKeyboards::openNew() {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory_.c_str()), &closedir);
    if (!dir) {
        return;
    }
    while (const dirent* entry = readdir(dir.get())) {
        if (std::strncmp(entry->d_name, "event", 5) != 0) {
            continue;
        }
        std::string path = directory_ + "/" + entry->d_name;
        if (std::ranges::any_of(devices_, [&](const Device& d) { return d.path == path; })) {
            continue;
        }
        if (FileDescriptor fd = openKeyboard(path)) {
            devices_.push_back(Device{std::move(path), std::move(fd), {}});
        }
    }
}

void EvdevKeyboards::addPollFds(std::vector<pollfd>& fds) const {
    for (const Device& device : devices_) {
        fds.push_back(pollfd{device.fd.get(), POLLIN, 0});
    }
    if (watch_) {
        fds.push_back(pollfd{watch_.get(), POLLIN, 0});
    }
}

KeySource::Loss EvdevKeyboards::take(std::vector<KeyEvent>& out) {
    Loss loss = Loss::Nothing;
    std::array<std::byte, 64 * sizeof(input_event)> buffer;
    for (auto device = devices_.begin(); device != devices_.end();) {
        bool gone = false;
        for (;;) {
            const ssize_t got = ::read(device->fd.get(), buffer.data(), buffer.size());
            if (got > 0) {
                device->decoder.feed(std::span(buffer).first(static_cast<size_t>(got)), out);
                continue;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            // EAGAIN: all read. ENODEV (unplugged) or anything else: the device is gone.
            gone = got == 0 || errno != EAGAIN;
            break;
        }
        if (device->decoder.takeLost() && loss == Loss::Nothing) {
            loss = Loss::Overflow;
        }
        if (gone) {
            device = devices_.erase(device);
            loss = Loss::Gone;
        } else {
            ++device;
        }
    }
    if (watch_) {
        // The names do not matter: any change in the directory is a reason to look for new keyboards.
        alignas(inotify_event) std::array<char, 4096> events;
        bool changed = false;
        while (::read(watch_.get(), events.data(), events.size()) > 0) {
            changed = true;
        }
        if (changed) {
            openNew();
        }
    }
    return loss;
}

bool EvdevKeyboards::keysDown(KeyStates& state) {
    for (const Device& device : devices_) {
        std::array<uint8_t, kKeyBytes> down{};
        if (ioctl(device.fd.get(), EVIOCGKEY(down.size()), down.data()) < 0) {
            continue;
        }
        for (uint32_t code = 0; code < 256; ++code) {
            if ((down[code / 8] >> (code % 8)) & 1u) {
                if (const auto scanCode = scanCodeOfEvdev(code)) {
                    state[*scanCode] = 0x80;
                }
            }
        }
    }
    return true;
}
