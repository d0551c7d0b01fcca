#include "fakes/FakeProcessMemory.h"
#include "model/AddressExpression.h"
#include "process/PatternScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Op = FakeProcessMemory::Op;
using Call = FakeProcessMemory::Call;
using Bytes = std::vector<uint8_t>;

constexpr uint64_t kPage = 4096;
constexpr uint64_t kChunk = 1 << 20;

// "48 8B ?? 05" as the parser reads it.
BytePattern pattern(const std::string& text) {
    const auto parsed = parseAddressExpression("aob(game.exe, " + text + ")");
    const auto* expression = std::get_if<AddressExpression>(&parsed);
    if (expression == nullptr || expression->terms.size() != 1) {
        ADD_FAILURE() << "not a pattern: " << text;
        return {};
    }
    return expression->terms[0].pattern;
}

// `count` bytes of code-like filler that holds none of the test patterns.
Bytes filler(size_t count) {
    static const Bytes cycle{0x48, 0x8B, 0x0D, 0x00, 0xFF, 0x89, 0x83, 0x24, 0xC3, 0xCC};
    Bytes out(count);
    for (size_t i = 0; i < count; ++i) {
        out[i] = cycle[i % cycle.size()];
    }
    return out;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The search on a heap block of exactly the haystack's size, so that the
// address sanitizer sees any read past its end.
std::optional<size_t> findExactly(const Bytes& haystack, const BytePattern& p) {
    const auto block = std::make_unique<uint8_t[]>(std::max<size_t>(haystack.size(), 1));
    std::copy(haystack.begin(), haystack.end(), block.get());
    return findPattern(std::span<const uint8_t>(block.get(), haystack.size()), p);
}

struct FindCase {
    const char* name;
    Bytes haystack;
    std::string pattern;
    std::optional<size_t> expected;
};

// Every start with the naive rule, for comparison.
std::optional<size_t> naiveFind(const Bytes& haystack, const BytePattern& p) {
    for (size_t start = 0; start + p.bytes.size() <= haystack.size(); ++start) {
        bool all = true;
        for (size_t i = 0; i < p.bytes.size() && all; ++i) {
            all = (haystack[start + i] & p.fixed[i]) == (p.bytes[i] & p.fixed[i]);
        }
        if (all) {
            return start;
        }
    }
    return std::nullopt;
}

Bytes range(uint8_t first, size_t count) {
    Bytes out(count);
    for (size_t i = 0; i < count; ++i) {
        out[i] = static_cast<uint8_t>(first + i);
    }
    return out;
}

std::string text(const Bytes& bytes) { return formatBytePattern({bytes, Bytes(bytes.size(), kFixedByte)}); }

} // namespace

