# trainer-pack's tests; builds without the tools (native-tsan) leave them out.
set(tools_TESTS)
if(TARGET trainer_pack_lib)
    set(tools_TESTS
        AssemblyTextTest.cpp
        CheatTableTest.cpp
        InjectionAssemblerTest.cpp
        InjectionDescriptionTest.cpp
        ImportRoundTripTest.cpp
        PlaceReportTest.cpp
        ScriptTranslatorTest.cpp
        TrainerDescriptionTest.cpp
        TableAddressTest.cpp
        TableImportTest.cpp
        TableValueTest.cpp
        TrainerPackCommandTest.cpp
        VirtualKeysTest.cpp
    )
endif()
# inspect --resolve against the running demo game (Wine).
set(tools_WIN32_TESTS)
if(TARGET trainer_pack_lib)
    set(tools_WIN32_TESTS
        win32/ResolveGameTest.cpp
    )
endif()
