#include "trainer-pack/Commands.h"
#include "trainer-pack/common/Utf8Path.h"
#include "model/PackageWriter.h"
#include "model/TrainerExtension.h"

#include <nlohmann/json.hpp>

#include "fakes/FakeWindows.h"
#include "model/FileSystem.h"
#include "model/PackageReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const fs::path kSample = pathFromUtf8(TRAINER_PACK_EXAMPLES_DIR "/demo-trainer.json");

std::vector<std::byte> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string s{std::istreambuf_iterator<char>(in), {}};
    const auto* p = reinterpret_cast<const std::byte*>(s.data());
    return {p, p + s.size()};
}

void writeBytes(const fs::path& path, std::span<const std::byte> bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeText(const fs::path& path, std::string_view text) { writeBytes(path, std::as_bytes(std::span(text))); }

std::vector<std::byte> bytesOf(std::string_view text) {
    const auto b = std::as_bytes(std::span(text));
    return {b.begin(), b.end()};
}

size_t lineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

std::vector<std::byte> fromHex(std::string_view hex) {
    std::vector<std::byte> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::byte>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

// The entries of the package at the end of `path`, by name, read as the runtime reads them.
std::map<std::string, std::vector<std::byte>> packageEntries(const fs::path& path) {
    const auto files = systemFileSystem();
    FakeMessageBoxes boxes;
    PackageReader reader(*files, boxes);
    std::map<std::string, std::vector<std::byte>> entries;
    if (reader.readDirectory(path) != PackageOk) {
        return entries;
    }
    const auto input = files->openShared(path);
    for (int32_t i = 0; i < reader.entryCount; ++i) {
        std::vector<std::byte> bytes;
        EXPECT_EQ(reader.readEntry(*input, i, 1u << 20, bytes), PackageOk);
        entries[reader.entries[static_cast<size_t>(i)].name] = bytes;
    }
    return entries;
}

std::string textOf(const std::vector<std::byte>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Three entries: a fixed address, a module and offset, and a pointer chain on a Swap.
constexpr std::string_view kExpressionTrainer = R"({
    "info": {"trainerTitle": "Expr", "targetProgram": "game.exe"},
    "entries": [
        {"name": "Fixed", "address": "0x00401000", "valueType": "Dword", "value": "1", "kind": "SetValue"},
        {"name": "Health", "address": "game.exe+1A2B3C", "valueType": "Dword", "value": "100", "kind": "Toggle"},
        {"name": "Patch", "address": "[[Game.exe+0x10]+10]-8", "valueType": "ByteString", "value": "9090",
         "kind": "Swap"},
        {"name": "Code", "address": "aob(game.exe, 89 83 ?? ?? 8B)+2", "valueType": "Byte", "kind": "SetValue"}
    ]})";

// An address that only the trainer extension can hold: text other than 0x and hexadecimal digits.
bool isExpression(const nlohmann::json& address) {
    if (!address.is_string()) {
        return false;
    }
    const auto& text = address.get_ref<const std::string&>();
    return !(text.size() > 2 && text.rfind("0x", 0) == 0 &&
             text.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos);
}

struct Outcome {
    ExitCode code;
    std::string out;
    std::string err;
};

class TrainerPackCommandTest : public ::testing::Test {
protected:
    TrainerPackCommandTest() {
        std::random_device random;
        dir = fs::temp_directory_path() / ("trainer-pack-test-" + std::to_string(random()));
        fs::create_directories(dir);
    }
    ~TrainerPackCommandTest() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    static Outcome run(std::vector<std::string> args) {
        std::ostringstream out;
        std::ostringstream err;
        const ExitCode code = runTrainerPack(args, out, err);
        return {code, out.str(), err.str()};
    }
    std::string path(const char* name) const { return utf8Of(dir / name); }
    // The names in the test directory, to see that nothing was left behind.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) {
            names.push_back(utf8Of(e.path().filename()));
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The sample without its address-expression entries, written to plain.json:
    // a description whose build without a runtime is a bare archive.
    std::string writePlainSample() const {
        std::ifstream sampleFile(kSample);
        auto sample = nlohmann::json::parse(sampleFile, nullptr, true, true);
        auto& entries = sample["entries"];
        entries.erase(std::remove_if(entries.begin(), entries.end(), [](const nlohmann::json& e) {
                          return !e.contains("address") || isExpression(e["address"]);
                      }),
                      entries.end());
        sample.erase("architecture"); // no injection is left
        writeText(dir / "plain.json", sample.dump());
        return path("plain.json");
    }
    // A stand-in runtime: any bytes serve, the package goes after them.
    std::string makeRuntime() const {
        writeText(dir / "runtime.exe", "MZ stand-in runtime");
        return path("runtime.exe");
    }

    fs::path dir;
};

} // namespace

