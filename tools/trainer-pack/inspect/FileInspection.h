#pragma once

#include "trainer-pack/inspect/InspectReport.h"
#include "model/PackageFormat.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class CodePage;
class FileSystem;
class PackageReader;

// What a package status means, in words.
[[nodiscard]] std::string packageProblem(PackageStatus status);

// The package directory of `path` read into `reader`; none when the file has
// no marker at the end. Throws CommandFailure when it cannot be opened
// (FileError) or its directory is damaged (BadInput).
[[nodiscard]] std::optional<std::vector<PackageEntryView>> readPackage(FileSystem& files, PackageReader& reader,
                                                                       const std::filesystem::path& path,
                                                                       const CodePage& codePage);

// Inspects `path` as the runtime would load it: a package's entry 0 (or the
// whole file, when it is no package) as the archive, and the package's
// trainer extension put into the loaded model. Throws CommandFailure when the
// file cannot be read or holds no archive the runtime accepts; a rejected
// extension is no failure here but part of the result.
[[nodiscard]] InspectedFile inspectFile(FileSystem& files, const std::filesystem::path& path, unsigned codePageNumber,
                                        const CodePage& codePage);
