// Any bytes as a packaged executable: the reader either refuses them or gives
// a directory whose every entry lies inside the file and copies out exactly;
// it never reads out of bounds, allocates without bound or loops.
#include "fakes/FakeFileSystem.h"
#include "fakes/FakeWindows.h"
#include "model/PackageReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = std::as_bytes(std::span(data, size));
    FakeFileSystem files;
    FakeMessageBoxes boxes;
    files.files["t.exe"].assign(bytes.begin(), bytes.end());
    PackageReader reader(files, boxes);

    const PackageStatus status = reader.readDirectory("t.exe");
    if (status != PackageOk) {
        if (reader.entryCount != 0 || status == PackageNoExe) {
            __builtin_trap();
        }
        return 0;
    }
    if (reader.entryCount < 1 || reader.entryCount > kMaxPackageEntries) {
        __builtin_trap();
    }
    FakeInputFile whole(bytes);
    // The same file cut short, as if it shrank after its directory was read.
    FakeInputFile shortened(bytes.first(size / 2));
    for (int32_t i = 0; i < reader.entryCount; ++i) {
        const PackageEntry& e = reader.entries[static_cast<size_t>(i)];
        const auto offset = static_cast<size_t>(e.offset);
        const auto length = static_cast<size_t>(e.size);
        if (e.name.size() > static_cast<size_t>(kMaxPackageNameBytes) || e.offset < 0 || e.size < 0 ||
            offset + length > size) {
            __builtin_trap();
        }
        if (reader.copyEntry(whole, i, "out") != PackageOk) {
            __builtin_trap();
        }
        const auto& out = files.files["out"];
        const auto expected = bytes.subspan(offset, length);
        if (out.size() != length || !std::equal(out.begin(), out.end(), expected.begin())) {
            __builtin_trap();
        }
        const PackageStatus cut = reader.copyEntry(shortened, i, "out");
        if ((cut == PackageOk) != (length == 0 || offset + length <= size / 2)) {
            __builtin_trap();
        }
    }
    if (!boxes.boxes.empty()) {
        __builtin_trap();
    }
    return 0;
}
