set(app_TESTS
    ExtensionSetupTest.cpp
    KeptBindingsTest.cpp
    StartupTest.cpp
)
set(app_WIN32_TESTS
    win32/UiQueueTest.cpp
)
