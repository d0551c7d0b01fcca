#include "Commands.h"

#include "ArchiveAssembly.h"
#include "CommandLine.h"
#include "InspectReport.h"
#include "OutputFiles.h"
#include "RecordingWindows.h"
#include "TrainerDescription.h"
#include "Utf8Path.h"
#include "model/CodePage.h"
#include "model/FileSource.h"
#include "model/InputFileSource.h"
#include "model/PackageReader.h"
#include "model/PackageWriter.h"

#include <memory>
#include <new>

namespace std_fs = std::filesystem;

namespace {

constexpr uint64_t kMaxDescriptionBytes = 64u << 20;
constexpr uint64_t kMaxRuntimeBytes = 512u << 20;

[[noreturn]] void fail(ExitCode code, const std::string& message) { throw CommandFailure{code, message}; }

std::unique_ptr<CodePage> codePageOrFail(unsigned number) {
    auto codePage = codePageFor(number);
    if (!codePage) {
        fail(ExitCode::Usage, "code page " + std::to_string(number) +
                                  " is not one trainer-pack knows (1250, 1251, 1252, 1253, 1254 or 1257)");
    }
    return codePage;
}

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

// The package directory of `path`; none when the file has no marker at the end.
std::optional<std::vector<PackageEntryView>> readPackage(FileSystem& files, PackageReader& reader,
                                                         const std_fs::path& path, const CodePage& codePage) {
    std::error_code ec;
    if (!std_fs::is_regular_file(path, ec)) {
        fail(ExitCode::FileError, utf8Of(path) + ": " + (ec ? ec.message() : std::string("not a regular file")));
    }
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

ExitCode runBuild(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const auto codePage = codePageOrFail(line.codePage);
    const std::string descriptionName = utf8Of(line.input);
    const auto json = readWholeFile(line.input, kMaxDescriptionBytes);
    const auto parsed = parseDescription(std::string_view(reinterpret_cast<const char*>(json.data()), json.size()),
                                         line.codePage, *codePage);
    for (const auto& w : parsed.warnings) {
        err << "trainer-pack: " << descriptionName << ": warning: " << w << "\n";
    }
    if (!parsed.description) {
        for (size_t i = 0; i + 1 < parsed.errors.size(); ++i) {
            err << "trainer-pack: " << descriptionName << ": " << parsed.errors[i] << "\n";
        }
        fail(ExitCode::BadInput, descriptionName + ": " + parsed.errors.back());
    }
    const auto archive = assembleArchive(*parsed.description);

    // What we write must be what the runtime accepts: load it as the runtime would.
    MemorySource check(archive);
    const Inspection loaded = inspectArchive(check, *codePage);
    if (!loaded.loaded || loaded.entries.size() != parsed.description->entries.size()) {
        fail(ExitCode::Internal, "the archive built from " + descriptionName + " does not load back");
    }

    std::string summary = utf8Of(*line.output) + ": trainer archive, " +
                          std::to_string(parsed.description->entries.size()) + " entries, " +
                          std::to_string(archive.size()) + " bytes";
    if (!line.runtime) {
        writeFileAtomically(*line.output, archive);
    } else {
        const auto files = systemFileSystem();
        RecordingMessageBoxes boxes;
        PackageReader reader(*files, boxes);
        if (readPackage(*files, reader, *line.runtime, *codePage)) {
            fail(ExitCode::BadInput, utf8Of(*line.runtime) + ": already carries a package; give the bare runtime");
        }
        const auto runtime = readWholeFile(*line.runtime, kMaxRuntimeBytes);
        PackageWriter writer(runtime);
        if (writer.add(kArchiveEntryName, archive) != PackageWriter::AddResult::Added) {
            fail(ExitCode::BadInput, utf8Of(*line.runtime) + ": too large to carry a package (offsets are 32-bit)");
        }
        const auto package = writer.finish();
        writeFileAtomically(*line.output, package, *line.runtime);
        summary += ", packaged as entry 0 after " + utf8Of(*line.runtime) + " (" + std::to_string(package.size()) +
                   " bytes)";
    }
    out << summary << "\n";
    return ExitCode::Ok;
}

ExitCode runInspect(const CommandLine& line, std::ostream& out) {
    const auto codePage = codePageOrFail(line.codePage);
    const auto files = systemFileSystem();
    RecordingMessageBoxes boxes;
    PackageReader reader(*files, boxes);

    InspectedFile file;
    file.path = utf8Of(line.input);
    file.codePage = line.codePage;
    file.package = readPackage(*files, reader, line.input, *codePage);
    if (file.package) {
        const auto input = files->openShared(line.input);
        const PackageEntry& entry = reader.entries[0];
        if (!input || !input->seek(static_cast<uint64_t>(entry.offset))) {
            fail(ExitCode::FileError, file.path + ": cannot read package entry 0: " + files->lastErrorText());
        }
        InputFileSource source(*input, static_cast<uint64_t>(entry.size));
        file.archive = inspectArchive(source, *codePage);
        if (!file.archive.loaded) {
            reportRejected(file.path + ": package entry 0 is not an archive", file.archive);
        }
    } else {
        const auto source = FileSource::open(line.input);
        if (!source) {
            fail(ExitCode::FileError, file.path + ": cannot open");
        }
        file.archive = inspectArchive(*source, *codePage);
        if (!file.archive.loaded) {
            reportRejected(file.path + ": neither a package (no marker at the end) nor an archive", file.archive);
        }
    }
    if (line.json) {
        printInspectionJson(file, out);
    } else {
        printInspection(file, out);
    }
    return ExitCode::Ok;
}

ExitCode runExtract(const CommandLine& line, std::ostream& out) {
    const auto codePage = codePageOrFail(1251); // only for the entry names of the directory
    const auto files = systemFileSystem();
    RecordingMessageBoxes boxes;
    PackageReader reader(*files, boxes);
    const std::string name = utf8Of(line.input);
    if (!readPackage(*files, reader, line.input, *codePage)) {
        fail(ExitCode::BadInput, name + ": " + packageProblem(PackageNoMarker));
    }
    const auto input = files->openShared(line.input);
    if (!input) {
        fail(ExitCode::FileError, name + ": cannot open: " + files->lastErrorText());
    }
    replaceFile(*line.output, [&](const std_fs::path& temporary) {
        const PackageStatus status = reader.copyEntry(*input, 0, temporary);
        if (status == PackageNoDest || status == PackageWriteFailed) {
            fail(ExitCode::FileError, utf8Of(*line.output) + ": cannot write: " + files->lastErrorText());
        }
        if (status != PackageOk) {
            fail(ExitCode::BadInput, name + ": package entry 0: " + packageProblem(status));
        }
    });
    out << utf8Of(*line.output) << ": package entry 0 \"" << codePage->ansiToUtf8(reader.entries[0].name) << "\", "
        << reader.entries[0].size << " bytes\n";
    return ExitCode::Ok;
}

} // namespace

ExitCode runTrainerPack(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    try {
        const CommandLine line = parseCommandLine(args);
        switch (line.command) {
        case CommandLine::Command::Help:
            out << usageText();
            return ExitCode::Ok;
        case CommandLine::Command::Build:
            return runBuild(line, out, err);
        case CommandLine::Command::Inspect:
            return runInspect(line, out);
        case CommandLine::Command::Extract:
            return runExtract(line, out);
        }
        return ExitCode::Internal;
    } catch (const CommandFailure& f) {
        err << "trainer-pack: " << f.message << "\n";
        return f.code;
    } catch (const std::bad_alloc&) {
        err << "trainer-pack: out of memory\n";
        return ExitCode::Internal;
    } catch (const std::exception& e) {
        err << "trainer-pack: internal error: " << e.what() << "\n";
        return ExitCode::Internal;
    }
}
