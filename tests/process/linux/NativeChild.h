#pragma once

#include "common/linux/FileDescriptor.h"

#include <sys/types.h>

#include <cstdint>
#include <string>

// The test program LinuxChild, started with pipes on its input and output.
// Ending its input ends it; the destructor does so and reaps it.
class NativeChild {
public:
    // `name`: its first argument, as /proc/PID/cmdline shows it (the
    // program's own path when empty); `mapped`: a file it maps from offset 0.
    explicit NativeChild(const std::string& name = {}, const std::string& mapped = {});
    ~NativeChild();
    NativeChild(const NativeChild&) = delete;
    NativeChild& operator=(const NativeChild&) = delete;

    [[nodiscard]] pid_t pid() const { return pid_; }
    uint64_t rw = 0;   // a read-write page; its count at +0x100
    uint64_t ro = 0;   // a read-only page
    uint64_t rx = 0;   // a page of code
    uint64_t none = 0; // a page that allows nothing
    uint64_t edge = 0; // a read-write page ending in "ed", followed by one that allows nothing

    // Sends a line and gives the line it answers ("" when it does not).
    [[nodiscard]] std::string ask();
    // Ends its input; gives its exit status as waitpid reports it.
    int end();

private:
    [[nodiscard]] std::string readLine();

    pid_t pid_ = -1;
    FileDescriptor input_;
    FileDescriptor output_;
    bool reaped_ = false;
};
