#include "app/linux/ControlSocket.h"

#include "app/ControlRequest.h"
#include "common/ThreadName.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <vector>

namespace {

// A client's answers wait here while it does not read them; past this, it is let go.
constexpr size_t kMaxPendingBytes = 4 * 1024 * 1024;

std::string systemError(std::string_view what) {
    return std::string(what) + ": " + std::strerror(errno);
}

bool fillAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// Whether a program listens on the socket at `address`.
bool someoneListens(const sockaddr_un& address) {
    const FileDescriptor probe(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return probe && connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// Only the same user's programs (and root's) may drive the trainer.
bool sameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
        return false;
    }
    return peer.uid == geteuid() || peer.uid == 0;
}

struct Client {
    FileDescriptor fd;
    std::string in;
    std::string out;
    bool discarding = false; // within a line that was too long: the rest of it is dropped
    bool ended = false;      // the client sent its last line: it goes once its answers are out
};

// Answers every whole line the client has sent.
void answerLines(Client& client, const ControlSocket::Handler& handler) {
    size_t newline = 0;
    while ((newline = client.in.find('\n')) != std::string::npos) {
        std::string_view line(client.in.data(), newline);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!client.discarding) {
            client.out += handler(line);
            client.out += '\n';
        }
        client.discarding = false;
        client.in.erase(0, newline + 1);
    }
    if (client.in.size() > kMaxControlLineBytes) {
        // Said once, as soon as the line is too long; the rest of it goes unread.
        if (!client.discarding) {
            client.out += handler(client.in);
            client.out += '\n';
        }
        client.discarding = true;
        client.in.clear();
    }
}

// Reads what the client sent and writes what it can of the answers; false once it is to go.
bool serveClient(Client& client, short events, const ControlSocket::Handler& handler) {
    if ((events & (POLLERR | POLLNVAL)) != 0) {
        return false;
    }
    if (!client.ended && (events & (POLLIN | POLLHUP)) != 0) {
        char buffer[4096];
        const ssize_t got = read(client.fd.get(), buffer, sizeof buffer);
        if (got > 0) {
            client.in.append(buffer, static_cast<size_t>(got));
            answerLines(client, handler);
        } else if (got == 0) {
            client.ended = true; // a last line without its line break is not a request
        } else if (errno != EAGAIN && errno != EINTR) {
            return false;
        }
    }
    if (!client.out.empty()) {
        const ssize_t sent = send(client.fd.get(), client.out.data(), client.out.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            client.out.erase(0, static_cast<size_t>(sent));
        } else if (sent < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
    }
    return client.out.size() <= kMaxPendingBytes && !(client.ended && client.out.empty());
}

} // namespace

std::variant<std::unique_ptr<ControlSocket>, std::string> ControlSocket::listen(const std::string& path) {
    sockaddr_un address{};
    if (!fillAddress(path, address)) {
        return "the control socket's path must be 1 to " + std::to_string(sizeof address.sun_path - 1) + " bytes";
    }
    struct stat existing{};
    if (lstat(path.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            return path + " is there already and is not a socket: it is left alone";
        }
        if (someoneListens(address)) {
            return "another program listens at " + path;
        }
        if (unlink(path.c_str()) != 0) {
            return systemError("cannot remove the old socket " + path);
        }
    }
    FileDescriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) {
        return systemError("cannot make a socket");
    }
    // Made 0600 from the start, so that nobody else ever finds it open.
    const mode_t umaskBefore = umask(0177);
    const int bound = bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int bindError = errno;
    umask(umaskBefore);
    if (bound != 0) {
        errno = bindError;
        return systemError("cannot listen at " + path);
    }
    struct stat made{};
    if (::listen(fd.get(), static_cast<int>(kMaxClients)) != 0 || lstat(path.c_str(), &made) != 0) {
        const std::string problem = systemError("cannot listen at " + path);
        unlink(path.c_str());
        return problem;
    }
    return std::unique_ptr<ControlSocket>(new ControlSocket(path, std::move(fd), made.st_dev, made.st_ino));
}

ControlSocket::ControlSocket(std::string path, FileDescriptor listening, dev_t device, ino_t inode)
    : path_(std::move(path)), listening_(std::move(listening)),
      wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), device_(device), inode_(inode) {}

void ControlSocket::serve(Handler handler) {
    handler_ = std::move(handler);
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

ControlSocket::~ControlSocket() {
    if (thread_.joinable()) {
        thread_.request_stop();
        const uint64_t one = 1;
        static_cast<void>(write(wake_.get(), &one, sizeof one));
        thread_.join();
    }
    struct stat now{};
    if (lstat(path_.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_) {
        unlink(path_.c_str());
    }
}

void ControlSocket::run(const std::stop_token& stop) {
    nameCurrentThread("control");
    try {
        std::vector<Client> clients;
        std::vector<pollfd> waits;
        while (!stop.stop_requested()) {
            waits.assign({{wake_.get(), POLLIN, 0}, {listening_.get(), POLLIN, 0}});
            for (const Client& client : clients) {
                const short events =
                    static_cast<short>((client.ended ? 0 : POLLIN) | (client.out.empty() ? 0 : POLLOUT));
                waits.push_back({client.fd.get(), events, 0});
            }
            if (poll(waits.data(), waits.size(), -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            for (size_t i = 0; i < clients.size(); ++i) {
                if (waits[i + 2].revents != 0 && !serveClient(clients[i], waits[i + 2].revents, handler_)) {
                    clients[i].fd.reset();
                }
            }
            std::erase_if(clients, [](const Client& client) { return !client.fd; });
            if ((waits[1].revents & POLLIN) != 0) {
                FileDescriptor accepted(accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
                if (accepted && clients.size() < kMaxClients && sameUser(accepted.get())) {
                    clients.push_back({std::move(accepted), {}, {}, false, false});
                }
            }
        }
    } catch (...) {
        // Nothing may leave a thread's entry point; only memory running out throws here.
    }
}