TEST_F(TrainerPackCommandTest, TheSampleRoundTripsThroughBuildAndInspect) {
    const auto runtime = makeRuntime();
    const Outcome built = run({"build", utf8Of(kSample), "--runtime", runtime, "-o", path("demo.exe")});
    ASSERT_EQ(built.code, ExitCode::Ok) << built.err;
    EXPECT_EQ(built.err, "");
    const Outcome inspected = run({"inspect", path("demo.exe"), "--json"});
    ASSERT_EQ(inspected.code, ExitCode::Ok) << inspected.err;
    const auto report = nlohmann::json::parse(inspected.out);

    // The package: the runtime's bytes, then the archive as entry 0 and the
    // extension, which holds the sample's address expressions, as entry 1.
    ASSERT_TRUE(report["package"].is_object());
    ASSERT_EQ(report["package"]["entries"].size(), 2u);
    EXPECT_EQ(report["package"]["entries"][0]["name"], "trainer.dat");
    EXPECT_EQ(report["package"]["entries"][0]["offset"], 19); // "MZ stand-in runtime"
    EXPECT_EQ(report["package"]["entries"][1]["name"], "trainer-ext.json");
    const auto packaged = readBytes(dir / "demo.exe");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(packaged.data()), 19), "MZ stand-in runtime");

    // Everything the description says comes back as the runtime's loader builds it.
    std::ifstream sampleFile(kSample);
    const auto sample = nlohmann::json::parse(sampleFile, nullptr, true, true);
    EXPECT_EQ(report["info"], sample["info"]);
    const auto& described = sample["entries"];
    const auto& loaded = report["entries"];
    ASSERT_EQ(loaded.size(), described.size());
    for (size_t i = 0; i < described.size(); ++i) {
        SCOPED_TRACE(described[i]["name"].get<std::string>());
        EXPECT_EQ(loaded[i]["key"], i + 1);
        EXPECT_EQ(loaded[i]["name"], described[i]["name"]);
        // The kinds of the extension stand on a harmless record: an injection
        // on an Inert one, a freeze entry on a Toggle, both at address 0.
        const std::string kind = described[i]["kind"];
        if (kind == "Injection") {
            EXPECT_EQ(loaded[i]["kind"], "Inert");
            EXPECT_EQ(loaded[i]["address"], "0x00000000");
            EXPECT_EQ(loaded[i]["injection"]["sites"][0]["address"], described[i]["injection"]["sites"][0]["address"]);
            continue;
        }
        // An add on an Inert one, a pointer on a Qword.
        EXPECT_EQ(loaded[i]["kind"], kind == "Freeze" ? "Toggle" : kind == "Add" ? "Inert" : kind);
        EXPECT_EQ(loaded[i]["freeze"], kind == "Freeze");
        EXPECT_EQ(loaded[i]["amount"], described[i].value("amount", nlohmann::json(nullptr)));
        EXPECT_EQ(loaded[i]["pointer"], described[i]["valueType"] == "Pointer");
        EXPECT_EQ(loaded[i]["valueType"], described[i]["valueType"] == "Pointer" ? "Qword" : described[i]["valueType"]);
        if (described[i].contains("bitStart")) {
            EXPECT_EQ(loaded[i]["bits"]["start"], described[i]["bitStart"]);
            EXPECT_EQ(loaded[i]["bits"]["length"], described[i]["bitLength"]);
        }
        EXPECT_EQ(loaded[i]["groupRole"], described[i].value("groupRole", "Solo"));
        EXPECT_EQ(loaded[i]["groupId"], described[i].value("groupId", 0));
        EXPECT_EQ(loaded[i]["indirect"], described[i].value("indirect", false));
        const auto& address = described[i]["address"];
        if (isExpression(address)) {
            // The archive holds 0; the place is the expression, as written.
            EXPECT_EQ(loaded[i]["address"], "0x00000000");
            EXPECT_EQ(loaded[i]["expression"]["text"], address);
            continue;
        }
        const uint32_t expected = address.is_string() ? static_cast<uint32_t>(std::stoul(address.get<std::string>(), nullptr, 16))
                                                      : address.get<uint32_t>();
        char hex[11];
        std::snprintf(hex, sizeof hex, "0x%08X", expected);
        EXPECT_EQ(loaded[i]["address"], hex);
        EXPECT_EQ(loaded[i]["expression"], nullptr);
    }
    // Spot checks of values, slots and rows.
    const auto byName = [&](const char* name) {
        for (const auto& e : loaded) {
            if (e["name"] == name) {
                return e;
            }
        }
        ADD_FAILURE() << "no entry " << name;
        return nlohmann::json{};
    };
    EXPECT_EQ(byName("Здоровье 999")["bytes"], "E7 03 00 00");
    EXPECT_EQ(byName("Здоровье 999")["value"], 999);
    EXPECT_EQ(byName("Имя героя")["value"], "Герой");
    EXPECT_EQ(byName("Скорость")["value"], 3.5);
    EXPECT_EQ(byName("Броня")["value"], 200);
    const auto patch = byName("Здоровье не убывает");
    EXPECT_EQ(patch["bytes"], "90 90 90 90");
    EXPECT_EQ(patch["backupSlot"], 0);
    EXPECT_EQ(byName("Скорость")["row"], nullptr);
    EXPECT_EQ(byName("Герой не слабеет (поиск кода)")["bytes"], "90 90 90");
    EXPECT_EQ(byName("Герой не слабеет (поиск кода)")["backupSlot"], 1);
    EXPECT_EQ(byName("Бессмертие")["injection"]["slots"][0]["name"], "hero");
    EXPECT_EQ(byName("Метка на карте (адрес)")["bytes"], "00 10 00 A0 F6 7F 00 00");
    EXPECT_EQ(report["rows"], nlohmann::json({1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                              23, 24, 25, 26, 27, 28}));
    EXPECT_EQ(report["backupSlots"], 2);
}

TEST_F(TrainerPackCommandTest, ABareArchiveIsWhatExtractGivesAndInspectsTheSame) {
    const auto runtime = makeRuntime();
    const auto plain = writePlainSample();
    ASSERT_EQ(run({"build", plain, "-o", path("bare.trn")}).code, ExitCode::Ok);
    ASSERT_EQ(run({"build", plain, "--runtime", runtime, "-o", path("demo.exe")}).code, ExitCode::Ok);
    const Outcome extracted = run({"extract", path("demo.exe"), "-o", path("out.trn")});
    ASSERT_EQ(extracted.code, ExitCode::Ok) << extracted.err;
    EXPECT_EQ(readBytes(dir / "out.trn"), readBytes(dir / "bare.trn"));

    const Outcome bare = run({"inspect", path("bare.trn")});
    const Outcome packaged = run({"inspect", path("demo.exe")});
    ASSERT_EQ(bare.code, ExitCode::Ok) << bare.err;
    ASSERT_EQ(packaged.code, ExitCode::Ok) << packaged.err;
    EXPECT_NE(bare.out.find("package: none (a bare trainer archive)"), std::string::npos);
    EXPECT_NE(bare.out.find("entry 6 \"Здоровье не убывает\"\n  Swap, Solo, group 0\n  address 0x10000200\n"
                            "  value ByteString (4 bytes): 90 90 90 90\n  active no; backup slot 0; list row 5\n"),
              std::string::npos)
        << bare.out;
    // Past the file and package lines the two reports are the same.
    const auto fromArchive = [](const std::string& s) { return s.substr(s.find("archive: ")); };
    EXPECT_EQ(fromArchive(bare.out), fromArchive(packaged.out));
}

