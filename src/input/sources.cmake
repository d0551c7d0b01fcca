set(input_CORE
    HotkeyText.cpp
    KeyNames.cpp
    KeyboardPoller.cpp
    CapturePoller.cpp
    PadPoller.cpp
)
# CaptureThread is portable but names its thread through the platform's
# ThreadName, so it goes into the platform library of each build.
set(input_POSIX
    CaptureThread.cpp
)
set(input_WIN32
    CaptureThread.cpp
)
set(input_WIN32_ONLY
    win32/DirectInputKeyboard.cpp
    win32/XInputPads.cpp
)
# DirectInput: libdinput holds the import of dinput.dll (a system DLL) and the
# keyboard data format, libdxguid the device GUIDs; both link statically. The
# library target exists only once this directory's list file has run.
if(WIN32)
    cmake_language(DEFER CALL target_link_libraries trainer_win32 PUBLIC dinput dxguid)
endif()
set(input_LINUX)
