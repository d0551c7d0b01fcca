set(tools_TESTS
    TrainerDescriptionTest.cpp
    TrainerPackCommandTest.cpp
)