TEST(FindPatternTest, Table) {
    const Bytes p256 = range(0x10, 256);
    const FindCase cases[] = {
        {"wildcards in the middle", join({filler(40), {0x48, 0x8B, 0x11, 0x22, 0x05}, filler(40)}), "48 8B ?? ?? 05",
         40},
        {"wildcard at the start needs a byte before", join({{0x8B, 0x05}, filler(27), {0x8B, 0x05}, filler(9)}),
         "?? 8B 05", 28},
        {"wildcards at the end", join({filler(33), {0x89, 0x45, 0x77, 0x66}, filler(20)}), "89 45 ?? ??", 33},
        {"wildcard at the end needs a byte after", join({filler(30), {0x89, 0x45}}), "89 45 ??", std::nullopt},
        {"wildcards at both ends", join({filler(12), {0x0F, 0x1F, 0x44}, filler(3)}), "?? 0F 1F 44 ??", 11},
        {"no match", filler(100), "48 8B 05", std::nullopt},
        {"match at offset 0", join({{0x48, 0x8B, 0x05}, filler(50)}), "48 8B 05", 0},
        {"match at the very end", join({filler(61), {0x48, 0x8B, 0x05}}), "48 8B 05", 61},
        {"match at the very end of a short haystack", {0x00, 0x48, 0x8B, 0x05}, "48 8B 05", 1},
        {"pattern longer than the haystack", {0x48, 0x8B, 0x05, 0x11}, "48 8B 05 11 22", std::nullopt},
        {"pattern as long as the haystack", {0x48, 0x8B, 0x05, 0x11}, "48 ?? 05 11", 0},
        {"empty haystack", {}, "48", std::nullopt},
        {"first of several matches", join({filler(20), {0xE8, 0x01}, filler(28), {0xE8, 0x02}, filler(5)}), "E8 ??",
         20},
        {"first of two matches in eight bytes", join({filler(17), {0xE8, 0x01, 0xE8, 0x02}, filler(30)}), "E8 ??", 17},
        {"filtered bytes agree, the rest does not",
         join({filler(9), {0x48, 0x00, 0x05, 0x01, 0x99}, filler(9), {0x48, 0x8B, 0x05, 0x02, 0x99}, filler(9)}),
         "48 8B 05 ?? 99", 23},
        {"one fixed byte", join({filler(25), {0x5A}, filler(25)}), "?? ?? 5A ??", 23},
        {"the longest pattern at the end", join({filler(44), p256}), text(p256), 44},
        // Half bytes: 4? is any REX prefix, ?5 a ModRM byte of [rip+disp32].
        {"a half byte filters with the whole ones", join({filler(10), {0x41, 0x8B, 0x05}, filler(3), {0x4C, 0x8B, 0x05}}),
         "4C 8B ?5", 16},
        {"high half fixed", join({Bytes(10), {0x38, 0x8B}, Bytes(4), {0x49, 0x8B}, Bytes(8)}), "4? 8B", 16},
        {"low half fixed", join({filler(10), {0x8B, 0x04}, filler(4), {0x8B, 0x15}, filler(8)}), "8B ?5", 16},
        {"halves alone", join({filler(10), {0x12, 0x31}, filler(7), {0x1A, 0x3F, 0x00}}), "1? 3F", 19},
        {"a half at the very end", join({filler(20), {0x90, 0xE8}}), "90 E?", 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findExactly(c.haystack, pattern(c.pattern)), c.expected);
    }
}

TEST(FindPatternTest, NotAPatternMatchesNothing) {
    const Bytes haystack = filler(64);
    EXPECT_EQ(findExactly(haystack, {{0x48, 0x8B}, {0, 0}}), std::nullopt); // wildcards only
    EXPECT_EQ(findExactly(haystack, {{0x48, 0x8B}, {kFixedByte}}), std::nullopt); // masks do not fit the bytes
    EXPECT_EQ(findExactly(haystack, {}), std::nullopt);
}

// Many small haystacks over a few bytes (the zeros, 0x7F, 0x80 and 0xFF that a
// word-wide compare could carry across), each against the naive search, with
// whole bytes, halves and wildcards.
TEST(FindPatternTest, AgreesWithTheNaiveSearch) {
    const Bytes alphabet{0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF, 0x48};
    std::mt19937 random(7);
    auto pick = [&](size_t below) { return std::uniform_int_distribution<size_t>(0, below - 1)(random); };
    for (int round = 0; round < 3000; ++round) {
        Bytes haystack(pick(80));
        for (auto& b : haystack) {
            b = alphabet[pick(alphabet.size())];
        }
        BytePattern p;
        const size_t length = 1 + pick(6);
        for (size_t i = 0; i < length; ++i) {
            p.bytes.push_back(alphabet[pick(alphabet.size())]);
            constexpr uint8_t kMasks[] = {0, kFixedByte, kFixedByte, 0xF0, 0x0F};
            p.fixed.push_back(kMasks[pick(std::size(kMasks))]);
        }
        p.fixed[pick(length)] = pick(2) == 0 ? kFixedByte : 0xF0;
        for (size_t i = 0; i < length; ++i) {
            p.bytes[i] &= p.fixed[i];
        }
        ASSERT_EQ(findExactly(haystack, p), naiveFind(haystack, p))
            << formatBytePattern(p) << " in " << text(haystack);
    }
}

namespace {

class ScanMemoryTest : public ::testing::Test {
protected:
    // The read calls recorded since the last look.
    std::vector<Call> reads() {
        std::vector<Call> out;
        for (const auto& call : memory.takeCalls()) {
            if (call.op == Op::Read) {
                out.push_back(call);
            }
        }
        return out;
    }

