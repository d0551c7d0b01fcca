#include "app/linux/TerminalThread.h"

#include "app/TrainerView.h"
#include "common/ThreadName.h"

TerminalThread::TerminalThread(const Trainer& trainer, const TrainerView& view, std::FILE* out)
    : trainer_(trainer), view_(view), out_(out), thread_([this](std::stop_token stop) { run(stop); }) {}

TerminalThread::~TerminalThread() {
    thread_.request_stop();
    if (thread_.joinable()) {
        thread_.join();
    }
    writeChanges(); // what the last moments changed: the game's end, a last status line
}

void TerminalThread::run(const std::stop_token& stop) {
    nameCurrentThread("terminal");
    try {
        uint64_t seen = 0;
        while (!stop.stop_requested()) {
            writeChanges();
            seen = view_.waitForChange(seen, kLookInterval, stop);
        }
    } catch (...) {
        // Nothing may leave a thread's entry point; only memory running out throws here.
    }
}

void TerminalThread::writeChanges() {
    for (const std::string& line : lines_.next(terminalFrame(trainer_, view_))) {
        std::fputs(line.c_str(), out_);
        std::fputc('\n', out_);
    }
    std::fflush(out_);
}
