# UniqueHandle.h is header-only.
set(common_CORE
    StoppableWait.cpp
)
set(common_POSIX)
set(common_WIN32
    win32/WideText.cpp
)
set(common_WIN32_ONLY
    win32/Win32TickClock.cpp
)
