set(engine_CORE
    EntryActions.cpp
    PeriodicPasses.cpp
    RowPresentation.cpp
    NumberText.cpp
    ValueTextEncoding.cpp
    HotkeyPoller.cpp
    HotkeyCycle.cpp
)
# HotkeyThread is portable but names its thread through the platform's
# ThreadName, so it goes into the platform library of each build.
set(engine_POSIX
    HotkeyThread.cpp
)
set(engine_WIN32
    HotkeyThread.cpp
)