TEST_F(TrainerPackCommandTest, ADescriptionErrorNamesEntryAndFieldAndLeavesNoOutput) {
    const std::string good = R"("name": "Health", "address": "0x00401000", "valueType": "Dword", "kind": "SetValue")";
    struct Case {
        std::string entry;
        std::string expected;
    };
    const Case cases[] = {
        {good + R"(, "colour": "red")", R"(entries[0] "Health": field "colour": unknown field)"},
        {good + R"(, "indirect": "yes")", R"(entries[0] "Health": field "indirect": expected true or false, got string)"},
        {R"("name": "Health", "address": 1, "valueType": "Dwrod", "kind": "SetValue")",
         R"(entries[0] "Health": field "valueType": unknown type "Dwrod")"},
        {R"("name": "Health", "address": "0x1000+", "valueType": "Dword", "kind": "SetValue")",
         R"(entries[0] "Health": field "address": column 8: the expression ends)"},
        {R"("name": "Health", "address": 4294967296, "valueType": "Dword", "kind": "SetValue")",
         R"(entries[0] "Health": field "address": 4294967296 is out of range)"},
        {R"("address": 1, "valueType": "Dword", "kind": "SetValue")", R"(entries[0]: field "name": missing)"},
        {R"("name": "Health", "address": 1, "valueType": "Text", "value": "☺ ok", "kind": "SetValue")",
         R"(entries[0] "Health": field "value": "☺ ok" has characters that code page 1251 cannot hold: "☺")"},
        {good + R"(, "value": 100)", R"(entries[0] "Health": field "value": expected a string, got number)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        writeText(dir / "bad.json",
                  R"({"info": {"trainerTitle": "T", "targetProgram": "g.exe"}, "entries": [{)" + c.entry + "}]}");
        const Outcome r = run({"build", path("bad.json"), "-o", path("out.trn")});
        EXPECT_EQ(r.code, ExitCode::BadInput);
        EXPECT_EQ(r.err.rfind("trainer-pack: " + path("bad.json") + ": " + c.expected, 0), 0u) << r.err;
        EXPECT_EQ(lineCount(r.err), 1u) << r.err;
        EXPECT_EQ(files(), std::vector<std::string>{"bad.json"});
    }
}

// Names and info texts that the code page cannot hold: the archive keeps what
// it can ('?' for the rest, for older runtimes), the extension the UTF-8 text,
// which the runtime and inspect show. The program's name must fit: the game
// is found by the name the system's ANSI calls give it.
TEST_F(TrainerPackCommandTest, TextsTheCodePageCannotHoldGoIntoTheExtension) {
    writeText(dir / "names.json", R"({"info": {"trainerTitle": "ゲーム ⚠", "trainerComment": "Première", "targetProgram": "g.exe"},
        "entries": [{"name": "Здоровье ☺", "address": 1, "valueType": "Dword", "kind": "SetValue"},
                    {"name": "体力", "address": "g.exe+10", "valueType": "Dword", "kind": "Toggle", "hotkey": "F1"},
                    {"name": "Деньги", "address": 2, "valueType": "Dword", "kind": "SetValue"}]})");
    const Outcome built = run({"build", path("names.json"), "-o", path("names.pkg")});
    ASSERT_EQ(built.code, ExitCode::Ok) << built.err;
    const Outcome bare = run({"extract", path("names.pkg"), "-o", path("names.trn")});
    ASSERT_EQ(bare.code, ExitCode::Ok) << bare.err;
    const auto archiveOnly = nlohmann::json::parse(run({"inspect", path("names.trn"), "--json"}).out);
    EXPECT_EQ(archiveOnly["info"]["trainerTitle"], "??? ?");
    EXPECT_EQ(archiveOnly["info"]["trainerComment"], "Premi?re");
    EXPECT_EQ(archiveOnly["entries"][0]["name"], "Здоровье ?");
    EXPECT_EQ(archiveOnly["entries"][1]["name"], "??");

    const auto report = nlohmann::json::parse(run({"inspect", path("names.pkg"), "--json"}).out);
    EXPECT_EQ(report["extension"]["applied"], true);
    EXPECT_EQ(report["info"]["trainerTitle"], "ゲーム ⚠");
    EXPECT_EQ(report["info"]["trainerComment"], "Première");
    EXPECT_EQ(report["entries"][0]["name"], "Здоровье ☺");
    EXPECT_EQ(report["entries"][1]["name"], "体力");
    EXPECT_EQ(report["entries"][2]["name"], "Деньги");
    const std::string document = textOf(packageEntries(dir / "names.pkg").at("trainer-ext.json"));
    EXPECT_NE(document.find("\"version\": 3"), std::string::npos) << document;
    EXPECT_EQ(document.find("Деньги"), std::string::npos) << "a name the code page holds stays in the archive alone";

    // A title alone is enough for an extension.
    writeText(dir / "title.json", R"({"info": {"trainerTitle": "ゲーム", "targetProgram": "g.exe"}, "entries": [
        {"name": "A", "address": 1, "valueType": "Dword", "kind": "SetValue"}]})");
    const Outcome title = run({"build", path("title.json"), "-o", path("title.pkg")});
    ASSERT_EQ(title.code, ExitCode::Ok) << title.err;
    EXPECT_NE(title.out.find("a trainer extension of 1 text in UTF-8"), std::string::npos) << title.out;
    EXPECT_EQ(nlohmann::json::parse(run({"inspect", path("title.pkg"), "--json"}).out)["info"]["trainerTitle"], "ゲーム");

    writeText(dir / "program.json", R"({"info": {"trainerTitle": "T", "targetProgram": "ゲーム.exe"}, "entries": []})");
    const Outcome program = run({"build", path("program.json"), "-o", path("program.trn")});
    EXPECT_EQ(program.code, ExitCode::BadInput);
    EXPECT_NE(program.err.find("field \"targetProgram\": \"ゲーム.exe\" has characters that code page 1251 cannot hold"),
              std::string::npos)
        << program.err;
}

TEST_F(TrainerPackCommandTest, AFailedBuildKeepsTheOldOutput) {
    writeText(dir / "out.trn", "old");
    writeText(dir / "bad.json", R"({"info": {}, "entries": []})");
    const Outcome r = run({"build", path("bad.json"), "-o", path("out.trn")});
    EXPECT_EQ(r.code, ExitCode::BadInput);
    EXPECT_EQ(lineCount(r.err), 2u) << r.err; // trainerTitle and targetProgram missing
    EXPECT_EQ(readBytes(dir / "out.trn"), bytesOf("old"));
    EXPECT_EQ(files(), (std::vector<std::string>{"bad.json", "out.trn"}));
}

