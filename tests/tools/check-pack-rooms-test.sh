#!/usr/bin/env bash
# scripts/check-pack-rooms.sh against copies of trainer-pack, each with one
# include changed: an arrow against the rooms' order, or one the rule does not
# know, must fail the check; an allowed arrow must not.
#   tests/tools/check-pack-rooms-test.sh SOURCE_DIR
set -euo pipefail

source_dir=${1:?usage: $0 SOURCE_DIR}
check=$source_dir/scripts/check-pack-rooms.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# expect pass|fail, the file to change (under trainer-pack), the line to add there
expect() {
    local want=$1 file=$2 line=$3 copy=$work/trainer-pack
    rm -rf "$copy"
    cp -r "$source_dir/tools/trainer-pack" "$copy"
    mkdir -p "$(dirname "$copy/$file")"
    printf '%s\n' "$line" >>"$copy/$file"
    local got=pass
    "$check" "$copy" >/dev/null 2>"$work/err" || got=fail
    if [[ $got != "$want" ]]; then
        echo "FAILED: $file + '$line': expected $want, got $got" >&2
        cat "$work/err" >&2
        failures=$((failures + 1))
    fi
}

expect pass main.cpp ''
expect fail assembly/AssemblyText.h '#include "trainer-pack/table/CheatTable.h"'
expect fail assembly/CodeAssembler.cpp '#include "trainer-pack/script/ScriptTranslator.h"'
expect fail inspect/Inspection.cpp '#include "trainer-pack/import/TableImport.h"'
expect fail inspect/PlaceReport.h '#include "trainer-pack/table/TableAddress.h"'
expect fail description/TrainerDescription.cpp '#include "trainer-pack/inspect/Inspection.h"'
expect fail table/TableAddress.cpp '#include "trainer-pack/script/ScriptText.h"'
expect fail common/ExitCode.h '#include "trainer-pack/assembly/AssemblyText.h"'
expect fail import/TableImport.cpp '#include "trainer-pack/Commands.h"'
expect fail table/TableValue.cpp '#include "CheatTable.h"'
expect fail table/TableValue.cpp '#include "app/Trainer.h"'
expect fail extra/Extra.h '#pragma once'
expect pass script/ScriptText.cpp '#include "trainer-pack/table/TableText.h"'
expect pass import/TableScripts.cpp '#include "trainer-pack/assembly/InjectionAssembler.h"'
expect pass inspect/win32/TargetAccess.cpp '#include "process/win32/Win32TargetProcess.h"'
expect pass Commands.cpp '#include "trainer-pack/import/TableImport.h"'

if ((failures)); then
    echo "$failures case(s) of the rooms' check went wrong" >&2
    exit 1
fi
echo "the rooms' check refuses every wrong arrow and takes the allowed ones"
