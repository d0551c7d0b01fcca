#pragma once

#include <string>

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
