#pragma once

#include "app/TerminalLines.h"

#include <cstdio>
#include <thread>

class Trainer;
class TrainerView;

// The terminal view on a thread of its own, named "terminal": the trainer's
// lines (TerminalLines) written to `out` as they change. It wakes at every
// change of the view and looks at the model's rows twice a second besides
// (a pass changes a row's tick without telling the view anything new).
// Destruction stops it after it has written what changed last.
class TerminalThread {
public:
    static constexpr std::chrono::milliseconds kLookInterval{500};

    TerminalThread(const Trainer& trainer, const TrainerView& view, std::FILE* out);
    ~TerminalThread();
    TerminalThread(const TerminalThread&) = delete;
    TerminalThread& operator=(const TerminalThread&) = delete;

private:
    void run(const std::stop_token& stop);
    void writeChanges();

    const Trainer& trainer_;
    const TrainerView& view_;
    std::FILE* out_;
    TerminalLines lines_;
    std::jthread thread_; // last: starts once the members it uses exist
};
