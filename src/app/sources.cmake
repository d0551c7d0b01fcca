set(app_CORE
    BindingsFolder.cpp
    ControlAnswer.cpp
    ControlRequest.cpp
    ExtensionSetup.cpp
    KeptBindings.cpp
    RowFacts.cpp
    RunOptions.cpp
    Startup.cpp
    TerminalLines.cpp
    TrainerControl.cpp
    TrainerView.cpp
)
set(app_POSIX)
set(app_WIN32)
set(app_WIN32_ONLY)
# trainer-run's own pieces of Linux; its main is in linux/trainer-run.cmake.
set(app_LINUX
    linux/ControlSocket.cpp
    linux/Launcher.cpp
    linux/LinuxRuntime.cpp
    linux/LinuxStartupHost.cpp
    linux/LinuxWatcher.cpp
    linux/SignalWait.cpp
    linux/TerminalThread.cpp
    linux/TrainerRun.cpp
)
# trainer-run's window, as far as it is portable: its view model, the hotkey
# dialog's work, the notice a hotkey leaves. Only trainer-run uses them, so
# they go into its library; the drawing is in linux/window/.
list(APPEND app_LINUX
    window/HotkeyEditor.cpp
    window/HotkeyFeedback.cpp
    window/PadIntents.cpp
    window/TrainerWindowActions.cpp
    window/ValueEditor.cpp
    window/WindowLayout.cpp
    window/WindowModel.cpp
)
# The window drawn: SDL's video and renderer with Dear ImGui (libimgui-dev;
# its SDL backends ship as sources among the package's examples), the desktop's
# notifications through GLib's GDBus, the X desktop's scale and gamescope's
# window property through Xlib.
list(APPEND app_LINUX
    linux/window/GioNotices.cpp
    linux/window/TrainerWindow.cpp
    linux/window/WindowDrawing.cpp
    linux/window/WindowRun.cpp
    linux/window/X11Desktop.cpp
)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(TRAINER_GIO REQUIRED IMPORTED_TARGET gio-2.0)
    pkg_check_modules(TRAINER_IMGUI REQUIRED IMPORTED_TARGET imgui) # with stb's font packing, which it needs
    set(TRAINER_IMGUI_BACKENDS /usr/share/doc/libimgui-dev/examples/backends CACHE PATH
        "Dear ImGui's SDL2 and SDL renderer backends (package libimgui-dev)")
    if(NOT EXISTS ${TRAINER_IMGUI_BACKENDS}/imgui_impl_sdlrenderer.cpp)
        message(FATAL_ERROR "trainer-run's window needs Dear ImGui's SDL backends: install libimgui-dev or set TRAINER_IMGUI_BACKENDS")
    endif()
    # ImGui's own sources, not ours: built without our warnings.
    add_library(trainer_imgui STATIC ${TRAINER_IMGUI_BACKENDS}/imgui_impl_sdl.cpp
                                     ${TRAINER_IMGUI_BACKENDS}/imgui_impl_sdlrenderer.cpp)
    target_include_directories(trainer_imgui SYSTEM PUBLIC /usr/include/imgui /usr/include/imgui/backends)
    target_link_libraries(trainer_imgui PUBLIC PkgConfig::TRAINER_IMGUI SDL2::SDL2)
    cmake_language(DEFER CALL target_link_libraries trainer_linux PUBLIC trainer_imgui PkgConfig::TRAINER_GIO X11::X11)
endif()
