#include "e2e/TrainerPackages.h"

#include "trainer-pack/description/ArchiveAssembly.h"
#include "trainer-pack/description/TrainerDescription.h"
#include "trainer-pack/description/TrainerPackaging.h"
#include "model/CodePage.h"
#include "model/PackageWriter.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

namespace e2e {

namespace {

std::optional<TrainerDescription> describe(std::string_view json, std::string& error) {
    constexpr unsigned kCyrillic = 1251;
    const auto codePage = codePageFor(kCyrillic);
    DescriptionResult parsed = parseDescription(json, kCyrillic, *codePage);
    // Messages are appended one per line, so text already in `error` stays in front of them.
    for (const std::string& line : parsed.errors) {
        error += line + "\n";
    }
    return std::move(parsed.description);
}

} // namespace

std::vector<std::byte> archiveFor(std::string_view json, std::string& error) {
    const auto description = describe(json, error);
    return description ? assembleArchive(*description) : std::vector<std::byte>{};
}

std::vector<std::byte> packagedTrainer(std::span<const std::byte> runtime, std::string_view json,
                                       std::string& error) {
    const auto description = describe(json, error);
    if (!description) {
        return {};
    }
    // Takes the payloads rather than the bare archive, so whatever else the description needs is
    // packed along with it.
    auto package = packagePayloads(runtime, assemblePayloads(*description));
    if (!package) {
        error += "the runtime and the trainer are too large for a package\n";
        return {};
    }
    return std::move(*package);
}

std::vector<std::byte> packagedTrainer(std::span<const std::byte> runtime, std::span<const std::byte> archive) {
    PackageWriter writer(runtime);
    // This overload has no error text: any result but Added shows as an empty vector.
    if (writer.add(kArchiveEntryName, archive) != PackageWriter::AddResult::Added) {
        return {};
    }
    return writer.finish();
}

std::vector<std::byte> readFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Reads to the end of the file without asking its size. A file that cannot be opened gives an
    // empty vector, just like an empty file.
    const std::vector<char> chars{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::byte> bytes(chars.size());
    std::transform(chars.begin(), chars.end(), bytes.begin(), [](char c) { return static_cast<std::byte>(c); });
    return bytes;
}

bool writeFileBytes(const std::filesystem::path& file, std::span<const std::byte> bytes) {
    // Opening for output truncates, so a longer file of the same name leaves no tail behind.
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace e2e
