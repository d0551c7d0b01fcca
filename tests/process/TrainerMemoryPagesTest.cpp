// The protection step only where a page needs it: the full sequence on the
// first touch of a page, the transfer alone once the page is known to allow it.
#include "fakes/FakeProcessMemory.h"
#include "model/Trainer.h"
#include "process/TrainerTarget.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Op = FakeProcessMemory::Op;
using Call = FakeProcessMemory::Call;
using Calls = std::vector<Call>;

// The protection that the full sequence gives a page for the time of the transfer.
constexpr uint32_t kRwx = 0x40;
constexpr uint32_t kReadOnly = 0x02;
constexpr uint32_t kRw = FakeProcessMemory::kReadWrite;

// Builds a four-byte entry. For a read the value is only a placeholder, since the result goes into
// a separate record. The bytes are copied in the machine's own order, and the checks below expect
// the lowest byte first.
ConfirmedAdress dword(uint32_t address, uint32_t v, bool indirect = false) {
    ConfirmedAdress r;
    r.address = address;
    r.valueType = static_cast<uint8_t>(ValueType::Dword);
    std::memcpy(r.value.data(), &v, 4);
    r.flags = indirect ? kIndirectFlag : 0;
    return r;
}

// The calls of one direct write that cannot skip the change: open the page, write, put the
// previous protection back. A `writtenAt` of 0 means the write goes to `address` itself. Protect
// calls are compared by protection and transfers by length, so the field that does not apply is 0.
Calls fullWrite(uint64_t address, uint32_t previous, uint64_t writtenAt = 0) {
    return {{Op::Protect, address, 0, kRwx}, {Op::Write, writtenAt != 0 ? writtenAt : address, 4, 0},
            {Op::Protect, address, 0, previous}};
}

class TrainerMemoryPagesTest : public ::testing::Test {
protected:
    TrainerMemoryPagesTest() {
        // The NT family is needed here because the older one skips the protection step at high
        // addresses, which the last test covers.
        trainer.isNtFamily = 1;
        attach();
    }
    // Makes a new target over the same fake memory, so contents and protections stay while the
    // page knowledge starts empty.
    void attach() { attachTarget(trainer, memory, nullptr, {42, "C:\\game.exe", "game.exe"}); }

    // Shared with the target, so the test can still look at the memory and its calls after the
    // target has been cleared.
    std::shared_ptr<FakeProcessMemory> memory = std::make_shared<FakeProcessMemory>();
    Trainer trainer;
    ConfirmedAdress into;
};

} // namespace

TEST_F(TrainerMemoryPagesTest, TheFirstTouchOfAPageMakesTheFullSequenceAndLaterTransfersThereSkipIt) {
    // Covers 0x1000 to 0x1FFF exactly; nothing is mapped from 0x2000 on.
    memory->map(0x1000, std::vector<uint8_t>(0x1000, 0));
    EXPECT_EQ(trainer.writeMemory(dword(0x1010, 1)), 1);
    EXPECT_EQ(memory->takeCalls(), fullWrite(0x1010, kRw));

    EXPECT_EQ(trainer.writeMemory(dword(0x1010, 2)), 1);
    // The last four bytes of the page: 0x1FFC + 4 = 0x2000, so the write does not reach into the
    // next page.
    EXPECT_EQ(trainer.writeMemory(dword(0x1FFC, 3)), 1) << "another address on the same page";
    EXPECT_EQ(trainer.readMemory(dword(0x1010, 0), into), 1);
    EXPECT_EQ(memory->takeCalls(), (Calls{{Op::Write, 0x1010, 4, 0}, {Op::Write, 0x1FFC, 4, 0}, {Op::Read, 0x1010, 4, 0}}));
    EXPECT_EQ(memory->peek(0x1010, 4), (std::vector<uint8_t>{2, 0, 0, 0}));
    EXPECT_EQ(memory->peek(0x1FFC, 4), (std::vector<uint8_t>{3, 0, 0, 0}));
    EXPECT_EQ(into.value[0], 2);

    // This address is not mapped, so the write fails with 0, yet the page's protection is still
    // put back afterwards.
    EXPECT_EQ(trainer.writeMemory(dword(0x2000, 4)), 0) << "the next page is a first touch again";
    EXPECT_EQ(memory->takeCalls(), fullWrite(0x2000, kRw));
}

