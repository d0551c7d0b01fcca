// Any text as an injection's assembly, for 32- or 64-bit code by the first
// byte: trainer-pack either assembles it into an injection that the runtime's
// loader takes, or names the line and the column of each problem; it never
// crashes, and never hangs on a long line.
#include "model/TrainerExtension.h"
#include "trainer-pack/assembly/AssemblyText.h"
#include "trainer-pack/assembly/InjectionAssembler.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint8_t bits = (data[0] & 1) != 0 ? 64 : 32;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    InjectionSource source;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        source.code.emplace_back(text.substr(start, end - start));
        (void)parseAssemblyLine(source.code.back());
        start = end + 1;
    }
    InjectionSiteSource site;
    site.addressText = "game.exe+10";
    site.address = std::get<AddressExpression>(parseAddressExpression(site.addressText));
    site.original.assign(8, 0x90);
    site.returnName = "return";
    source.sites.push_back(site);
    const auto result = assembleInjection(source, bits, {"other"});
    if (const auto* errors = std::get_if<std::vector<AssemblyError>>(&result)) {
        for (const AssemblyError& e : *errors) {
            if (e.message.empty() || e.line > source.code.size()) {
                __builtin_trap(); // every problem says what and where
            }
        }
        return 0;
    }
    // The loader takes what the assembler makes (the symbol `other` declared by a second entry).
    TrainerExtension extension;
    extension.entries[1].injection = std::get<Injection>(result);
    Injection other;
    other.code = {0xC3};
    other.caveSize = 8;
    other.slots = {{"other", 0, 8}};
    other.sites.push_back({"game.exe+20", site.address, {0x90}, {0xC3}, {}});
    extension.entries[2].injection = other;
    const auto read = readTrainerExtension(writeTrainerExtension(extension));
    if (!std::holds_alternative<TrainerExtension>(read)) {
        __builtin_trap();
    }
    return 0;
}
