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
    window/WindowModel.cpp
)
