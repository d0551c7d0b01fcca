// Any text as a cheat table's assembler script, for 32- or 64-bit code by the
// first byte (odd: 64-bit): the translator carries it or says why not, and
// never crashes or hangs. What it carries is whole: every patch and site has
// its original bytes, a patch as many as it writes; and what it gives the
// assembler is assembled or refused with a message, as build would.
#include "trainer-pack/assembly/InjectionAssembler.h"
#include "trainer-pack/script/ScriptCommands.h"
#include "trainer-pack/script/ScriptTranslator.h"
#include "trainer-pack/import/TableScripts.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint8_t bits = (data[0] & 1) != 0 ? 64 : 32;
    const std::string_view script(reinterpret_cast<const char*>(data + 1), size - 1);
    static const std::map<std::string, std::string> symbols = {{"base", "game.exe+1000"}, {"self", "self"}};
    static const std::map<std::string, std::string> others = {{"other", "other"}};
    (void)registeredNames(script);
    const auto result = translateScript(script, {bits, &symbols, &others});
    if (const auto* why = std::get_if<std::string>(&result)) {
        if (why->empty()) {
            __builtin_trap(); // a script left out always says why
        }
        return 0;
    }
    const TranslatedScript& translated = std::get<TranslatedScript>(result);
    for (const ScriptPatch& patch : translated.patches) {
        if (patch.bytes.empty() || patch.bytes.size() != patch.original.size()) {
            __builtin_trap();
        }
    }
    if (translated.sites.empty()) {
        return 0;
    }
    if (translated.cave.size() != translated.caveLines.size()) {
        __builtin_trap();
    }
    for (const ScriptSite& site : translated.sites) {
        if (site.original.empty() || site.jumpTo.has_value() == site.code.has_value()) {
            __builtin_trap();
        }
    }
    const auto assembled = assembleInjection(injectionSourceOf(translated), bits, {"other"});
    if (const auto* errors = std::get_if<std::vector<AssemblyError>>(&assembled); errors != nullptr && errors->empty()) {
        __builtin_trap(); // refused without a reason
    }
    return 0;
}