    // Declares `pages` pages from kBase one readable region, whatever is mapped: a
    // read there can still fail, as when the game unmaps a page between the look and the read.
    void readableRegion(uint64_t pages) {
        memory.setRegion({kBase, pages * kPage, kBase, MemoryRegion::kCommit, 0x20, MemoryRegion::kImage});
    }

    FakeProcessMemory memory;
    static constexpr uint64_t kBase = 0x140000000;
};

Call read(uint64_t address, size_t size) { return {Op::Read, address, size, 0}; }

} // namespace

TEST_F(ScanMemoryTest, FindsAMatchThatSpansTwoChunks) {
    Bytes image = filler(kChunk + 64);
    const Bytes code{0x48, 0x8B, 0x05, 0x11, 0x22, 0x33, 0x44};
    std::copy(code.begin(), code.end(), image.begin() + kChunk - 3);
    std::copy(code.begin(), code.end(), image.begin() + kChunk + 20); // a later one, wholly in the second read
    memory.map(kBase, image);

    EXPECT_EQ(scanMemory(memory, kBase, image.size(), pattern("48 8B 05 ?? ?? ?? 44")), kBase + kChunk - 3);
    EXPECT_EQ(reads(), (std::vector<Call>{read(kBase, kChunk), read(kBase + kChunk, 64)}));
}

TEST_F(ScanMemoryTest, ReadsAChunkThatFailsAgainPageByPage) {
    memory.readsFailWhole = true;
    const Bytes code{0x48, 0x8B, 0x05, 0x11};
    memory.map(kBase, join({filler(kPage - 2), {0x48, 0x8B}})); // a match cut by the unreadable page
    memory.map(kBase + 2 * kPage, join({{0x05, 0x11}, filler(10), code, filler(kPage - 16)}));
    readableRegion(3);

    EXPECT_EQ(scanMemory(memory, kBase, 3 * kPage, pattern("48 8B 05 ??")), kBase + 2 * kPage + 12);
    EXPECT_EQ(reads(), (std::vector<Call>{read(kBase, 3 * kPage), read(kBase, kPage), read(kBase + kPage, kPage),
                                          read(kBase + 2 * kPage, kPage)}));
}

TEST_F(ScanMemoryTest, FindsAMatchThatSpansTwoPagesReadOneByOne) {
    memory.readsFailWhole = true;
    memory.map(kBase, join({filler(2 * kPage - 1), {0x8B}}));
    memory.map(kBase + 2 * kPage, join({{0x05, 0x11}, filler(kPage - 2)}));
    memory.map(kBase + 4 * kPage, filler(kPage)); // past the unreadable fourth page
    readableRegion(5);

    EXPECT_EQ(scanMemory(memory, kBase, 5 * kPage, pattern("8B 05 ??")), kBase + 2 * kPage - 1);
    EXPECT_EQ(reads(), (std::vector<Call>{read(kBase, 5 * kPage), read(kBase, kPage), read(kBase + kPage, kPage),
                                          read(kBase + 2 * kPage, kPage)}));
}

TEST_F(ScanMemoryTest, ReadsTheFirstPagePartlyWhenTheRangeStartsInside) {
    memory.readsFailWhole = true;
    const Bytes code{0x48, 0x8B, 0x05, 0x11};
    memory.map(kBase + 0x100, join({filler(kPage - 0x100 - 2), code, filler(kPage - 2)}));
    readableRegion(3);

    EXPECT_EQ(scanMemory(memory, kBase + 0x100, 2 * kPage, pattern("48 8B 05")), kBase + kPage - 2);
    EXPECT_EQ(reads(), (std::vector<Call>{read(kBase + 0x100, 2 * kPage), read(kBase + 0x100, kPage - 0x100),
                                          read(kBase + kPage, kPage)}));
}