TEST_F(TrainerMemoryPagesTest, WhatThePreviousProtectionAllowsDecidesWhichTransfersSkipTheChange) {
    struct Case {
        uint32_t protection;
        bool writesSkip;
        bool readsSkip;
    };
    // The low byte is the access kind and the higher bits modify it. 0x104 is read-write plus the
    // guard bit, which rules out both shortcuts, while the no-cache bit in 0x204 changes nothing.
    for (const Case c : {Case{0x01, false, false},   // no access
                         Case{kReadOnly, false, true},
                         Case{kRw, true, true},
                         Case{0x08, true, true},      // write-copy
                         Case{0x10, false, false},    // execute only
                         Case{0x20, false, true},     // execute-read
                         Case{kRwx, true, true},
                         Case{0x80, true, true},      // execute-write-copy
                         Case{0x104, false, false},   // read-write guard page
                         Case{0x204, true, true}}) {  // read-write, not cached
        attach(); // nothing known of the page from the case before
        memory->map(0x5000, {0, 0, 0, 0});
        memory->setProtection(0x5000, c.protection);
        // The first write runs in full and learns the previous protection. Protection is not
        // enforced in this test, so it succeeds even on a no-access page, and only the number of
        // calls differs between the cases.
        ASSERT_EQ(trainer.writeMemory(dword(0x5000, 9)), 1);
        (void)memory->takeCalls();

        EXPECT_EQ(trainer.writeMemory(dword(0x5000, 9)), 1);
        // One call is the bare transfer; three are open, transfer and put back.
        EXPECT_EQ(memory->takeCalls().size(), c.writesSkip ? 1u : 3u) << std::hex << c.protection;
        // Uses what the writes taught: there is no separate first touch for reads.
        EXPECT_EQ(trainer.readMemory(dword(0x5000, 0), into), 1);
        EXPECT_EQ(memory->takeCalls().size(), c.readsSkip ? 1u : 3u) << std::hex << c.protection;
        EXPECT_EQ(memory->protectionAt(0x5000), c.protection) << "always put back";
    }
}

TEST_F(TrainerMemoryPagesTest, AReadOnlyPageIsOpenedForEveryWriteAndClosedAgain) {
    // From here the fake refuses transfers that the page does not allow, so a write that succeeds
    // proves the page was really opened.
    memory->enforceProtection = true;
    memory->map(0x3000, {0, 0, 0, 0});
    memory->setProtection(0x3000, kReadOnly);
    // Knowing that the page is read-only must never turn into a shortcut for writes, however often
    // it is written.
    for (uint32_t v : {5u, 6u, 7u}) {
        EXPECT_EQ(trainer.writeMemory(dword(0x3000, v)), 1);
        EXPECT_EQ(memory->takeCalls(), fullWrite(0x3000, kReadOnly));
        EXPECT_EQ(memory->peek(0x3000, 1), std::vector<uint8_t>{static_cast<uint8_t>(v)});
        EXPECT_EQ(memory->protectionAt(0x3000), kReadOnly);
    }
}

TEST_F(TrainerMemoryPagesTest, AFailedShortcutForgetsThePageAndMakesTheFullSequenceInTheSameCall) {
    memory->enforceProtection = true;
    memory->map(0x3000, {0, 0, 0, 0});
    // Teaches that the page can be written, which the next step makes untrue.
    ASSERT_EQ(trainer.writeMemory(dword(0x3000, 1)), 1);
    (void)memory->takeCalls();

    memory->setProtection(0x3000, kReadOnly); // the game closes the page
    EXPECT_EQ(trainer.writeMemory(dword(0x3000, 2)), 1);
    // The bare write is tried first and refused, and the three calls of the full sequence follow,
    // four in all. The caller sees only the success.
    Calls expected{{Op::Write, 0x3000, 4, 0}};
    for (const Call& c : fullWrite(0x3000, kReadOnly)) {
        expected.push_back(c);
    }
    EXPECT_EQ(memory->takeCalls(), expected);
    EXPECT_EQ(memory->peek(0x3000, 1), std::vector<uint8_t>{2});
    EXPECT_EQ(memory->protectionAt(0x3000), kReadOnly);

    // Three calls instead of four: the failed shortcut is not tried a second time.
    EXPECT_EQ(trainer.writeMemory(dword(0x3000, 3)), 1);
    EXPECT_EQ(memory->takeCalls(), fullWrite(0x3000, kReadOnly)) << "the fall-back taught that the page is read-only";
}

