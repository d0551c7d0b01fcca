#include "trainer-pack/Commands.h"

#include "trainer-pack/CommandLine.h"
#include "trainer-pack/inspect/FileInspection.h"
#include "trainer-pack/inspect/InspectReport.h"
#include "trainer-pack/common/OutputFiles.h"
#include "trainer-pack/inspect/RecordingWindows.h"
#include "trainer-pack/import/TableImport.h"
#include "trainer-pack/inspect/TargetAccess.h"
#include "trainer-pack/description/TrainerDescription.h"
#include "trainer-pack/description/TrainerPackaging.h"
#include "trainer-pack/common/Utf8Path.h"
#include "model/ByteSource.h"
#include "model/CodePage.h"
#include "model/PackageReader.h"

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

// A directory or a device is no trainer: say so before the package reader tries it.
void requireRegularFile(const std_fs::path& path) {
    std::error_code ec;
    if (!std_fs::is_regular_file(path, ec)) {
        fail(ExitCode::FileError, utf8Of(path) + ": " + (ec ? ec.message() : std::string("not a regular file")));
    }
}

std::string plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "3 address expressions, 1 injection and 1 author's hotkey"
std::string extensionContents(const TrainerExtension& extension) {
    size_t addresses = 0, injections = 0, freezes = 0, originals = 0, hotkeys = 0, names = 0;
    for (const auto& text : extension.info) {
        names += text ? 1 : 0;
    }
    for (const auto& [key, entry] : extension.entries) {
        names += entry.name ? 1 : 0;
        addresses += entry.address ? 1 : 0;
        injections += entry.injection ? 1 : 0;
        freezes += entry.kind == ExtensionKind::Freeze ? 1 : 0;
        originals += entry.original ? 1 : 0;
        hotkeys += entry.hotkey ? 1 : 0;
    }
    std::vector<std::string> parts;
    const auto add = [&](size_t n, const char* one, const char* many) {
        if (n > 0) {
            parts.push_back(plural(n, one, many));
        }
    };
    add(addresses, "address expression", "address expressions");
    add(injections, "injection", "injections");
    add(freezes, "freeze entry", "freeze entries");
    add(originals, "Swap's original bytes", "Swaps' original bytes");
    add(hotkeys, "author's hotkey", "author's hotkeys");
    add(names, "text in UTF-8", "texts in UTF-8");
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    }
    return text;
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
    const TrainerDescription& description = *parsed.description;
    const TrainerPayloads payloads = assemblePayloads(description);

    // What we write must be what the runtime accepts: load it as the runtime would.
    MemorySource check(payloads.archive);
    const Inspection loaded = inspectTrainer(check, payloads.extension, *codePage);
    if (!loaded.loaded || loaded.entries.size() != description.entries.size() ||
        (payloads.extension && !(loaded.extension && loaded.extension->applied))) {
        fail(ExitCode::Internal, "the archive built from " + descriptionName + " does not load back");
    }

    std::string summary = utf8Of(*line.output) + ": trainer archive, " +
                          std::to_string(description.entries.size()) + " entries, " +
                          std::to_string(payloads.archive.size()) + " bytes";
    const std::string expressions = extensionContents(description.extension);
    if (!line.runtime) {
        if (!payloads.extension) {
            writeFileAtomically(*line.output, payloads.archive);
        } else {
            // A bare archive would lose the extension: keep both in a package
            // that inspect reads and build --runtime can remake into a trainer.
            const auto package = packagePayloads({}, payloads);
            if (!package) {
                fail(ExitCode::BadInput, descriptionName + ": too large for a package (offsets are 32-bit)");
            }
            writeFileAtomically(*line.output, *package);
            summary += ", and a trainer extension of " + expressions +
                       ": packaged without a runtime as entries 0 and 1 (" + std::to_string(package->size()) +
                       " bytes); build with --runtime for a trainer that runs";
        }
    } else {
        const auto files = systemFileSystem();
        RecordingMessageBoxes boxes;
        PackageReader reader(*files, boxes);
        requireRegularFile(*line.runtime);
        if (readPackage(*files, reader, *line.runtime, *codePage)) {
            fail(ExitCode::BadInput, utf8Of(*line.runtime) + ": already carries a package; give the bare runtime");
        }
        const auto runtime = readWholeFile(*line.runtime, kMaxRuntimeBytes);
        const auto package = packagePayloads(runtime, payloads);
        if (!package) {
            fail(ExitCode::BadInput, utf8Of(*line.runtime) + ": too large to carry a package (offsets are 32-bit)");
        }
        writeFileAtomically(*line.output, *package, *line.runtime);
        summary += ", packaged as entry 0 after " + utf8Of(*line.runtime);
        if (payloads.extension) {
            summary += ", with the trainer extension of " + expressions + " as entry 1";
        }
        summary += " (" + std::to_string(package->size()) + " bytes)";
    }
    out << summary << "\n";
    return ExitCode::Ok;
}

ExitCode runInspect(const CommandLine& line, std::ostream& out) {
    const auto codePage = codePageOrFail(line.codePage);
    // Before reading anything: a build that cannot resolve says so at once.
    std::optional<ReadableTarget> target;
    if (line.resolveProcess) {
        target = openTargetForReading(*line.resolveProcess);
    }
    requireRegularFile(line.input);
    const auto files = systemFileSystem();
    InspectedFile file = inspectFile(*files, line.input, line.codePage, *codePage);
    const auto& extension = file.archive.extension;
    const bool rejected = extension && !extension->applied;
    if (target && !rejected) {
        file.resolution = resolvePlaces(file.archive, *line.resolveProcess, *target->memory, target->modules);
    }
    if (line.json) {
        printInspectionJson(file, out);
    } else {
        printInspection(file, out);
    }
    if (rejected) {
        // The runtime refuses it with an error box: the trainer is not what its author meant.
        fail(ExitCode::BadInput, file.path + ": the trainer extension is rejected: " + extension->problem);
    }
    return ExitCode::Ok;
}

ExitCode runExtract(const CommandLine& line, std::ostream& out) {
    const auto codePage = codePageOrFail(1251); // only for the entry names of the directory
    const auto files = systemFileSystem();
    RecordingMessageBoxes boxes;
    PackageReader reader(*files, boxes);
    const std::string name = utf8Of(line.input);
    requireRegularFile(line.input);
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

ExitCode runImport(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const std::string tableName = utf8Of(line.input);
    requireRegularFile(line.input);
    const auto bytes = readWholeFile(line.input, kMaxTableBytes);
    auto table = readCheatTable(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (const auto* problem = std::get_if<std::string>(&table)) {
        fail(ExitCode::BadInput, tableName + ": " + *problem);
    }
    const TableImport imported = importCheatTable(std::get<CheatTable>(table), utf8Of(line.input.stem()));
    const std::string text = descriptionFileText(imported, utf8Of(line.input.filename()));
    writeFileAtomically(*line.output, std::as_bytes(std::span(text)));
    for (const auto* lines : {&imported.notes, &imported.infos, &imported.summary}) {
        for (const std::string& said : *lines) {
            err << "trainer-pack: " << tableName << ": " << said << "\n";
        }
    }
    out << utf8Of(*line.output) << ": trainer description, " << plural(imported.entries, "entry", "entries")
        << " from " << tableName;
    if (!imported.notes.empty()) {
        out << "; " << plural(imported.notes.size(), "thing", "things")
            << " left out or to fill in, one line each on standard error";
    }
    out << "\n";
    return imported.notes.empty() ? ExitCode::Ok : ExitCode::LeftOut;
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
        case CommandLine::Command::Import:
            return runImport(line, out, err);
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
