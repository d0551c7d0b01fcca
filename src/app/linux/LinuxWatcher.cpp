#include "app/linux/LinuxWatcher.h"

// The game is not followed yet: the Linux process backends come next.
LinuxWatcher::LinuxWatcher(Trainer&, TrainerView&) {}