TEST_F(TrainerPackCommandTest, ABrokenPackageOrArchiveIsOneLineAndExitCodeOne) {
    ASSERT_EQ(run({"build", writePlainSample(), "-o", path("bare.trn")}).code, ExitCode::Ok);
    fs::remove(dir / "plain.json");
    const auto archive = readBytes(dir / "bare.trn");
    // Cut inside the last record (the world's heading): the loader has read the other eleven when it stops.
    const std::vector<std::byte> truncated(archive.begin(), archive.end() - 10);

    PackageWriter truncatedPackage(bytesOf("MZ"));
    ASSERT_EQ(truncatedPackage.add("trainer.dat", truncated), PackageWriter::AddResult::Added);
    std::vector<std::byte> emptyPackage = bytesOf("MZ");
    PackageWriter::appendTrailer(emptyPackage, {});
    std::vector<std::byte> pastTheEnd = bytesOf("MZ");
    const PackageEntry wild{"trainer.dat", 5000, 0};
    PackageWriter::appendTrailer(pastTheEnd, std::span(&wild, 1));

    struct Case {
        const char* name;
        std::vector<std::byte> bytes;
        const char* inspectSays;
        const char* extractSays;
    };
    const Case cases[] = {
        {"no-marker.exe", bytesOf("MZ just a program"),
         "neither a package (no marker at the end) nor an archive the runtime accepts: Ошибка: "
         "Внутренняя структура трейнера повреждена!",
         "no package: the file does not end in the package marker"},
        {"truncated.trn", truncated, "the runtime accepts: Ошибка: Внутренняя структура трейнера повреждена! (it stopped after 11 entries)",
         "no package"},
        {"truncated.exe", truncatedPackage.finish(), "package entry 0 is not an archive the runtime accepts", nullptr},
        {"empty.exe", emptyPackage, "the package holds no entries", "the package holds no entries"},
        {"past-end.exe", pastTheEnd, "the package directory is damaged", "the package directory is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir / c.name, c.bytes);
        const Outcome inspected = run({"inspect", path(c.name)});
        EXPECT_EQ(inspected.code, ExitCode::BadInput);
        EXPECT_EQ(inspected.out, "");
        EXPECT_EQ(inspected.err.rfind("trainer-pack: " + path(c.name) + ": ", 0), 0u) << inspected.err;
        EXPECT_NE(inspected.err.find(c.inspectSays), std::string::npos) << inspected.err;
        EXPECT_EQ(lineCount(inspected.err), 1u) << inspected.err;
        if (c.extractSays != nullptr) {
            const Outcome extracted = run({"extract", path(c.name), "-o", path("x.trn")});
            EXPECT_EQ(extracted.code, ExitCode::BadInput);
            EXPECT_NE(extracted.err.find(c.extractSays), std::string::npos) << extracted.err;
            EXPECT_EQ(lineCount(extracted.err), 1u) << extracted.err;
            EXPECT_FALSE(fs::exists(dir / "x.trn"));
        }
        fs::remove(dir / c.name);
    }
    EXPECT_EQ(files(), std::vector<std::string>{"bare.trn"});
}

// A full disk: the bytes fit into the stream's buffer and are refused when it
// is written out at the close. /dev/full refuses every write that reaches it.
TEST_F(TrainerPackCommandTest, AFullDiskIsAFileErrorEvenWhenOnlyTheCloseFails) {
    const fs::path full = "/dev/full";
    if (!fs::is_character_file(full)) {
        GTEST_SKIP() << "this system has no /dev/full";
    }
    const auto runtime = makeRuntime();
    ASSERT_EQ(run({"build", utf8Of(kSample), "--runtime", runtime, "-o", path("demo.exe")}).code, ExitCode::Ok);
    const std::vector<std::vector<std::string>> commands = {
        {"build", utf8Of(kSample), "-o", utf8Of(full)},
        {"build", utf8Of(kSample), "--runtime", runtime, "-o", utf8Of(full)},
        {"extract", path("demo.exe"), "-o", utf8Of(full)},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0] + (command.size() > 4 ? " --runtime" : ""));
        const Outcome r = run(command);
        EXPECT_EQ(r.code, ExitCode::FileError);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "trainer-pack: /dev/full: cannot write: No space left on device\n");
        // Written in place: the device is still the device, and nothing was left beside it.
        EXPECT_TRUE(fs::is_character_file(full));
        for (const auto& e : fs::directory_iterator("/dev")) {
            EXPECT_EQ(utf8Of(e.path().filename()).rfind(".full.partial-", 0), std::string::npos) << e.path();
        }
    }
    EXPECT_EQ(files(), (std::vector<std::string>{"demo.exe", "runtime.exe"}));
}

TEST_F(TrainerPackCommandTest, ARuntimeThatCarriesAPackageAlreadyIsRefused) {
    const auto runtime = makeRuntime();
    ASSERT_EQ(run({"build", utf8Of(kSample), "--runtime", runtime, "-o", path("demo.exe")}).code, ExitCode::Ok);
    const Outcome r = run({"build", utf8Of(kSample), "--runtime", path("demo.exe"), "-o", path("twice.exe")});
    EXPECT_EQ(r.code, ExitCode::BadInput);
    EXPECT_NE(r.err.find("already carries a package"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "twice.exe"));
}

TEST_F(TrainerPackCommandTest, CommandLineMistakesAreUsageErrorsAndMissingFilesFileErrors) {
    struct Case {
        std::vector<std::string> args;
        ExitCode code;
        const char* says;
    };
    const Case cases[] = {
        {{}, ExitCode::Usage, "no command given"},
        {{"pack", "x"}, ExitCode::Usage, "unknown command \"pack\""},
        {{"build", "x.json"}, ExitCode::Usage, "build needs -o OUTPUT"},
        {{"inspect"}, ExitCode::Usage, "inspect needs an input file"},
        {{"inspect", "a", "b"}, ExitCode::Usage, "more than one input file"},
        {{"inspect", "a", "--codepage", "12x"}, ExitCode::Usage, "--codepage takes a number"},
        {{"inspect", "a", "--frobnicate"}, ExitCode::Usage, "unknown option --frobnicate"},
        {{"extract", "a", "-o", "b", "--json"}, ExitCode::Usage, "--json is for inspect"},
        {{"build", "a.json", "-o", "b", "--resolve", "5"}, ExitCode::Usage, "--resolve is for inspect"},
        {{"inspect", "a", "--resolve", "x5"}, ExitCode::Usage, "--resolve takes a process id"},
        {{"inspect", "a", "--resolve", "0"}, ExitCode::Usage, "--resolve takes a process id"},
        {{"inspect", "a", "--resolve"}, ExitCode::Usage, "--resolve needs a value"},
        {{"inspect", utf8Of(kSample), "--codepage=999"}, ExitCode::Usage, "code page 999 is not one trainer-pack knows"},
        {{"inspect", "/nonexistent/trainer.exe"}, ExitCode::FileError, "/nonexistent/trainer.exe"},
        {{"build", "/nonexistent/t.json", "-o", "x"}, ExitCode::FileError, "/nonexistent/t.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const Outcome r = run(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(lineCount(r.err), 1u) << r.err;
    }
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.code, ExitCode::Ok);
    EXPECT_NE(help.out.find("trainer-pack build TRAINER.json"), std::string::npos);
}