TEST_F(ScanMemoryTest, ReportsOnlyMatchesWhollyInTheRange) {
    const Bytes code{0x48, 0x8B, 0x05};
    memory.map(kBase, join({code, filler(100), code})); // at kBase and kBase + 103
    const uint64_t begin = kBase + 1;

    EXPECT_EQ(scanMemory(memory, begin, 104, pattern("48 8B 05")), std::nullopt); // one byte short
    for (const auto& call : reads()) {
        EXPECT_GE(call.address, begin);
        EXPECT_LE(call.address + call.size, begin + 104);
    }
    EXPECT_EQ(scanMemory(memory, begin, 105, pattern("48 8B 05")), kBase + 103);
}

TEST_F(ScanMemoryTest, UsesOnlyTheBytesAShortReadMoved) {
    // The buffer past the 100 mapped bytes holds zeros that a careless scan would take.
    memory.map(kBase, join({filler(98), {0xAA, 0xBB}}));

    EXPECT_EQ(scanMemory(memory, kBase, 200, pattern("AA BB 00 00")), std::nullopt);
    EXPECT_EQ(reads(), (std::vector<Call>{read(kBase, 200), read(kBase + 100, 100), read(kBase + 100, 100)}));
}

TEST_F(ScanMemoryTest, GoesOnAfterAShortRead) {
    memory.map(kBase, join({filler(98), {0x48, 0x8B}}));
    memory.map(kBase + kPage, join({{0x05}, filler(20), {0x48, 0x8B, 0x05}, filler(20)}));

    EXPECT_EQ(scanMemory(memory, kBase, kPage + 44, pattern("48 8B 05")), kBase + kPage + 21);
    EXPECT_EQ(reads(), (std::vector<Call>{read(kBase, kPage + 44), read(kBase + 100, kPage - 56),
                                          read(kBase + 100, kPage - 100), read(kBase + kPage, 44)}));
}

TEST_F(ScanMemoryTest, ARangePastTheTopOfTheAddressSpaceEndsThere) {
    constexpr uint64_t top = std::numeric_limits<uint64_t>::max();
    constexpr uint64_t begin = top - kPage + 1;
    memory.map(begin, join({filler(kPage - 4), {0x48, 0x8B, 0x05}}));
    memory.map(0, {0x11, 0x48, 0x8B, 0x05}); // where a read that wrapped around would land

    EXPECT_EQ(scanMemory(memory, begin, top, pattern("48 8B 05")), top - 3);
    EXPECT_EQ(scanMemory(memory, begin, top, pattern("48 8B 05 11")), std::nullopt);
    EXPECT_EQ(scanMemory(memory, begin, top, pattern("05 11 48")), std::nullopt);
    for (const auto& call : reads()) {
        EXPECT_GE(call.address, begin);
        EXPECT_LE(call.size, top - call.address);
    }
}

TEST_F(ScanMemoryTest, ARangeShorterThanThePatternIsNotRead) {
    memory.map(kBase, {0x48, 0x8B, 0x05});
    EXPECT_EQ(scanMemory(memory, kBase, 2, pattern("48 8B 05")), std::nullopt);
    EXPECT_EQ(scanMemory(memory, kBase, 3, pattern("48 8B 05")), kBase);
    EXPECT_EQ(reads(), (std::vector<Call>{read(kBase, 3)}));
}

TEST_F(ScanMemoryTest, LooksAtTheRegionsFirstAndReadsOnlyThoseThatMayBeRead) {
    // An image of six pages: code, a guard page (a game's trap), a no-access
    // page, a reserved page, then code again with the match.
    struct Page {
        uint32_t state;
        uint32_t protection;
    };
    const Page pages[] = {{MemoryRegion::kCommit, 0x20},         {MemoryRegion::kCommit, 0x104},
                          {MemoryRegion::kCommit, 0x01},         {MemoryRegion::kReserve, 0},
                          {MemoryRegion::kCommit, 0x02},         {MemoryRegion::kCommit, 0x20}};
    for (uint64_t i = 0; i < std::size(pages); ++i) {
        memory.map(kBase + i * kPage, filler(kPage));
        memory.setRegion({kBase + i * kPage, kPage, kBase, pages[i].state, pages[i].protection, MemoryRegion::kImage});
    }
    memory.map(kBase + 5 * kPage + 8, {0x48, 0x8B, 0x05, 0x11});

    EXPECT_EQ(scanMemory(memory, kBase, 6 * kPage, pattern("48 8B 05 11")), kBase + 5 * kPage + 8);
    EXPECT_EQ(reads(), (std::vector<Call>{read(kBase, kPage), read(kBase + 4 * kPage, 2 * kPage)}))
        << "the guard, no-access and reserved pages are never read";
}

