// The values real tables need, against the demo game's world: bits of its
// flags byte beside bits the game changes all the time, the count in the
// inventory slot the hero holds (an index term), adds to the hero's gold and
// energy, and a pointer-sized marker.
#include "demogame/DemoGameLayout.h"
#include "e2e/HeroSession.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <thread>
#include <vector>

namespace e2e {
namespace {

using namespace demogame;

enum ValueRow : int {
    kRowKey,       // Toggle of bit 0 of the world's flags, value 1
    kRowShield,    // Freeze of bits 4-6 of the world's flags
    kRowSlotCount, // SetValue, Dword: the held slot's count, through an index term
    kRowGoldUp,    // Add 1000 to the hero's gold
    kRowGoldDown,  // Add -100000 to the hero's gold: stops at 0
    kRowEnergyUp,  // Add 0.5 to the hero's energy
    kRowMarker,    // SetValue, Pointer: the world's marker
    kValueRowCount
};

std::string valuesTrainerDescription() {
    const std::string world = "[" + std::string(kGameName) + "+" + hex(kWorldPointerOffset) + "]";
    const std::string hero = "[" + world + "+" + hex(kWorldHeroOffset) + "]";
    const std::string flags = world + "+" + hex(kWorldFlagsOffset);
    const nlohmann::json entries = {
        {{"name", "Ключ"}, {"address", flags}, {"valueType", "Byte"}, {"bitStart", kFlagKeyBit}, {"bitLength", 1},
         {"value", "1"}, {"kind", "Toggle"}},
        {{"name", "Щит"}, {"address", flags}, {"valueType", "Byte"}, {"bitStart", kShieldBit},
         {"bitLength", kShieldBits}, {"kind", "Freeze"}},
        {{"name", "Предметы"},
         {"address", world + "+" + hex(kWorldSlotsOffset) + "+" + hex(kSlotBytes) + "*[" + world + "+" +
                         hex(kWorldSlotOffset) + "]"},
         {"valueType", "Dword"}, {"kind", "SetValue"}},
        {{"name", "Золото +1000"}, {"address", hero + "+" + hex(kHeroGoldOffset)}, {"valueType", "Dword"},
         {"amount", "1000"}, {"kind", "Add"}},
        {{"name", "Золото −100000"}, {"address", hero + "+" + hex(kHeroGoldOffset)}, {"valueType", "Dword"},
         {"amount", "-100000"}, {"kind", "Add"}},
        {{"name", "Энергия +0.5"}, {"address", hero + "+" + hex(kHeroEnergyOffset)}, {"valueType", "Float"},
         {"amount", "0.5"}, {"kind", "Add"}},
        {{"name", "Метка"}, {"address", world + "+" + hex(kWorldMarkerOffset)}, {"valueType", "Pointer"},
         {"kind", "SetValue"}},
    };
    const nlohmann::json description = {
        {"info", {{"trainerTitle", std::string(kTitle)}, {"targetProgram", std::string(kGameName)},
                  {"trainerComment", "Биты, ячейки, прибавки"}}},
        {"entries", entries}};
    return description.dump(2);
}

class ValuesTest : public HeroSession {
protected:
    void open() {
        ASSERT_NO_FATAL_FAILURE(openTrainerFor(valuesTrainerDescription(), kValueRowCount));
        ASSERT_TRUE(waitImages({kRowKey, kRowShield, kRowSlotCount, kRowGoldUp, kRowEnergyUp, kRowMarker}, kGreenTick));
    }
    [[nodiscard]] uint64_t world() const { return gameQword(kWorldAddress); }
    [[nodiscard]] uint8_t flags() const { return gameBytes(world() + kWorldFlagsOffset, 1)[0]; }
    [[nodiscard]] static unsigned shield(uint8_t flags) { return flags >> kShieldBit & ((1u << kShieldBits) - 1); }
    // The world's flags every 50 ms for `span`.
    [[nodiscard]] std::vector<uint8_t> sampleFlags(std::chrono::milliseconds span) const {
        std::vector<uint8_t> samples;
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            samples.push_back(flags());
            std::this_thread::sleep_for(50ms);
        }
        return samples;
    }
    [[nodiscard]] uint32_t slotCount(uint32_t slot) const {
        return gameDword(world() + kWorldSlotsOffset + slot * kSlotBytes + kSlotCountOffset);
    }
};

bool beats(const std::vector<uint8_t>& samples) {
    const auto on = [](uint8_t f) { return (f >> kHeartbeatBit & 1) != 0; };
    return std::ranges::any_of(samples, on) && !std::ranges::all_of(samples, on);
}

} // namespace

