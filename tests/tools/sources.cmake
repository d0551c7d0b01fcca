# trainer-pack's tests; builds without the tools (native-tsan) leave them out.
set(tools_TESTS)
if(TARGET trainer_pack_lib)
    set(tools_TESTS
        PlaceReportTest.cpp
        TrainerDescriptionTest.cpp
        TrainerPackCommandTest.cpp
    )
endif()