TEST_F(TrainerPackCommandTest, ADescriptionWithoutExpressionsPacksByteForByteAsBefore) {
    // Built before trainer-pack knew address expressions: a Toggle at "0x00401000"
    // and an indirect Byte at 4198404, after a 19-byte stand-in runtime.
    const auto expected = fromHex(
        "4d5a207374616e642d696e2072756e74696d65154b65737472656c56616e74616765547261696e657201000000034f6c6400"
        "0867616d652e657865000000000000020000000000000000104000064865616c74680064000000000000000200010000000000"
        "000000000000000000000000000004104000054c697665730009000000000000000000100000000000000000000000000000"
        "001300000085000000747261696e65722e6461740b00000001000000215a454c515f53465821");
    writeText(dir / "old.json", R"({"info": {"trainerTitle": "Old", "targetProgram": "game.exe"}, "entries": [
 {"name": "Health", "address": "0x00401000", "valueType": "Dword", "value": "100", "kind": "Toggle"},
 {"name": "Lives", "address": 4198404, "valueType": "Byte", "value": "9", "kind": "SetValue", "indirect": true}
]})");
    const auto runtime = makeRuntime();
    const Outcome packaged = run({"build", path("old.json"), "--runtime", runtime, "-o", path("old.exe")});
    ASSERT_EQ(packaged.code, ExitCode::Ok) << packaged.err;
    EXPECT_EQ(packaged.out, path("old.exe") + ": trainer archive, 2 entries, 133 bytes, packaged as entry 0 after " +
                                runtime + " (189 bytes)\n");
    EXPECT_EQ(readBytes(dir / "old.exe"), expected);

    ASSERT_EQ(run({"build", path("old.json"), "-o", path("old.trn")}).code, ExitCode::Ok);
    const std::vector<std::byte> archive(expected.begin() + 19, expected.begin() + 19 + 133);
    EXPECT_EQ(readBytes(dir / "old.trn"), archive); // bare, no package
}

TEST_F(TrainerPackCommandTest, ExpressionsGoIntoTheExtensionWhileTheArchiveHoldsZero) {
    writeText(dir / "expr.json", kExpressionTrainer);
    const auto runtime = makeRuntime();
    const Outcome built = run({"build", path("expr.json"), "--runtime", runtime, "-o", path("expr.exe")});
    ASSERT_EQ(built.code, ExitCode::Ok) << built.err;
    EXPECT_NE(built.out.find(", packaged as entry 0 after " + runtime +
                             ", with the trainer extension of 3 address expressions as entry 1 ("),
              std::string::npos)
        << built.out;

    const auto entries = packageEntries(dir / "expr.exe");
    ASSERT_EQ(entries.size(), 2u);
    ASSERT_TRUE(entries.contains("trainer.dat"));
    ASSERT_TRUE(entries.contains("trainer-ext.json"));
    const auto read = readTrainerExtension(textOf(entries.at("trainer-ext.json")));
    ASSERT_TRUE(std::holds_alternative<TrainerExtension>(read)) << std::get<std::string>(read);
    const auto& extension = std::get<TrainerExtension>(read);
    ASSERT_EQ(extension.entries.size(), 3u);
    EXPECT_EQ(extension.entries.at(2).addressText, "game.exe+1A2B3C");
    EXPECT_EQ(extension.entries.at(3).addressText, "[[Game.exe+0x10]+10]-8");
    EXPECT_EQ(extension.entries.at(4).addressText, "aob(game.exe, 89 83 ?? ?? 8B)+2");

    // The archive alone, as an older runtime reads it: the expression entries write nowhere.
    ASSERT_EQ(run({"extract", path("expr.exe"), "-o", path("expr.trn")}).code, ExitCode::Ok);
    EXPECT_EQ(readBytes(dir / "expr.trn"), entries.at("trainer.dat"));
    const Outcome archive = run({"inspect", path("expr.trn"), "--json"});
    ASSERT_EQ(archive.code, ExitCode::Ok) << archive.err;
    const auto report = nlohmann::json::parse(archive.out);
    const std::vector<std::string> addresses = {"0x00401000", "0x00000000", "0x00000000", "0x00000000"};
    for (size_t i = 0; i < addresses.size(); ++i) {
        EXPECT_EQ(report["entries"][i]["address"], addresses[i]);
        EXPECT_EQ(report["entries"][i]["expression"], nullptr);
    }
    EXPECT_EQ(report["extension"], nullptr);
}

TEST_F(TrainerPackCommandTest, ControllerHotkeysGoIntoTheExtensionAndTheArchiveStaysAsWithoutThem) {
    const std::string withoutHotkeys = R"({"info": {"trainerTitle": "T", "targetProgram": "game.exe"}, "entries": [
        {"name": "A", "address": 4096, "valueType": "Byte", "kind": "Toggle"},
        {"name": "B", "address": 4100, "valueType": "Byte", "kind": "Toggle"}]})";
    std::string withHotkeys = withoutHotkeys;
    withHotkeys.replace(withHotkeys.find(R"("kind": "Toggle"})"), 17,
                        R"("kind": "Toggle", "hotkey": "PAD_LB+PAD_RB+PAD_UP"})");
    withHotkeys.replace(withHotkeys.rfind(R"("kind": "Toggle"})"), 17, R"("kind": "Toggle", "hotkey": "lctrl+pad_a"})");
    writeText(dir / "plain.json", withoutHotkeys);
    writeText(dir / "pad.json", withHotkeys);
    ASSERT_EQ(run({"build", path("plain.json"), "-o", path("plain.trn")}).code, ExitCode::Ok);
    const Outcome built = run({"build", path("pad.json"), "--runtime", makeRuntime(), "-o", path("pad.exe")});
    ASSERT_EQ(built.code, ExitCode::Ok) << built.err;

    const auto entries = packageEntries(dir / "pad.exe");
    EXPECT_EQ(entries.at("trainer.dat"), readBytes(dir / "plain.trn"));
    const std::string extension = textOf(entries.at("trainer-ext.json"));
    EXPECT_NE(extension.find("264,\n        265,\n        256"), std::string::npos) << extension;
    const Outcome text = run({"inspect", path("pad.exe")});
    ASSERT_EQ(text.code, ExitCode::Ok) << text.err;
    EXPECT_NE(text.out.find("  author's hotkey: PAD_LB+PAD_RB+PAD_UP\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  author's hotkey: LCTRL+PAD_A\n"), std::string::npos) << text.out;
}

