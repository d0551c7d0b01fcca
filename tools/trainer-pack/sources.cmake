# The sources of trainer-pack's library (everything but main and the console
# seam); the fuzz targets build them too. The table import reads XML with
# tinyxml2: link trainer_tinyxml2 (cmake/TinyXml2.cmake); injections are
# assembled with asmjit and disassembled with capstone: link trainer_asmjit
# and trainer_capstone (cmake/Asmjit.cmake, cmake/Capstone.cmake). Opening a running game (inspect
# --resolve) is a seam of its own: the Windows build does it, others refuse.
set(TRAINER_PACK_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TRAINER_PACK_LIB_SOURCES
    ${TRAINER_PACK_DIR}/ArchiveAssembly.cpp
    ${TRAINER_PACK_DIR}/AsmOperands.cpp
    ${TRAINER_PACK_DIR}/AssemblyText.cpp
    ${TRAINER_PACK_DIR}/CaveDisassembly.cpp
    ${TRAINER_PACK_DIR}/CheatTable.cpp
    ${TRAINER_PACK_DIR}/CodeAssembler.cpp
    ${TRAINER_PACK_DIR}/CommandLine.cpp
    ${TRAINER_PACK_DIR}/Commands.cpp
    ${TRAINER_PACK_DIR}/DescriptionFields.cpp
    ${TRAINER_PACK_DIR}/EntryNames.cpp
    ${TRAINER_PACK_DIR}/ExpressionJson.cpp
    ${TRAINER_PACK_DIR}/FileInspection.cpp
    ${TRAINER_PACK_DIR}/InjectionAssembler.cpp
    ${TRAINER_PACK_DIR}/InjectionDescription.cpp
    ${TRAINER_PACK_DIR}/InjectionReport.cpp
    ${TRAINER_PACK_DIR}/Inspection.cpp
    ${TRAINER_PACK_DIR}/InspectReport.cpp
    ${TRAINER_PACK_DIR}/KnownBytes.cpp
    ${TRAINER_PACK_DIR}/MovableInstruction.cpp
    ${TRAINER_PACK_DIR}/OutputFiles.cpp
    ${TRAINER_PACK_DIR}/PlaceReport.cpp
    ${TRAINER_PACK_DIR}/RecordingWindows.cpp
    ${TRAINER_PACK_DIR}/ScriptCommands.cpp
    ${TRAINER_PACK_DIR}/ScriptNumbers.cpp
    ${TRAINER_PACK_DIR}/ScriptPatterns.cpp
    ${TRAINER_PACK_DIR}/ScriptStatements.cpp
    ${TRAINER_PACK_DIR}/ScriptText.cpp
    ${TRAINER_PACK_DIR}/ScriptTranslator.cpp
    ${TRAINER_PACK_DIR}/TableAddress.cpp
    ${TRAINER_PACK_DIR}/TableArithmetic.cpp
    ${TRAINER_PACK_DIR}/TableHotkeys.cpp
    ${TRAINER_PACK_DIR}/TableImport.cpp
    ${TRAINER_PACK_DIR}/TableProgram.cpp
    ${TRAINER_PACK_DIR}/TableScriptRows.cpp
    ${TRAINER_PACK_DIR}/TableScripts.cpp
    ${TRAINER_PACK_DIR}/TableValue.cpp
    ${TRAINER_PACK_DIR}/TrainerDescription.cpp
    ${TRAINER_PACK_DIR}/TrainerPackaging.cpp
    ${TRAINER_PACK_DIR}/ValueTextCheck.cpp
    ${TRAINER_PACK_DIR}/VirtualKeys.cpp
)
set(TRAINER_PACK_POSIX_SOURCES ${TRAINER_PACK_DIR}/posix/TargetAccess.cpp)
set(TRAINER_PACK_WIN32_SOURCES ${TRAINER_PACK_DIR}/win32/TargetAccess.cpp)
# On Linux, inspect --resolve reads a game under Wine from outside through trainer-run's backends.
set(TRAINER_PACK_LINUX_SOURCES ${TRAINER_PACK_DIR}/linux/TargetAccess.cpp)
