#include "trainer-pack/inspect/FileInspection.h"

#include "trainer-pack/common/ExitCode.h"
#include "trainer-pack/inspect/RecordingWindows.h"
#include "trainer-pack/common/Utf8Path.h"
#include "model/CodePage.h"
#include "model/FileSystem.h"
#include "model/InputFileSource.h"
#include "model/PackageReader.h"
#include "model/TrainerExtension.h"

namespace {

[[noreturn]] void fail(ExitCode code, const std::string& message) { throw CommandFailure{code, message}; }

// `what` names the file and what it is not ("FILE: package entry 0 is not an archive").
[[noreturn]] void reportRejected(const std::string& what, const Inspection& inspection) {
    std::string message = what + " the runtime accepts";
    for (size_t i = 0; i < inspection.messages.size(); ++i) {
        message += (i == 0 ? ": " : "; ") + inspection.messages[i];
    }
    if (!inspection.entries.empty()) {
        message += " (it stopped after " + std::to_string(inspection.entries.size()) + " entries)";
    }
    fail(ExitCode::BadInput, message);
}

// The extension entry's bytes, or why the runtime cannot read them.
std::optional<std::string> readExtension(const PackageReader& reader, InputFile& input, int32_t index,
                                         std::string& problem) {
    std::vector<std::byte> bytes;
    const PackageStatus status = reader.readEntry(input, index, kMaxTrainerExtensionBytes, bytes);
    if (status != PackageOk) {
        // The runtime's own words for it.
        problem = "the package entry cannot be read (status " + std::to_string(static_cast<int>(status)) + ")";
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace

std::string packageProblem(PackageStatus status) {
    switch (status) {
    case PackageNoMarker:
        return "no package: the file does not end in the package marker";
    case PackageEmpty:
        return "the package holds no entries";
    case PackageDamaged:
        return "the package directory is damaged (a field out of range, or an entry past the end of the file)";
    default:
        return "the package cannot be read (status " + std::to_string(static_cast<int>(status)) + ")";
    }
}

std::optional<std::vector<PackageEntryView>> readPackage(FileSystem& files, PackageReader& reader,
                                                         const std::filesystem::path& path, const CodePage& codePage) {
    const PackageStatus status = reader.readDirectory(path);
    if (status == PackageNoExe) {
        fail(ExitCode::FileError, utf8Of(path) + ": cannot open: " + files.lastErrorText());
    }
    if (status == PackageNoMarker) {
        return std::nullopt;
    }
    if (status != PackageOk) {
        fail(ExitCode::BadInput, utf8Of(path) + ": " + packageProblem(status));
    }
    std::vector<PackageEntryView> entries;
    for (int32_t i = 0; i < reader.entryCount; ++i) {
        const auto& e = reader.entries[static_cast<size_t>(i)];
        entries.push_back({codePage.ansiToUtf8(e.name), e.offset, e.size});
    }
    return entries;
}

InspectedFile inspectFile(FileSystem& files, const std::filesystem::path& path, unsigned codePageNumber,
                          const CodePage& codePage) {
    RecordingMessageBoxes boxes;
    PackageReader reader(files, boxes);
    InspectedFile file;
    file.path = utf8Of(path);
    file.codePage = codePageNumber;
    file.package = readPackage(files, reader, path, codePage);

    const auto input = files.openShared(path);
    const auto size = input ? input->size() : std::nullopt;
    if (!size) {
        fail(ExitCode::FileError, file.path + ": cannot open: " + files.lastErrorText());
    }
    if (!file.package) {
        InputFileSource source(*input, *size);
        file.archive = inspectArchive(source, codePage);
        if (!file.archive.loaded) {
            reportRejected(file.path + ": neither a package (no marker at the end) nor an archive", file.archive);
        }
        return file;
    }

    // The extension first: the archive is read from the same file afterwards.
    std::optional<std::string> extension;
    std::string extensionProblem;
    file.extensionEntry = reader.findEntry(kTrainerExtensionEntryName);
    if (file.extensionEntry >= 0) {
        extension = readExtension(reader, *input, file.extensionEntry, extensionProblem);
    }
    const PackageEntry& entry = reader.entries[0];
    if (!input->seek(static_cast<uint64_t>(entry.offset))) {
        fail(ExitCode::FileError, file.path + ": cannot read package entry 0: " + files.lastErrorText());
    }
    InputFileSource source(*input, static_cast<uint64_t>(entry.size));
    file.archive = inspectTrainer(source, extension, codePage);
    if (!file.archive.loaded) {
        reportRejected(file.path + ": package entry 0 is not an archive", file.archive);
    }
    if (file.extensionEntry >= 0 && !extension) {
        file.archive.extension = ExtensionInspection{false, extensionProblem};
    }
    return file;
}