TEST_F(ValuesTest, BitFieldsKeepTheirBitsWhileTheGameChangesTheOthers) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(flags() >> kFlagKeyBit & 1, 0u);

    ASSERT_NO_FATAL_FAILURE(clickRow(kRowKey));
    EXPECT_EQ(waitState(kRowKey, kActive), kActive);
    pollFor(kPatience, [&] { return (flags() >> kFlagKeyBit & 1) != 0; });
    const auto keyed = sampleFlags(1200ms);
    EXPECT_TRUE(std::ranges::all_of(keyed, [](uint8_t f) { return (f >> kFlagKeyBit & 1) != 0; }));
    EXPECT_TRUE(std::ranges::all_of(keyed, [](uint8_t f) { return (f >> kFlagMapBit & 1) != 0; })) << "the map stays";
    EXPECT_TRUE(beats(keyed)) << "the game's heartbeat goes on beside the key";
    EXPECT_NE(shield(keyed.front()), shield(keyed.back())) << "and its shield goes on draining";

    // Frozen, the shield keeps the number it had: the game takes a point a
    // second, and the next pass (within 200 ms) puts it back. The game's bits
    // beside it go on.
    ASSERT_NO_FATAL_FAILURE(clickRow(kRowShield));
    EXPECT_EQ(waitState(kRowShield, kActive), kActive);
    const auto frozen = sampleFlags(2500ms);
    std::vector<unsigned> shields;
    for (const uint8_t f : frozen) {
        shields.push_back(shield(f));
    }
    const unsigned held = *std::ranges::max_element(shields, {}, [&](unsigned v) { return std::ranges::count(shields, v); });
    const unsigned below = held == 0 ? (1u << kShieldBits) - 1 : held - 1;
    EXPECT_TRUE(std::ranges::all_of(shields, [&](unsigned v) { return v == held || v == below; }))
        << "unkept, the shield would drain by two points or more";
    EXPECT_GE(std::ranges::count(shields, held) * 10, std::ssize(shields) * 6) << "and be put back at once";
    EXPECT_TRUE(beats(frozen));
    EXPECT_TRUE(std::ranges::all_of(frozen, [](uint8_t f) { return (f >> kFlagKeyBit & 1) != 0; }));

    ASSERT_NO_FATAL_FAILURE(clickRow(kRowShield));
    ASSERT_NO_FATAL_FAILURE(clickRow(kRowKey));
    EXPECT_EQ(waitState(kRowKey, ""), "");
    const auto free = sampleFlags(1500ms);
    EXPECT_NE(shield(free.front()), shield(free.back())) << "the shield drains again once it is off";
}

TEST_F(ValuesTest, AnIndexFollowsTheHeldSlotAddsStopAtZeroAndAPointerIsEightBytes) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(setRow(kRowSlotCount, "99"));
    EXPECT_EQ(waitGameDword(world() + kWorldSlotsOffset + kSlotStart * kSlotBytes, [](uint32_t v) { return v == 99; }),
              99u);
    ASSERT_NO_FATAL_FAILURE(pressGameKey(kKeyNextSlot));
    pollFor(kPatience, [&] { return gameQword(world() + kWorldSlotOffset) == kSlotStart + 1; });
    ASSERT_NO_FATAL_FAILURE(setRow(kRowSlotCount, "77"));
    EXPECT_EQ(waitGameDword(world() + kWorldSlotsOffset + (kSlotStart + 1) * kSlotBytes,
                            [](uint32_t v) { return v == 77; }),
              77u);
    EXPECT_EQ(slotCount(kSlotStart), 99u) << "the slot held before keeps its count";
    EXPECT_EQ(slotCount(kSlotStart + 2), 10u * (kSlotStart + 3)) << "the next is untouched";

    const uint64_t gold = hero() + kHeroGoldOffset;
    ASSERT_NO_FATAL_FAILURE(selectRow(kRowGoldUp));
    EXPECT_EQ(waitButtonCaption("Прибавить 1000"), "Прибавить 1000");
    ASSERT_NO_FATAL_FAILURE(clickSetValue());
    EXPECT_EQ(waitGameDword(gold, [](uint32_t v) { return v == kHeroGoldStart + 1000; }), kHeroGoldStart + 1000);
    ASSERT_NO_FATAL_FAILURE(clickSetValue());
    EXPECT_EQ(waitGameDword(gold, [](uint32_t v) { return v == kHeroGoldStart + 2000; }), kHeroGoldStart + 2000);
    ASSERT_NO_FATAL_FAILURE(selectRow(kRowGoldDown));
    EXPECT_EQ(waitButtonCaption("Отнять 100000"), "Отнять 100000");
    ASSERT_NO_FATAL_FAILURE(clickSetValue());
    EXPECT_EQ(waitGameDword(gold, [](uint32_t v) { return v == 0; }), 0u) << "3200 - 100000 stops at 0";
    ASSERT_NO_FATAL_FAILURE(clickRow(kRowEnergyUp));
    pollFor(kPatience, [&] { return gameFloat(hero() + kHeroEnergyOffset) == kHeroEnergyStart + 0.5f; });
    EXPECT_EQ(gameFloat(hero() + kHeroEnergyOffset), kHeroEnergyStart + 0.5f);
    EXPECT_EQ(rows()[kRowGoldUp].state, "") << "an add switches nothing on";

    ASSERT_NO_FATAL_FAILURE(setRow(kRowMarker, "7FF6A0001000"));
    pollFor(kPatience, [&] { return gameQword(world() + kWorldMarkerOffset) == 0x7FF6A0001000; });
    EXPECT_EQ(gameQword(world() + kWorldMarkerOffset), 0x7FF6A0001000u) << "all eight bytes of a 64-bit game's pointer";
}

} // namespace e2e