TEST_F(TrainerPackCommandTest, WithoutARuntimeExpressionsMakeAPackageWithNothingInFront) {
    writeText(dir / "expr.json", kExpressionTrainer);
    const Outcome built = run({"build", path("expr.json"), "-o", path("expr.pkg")});
    ASSERT_EQ(built.code, ExitCode::Ok) << built.err;
    EXPECT_NE(built.out.find("and a trainer extension of 3 address expressions: packaged without a runtime as "
                             "entries 0 and 1"),
              std::string::npos)
        << built.out;

    const Outcome inspected = run({"inspect", path("expr.pkg")});
    ASSERT_EQ(inspected.code, ExitCode::Ok) << inspected.err;
    EXPECT_NE(inspected.out.find("package: 2 entries, no runtime in front\n  [0] \"trainer.dat\"  offset 0  size "),
              std::string::npos)
        << inspected.out;
    EXPECT_NE(inspected.out.find("(the trainer extension)\nextension: 3 address expressions\n"), std::string::npos)
        << inspected.out;

    // The same two entries as behind a runtime.
    const auto runtime = makeRuntime();
    ASSERT_EQ(run({"build", path("expr.json"), "--runtime", runtime, "-o", path("expr.exe")}).code, ExitCode::Ok);
    EXPECT_EQ(packageEntries(dir / "expr.pkg"), packageEntries(dir / "expr.exe"));
}

TEST_F(TrainerPackCommandTest, InspectShowsEachExpressionAsWrittenAndAsTerms) {
    writeText(dir / "expr.json", kExpressionTrainer);
    ASSERT_EQ(run({"build", path("expr.json"), "--runtime", makeRuntime(), "-o", path("expr.exe")}).code, ExitCode::Ok);

    const Outcome text = run({"inspect", path("expr.exe")});
    ASSERT_EQ(text.code, ExitCode::Ok) << text.err;
    EXPECT_NE(text.out.find("entry 1 \"Fixed\"\n  SetValue, Solo, group 0\n  address 0x00401000\n"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("entry 3 \"Patch\"\n  Swap, Solo, group 0\n  address [[Game.exe+0x10]+10]-8 (an address "
                            "expression; the archive holds 0x00000000)\n"),
              std::string::npos)
        << text.out;

    const Outcome json = run({"inspect", path("expr.exe"), "--json"});
    ASSERT_EQ(json.code, ExitCode::Ok) << json.err;
    const auto report = nlohmann::json::parse(json.out);
    EXPECT_EQ(report["extension"], nlohmann::json::parse(R"({"entry": 1, "applied": true, "problem": null,
                                                             "addressExpressions": 3, "hotkeys": 0, "injections": 0,
                                                             "freezes": 0, "originals": 0, "patches": 0, "bitFields": 0,
                                                             "adds": 0, "pointers": 0})"));
    EXPECT_EQ(report["entries"][0]["expression"], nullptr);
    EXPECT_EQ(report["entries"][2]["address"], "0x00000000");
    EXPECT_EQ(report["entries"][2]["expression"], nlohmann::json::parse(R"({
        "text": "[[Game.exe+0x10]+10]-8",
        "terms": [
            {"op": "+", "kind": "pointer", "terms": [
                {"op": "+", "kind": "pointer", "terms": [
                    {"op": "+", "kind": "module", "module": "Game.exe"},
                    {"op": "+", "kind": "number", "value": "0x10"}]},
                {"op": "+", "kind": "number", "value": "0x10"}]},
            {"op": "-", "kind": "number", "value": "0x8"}]})"));
    EXPECT_EQ(report["entries"][3]["expression"]["terms"], nlohmann::json::parse(R"([
        {"op": "+", "kind": "pattern", "module": "game.exe", "pattern": "89 83 ?? ?? 8B"},
        {"op": "+", "kind": "number", "value": "0x2"}])"));
}

// Several places patched as one: build says so, inspect shows each place.
TEST_F(TrainerPackCommandTest, PatchesOfSeveralPlacesRoundTripThroughBuildAndInspect) {
    writeText(dir / "patches.json", R"({"info": {"trainerTitle": "P", "targetProgram": "game.exe"},
        "entries": [{"name": "No reload", "kind": "Patches", "patches": [
            {"address": "game.exe+2000", "original": "74", "patch": "EB"},
            {"address": "game.exe+2100", "original": "8B 83 40 01 00 00", "patch": "B8 64 00 00 00 90"}]}]})");
    const Outcome built = run({"build", path("patches.json"), "-o", path("patches.pkg")});
    ASSERT_EQ(built.code, ExitCode::Ok) << built.err;
    EXPECT_NE(built.out.find("a trainer extension of 1 entry of several patched places"), std::string::npos) << built.out;
    const Outcome text = run({"inspect", path("patches.pkg")});
    ASSERT_EQ(text.code, ExitCode::Ok) << text.err;
    for (const char* line : {"extension: 1 entry of several patched places\n", "  Inert, Solo, group 0\n  address 0x00000000\n",
                             "  2 places patched as one (all in or none, out again together):\n"
                             "    game.exe+2000: 74 -> EB\n"
                             "    game.exe+2100: 8B 83 40 01 00 00 -> B8 64 00 00 00 90\n"}) {
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "\nin:\n" << text.out;
    }
    const Outcome json = run({"inspect", path("patches.pkg"), "--json"});
    ASSERT_EQ(json.code, ExitCode::Ok) << json.err;
    const auto report = nlohmann::json::parse(json.out);
    EXPECT_EQ(report["entries"][0]["patches"], nlohmann::json::parse(R"([
        {"address": "game.exe+2000", "original": "74", "patch": "EB"},
        {"address": "game.exe+2100", "original": "8B 83 40 01 00 00", "patch": "B8 64 00 00 00 90"}])"));
    EXPECT_EQ(report["extension"]["patches"], 1);
}

