#pragma once

#include "model/InfoStrings.h"

#include <iterator>
#include <string>
#include <string_view>

// The nine info strings in archive order: the names a description and inspect
// give them, and the fields of InfoStrings that hold them.
inline constexpr std::string_view kInfoFieldNames[] = {"trainerTitle",   "trainerComment", "targetProgram",
                                                       "trainerVersion", "authorDate",     "authorEmail",
                                                       "authorLocation", "authorName",     "authorSystem"};
inline constexpr std::string InfoStrings::*kInfoFieldMembers[] = {
    &InfoStrings::trainerTitle,   &InfoStrings::trainerComment, &InfoStrings::targetProgram,
    &InfoStrings::trainerVersion, &InfoStrings::authorDate,     &InfoStrings::authorEmail,
    &InfoStrings::authorLocation, &InfoStrings::authorName,     &InfoStrings::authorSystem};
static_assert(std::size(kInfoFieldNames) == std::size(kInfoFieldMembers));
