/*
 * Checks how a ConfirmedAdress holds its value bytes and how it is stored. The bytes sit in a
 * ByteBlock behind a shared pointer: copying a record shares the block, and allocate and
 * makeBytesPrivate decide when a record gets one of its own. Serialize goes both ways, storing
 * into an ArchiveWriter or loading from an ArchiveReader over a MemorySource, so the tests write
 * first, take the bytes and then read them back.
 */
#include "model/ArchiveReader.h"
#include "model/ArchiveWriter.h"
#include "model/CodePage.h"
#include "model/ConfirmedAdress.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Stores the record and loads it into a fresh one. The check for zero remaining bytes catches a
// load that reads less than the store wrote, which comparing fields alone could miss.
ConfirmedAdress roundTrip(const ConfirmedAdress& stored) {
    ArchiveWriter w;
    stored.Serialize(w);
    const auto bytes = w.take();
    MemorySource source(bytes);
    const auto codePage = codePageFor(1251);
    ArchiveReader reader(source, *codePage);
    ConfirmedAdress loaded;
    loaded.Serialize(reader);
    EXPECT_EQ(source.remaining(), 0u);
    return loaded;
}

} // namespace

TEST(ConfirmedAdress, FreshRecordIsADwordWithAnEmptyPrivateBlock) {
    const ConfirmedAdress r;
    EXPECT_EQ(r.valueType, 2);
    EXPECT_EQ(r.bytes.use_count(), 1);
    EXPECT_EQ(r.bytes->size(), 0u);
    EXPECT_EQ(r.bytes->data(), nullptr);
    EXPECT_EQ(r.value, (std::array<uint8_t, 8>{}));
    // The fields are joined with OR, so the result is 0 only if each of them is 0.
    EXPECT_EQ(r.active | r.reachable | r.textEncoding, 0);
    EXPECT_EQ(r.address | r.flags | r.groupId | r.reserved, 0u);
    EXPECT_EQ(r.backupSlot, 0);
    EXPECT_TRUE(r.name.empty());
}

