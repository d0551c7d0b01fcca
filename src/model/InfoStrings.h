#pragma once

#include <iterator>
#include <string>
#include <string_view>

// The trainer's nine info strings, in archive order; bytes in the archive
// writer's ANSI code page.
struct InfoStrings {
    std::string trainerTitle;
    std::string trainerComment;
    std::string targetProgram;
    std::string trainerVersion;
    std::string authorDate;
    std::string authorEmail;
    std::string authorLocation;
    std::string authorName;
    std::string authorSystem;
};

// The nine info strings in archive order: the names a description, the
// trainer extension and inspect give them, and the fields that hold them.
inline constexpr std::string_view kInfoFieldNames[] = {"trainerTitle",   "trainerComment", "targetProgram",
                                                       "trainerVersion", "authorDate",     "authorEmail",
                                                       "authorLocation", "authorName",     "authorSystem"};
inline constexpr std::string InfoStrings::*kInfoFieldMembers[] = {
    &InfoStrings::trainerTitle,   &InfoStrings::trainerComment, &InfoStrings::targetProgram,
    &InfoStrings::trainerVersion, &InfoStrings::authorDate,     &InfoStrings::authorEmail,
    &InfoStrings::authorLocation, &InfoStrings::authorName,     &InfoStrings::authorSystem};
static_assert(std::size(kInfoFieldNames) == std::size(kInfoFieldMembers));
