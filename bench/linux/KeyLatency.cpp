// How long a key takes from the X server to trainer-run's keyboard device:
// taps of F1 of 5 to 40 ms, 20 ms apart, sent through XTest by a connection
// of this program's own to a private Xvfb, while a listener thread waits on a
// device as the hotkey thread does and stamps each event as it is read.
//   key_latency [taps]
#include "PrivateXServer.h"
#include "input/linux/LinuxKeyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Stamped {
    KeyEvent event;
    Clock::time_point at;
};

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void report(const char* what, std::vector<double> latencies, size_t sent) {
    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty()) {
        std::printf("%s: 0 of %zu seen\n", what, sent);
        return;
    }
    const auto at = [&](double q) { return latencies[static_cast<size_t>(q * double(latencies.size() - 1))]; };
    std::printf("%s: %zu of %zu seen; median %.3f ms, p95 %.3f, p99 %.3f, max %.3f\n", what, latencies.size(), sent,
                at(0.5), at(0.95), at(0.99), latencies.back());
}

} // namespace

int main(int argc, char** argv) {
    const size_t taps = argc > 1 ? static_cast<size_t>(std::strtoul(argv[1], nullptr, 10)) : 200;
    PrivateXServer server;
    if (server.display().empty()) {
        std::fprintf(stderr, "key_latency: %s\n", server.failure().c_str());
        return 1;
    }
    LinuxKeyboard api(server.display(), "/nonexistent/input");
    std::unique_ptr<InputSystem> input;
    std::unique_ptr<KeyboardDevice> device;
    if (api.createInput(input) != 0 || input->createKeyboard(device) != 0 || device->bufferEvents(64) != 0 ||
        device->acquire() != 0) {
        std::fprintf(stderr, "key_latency: no keyboard device on %s\n", server.display().c_str());
        return 1;
    }

    std::mutex mutex; // guards heard
    std::vector<Stamped> heard;
    std::jthread listener([&](std::stop_token stop) {
        std::array<KeyEvent, 64> batch{};
        while (!stop.stop_requested()) {
            if (device->waitForInput(std::chrono::milliseconds(100), stop) != InputWait::Input) {
                continue;
            }
            size_t count = 0;
            static_cast<void>(device->readEvents(batch, count));
            const auto now = Clock::now();
            const std::lock_guard lock(mutex);
            for (size_t i = 0; i < count; ++i) {
                heard.push_back({batch[i], now});
            }
        }
    });

    Display* sender = XOpenDisplay(server.display().c_str());
    if (sender == nullptr) {
        std::fprintf(stderr, "key_latency: cannot connect to %s\n", server.display().c_str());
        return 1;
    }
    const KeyCode f1 = XKeysymToKeycode(sender, XK_F1);
    constexpr int kTapMs[] = {5, 10, 20, 40};
    std::vector<Clock::time_point> downs;
    std::vector<Clock::time_point> ups;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (size_t i = 0; i < taps; ++i) {
        downs.push_back(Clock::now());
        XTestFakeKeyEvent(sender, f1, True, CurrentTime);
        XFlush(sender);
        std::this_thread::sleep_for(std::chrono::milliseconds(kTapMs[i % std::size(kTapMs)]));
        ups.push_back(Clock::now());
        XTestFakeKeyEvent(sender, f1, False, CurrentTime);
        XFlush(sender);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    listener.request_stop();
    listener.join();
    XCloseDisplay(sender);

    // Keys are neither lost nor told twice (the count below checks it): the n-th heard is the n-th sent.
    std::vector<double> downLatency;
    std::vector<double> upLatency;
    size_t d = 0;
    size_t u = 0;
    for (const Stamped& s : heard) {
        if (s.event.code != 0x3B) {
            continue;
        }
        if (s.event.down && d < downs.size()) {
            downLatency.push_back(ms(s.at - downs[d++]));
        } else if (!s.event.down && u < ups.size()) {
            upLatency.push_back(ms(s.at - ups[u++]));
        }
    }
    report("key-down to event", downLatency, downs.size());
    report("key-up to event", upLatency, ups.size());
    return downLatency.size() == taps && upLatency.size() == taps ? 0 : 2;
}
