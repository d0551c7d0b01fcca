#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// An Xvfb of the test's own, on a display number the server picks itself
// (-displayfd), so that tests running at once never share one. Stopped and
// waited for when destroyed, or earlier by stop(). `options`: Xvfb's own
// (its screen, -noreset), after those that pick the display.
class PrivateXServer {
public:
    explicit PrivateXServer(const std::vector<std::string>& options = {"-screen", "0", "640x480x24"});
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":N", or empty when Xvfb could not be started (failure() says why).
    [[nodiscard]] const std::string& display() const { return display_; }
    [[nodiscard]] const std::string& failure() const { return failure_; }
    // Ends the server as a crash would (SIGKILL).
    void kill();

    // Runs a program with DISPLAY set to this server and waits for it; its exit status.
    int run(const std::vector<std::string>& argv) const;

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string failure_;
};
