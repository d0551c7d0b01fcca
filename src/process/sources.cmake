set(process_CORE
    TrainerMemory.cpp
)
set(process_POSIX)
set(process_WIN32)
set(process_WIN32_ONLY
    win32/Win32ProcessMemory.cpp
)