TEST_F(TrainerMemoryPagesTest, AShortShortcutIsMadeAgainInFullAndTeachesNothing) {
    memory->map(0x3000, {0, 0, 0, 0});
    ASSERT_EQ(trainer.readMemory(dword(0x3000, 0), into), 1);
    (void)memory->takeCalls();

    // Each transfer now moves one byte fewer than asked, so the shortcut and the full read both
    // fall short and the call returns -10.
    memory->shortenBy = 1;
    EXPECT_EQ(trainer.readMemory(dword(0x3000, 0), into), -10);
    EXPECT_EQ(memory->takeCalls(), (Calls{{Op::Read, 0x3000, 4, 0},
                                          {Op::Protect, 0x3000, 0, kRwx},
                                          {Op::Read, 0x3000, 4, 0},
                                          {Op::Protect, 0x3000, 0, kRw}}));
    memory->shortenBy = 0;
    // The full sequence above did see a read-write page, but its short transfer must not count as
    // knowledge. The page had also been forgotten, so this write starts from the beginning.
    EXPECT_EQ(trainer.writeMemory(dword(0x3000, 1)), 1);
    EXPECT_EQ(memory->takeCalls(), fullWrite(0x3000, kRw));
}

TEST_F(TrainerMemoryPagesTest, ANewTargetStartsWithNothingKnown) {
    memory->map(0x1000, {0, 0, 0, 0});
    ASSERT_EQ(trainer.writeMemory(dword(0x1000, 1)), 1);
    ASSERT_EQ(trainer.writeMemory(dword(0x1000, 1)), 1);
    // Three calls for the first write and one for the second, which shows the page was known
    // before the target is replaced.
    ASSERT_EQ(memory->takeCalls().size(), 4u);

    trainer.clearTarget();
    attach(); // the same game found again, as after it was restarted
    EXPECT_EQ(trainer.writeMemory(dword(0x1000, 1)), 1);
    EXPECT_EQ(memory->takeCalls(), fullWrite(0x1000, kRw));
}

TEST_F(TrainerMemoryPagesTest, ATransferOverTwoPagesSkipsTheChangeOnlyWhenBothAreKnown) {
    // Maps 0x1FFE to 0x2003, two bytes on the first page and four on the second. The write at
    // 0x1FFE covers 0x1FFE to 0x2001 and so needs both pages.
    memory->map(0x1FFE, {0, 0, 0, 0, 0, 0});
    // The change is made at the start address and teaches only that page, so repeating the write
    // does not help.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(trainer.writeMemory(dword(0x1FFE, 0x04030201)), 1);
        EXPECT_EQ(memory->takeCalls(), fullWrite(0x1FFE, kRw)) << "only the first page is known, pass " << i;
    }
    // Lies wholly on the second page, so the knowledge of both pages is now complete.
    ASSERT_EQ(trainer.readMemory(dword(0x2000, 0), into), 1); // teaches the second page
    (void)memory->takeCalls();
    EXPECT_EQ(trainer.writeMemory(dword(0x1FFE, 0x08070605)), 1);
    EXPECT_EQ(memory->takeCalls(), (Calls{{Op::Write, 0x1FFE, 4, 0}}));
    EXPECT_EQ(memory->peek(0x1FFE, 4), (std::vector<uint8_t>{5, 6, 7, 8}));
}

