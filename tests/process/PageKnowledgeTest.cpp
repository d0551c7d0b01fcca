#include "process/PageKnowledge.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint32_t kReadOnly = 0x02;
constexpr uint32_t kReadWrite = 0x04;
constexpr uint32_t kNoAccess = 0x01;

class PageKnowledgeTest : public ::testing::Test {
protected:
    std::unique_ptr<PageKnowledge> pages = std::make_unique<PageKnowledge>();
};

} // namespace

TEST_F(PageKnowledgeTest, APageLearntCoversItsWholeFourKiBAndNothingBeyond) {
    pages->learn(0x401234, kReadWrite);
    for (const uint64_t at : {0x401000u, 0x401234u, 0x401FFFu}) {
        EXPECT_TRUE(pages->allows(at, 1, PageAccess::Write)) << std::hex << at;
        EXPECT_TRUE(pages->allows(at, 0, PageAccess::Read)) << std::hex << at;
    }
    EXPECT_FALSE(pages->allows(0x400FFF, 1, PageAccess::Read));
    EXPECT_FALSE(pages->allows(0x402000, 1, PageAccess::Read));
    EXPECT_FALSE(pages->allows(0x401FFE, 4, PageAccess::Read)) << "runs on into an unknown page";
}

TEST_F(PageKnowledgeTest, AReadOnlyPageAllowsReadsOnly) {
    pages->learn(0x5000, kReadOnly);
    EXPECT_TRUE(pages->allows(0x5000, 4, PageAccess::Read));
    EXPECT_FALSE(pages->allows(0x5000, 4, PageAccess::Write));
}

TEST_F(PageKnowledgeTest, ForgettingAndLearningNoAccessBothMakeAPageUnknown) {
    pages->learn(0x5000, kReadWrite);
    pages->learn(0x6000, kReadWrite);
    pages->forget(0x5FFE, 4); // both pages of the range
    EXPECT_FALSE(pages->allows(0x5000, 1, PageAccess::Read));
    EXPECT_FALSE(pages->allows(0x6000, 1, PageAccess::Read));

    pages->learn(0x7000, kReadWrite);
    pages->learn(0x7000, kNoAccess);
    EXPECT_FALSE(pages->allows(0x7000, 1, PageAccess::Read));
}

TEST_F(PageKnowledgeTest, TheTableStaysItsSizeAndNeverAnswersForAnotherPage) {
    constexpr uint64_t kPages = PageKnowledge::kSlots * 8;
    for (uint64_t page = 1; page <= kPages; ++page) {
        pages->learn(page << PageKnowledge::kPageShift, page % 2 == 0 ? kReadWrite : kReadOnly);
    }
    EXPECT_TRUE(pages->allows(kPages << PageKnowledge::kPageShift, 1, PageAccess::Write)) << "the last one learnt";
    size_t known = 0;
    for (uint64_t page = 1; page <= kPages; ++page) {
        const bool write = pages->allows(page << PageKnowledge::kPageShift, 1, PageAccess::Write);
        EXPECT_FALSE(write && page % 2 != 0) << page;
        known += pages->allows(page << PageKnowledge::kPageShift, 1, PageAccess::Read) ? 1 : 0;
    }
    EXPECT_LE(known, PageKnowledge::kSlots);
    EXPECT_GT(known, PageKnowledge::kSlots / 2);
    EXPECT_FALSE(pages->allows((kPages + 1) << PageKnowledge::kPageShift, 1, PageAccess::Read));
}

TEST_F(PageKnowledgeTest, RangesAtTheEndOfTheAddressSpaceAreNeverKnown) {
    pages->learn(UINT64_MAX, kReadWrite);
    EXPECT_TRUE(pages->allows(UINT64_MAX, 1, PageAccess::Read));
    EXPECT_FALSE(pages->allows(UINT64_MAX - 1, 4, PageAccess::Read));
    pages->forget(UINT64_MAX - 1, 4);
    EXPECT_FALSE(pages->allows(UINT64_MAX, 1, PageAccess::Read));
}

TEST(PageKnowledgeProtection, WhatEachProtectionAllows) {
    struct Case {
        uint32_t protection;
        uint8_t accesses; // 1 read, 2 write
    };
    for (const Case c : {Case{0x01, 0}, Case{0x02, 1}, Case{0x04, 3}, Case{0x08, 3}, Case{0x10, 0}, Case{0x20, 1},
                         Case{0x40, 3}, Case{0x80, 3}, Case{0x102, 0}, Case{0x140, 0}, Case{0x204, 3}, Case{0x402, 1},
                         Case{0x40000040, 3}, Case{0, 0}}) {
        EXPECT_EQ(PageKnowledge::accessesOf(c.protection), c.accesses) << std::hex << c.protection;
    }
}

// Bytes on a page that may be executed may be code a game thread is running:
// only pages known and not executable count as data.
TEST_F(PageKnowledgeTest, OnlyKnownPagesThatCannotBeExecutedHoldData) {
    pages->learn(0x5000, kReadWrite);
    pages->learn(0x6000, 0x20); // execute-read
    pages->learn(0x7000, 0x40); // execute-read-write
    EXPECT_TRUE(pages->knownData(0x5000, 16));
    EXPECT_FALSE(pages->knownData(0x6000, 16));
    EXPECT_FALSE(pages->knownData(0x7000, 16));
    EXPECT_TRUE(pages->allows(0x7000, 16, PageAccess::Write)) << "what it allows is known all the same";
    EXPECT_FALSE(pages->knownData(0x5FFE, 4)) << "runs on into code";
    EXPECT_FALSE(pages->knownData(0x9000, 4)) << "an unknown page may hold code";
}
