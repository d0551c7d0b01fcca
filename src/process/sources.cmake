set(process_CORE
    AddressPlaces.cpp
    PageKnowledge.cpp
    PatternScan.cpp
    PlaceResolver.cpp
    TrainerMemory.cpp
    ProcessEnumerator.cpp
    ProcessFinder.cpp
    ProcessWatcher.cpp
    SystemDescription.cpp
    WalkPause.cpp
)
# WatcherThread is portable but names its thread through the platform's
# ThreadName, so it goes into the platform library of each build.
set(process_POSIX
    WatcherThread.cpp
)
set(process_WIN32
    WatcherThread.cpp
)
set(process_WIN32_ONLY
    win32/RemoteProtection.cpp
    win32/Win32ProcessMemory.cpp
    win32/Win32ProcessSystem.cpp
    win32/Win32SystemQuery.cpp
    win32/Win32TargetModules.cpp
    win32/Win32TargetProcess.cpp
)
