set(engine_TESTS
    EngineThreadedTest.cpp
    EntryActionsTest.cpp
    PeriodicPassesTest.cpp
    ValueTextEncodingTest.cpp
)
