# trainer-pack's tests; builds without the tools (native-tsan) leave them out.
set(tools_TESTS)
if(TARGET trainer_pack_lib)
    set(tools_TESTS
        PlaceReportTest.cpp
        TrainerDescriptionTest.cpp
        TrainerPackCommandTest.cpp
    )
endif()
# inspect --resolve against the running demo game (Wine).
set(tools_WIN32_TESTS)
if(TARGET trainer_pack_lib)
    set(tools_WIN32_TESTS
        win32/ResolveGameTest.cpp
    )
endif()
