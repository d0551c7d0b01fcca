set(process_TESTS
    TrainerMemoryTest.cpp
)
set(process_WIN32_TESTS
    win32/DemoGameProcess.cpp
    win32/Win32ProcessMemoryTest.cpp
    win32/TrainerMemoryGameTest.cpp
)
