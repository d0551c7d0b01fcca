set(input_TESTS
    KeyNamesTest.cpp
    KeyboardPollerTest.cpp
    CapturePollerTest.cpp
    CaptureThreadedTest.cpp
)
set(input_WIN32_TESTS)