TEST(ConfirmedAdress, CopiesShareTheBlockAndTheLastOneFreesIt) {
    std::weak_ptr<ByteBlock> watch;
    auto b = std::make_unique<ConfirmedAdress>();
    {
        ConfirmedAdress a;
        a.allocate(3);
        std::memcpy(a.bytes->data(), "xyz", 3);
        *b = a;
        // A weak_ptr does not add to use_count, so the count of 2 below is just a and b.
        watch = a.bytes;
        EXPECT_EQ(a.bytes.get(), b->bytes.get());
        EXPECT_EQ(a.bytes.use_count(), 2);
    }
    EXPECT_EQ(b->bytes.use_count(), 1);
    EXPECT_EQ(std::memcmp(b->bytes->data(), "xyz", 3), 0);
    b.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(ConfirmedAdress, SelfAssignmentKeepsTheBlock) {
    ConfirmedAdress a;
    a.allocate(2);
    const ByteBlock* before = a.bytes.get();
    auto& alias = a;
    a = alias;
    EXPECT_EQ(a.bytes.get(), before);
    EXPECT_EQ(a.bytes.use_count(), 1);
}

TEST(ConfirmedAdress, AllocateKeepsABlockOfTheSameSizeEvenWhenShared) {
    ConfirmedAdress a;
    a.allocate(4);
    ConfirmedAdress b = a;
    // Asking for the size the block already has does not detach it, so bytes written through b now
    // would change a too. Code that wants to write must call makeBytesPrivate first; only another
    // size, 6 here, gives b a new block.
    b.allocate(4);
    EXPECT_EQ(a.bytes.get(), b.bytes.get());
    b.allocate(6);
    EXPECT_NE(a.bytes.get(), b.bytes.get());
    EXPECT_EQ(b.bytes.use_count(), 1);
    EXPECT_EQ(b.bytes->size(), 6u);
    EXPECT_EQ(a.bytes.use_count(), 1);
}

TEST(ConfirmedAdress, MakeBytesPrivateCopiesOnlyASharedBlock) {
    ConfirmedAdress a;
    a.allocate(2);
    std::memcpy(a.bytes->data(), "ok", 2);
    const ByteBlock* own = a.bytes.get();
    a.makeBytesPrivate();
    EXPECT_EQ(a.bytes.get(), own);

    ConfirmedAdress b = a;
    b.makeBytesPrivate();
    EXPECT_NE(b.bytes.get(), a.bytes.get());
    EXPECT_EQ(std::memcmp(b.bytes->data(), "ok", 2), 0);
}

TEST(ConfirmedAdress, StoreThenLoadGivesEqualFieldsButNotReachable) {
    ConfirmedAdress r;
    r.allocate(3);
    std::memcpy(r.bytes->data(), "\x01\x02\x03", 3);
    r.value = {1, 2, 3, 4, 5, 6, 7, 8};
    r.active = 1;
    r.reachable = 1;
    r.name = "Health";
    r.address = 0x80001234;
    r.valueType = 7;
    r.textEncoding = 2;
    r.flags = 0x16;
    r.groupId = 9;
    r.backupSlot = -3;
    r.reserved = 0xDEADBEEF;

    const ConfirmedAdress l = roundTrip(r);
    EXPECT_EQ(l.bytes->size(), 3u);
    EXPECT_EQ(std::memcmp(l.bytes->data(), "\x01\x02\x03", 3), 0);
    EXPECT_EQ(l.value, r.value);
    EXPECT_EQ(l.active, 1);
    // Stored with reachable set to 1, the record comes back with 0, the value of a fresh record.
    EXPECT_EQ(l.reachable, 0);
    EXPECT_EQ(l.name, "Health");
    EXPECT_EQ(l.address, r.address);
    EXPECT_EQ(l.valueType, 7);
    EXPECT_EQ(l.textEncoding, 2);
    EXPECT_EQ(l.flags, 0x16u);
    EXPECT_EQ(l.kind(), EntryKind::Swap);
    EXPECT_EQ(l.groupRole(), GroupRole::Head);
    EXPECT_TRUE(l.indirect());
    EXPECT_EQ(l.groupId, 9u);
    EXPECT_EQ(l.backupSlot, -3);
    EXPECT_EQ(l.reserved, 0xDEADBEEFu);
}

TEST(ConfirmedAdress, AZeroByteCountIsFollowedByTheAddressAndKeepsTheBlock) {
    ConfirmedAdress empty;
    empty.address = 0x11223344;
    ArchiveWriter w;
    empty.Serialize(w);
    const auto bytes = w.take();
    // An assertion that stops the test, since the next line indexes into the bytes. The count
    // fills bytes 0 to 3, so byte 4 is the low byte of 0x11223344 in little-endian order, 0x44.
    ASSERT_EQ(bytes.size(), kMinStoredRecordBytes);
    EXPECT_EQ(bytes[4], std::byte{0x44}); // the address follows the count directly

    MemorySource source(bytes);
    const auto codePage = codePageFor(1251);
    ArchiveReader reader(source, *codePage);
    ConfirmedAdress loaded;
    const ByteBlock* before = loaded.bytes.get();
    loaded.Serialize(reader);
    EXPECT_EQ(loaded.bytes.get(), before);
    EXPECT_EQ(loaded.address, 0x11223344u);
}

TEST(ConfirmedAdress, AByteCountBeyondTheDataIsRefusedBeforeAllocating) {
    ArchiveWriter w;
    w.writeU32(0xFFFFFFF0u); // about 4 GiB of value bytes, with nothing after it
    const auto bytes = w.take();
    MemorySource source(bytes);
    const auto codePage = codePageFor(1251);
    ArchiveReader reader(source, *codePage);
    ConfirmedAdress r;
    EXPECT_THROW(r.Serialize(reader), ArchiveError);
    // The refused load leaves the record with its empty block.
    EXPECT_EQ(r.bytes->size(), 0u);
}
