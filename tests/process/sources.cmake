set(process_TESTS
    TrainerMemoryTest.cpp
)
set(process_WIN32_TESTS)
