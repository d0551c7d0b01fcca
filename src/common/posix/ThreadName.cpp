#include "common/ThreadName.h"

#include <pthread.h>

void nameCurrentThread(const char* name) {
    // Linux keeps 15 characters; a longer name is refused, so it is only a hint.
    static_cast<void>(pthread_setname_np(pthread_self(), name));
}
