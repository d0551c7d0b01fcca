# The sources of trainer-pack's library (everything but main and the console
# seam); the fuzz targets build them too. The table import reads XML with
# tinyxml2: link trainer_tinyxml2 (cmake/TinyXml2.cmake); injections are
# assembled with asmjit and disassembled with capstone: link trainer_asmjit
# and trainer_capstone (cmake/Asmjit.cmake, cmake/Capstone.cmake). Opening a running game (inspect
# --resolve) is a seam of its own: the Windows build does it, others refuse.
set(TRAINER_PACK_DIR ${CMAKE_CURRENT_LIST_DIR})
# By room, in the include order of README.md; the front-end first.
set(TRAINER_PACK_LIB_SOURCES
    ${TRAINER_PACK_DIR}/CommandLine.cpp
    ${TRAINER_PACK_DIR}/Commands.cpp
    ${TRAINER_PACK_DIR}/common/OutputFiles.cpp
    ${TRAINER_PACK_DIR}/assembly/AsmOperands.cpp
    ${TRAINER_PACK_DIR}/assembly/AssemblyTerms.cpp
    ${TRAINER_PACK_DIR}/assembly/AssemblyText.cpp
    ${TRAINER_PACK_DIR}/assembly/CaveDisassembly.cpp
    ${TRAINER_PACK_DIR}/assembly/CodeAssembler.cpp
    ${TRAINER_PACK_DIR}/assembly/CodeAssemblerData.cpp
    ${TRAINER_PACK_DIR}/assembly/InjectionAssembler.cpp
    ${TRAINER_PACK_DIR}/assembly/MovableInstruction.cpp
    ${TRAINER_PACK_DIR}/description/ArchiveAssembly.cpp
    ${TRAINER_PACK_DIR}/description/DescriptionEntry.cpp
    ${TRAINER_PACK_DIR}/description/DescriptionFields.cpp
    ${TRAINER_PACK_DIR}/description/EntryNames.cpp
    ${TRAINER_PACK_DIR}/description/InjectionDescription.cpp
    ${TRAINER_PACK_DIR}/description/TrainerDescription.cpp
    ${TRAINER_PACK_DIR}/description/TrainerPackaging.cpp
    ${TRAINER_PACK_DIR}/description/ValueTextCheck.cpp
    ${TRAINER_PACK_DIR}/inspect/ExpressionJson.cpp
    ${TRAINER_PACK_DIR}/inspect/FileInspection.cpp
    ${TRAINER_PACK_DIR}/inspect/InjectionReport.cpp
    ${TRAINER_PACK_DIR}/inspect/InspectReport.cpp
    ${TRAINER_PACK_DIR}/inspect/Inspection.cpp
    ${TRAINER_PACK_DIR}/inspect/PlaceReport.cpp
    ${TRAINER_PACK_DIR}/inspect/RecordingWindows.cpp
    ${TRAINER_PACK_DIR}/table/CheatTable.cpp
    ${TRAINER_PACK_DIR}/table/TableAddress.cpp
    ${TRAINER_PACK_DIR}/table/TableArithmetic.cpp
    ${TRAINER_PACK_DIR}/table/TableHotkeys.cpp
    ${TRAINER_PACK_DIR}/table/TableProgram.cpp
    ${TRAINER_PACK_DIR}/table/TableValue.cpp
    ${TRAINER_PACK_DIR}/table/VirtualKeys.cpp
    ${TRAINER_PACK_DIR}/script/KnownBytes.cpp
    ${TRAINER_PACK_DIR}/script/ScriptCommands.cpp
    ${TRAINER_PACK_DIR}/script/ScriptNumbers.cpp
    ${TRAINER_PACK_DIR}/script/ScriptPatterns.cpp
    ${TRAINER_PACK_DIR}/script/ScriptStatements.cpp
    ${TRAINER_PACK_DIR}/script/ScriptText.cpp
    ${TRAINER_PACK_DIR}/script/ScriptTranslator.cpp
    ${TRAINER_PACK_DIR}/script/TranslatorLines.cpp
    ${TRAINER_PACK_DIR}/script/TranslatorOutput.cpp
    ${TRAINER_PACK_DIR}/import/ImportMapping.cpp
    ${TRAINER_PACK_DIR}/import/ImportRows.cpp
    ${TRAINER_PACK_DIR}/import/TableImport.cpp
    ${TRAINER_PACK_DIR}/import/TableScriptRows.cpp
    ${TRAINER_PACK_DIR}/import/TableScripts.cpp
)
set(TRAINER_PACK_POSIX_SOURCES ${TRAINER_PACK_DIR}/inspect/posix/TargetAccess.cpp)
set(TRAINER_PACK_WIN32_SOURCES ${TRAINER_PACK_DIR}/inspect/win32/TargetAccess.cpp)
