set(app_TESTS
    StartupTest.cpp
)
set(app_WIN32_TESTS)
