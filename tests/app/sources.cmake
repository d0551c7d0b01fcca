set(app_TESTS
    ControlRequestTest.cpp
    ExtensionSetupTest.cpp
    KeptBindingsTest.cpp
    RunOptionsTest.cpp
    StartupTest.cpp
    TerminalLinesTest.cpp
    TrainerControlTest.cpp
    TrainerViewTest.cpp
)
set(app_WIN32_TESTS
    win32/ListViewRowsTest.cpp
    win32/SelectionChangeTest.cpp
    win32/UiQueueTest.cpp
)
# trainer-run's Linux pieces against real processes and sockets.
set(app_LINUX_TESTS
    linux/ControlSocketTest.cpp
    linux/LauncherTest.cpp
    linux/TrainerRunThreadedTest.cpp
    linux/window/TrainerWindowThreadedTest.cpp
)
# trainer-run's window: its view model and pieces, against fakes.
list(APPEND app_LINUX_TESTS
    window/PadIntentsTest.cpp
    window/TrainerWindowTest.cpp
    window/ValueEditorTest.cpp
    window/WindowLayoutTest.cpp
    window/WindowModelTest.cpp
)
