#pragma once

#include "common/UniqueHandle.h"

#include <unistd.h>

// A file descriptor of ours. 0 counts as empty too, so main() keeps 0, 1 and
// 2 open (on /dev/null when the program was started without them) and no
// descriptor of ours is ever 0.
inline void closeDescriptor(int fd) {
    static_cast<void>(::close(fd));
}
using Descriptor = UniqueHandle<int, &closeDescriptor>;
