set(input_TESTS
    KeyNamesTest.cpp
)
set(input_WIN32_TESTS)
