#pragma once

class Trainer;
class TrainerView;

// The process watcher with the Linux services it runs on, started at construction.
class LinuxWatcher {
public:
    LinuxWatcher(Trainer& trainer, TrainerView& view);
    void requestStop() {}
};
