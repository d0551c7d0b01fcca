set(engine_CORE
    AddToValue.cpp
    EntryActions.cpp
    PeriodicPasses.cpp
    RowPresentation.cpp
    NumberText.cpp
    ValueTextEncoding.cpp
    ValueText.cpp
    HotkeyPoller.cpp
    HotkeyCycle.cpp
    PassSchedule.cpp
)
# HotkeyThread and PassesThread are portable but name their threads through
# the platform's ThreadName, so they go into the platform library of each build.
set(engine_POSIX
    HotkeyThread.cpp
    PassesThread.cpp
)
set(engine_WIN32
    HotkeyThread.cpp
    PassesThread.cpp
)
set(engine_LINUX)
