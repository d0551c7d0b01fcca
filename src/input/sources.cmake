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
# trainer-run's keyboard (X raw key events through libXi, evdev keyboards) and
# game controllers (SDL2). The library target exists only once the list file
# of src/ has run.
set(input_LINUX
    linux/EvdevDecoding.cpp
    linux/EvdevKeyboards.cpp
    linux/KeyEventMerge.cpp
    linux/KeyboardNotices.cpp
    linux/LinuxKeyboard.cpp
    linux/LinuxKeyboardDevice.cpp
    linux/NativeKeyCodes.cpp
    linux/SdlGamePads.cpp
    linux/SdlSubsystems.cpp
    linux/XRawKeys.cpp
)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_package(X11 REQUIRED COMPONENTS Xi)
    find_package(SDL2 REQUIRED)
    # The tests and trainer-run link them from other directories.
    set_target_properties(X11::X11 X11::Xi SDL2::SDL2 PROPERTIES IMPORTED_GLOBAL TRUE)
    cmake_language(DEFER CALL target_link_libraries trainer_linux PUBLIC X11::X11 X11::Xi SDL2::SDL2)
endif()
