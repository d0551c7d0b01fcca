set(engine_CORE
    EntryActions.cpp
    PeriodicPasses.cpp
    RowPresentation.cpp
    NumberText.cpp
    ValueTextEncoding.cpp
)
