#pragma once

#include "common/UniqueHandle.h"

#include <unistd.h>

// A file descriptor of ours (an open file, a pidfd, an eventfd), closed once.
inline void closeDescriptor(int descriptor) noexcept { static_cast<void>(::close(descriptor)); }
using FileDescriptor = UniqueHandle<int, &closeDescriptor, -1>;
