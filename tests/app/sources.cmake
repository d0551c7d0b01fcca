set(app_TESTS
    StartupTest.cpp
)
set(app_WIN32_TESTS
    win32/UiQueueTest.cpp
)
