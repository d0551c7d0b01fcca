# UniqueHandle.h is header-only.
set(common_CORE
    JoinedText.cpp
    StoppableWait.cpp
)
set(common_POSIX
    posix/SteadyTickClock.cpp
    posix/ThreadName.cpp
)
set(common_WIN32
    win32/SystemErrorText.cpp
    win32/ThreadName.cpp
    win32/WideText.cpp
)
set(common_WIN32_ONLY
    win32/Win32TickClock.cpp
)
set(common_LINUX)
