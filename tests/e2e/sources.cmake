# The end-to-end driver: it starts the real trainer and the demo game under
# Wine and works the trainer's windows from outside, as a user would.
set(e2e_DRIVER
    ChildProcess.cpp
    E2ePaths.cpp
    HeroTrainer.cpp
    HotkeySession.cpp
    KeyInput.cpp
    RemoteListView.cpp
    RemoteWindows.cpp
    Screenshot.cpp
    TrainerPackages.cpp
    TrainerSession.cpp
)
set(e2e_TESTS
    ActionsE2eTest.cpp
    BindingsE2eTest.cpp
    BrokenPackagesE2eTest.cpp
    DisplayScaleE2eTest.cpp
    ExpressionsE2eTest.cpp
    GameExitE2eTest.cpp
    HotkeysE2eTest.cpp
    ManifestE2eTest.cpp
    OldPackagesE2eTest.cpp
    StartupE2eTest.cpp
    UnreadableMemoryE2eTest.cpp
    WindowE2eTest.cpp
)
