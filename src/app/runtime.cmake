# The trainer runtime executable (Windows only): the portable core, the Win32
# backends, the main window and the resources.
set(APP_WIN32_SOURCES
    AboutDialog.cpp
    HotkeyDialog.cpp
    ListViewRows.cpp
    OwnedDialogs.cpp
    SelectionChange.cpp
    StatusBar.cpp
    StopWhilePumping.cpp
    TrainerDialog.cpp
    TrainerRuntime.cpp
    UiQueue.cpp
    ValueBoxMirror.cpp
    WatcherParts.cpp
    WindowDpi.cpp
    Win32MessageBoxes.cpp
    Win32StartupHost.cpp
)
list(TRANSFORM APP_WIN32_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/app/win32/)

add_library(trainer_app STATIC ${APP_WIN32_SOURCES})
target_link_libraries(trainer_app PUBLIC trainer_win32 comctl32)
trainer_warnings(trainer_app)

# TerminateHandler.cpp and LibraryThrows.cpp are objects of the executable,
# not of a library: they must be defined before libstdc++ is searched, or the
# library's versions win.
add_executable(trainer WIN32 ${CMAKE_CURRENT_SOURCE_DIR}/app/win32/main.cpp
                             ${CMAKE_CURRENT_SOURCE_DIR}/app/win32/TerminateHandler.cpp
                             ${CMAKE_CURRENT_SOURCE_DIR}/app/win32/LibraryThrows.cpp
                             ${CMAKE_CURRENT_SOURCE_DIR}/app/res/trainer.rc)
target_link_libraries(trainer PRIVATE trainer_app)
# The shipped runtime: sections nothing refers to are dropped, symbols are
# stripped, and the link map (trainer.map beside it) says what is left and why.
target_link_options(trainer PRIVATE -municode -Wl,--gc-sections -s
                    -Wl,-Map=$<TARGET_FILE_DIR:trainer>/trainer.map)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/app/res/trainer.rc PROPERTIES
    OBJECT_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/app/res/resource.h;${CMAKE_CURRENT_SOURCE_DIR}/app/res/app.ico;${CMAKE_CURRENT_SOURCE_DIR}/app/res/cross.ico;${CMAKE_CURRENT_SOURCE_DIR}/app/res/tick.ico;${CMAKE_CURRENT_SOURCE_DIR}/app/res/trainer.manifest")
target_include_directories(trainer PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/app/res)
trainer_warnings(trainer)
