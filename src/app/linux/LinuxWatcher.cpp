#include "app/linux/LinuxWatcher.h"

#include "app/TrainerView.h"

// The view's boxes return at once, so no box ever needs closing from another thread.
LinuxWatcher::LinuxWatcher(Trainer& trainer, TrainerView& view, PermissionAdvice advice)
    : searches_(trainer, &view, std::move(advice)), thread_(WatcherServices{trainer, searches_, view, view, nullptr, pause_}) {}