TEST_F(TrainerMemoryPagesTest, AnIndirectEntryLearnsThePointersPage) {
    // The pointer has its top bit set. It must be widened without a sign, or the write would go to
    // a different 64-bit address.
    memory->mapU32(0x2000, 0xF0000010u);
    memory->map(0xF0000010u, {0, 0, 0, 0});
    // Only the page that holds the pointer is opened and put back; the page it leads to gets no
    // protection call.
    const Calls full{{Op::Protect, 0x2000, 0, kRwx},
                     {Op::Read, 0x2000, 4, 0},
                     {Op::Write, 0xF0000010u, 4, 0},
                     {Op::Protect, 0x2000, 0, kRw}};
    EXPECT_EQ(trainer.writeMemory(dword(0x2000, 1, true)), 1);
    EXPECT_EQ(memory->takeCalls(), full);
    EXPECT_EQ(trainer.writeMemory(dword(0x2000, 2, true)), 1);
    EXPECT_EQ(memory->takeCalls(), (Calls{{Op::Read, 0x2000, 4, 0}, {Op::Write, 0xF0000010u, 4, 0}}));
    EXPECT_EQ(memory->peek(0xF0000010u, 4), (std::vector<uint8_t>{2, 0, 0, 0}));

    // The pointer is gone: the shortcut fails, and so does the full sequence in the same call.
    memory->mapU32(0x2000, 0x7000);
    EXPECT_EQ(trainer.writeMemory(dword(0x2000, 3, true)), 0);
    const auto calls = memory->takeCalls();
    // Two calls of the shortcut, read and write, then four of the full sequence. Nothing is mapped
    // at 0x7000, so both writes fail, but the last call still restores the pointer's page.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[2], (Call{Op::Protect, 0x2000, 0, kRwx}));
    EXPECT_EQ(calls[5], (Call{Op::Protect, 0x2000, 0, kRw}));
}

TEST_F(TrainerMemoryPagesTest, AWriteThroughAPointerOnAReadOnlyPageKeepsTheFullSequence) {
    // Opening the pointer's page therefore opens the value too. A bare read of the pointer would
    // work here, but the write after it would be refused.
    memory->mapU32(0x2000, 0x2010); // the value lies on the pointer's own page
    memory->map(0x2010, {0, 0, 0, 0});
    memory->setProtection(0x2000, kReadOnly);
    memory->enforceProtection = true;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(trainer.writeMemory(dword(0x2000, 7, true)), 1);
        // Four calls on both passes: for an indirect write the pointer's page must be known as
        // writable, not merely readable.
        EXPECT_EQ(memory->takeCalls().size(), 4u) << i;
    }
    EXPECT_EQ(memory->peek(0x2010, 1), std::vector<uint8_t>{7});
    EXPECT_EQ(memory->protectionAt(0x2000), kReadOnly);
    EXPECT_EQ(trainer.readMemory(dword(0x2000, 0, true), into), 1);
    EXPECT_EQ(memory->takeCalls(), (Calls{{Op::Read, 0x2000, 4, 0}, {Op::Read, 0x2010, 4, 0}}))
        << "reading needs no change on a read-only page";
}

TEST_F(TrainerMemoryPagesTest, HighAddressesOnTheOlderFamilyAreNeverProtectedNorLearnt) {
    trainer.isNtFamily = 0;
    memory->map(0x80001000u, {0, 0, 0, 0});
    // On this family each write is a single bare call, although nothing is known of the page.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(trainer.writeMemory(dword(0x80001000u, 1)), 1);
    }
    // Switches the family on the same target. The full sequence that follows shows that the two
    // bare writes taught nothing.
    trainer.isNtFamily = 1;
    EXPECT_EQ(trainer.writeMemory(dword(0x80001000u, 1)), 1);
    const auto calls = memory->takeCalls();
    // Two bare writes, then the three calls of a first touch.
    EXPECT_EQ(calls, (Calls{{Op::Write, 0x80001000u, 4, 0}, {Op::Write, 0x80001000u, 4, 0},
                            {Op::Protect, 0x80001000u, 0, kRwx}, {Op::Write, 0x80001000u, 4, 0},
                            {Op::Protect, 0x80001000u, 0, kRw}}));
}
