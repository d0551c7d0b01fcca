#include "trainer-pack/Commands.h"
#include "trainer-pack/Utf8Path.h"
#include "model/PackageWriter.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

    // The package: the runtime's bytes, then the archive as entry 0.
    ASSERT_TRUE(report["package"].is_object());
    ASSERT_EQ(report["package"]["entries"].size(), 1u);
    EXPECT_EQ(report["package"]["entries"][0]["name"], "trainer.dat");
    EXPECT_EQ(report["package"]["entries"][0]["offset"], 19); // "MZ stand-in runtime"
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
        EXPECT_EQ(loaded[i]["kind"], described[i]["kind"]);
        EXPECT_EQ(loaded[i]["valueType"], described[i]["valueType"]);
        EXPECT_EQ(loaded[i]["groupRole"], described[i].value("groupRole", "Solo"));
        EXPECT_EQ(loaded[i]["groupId"], described[i].value("groupId", 0));
        EXPECT_EQ(loaded[i]["indirect"], described[i].value("indirect", false));
        const auto& address = described[i]["address"];
        const uint32_t expected = address.is_string() ? static_cast<uint32_t>(std::stoul(address.get<std::string>(), nullptr, 16))
                                                      : address.get<uint32_t>();
        char hex[11];
        std::snprintf(hex, sizeof hex, "0x%08X", expected);
        EXPECT_EQ(loaded[i]["address"], hex);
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
    EXPECT_EQ(report["rows"], nlohmann::json({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(report["backupSlots"], 1);
}

TEST_F(TrainerPackCommandTest, ABareArchiveIsWhatExtractGivesAndInspectsTheSame) {
    const auto runtime = makeRuntime();
    ASSERT_EQ(run({"build", utf8Of(kSample), "-o", path("bare.trn")}).code, ExitCode::Ok);
    ASSERT_EQ(run({"build", utf8Of(kSample), "--runtime", runtime, "-o", path("demo.exe")}).code, ExitCode::Ok);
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
        {R"("name": "Health", "address": "0x100000000", "valueType": "Dword", "kind": "SetValue")",
         R"(entries[0] "Health": field "address": "0x100000000" is out of range)"},
        {R"("name": "Health", "address": 4294967296, "valueType": "Dword", "kind": "SetValue")",
         R"(entries[0] "Health": field "address": 4294967296 is out of range)"},
        {R"("address": 1, "valueType": "Dword", "kind": "SetValue")", R"(entries[0]: field "name": missing)"},
        {R"("name": "Health ☺", "address": 1, "valueType": "Dword", "kind": "SetValue")",
         R"(entries[0] "Health ☺": field "name": "Health ☺" has characters that code page 1251 cannot hold: "☺")"},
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
    ASSERT_EQ(run({"build", utf8Of(kSample), "-o", path("bare.trn")}).code, ExitCode::Ok);
    const auto archive = readBytes(dir / "bare.trn");
    // Cut inside the last record: the loader has read the others when it stops.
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
        {"truncated.trn", truncated, "the runtime accepts: Ошибка: Внутренняя структура трейнера повреждена! (it stopped after 8 entries)",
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
