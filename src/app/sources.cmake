set(app_CORE
    ExtensionSetup.cpp
    KeptBindings.cpp
    Startup.cpp
)
set(app_POSIX)
set(app_WIN32)
set(app_WIN32_ONLY)