TEST_F(TrainerPackCommandTest, AnInjectionRoundTripsThroughBuildAndInspect) {
    writeText(dir / "god.json", R"({"architecture": "x64",
        "info": {"trainerTitle": "God", "targetProgram": "game.exe"},
        "entries": [
            {"name": "God mode", "kind": "Injection", "injection": {
                "sites": [{"address": "aob(game.exe, 85 C0 ?? ?? ?? ?? ?? ?? 8B 47 10)+2",
                           "original": "29 47 08 8B 47 0C"}],
                "code": "  mov qword ptr [hero], rdi\n  mov dword ptr [rdi+8], 999\n  jmp return\nslot hero: dq 0"}},
            {"name": "Hero's gold", "address": "game.exe+40", "valueType": "Dword", "kind": "Freeze"}]})");
    const Outcome built = run({"build", path("god.json"), "-o", path("god.pkg")});
    ASSERT_EQ(built.code, ExitCode::Ok) << built.err;
    EXPECT_NE(built.out.find("a trainer extension of 1 address expression, 1 injection and 1 freeze entry"),
              std::string::npos)
        << built.out;

    const Outcome text = run({"inspect", path("god.pkg")});
    ASSERT_EQ(text.code, ExitCode::Ok) << text.err;
    for (const char* line : {"extension: 1 address expression, 1 injection, 1 freeze entry\n",
                             "  Inert, Solo, group 0\n  address 0x00000000\n",
                             "  injection: 64-bit code, 27 bytes in a cave of 27, aligned to 16\n",
                             "    site 1: aob(game.exe, 85 C0 ?? ?? ?? ?? ?? ?? 8B 47 10)+2\n"
                             "      original 29 47 08 8B 47 0C\n"
                             "      patch    E9 00 00 00 00 90\n"
                             "      rel32 at +0001 (from +0005) -> label _cave\n",
                             "    slot hero at +0013, 8 bytes\n",
                             "    rel32 at +000F (from +0013) -> return point of site 1\n",
                             "      +0007  C7 47 08 E7 03 00 00      mov dword ptr [rdi + 8], 0x3e7\n",
                             "      +000E  E9 00 00 00 00            jmp 0x13    ; -> return point of site 1\n",
                             "      +0013  00 00 00 00 00 00 00 00   slot hero\n",
                             "  Freeze: switched on, it keeps the value the game holds then"}) {
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "\nin:\n" << text.out;
    }

    const Outcome json = run({"inspect", path("god.pkg"), "--json"});
    ASSERT_EQ(json.code, ExitCode::Ok) << json.err;
    const auto report = nlohmann::json::parse(json.out);
    const auto& injection = report["entries"][0]["injection"];
    EXPECT_EQ(injection["bits"], 64);
    EXPECT_EQ(injection["caveSize"], 27);
    EXPECT_EQ(injection["sites"][0]["original"], "29 47 08 8B 47 0C");
    EXPECT_EQ(injection["slots"], nlohmann::json::parse(R"([{"name": "hero", "offset": 19, "size": 8}])"));
    EXPECT_EQ(injection["relocations"][0], nlohmann::json::parse(R"({"kind": "rel32", "offset": 15, "next": 19,
        "target": "return", "name": null, "site": 0, "addend": 0})"));
    EXPECT_EQ(injection["disassembly"][1]["text"], "mov dword ptr [rdi + 8], 0x3e7");
    EXPECT_EQ(report["entries"][1]["freeze"], true);
    EXPECT_EQ(report["entries"][1]["address"], "0x00000000");
    EXPECT_EQ(report["entries"][1]["kind"], "Toggle");
}

TEST_F(TrainerPackCommandTest, MemoryAloneRoundTripsThroughBuildAndInspect) {
    writeText(dir / "memory.json", R"({"architecture": "x64",
        "info": {"trainerTitle": "M", "targetProgram": "game.exe"},
        "entries": [
            {"name": "Options", "kind": "Injection", "injection": {"code": "slot factor: dd 3"}},
            {"name": "Factor", "address": "factor", "valueType": "Dword", "kind": "SetValue"}]})");
    const Outcome built = run({"build", path("memory.json"), "-o", path("memory.pkg")});
    ASSERT_EQ(built.code, ExitCode::Ok) << built.err;
    const Outcome text = run({"inspect", path("memory.pkg")});
    ASSERT_EQ(text.code, ExitCode::Ok) << text.err;
    for (const char* line : {"  injection: 64-bit code, 4 bytes in a cave of 4, aligned to 16\n"
                             "    memory alone: placed when switched on",
                             "    slot factor at +0000, 4 bytes\n", "  address factor (an address expression"}) {
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "\nin:\n" << text.out;
    }
    const Outcome json = run({"inspect", path("memory.pkg"), "--json"});
    ASSERT_EQ(json.code, ExitCode::Ok) << json.err;
    const auto report = nlohmann::json::parse(json.out);
    EXPECT_EQ(report["entries"][0]["injection"]["sites"], nlohmann::json::array());
    EXPECT_EQ(report["extension"]["applied"], true);
}

TEST_F(TrainerPackCommandTest, BitFieldsAddsPointersAndIndexesRoundTripThroughBuildAndInspect) {
    writeText(dir / "values.json", R"({"info": {"trainerTitle": "V", "targetProgram": "game.exe"},
        "entries": [
            {"name": "Key", "address": "[game.exe+1000]+18", "valueType": "Byte", "bitStart": 4, "bitLength": 3,
             "value": "5", "kind": "Toggle"},
            {"name": "Gold +100", "address": "0x401000", "valueType": "Dword", "amount": "100", "kind": "Add"},
            {"name": "Marker", "address": "game.exe+30", "valueType": "Pointer", "value": "7FF6A0001000",
             "kind": "SetValue"},
            {"name": "Slot", "address": "game.exe+40+C*[game.exe+20]", "valueType": "Dword", "kind": "SetValue"}]})");
    const Outcome built = run({"build", path("values.json"), "--runtime", makeRuntime(), "-o", path("values.exe")});
    ASSERT_EQ(built.code, ExitCode::Ok) << built.err;
    EXPECT_NE(built.out.find("extension of 4 address expressions, 1 bit field, 1 add and 1 pointer as entry 1"),
              std::string::npos)
        << built.out;

    const Outcome text = run({"inspect", path("values.exe")});
    ASSERT_EQ(text.code, ExitCode::Ok) << text.err;
    for (const char* line : {"extension: 4 address expressions, 1 bit field, 1 add, 1 pointer\n",
                             "  bit field: bits 4 to 6 of the Byte; its value is the field's number, 0 to 7",
                             "entry 2 \"Gold +100\"\n  Inert, Solo, group 0\n  address 401000 (an address expression; "
                             "the archive holds 0x00000000)\n",
                             "  Add: adds 100 to the value the game holds",
                             "  Pointer: as wide as the game's pointers, 4 or 8 bytes (the archive holds a Qword) = "
                             "0x7FF6A0001000\n"}) {
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "\nin:\n" << text.out;
    }

    const Outcome json = run({"inspect", path("values.exe"), "--json"});
    ASSERT_EQ(json.code, ExitCode::Ok) << json.err;
    const auto report = nlohmann::json::parse(json.out);
    EXPECT_EQ(report["entries"][0]["bits"], nlohmann::json::parse(R"({"start": 4, "length": 3})"));
    EXPECT_EQ(report["entries"][0]["value"], 5);
    EXPECT_EQ(report["entries"][1]["amount"], "100");
    EXPECT_EQ(report["entries"][1]["bits"], nullptr);
    EXPECT_EQ(report["entries"][2]["pointer"], true);
    EXPECT_EQ(report["entries"][3]["expression"]["terms"][2], nlohmann::json::parse(R"({"op": "+", "kind": "index",
        "scale": "0xC", "terms": [{"op": "+", "kind": "module", "module": "game.exe"},
                                  {"op": "+", "kind": "number", "value": "0x20"}]})"));
}

