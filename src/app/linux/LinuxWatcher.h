#pragma once

#include "process/WalkPause.h"
#include "process/WatcherThread.h"
#include "process/linux/LinuxProcessSearch.h"

class Trainer;
class TrainerView;

// The process watcher with the Linux services it runs on, started at
// construction: the /proc searches, and the view for its title, its exit
// notice and what the game's memory has to say on the status line.
class LinuxWatcher {
public:
    // `advice`: the trainer and trainer-run as a refusal's ways out name them.
    LinuxWatcher(Trainer& trainer, TrainerView& view, PermissionAdvice advice);
    void requestStop() { thread_.requestStop(); }

private:
    LinuxProcessSearches searches_;
    StoppableSleep pause_;
    WatcherThread thread_; // last: stops and joins before the services it uses go
};
