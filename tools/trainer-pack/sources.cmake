# The sources of trainer-pack's library (everything but main and the console
# seam); the fuzz targets build them too.
set(TRAINER_PACK_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TRAINER_PACK_LIB_SOURCES
    ${TRAINER_PACK_DIR}/ArchiveAssembly.cpp
    ${TRAINER_PACK_DIR}/CommandLine.cpp
    ${TRAINER_PACK_DIR}/Commands.cpp
    ${TRAINER_PACK_DIR}/DescriptionFields.cpp
    ${TRAINER_PACK_DIR}/EntryNames.cpp
    ${TRAINER_PACK_DIR}/Inspection.cpp
    ${TRAINER_PACK_DIR}/InspectReport.cpp
    ${TRAINER_PACK_DIR}/OutputFiles.cpp
    ${TRAINER_PACK_DIR}/RecordingWindows.cpp
    ${TRAINER_PACK_DIR}/TrainerDescription.cpp
    ${TRAINER_PACK_DIR}/ValueTextCheck.cpp
)
