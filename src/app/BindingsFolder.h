#pragma once

#include <functional>
#include <string>

// Where trainer-run keeps the player's bindings: trainer-bindings/ in
// $XDG_CONFIG_HOME, or in ~/.config when that is unset, empty or not an
// absolute path (as the XDG base directories say). The folder ends in "/";
// empty when neither gives one. `environment` gives a variable's value, or
// null when it is unset.
[[nodiscard]] std::string keptBindingsFolder(const std::function<const char*(const char*)>& environment);
