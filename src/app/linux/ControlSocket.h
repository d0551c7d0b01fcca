#pragma once

#include "common/linux/FileDescriptor.h"

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

// The control socket of `--control PATH`: a Unix stream socket, mode 0600,
// that takes one request per line from any number of clients and writes one
// answer line for each, in order, on a thread of its own named "control".
// Only processes of the same user (or root) are served.
class ControlSocket {
public:
    // The answer line (without its line break) to one request line.
    using Handler = std::function<std::string(std::string_view line)>;
    static constexpr size_t kMaxClients = 16;

    // Listens at `path`. A socket left there by a program that has ended is
    // replaced; a live one, or a file of another kind, is left alone and
    // refused. Sets the process's umask for a moment: call it before any
    // other thread or child process starts. Why not, or the socket.
    [[nodiscard]] static std::variant<std::unique_ptr<ControlSocket>, std::string> listen(const std::string& path);

    // Starts serving with `handler`, which must outlive this object.
    void serve(Handler handler);
    // Stops and joins the thread, closes every connection and removes the socket's file.
    ~ControlSocket();
    ControlSocket(const ControlSocket&) = delete;
    ControlSocket& operator=(const ControlSocket&) = delete;

private:
    ControlSocket(std::string path, FileDescriptor listening, dev_t device, ino_t inode);
    void run(const std::stop_token& stop);

    std::string path_;
    FileDescriptor listening_;
    FileDescriptor wake_; // an eventfd that a stop request sets
    dev_t device_;    // the socket file's identity: it is removed only while it is still ours
    ino_t inode_;
    Handler handler_;
    std::jthread thread_; // last: joined before the members it uses go
};