TEST_F(ScanMemoryTest, AStopEndsTheSearchBetweenTwoReads) {
    memory.map(kBase, filler(3 * kChunk));
    std::stop_source stop;
    stop.request_stop();
    const ScanResult result = scanMemory(memory, kBase, 3 * kChunk, pattern("48 8B 05 11"), stop.get_token());
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.match, std::nullopt);
    EXPECT_EQ(reads(), std::vector<Call>{});
}

namespace {

class ScanProcessTest : public ScanMemoryTest {
protected:
    ScanResult scan(const std::string& text, uint64_t budget = UINT64_MAX) {
        return scanProcess(memory, 0x10000, 0x7FFFFFFFFFFF, pattern(text), budget, std::stop_token{});
    }
    static constexpr uint64_t kHeap = 0x2A000000000;
    static constexpr uint64_t kJit = 0x3B000000000;
};

TEST_F(ScanProcessTest, SearchesExecutableRegionsFirstThenTheRestOutsideEveryModule) {
    // A heap of data that holds the bytes too, below a region of compiled code.
    memory.map(kHeap, join({filler(2 * kPage), Bytes{0x48, 0x8B, 0x05, 0x11}, filler(kPage)}));
    memory.map(kJit, join({filler(kPage), Bytes{0x48, 0x8B, 0x05, 0x11, 0xC3, 0xC3}}));
    memory.setProtection(kJit, 0x40);
    memory.setProtection(kJit + kPage, 0x40);
    EXPECT_EQ(scan("48 8B 05 11").match, kJit + kPage);
    // Code holds no match: the data does.
    EXPECT_EQ(scan("05 11 48 8B 0D").match, kHeap + 2 * kPage + 2);
    EXPECT_EQ(scan("DE AD BE EF").match, std::nullopt);
}

TEST_F(ScanProcessTest, ReadsNoMoreThanItsBudgetAndNeverAPageItMayNotRead) {
    memory.map(kJit, filler(2 * kPage));
    memory.setProtection(kJit, 0x20);
    memory.setProtection(kJit + kPage, 0x20);
    memory.map(kHeap, filler(4 * kPage));
    memory.map(kHeap + 3 * kPage + 16, {0xDE, 0xAD, 0xBE, 0xEF});
    memory.setProtection(kHeap + kPage, 0x104); // a guard page among the data
    (void)memory.takeCalls();

    EXPECT_EQ(scan("DE AD BE EF", 3 * kPage).match, std::nullopt) << "the match lies beyond the budget";
    uint64_t read = 0;
    for (const Call& call : reads()) {
        read += call.size;
        EXPECT_FALSE(call.address >= kHeap + kPage && call.address < kHeap + 2 * kPage) << "the guard page was read";
    }
    EXPECT_EQ(read, 3 * kPage);
    EXPECT_EQ(scan("DE AD BE EF", 5 * kPage).match, kHeap + 3 * kPage + 16);
}

TEST_F(ScanProcessTest, KeepsToItsBoundsAndStops) {
    memory.map(0x8000, {0xDE, 0xAD, 0xBE, 0xEF}); // below the lowest address a process uses
    EXPECT_EQ(scan("DE AD BE EF").match, std::nullopt);
    memory.map(kHeap, join({filler(kChunk), Bytes{0xDE, 0xAD, 0xBE, 0xEF}}));
    std::stop_source stop;
    stop.request_stop();
    const ScanResult stopped = scanProcess(memory, 0x10000, 0x7FFFFFFFFFFF, pattern("DE AD BE EF"), UINT64_MAX,
                                           stop.get_token());
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(scan("DE AD BE EF").match, kHeap + kChunk);
}

} // namespace
