#pragma once

// Anonymous labels: `@@:` places a label without a name; `@f` (or `@F`) in
// a statement names the first label after its line, `@b` the last one on or
// before it, an anonymous one or any other (the scripts' assembler counts
// them all: jz @f before `end:` goes to `end`). The anonymous ones are given
// names of their own in their place.

#include "trainer-pack/script/ScriptText.h"

#include <string>
#include <variant>
#include <vector>

// The lines with each `@@` and each reference named `anon_1`, `anon_2`, ...
// (a name no line uses), or why not ("its @f on line 7 has no label after it").
[[nodiscard]] std::variant<std::vector<ScriptLine>, std::string> nameAnonymousLabels(std::vector<ScriptLine> lines);
