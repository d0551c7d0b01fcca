set(common_TESTS
    UniqueHandleTest.cpp
)
set(common_WIN32_TESTS
    win32/SystemErrorTextTest.cpp
)
