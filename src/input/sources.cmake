set(input_CORE
    KeyNames.cpp
)
set(input_POSIX)
set(input_WIN32)
set(input_WIN32_ONLY)
