set(model_TESTS
    ArchiveReaderTest.cpp
    ConfirmedAdressTest.cpp
    EntryMapTest.cpp
    TrainerArchiveTest.cpp
)
