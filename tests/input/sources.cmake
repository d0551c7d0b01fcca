set(input_TESTS
    KeyNamesTest.cpp
    KeyboardPollerTest.cpp
    CapturePollerTest.cpp
    CaptureThreadedTest.cpp
)
set(input_WIN32_TESTS
    win32/HotkeyGameTest.cpp
)
# The whole-process timing program of the hotkey thread under Wine (see
# docs/benchmarks.md). bench/ builds natively only, so the Windows program is
# declared here, next to the Wine tests whose demo game it can start.
if(WIN32 AND TARGET trainer_win32)
    add_executable(hotkey_idle_cost ${PROJECT_SOURCE_DIR}/bench/win32/HotkeyIdleCost.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/../process/win32/DemoGameProcess.cpp)
    target_include_directories(hotkey_idle_cost PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/examples)
    target_link_libraries(hotkey_idle_cost PRIVATE trainer_win32)
    trainer_warnings(hotkey_idle_cost)
    add_dependencies(hotkey_idle_cost demogame)
endif()
