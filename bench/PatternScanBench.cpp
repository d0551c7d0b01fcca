// Finding a byte pattern placed at the very end of a module image of 1, 16 and
// 64 MiB of code-like bytes: findPattern on the image in memory, and
// scanMemory reading it in chunks from a target that copies at once.
// Reports bytes per second.
#include "model/AddressExpression.h"
#include "process/PatternScan.h"
#include "process/ProcessMemory.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRandom = -1;

// Common x86-64 instruction forms; kRandom stands for an immediate or displacement byte.
const std::vector<std::vector<int>> kForms{
    {0x48, 0x89, 0x5C, 0x24, kRandom},                   // mov [rsp+d8], rbx
    {0x48, 0x83, 0xEC, kRandom},                         // sub rsp, i8
    {0x48, 0x83, 0xC4, kRandom},                         // add rsp, i8
    {0x48, 0x8B, 0x0D, kRandom, kRandom, kRandom, kRandom}, // mov rcx, [rip+d32]
    {0x48, 0x8B, 0x05, kRandom, kRandom, kRandom, kRandom}, // mov rax, [rip+d32]
    {0x48, 0x8D, 0x15, kRandom, kRandom, kRandom, kRandom}, // lea rdx, [rip+d32]
    {0x48, 0x8B, 0x01},                                  // mov rax, [rcx]
    {0x48, 0x85, 0xC9},                                  // test rcx, rcx
    {0x4C, 0x8B, 0xC3},                                  // mov r8, rbx
    {0xE8, kRandom, kRandom, kRandom, kRandom},          // call rel32
    {0xFF, 0x15, kRandom, kRandom, kRandom, kRandom},    // call [rip+d32]
    {0xFF, 0x50, kRandom},                               // call [rax+d8]
    {0x8B, 0x45, kRandom},                               // mov eax, [rbp+d8]
    {0x89, 0x44, 0x24, kRandom},                         // mov [rsp+d8], eax
    {0x89, 0x83, kRandom, kRandom, 0x00, 0x00},          // mov [rbx+d32], eax
    {0xC7, 0x44, 0x24, kRandom, kRandom, 0x00, 0x00, 0x00}, // mov dword [rsp+d8], i32
    {0x41, 0xB8, kRandom, 0x00, 0x00, 0x00},             // mov r8d, i32
    {0x0F, 0x84, kRandom, kRandom, 0x00, 0x00},          // je rel32
    {0x0F, 0x1F, 0x44, 0x00, 0x00},                      // nop
    {0x74, kRandom},                                     // je rel8
    {0x75, kRandom},                                     // jne rel8
    {0xEB, kRandom},                                     // jmp rel8
    {0x85, 0xC0},                                        // test eax, eax
    {0x33, 0xC0},                                        // xor eax, eax
    {0x5B},                                              // pop rbx
    {0x41, 0x5E},                                        // pop r14
    {0x90},                                              // nop
    {0xC3},                                              // ret
    {0xCC, 0xCC, 0xCC, 0xCC},                            // padding between functions
};

// `size` bytes of code-like instructions, the same for every run, with
// `tail` as their last bytes.
std::vector<uint8_t> imageEndingIn(size_t size, const std::vector<uint8_t>& tail) {
    std::vector<uint8_t> image;
    image.reserve(size + 16);
    std::mt19937 random(20261213);
    std::uniform_int_distribution<size_t> form(0, kForms.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    while (image.size() < size - tail.size()) {
        for (const int b : kForms[form(random)]) {
            image.push_back(static_cast<uint8_t>(b == kRandom ? byte(random) : b));
        }
    }
    image.resize(size - tail.size());
    image.insert(image.end(), tail.begin(), tail.end());
    return image;
}

BytePattern pattern(const std::string& text) {
    const auto parsed = parseAddressExpression("aob(game.exe, " + text + ")");
    return std::get<AddressExpression>(parsed).terms.at(0).pattern;
}

// The patterns: a RIP-relative load, test and branch (the kind of code a
// pattern finds); and one of bytes that the image is full of.
struct Case {
    const char* pattern;
    std::vector<uint8_t> tail;
};
const std::vector<Case> kCases{
    {"48 8B 05 ?? ?? ?? ?? 48 85 C0 74 ?? 8B 48 ??",
     {0x48, 0x8B, 0x05, 0x10, 0x20, 0x30, 0x00, 0x48, 0x85, 0xC0, 0x74, 0x08, 0x8B, 0x48, 0x10}},
    {"?? 48 8B 41 ?? 85 C0 74 ??", {0x5B, 0x48, 0x8B, 0x41, 0x08, 0x85, 0xC0, 0x74, 0x22}},
};

// Images are built once per case and size and kept for the whole program.
const std::vector<uint8_t>& imageFor(size_t caseIndex, size_t size) {
    static std::map<std::pair<size_t, size_t>, std::vector<uint8_t>> images;
    auto& image = images[{caseIndex, size}];
    if (image.empty()) {
        image = imageEndingIn(size, kCases[caseIndex].tail);
    }
    return image;
}

// A target whose memory is the image at address 0, copied at once.
class ImageMemory final : public ProcessMemory {
public:
    explicit ImageMemory(const std::vector<uint8_t>& image) : image_(image) {}
    bool protect(uint64_t, uint32_t, uint32_t&) override { return false; }
    bool read(uint64_t address, std::span<std::byte> out, size_t& moved) override {
        moved = out.size();
        std::memcpy(out.data(), image_.data() + address, out.size());
        return true;
    }
    bool write(uint64_t, std::span<const std::byte>, size_t&) override { return false; }
    bool query(uint64_t address, MemoryRegion& region) override {
        if (address >= image_.size()) {
            return false;
        }
        region = MemoryRegion{0, image_.size(), 0, MemoryRegion::kCommit, 0x20, MemoryRegion::kImage};
        return true;
    }

private:
    const std::vector<uint8_t>& image_;
};

void findAtTheEnd(benchmark::State& state) {
    const auto caseIndex = static_cast<size_t>(state.range(0));
    const auto size = static_cast<size_t>(state.range(1)) << 20;
    const auto& image = imageFor(caseIndex, size);
    const BytePattern p = pattern(kCases[caseIndex].pattern);
    const auto expected = image.size() - kCases[caseIndex].tail.size();
    if (findPattern(image, p) != expected) {
        state.SkipWithError("the pattern also matches before the end");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(findPattern(image, p));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void scanAtTheEnd(benchmark::State& state) {
    const auto caseIndex = static_cast<size_t>(state.range(0));
    const auto size = static_cast<size_t>(state.range(1)) << 20;
    const auto& image = imageFor(caseIndex, size);
    const BytePattern p = pattern(kCases[caseIndex].pattern);
    ImageMemory memory(image);
    const auto expected = image.size() - kCases[caseIndex].tail.size();
    if (scanMemory(memory, 0, size, p) != expected) {
        state.SkipWithError("the pattern also matches before the end");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(scanMemory(memory, 0, size, p));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

} // namespace

BENCHMARK(findAtTheEnd)
    ->ArgsProduct({{0, 1}, {1, 16, 64}})
    ->ArgNames({"pattern", "MiB"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(scanAtTheEnd)
    ->ArgsProduct({{0, 1}, {1, 16, 64}})
    ->ArgNames({"pattern", "MiB"})
    ->Unit(benchmark::kMillisecond);