TEST_F(TrainerPackCommandTest, AnExtensionTheRuntimeRefusesFailsInspectWithItsReason) {
    // A Swap head with one member: entry 2 has no row of its own.
    writeText(dir / "group.json", R"({"info": {"trainerTitle": "G", "targetProgram": "game.exe"}, "entries": [
        {"name": "Head", "address": 1, "valueType": "Byte", "kind": "Toggle", "groupRole": "Head", "groupId": 1},
        {"name": "Member", "address": 2, "valueType": "Byte", "kind": "Toggle", "groupRole": "Member", "groupId": 1}
    ]})");
    ASSERT_EQ(run({"build", path("group.json"), "-o", path("group.trn")}).code, ExitCode::Ok);
    const auto archive = readBytes(dir / "group.trn");
    struct Case {
        std::string document;
        const char* problem; // none: the runtime takes it
    };
    const Case cases[] = {
        {R"({"format": "trainer-ext", "version": 1, "entries": {"1": {"address": "game.exe+10", "hotkey": [29, 59]}}})",
         nullptr},
        {R"({"format": "trainer-ext", "version": 6, "entries": {}})", "version 6 is not one this runtime reads"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {"3": {"address": "game.exe+10"}}})",
         "entry 3 is not in the archive, which has 2 entries"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {"2": {"hotkey": [30]}}})",
         "entry 2 has a hotkey but no row (it is a group member)"},
        {R"({"format": "trainer-ext", "version": 1, "entries": {"1": {"address": "game.exe+"}}})",
         "entry 1: \"address\" column 10: the expression ends"},
        {"{\"format\": \"trainer-ext\", ", "not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        PackageWriter writer(bytesOf("MZ"));
        ASSERT_EQ(writer.add("trainer.dat", archive), PackageWriter::AddResult::Added);
        ASSERT_EQ(writer.add("trainer-ext.json", bytesOf(c.document)), PackageWriter::AddResult::Added);
        writeBytes(dir / "t.exe", writer.finish());

        const Outcome text = run({"inspect", path("t.exe")});
        const Outcome json = run({"inspect", path("t.exe"), "--json"});
        const auto report = nlohmann::json::parse(json.out);
        if (c.problem == nullptr) {
            ASSERT_EQ(text.code, ExitCode::Ok) << text.err;
            EXPECT_NE(text.out.find("extension: 1 address expression, 1 author's hotkey\n"), std::string::npos)
                << text.out;
            EXPECT_NE(text.out.find("  address game.exe+10 (an address expression; the archive holds 0x00000001)\n"),
                      std::string::npos)
                << text.out;
            EXPECT_NE(text.out.find("  author's hotkey: LCTRL+F1\n"), std::string::npos) << text.out;
            EXPECT_EQ(report["entries"][0]["hotkey"], "LCTRL+F1");
            EXPECT_EQ(report["extension"]["applied"], true);
            continue;
        }
        EXPECT_EQ(text.code, ExitCode::BadInput);
        EXPECT_EQ(json.code, ExitCode::BadInput);
        EXPECT_EQ(lineCount(text.err), 1u) << text.err;
        EXPECT_EQ(text.err.rfind("trainer-pack: " + path("t.exe") + ": the trainer extension is rejected: ", 0), 0u)
            << text.err;
        EXPECT_NE(text.err.find(c.problem), std::string::npos) << text.err;
        // The report still shows the archive as the runtime runs it.
        EXPECT_NE(text.out.find(std::string("extension: rejected: ") + c.problem), std::string::npos) << text.out;
        EXPECT_NE(text.out.find("entry 2 \"Member\""), std::string::npos) << text.out;
        EXPECT_EQ(report["extension"]["applied"], false);
        EXPECT_NE(report["extension"]["problem"].get<std::string>().find(c.problem), std::string::npos);
        EXPECT_EQ(report["entries"][0]["expression"], nullptr);
    }
}

#if defined(_WIN32) || defined(__linux__)
TEST_F(TrainerPackCommandTest, ResolveOfAProcessThatIsNotThereIsAFileError) {
    ASSERT_EQ(run({"build", utf8Of(kSample), "-o", path("bare.trn")}).code, ExitCode::Ok);
    const Outcome r = run({"inspect", path("bare.trn"), "--resolve", "4294967292"});
    EXPECT_EQ(r.code, ExitCode::FileError);
    EXPECT_NE(r.err.find("process 4294967292 cannot be opened for reading"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}
#else
TEST_F(TrainerPackCommandTest, ResolveSaysItNeedsTheWindowsBuild) {
    ASSERT_EQ(run({"build", utf8Of(kSample), "-o", path("bare.trn")}).code, ExitCode::Ok);
    const Outcome r = run({"inspect", path("bare.trn"), "--resolve", "1234"});
    EXPECT_EQ(r.code, ExitCode::Usage);
    EXPECT_EQ(r.err, "trainer-pack: --resolve needs the Windows build of trainer-pack: run trainer-pack.exe (under "
                     "Wine, in the game's Wine prefix)\n");
    EXPECT_EQ(r.out, "");
}
#endif
