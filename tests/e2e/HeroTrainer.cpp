#include "e2e/HeroTrainer.h"

#include "demogame/DemoGameLayout.h"
#include "e2e/TrainerSession.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace e2e {

// Upper-case digits without prefix or padding: 4096 becomes 1000. A 64-bit value needs at most 16
// digits, which fit with the terminator.
std::string hex(uint64_t value) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%llX", static_cast<unsigned long long>(value));
    return digits;
}

nlohmann::json godModeEntry() {
    using namespace demogame;
    const std::string game(kGameName);
    return {{"name", "Бессмертие"},
            {"kind", "Injection"},
            {"injection",
             {{"sites", {{{"address", "aob(" + game + ", " + kHurtPattern + ")+" + hex(kHurtSiteOffset)},
                          {"original", "83 69 08 02 8B 41 08"}}}},
              {"code",
               {"  mov qword ptr [hero], rcx", "  mov dword ptr [rcx+8], " + std::to_string(kHeroHealthStart),
                "  mov eax, dword ptr [rcx+8]", "  jmp return", "slot hero: dq 0"}}}}};
}

std::string heroTrainerDescription() {
    using namespace demogame;
    const std::string game(kGameName);
    // Each bracket pair reads a pointer: with offsets 0x1000 and 0x10 the text is
    // [[game+1000]+10], where game stands for kGameName. The bag adds a third read on top.
    const std::string hero = "[[" + game + "+" + hex(kWorldPointerOffset) + "]+" + hex(kWorldHeroOffset) + "]";
    const std::string bag = "[" + hero + "+" + hex(kHeroBagOffset) + "]";

    nlohmann::json entries = nlohmann::json::array();
    const auto add = [&](const char* name, const std::string& address, const char* kind, const char* valueType,
                         const std::string& value) {
        nlohmann::json entry = {{"name", name}, {"address", address}, {"valueType", valueType}, {"kind", kind}};
        // Without a value the key is left out altogether, as for the SetValue rows, whose value is
        // typed into the window.
        if (!value.empty()) {
            entry["value"] = value;
        }
        entries.push_back(std::move(entry));
    };
    // Tests address rows by index, so the order and number of these calls must agree with the
    // kHeroRow constants.
    add("Здоровье героя 999", hero + "+" + hex(kHeroHealthOffset), "Toggle", "Dword", "999");
    add("Золото героя", hero + "+" + hex(kHeroGoldOffset), "SetValue", "Dword", "");
    add("Самоцветы", bag + "+" + hex(kBagGemsOffset), "SetValue", "Dword", "");
    add("Герой не слабеет", "aob(" + game + ", " + kDrainPattern + ")+" + hex(kDrainSubOffset), "Swap", "ByteString",
        kDrainPatch);
    add("Банк", std::string(kBankModule) + "+" + hex(kBankBalanceOffset), "SetValue", "Dword", "");
    add("Нет модуля", "absent.dll+" + hex(kScratch), "SetValue", "Dword", "");
    // The 0x prefix makes this a plain archive address, so expressionTrainerFor leaves it out of
    // the extension.
    add("Деньги", "0x" + hex(kMoney), "SetValue", "Dword", "");
    add("Метка героя", hero + "+" + hex(kHeroSerialOffset), "Swap", "ByteString", "EFBEADDE");
    add("Банк 777", std::string(kBankModule) + "+" + hex(kBankBalanceOffset), "Toggle", "Dword", "777");

    const nlohmann::json description = {
        {"info", {{"trainerTitle", std::string(kTitle)}, {"targetProgram", game}, {"trainerComment", "Адреса выражениями"}}},
        {"entries", std::move(entries)}};
    return description.dump(2);
}

} // namespace e2e
