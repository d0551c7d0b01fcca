#include "trainer-pack/script/ScriptTranslator.h"

#include "trainer-pack/script/ScriptPatterns.h"
#include "trainer-pack/script/Translator.h"

#include <utility>

namespace script_translation {

TranslatedScript Translator::run(const ScriptSections& sections) {
    for (const ScriptLine& line : sections.enable) {
        if (forThisArchitecture(line)) {
            enableLine(line);
        }
    }
    for (const ScriptLine& line : sections.disable) {
        if (forThisArchitecture(line)) {
            disableLine(line);
        }
    }
    endRestore();
    for (const auto& [at, bytes] : asserted_) {
        known_.add(at, bytes);
    }
    for (const auto& [lower, scan] : scans_) {
        known_.addPattern(scan);
    }
    // Bytes assembled from the original instructions' text come last: the
    // game's encoding may differ from ours, so they only fill what nothing else tells.
    for (const auto& [at, bytes] : assembledRestores_) {
        known_.addTentative(at, bytes);
    }
    TranslatedScript out;
    classifyRegistered(out);
    if (allocations_.empty()) {
        patches(out);
    } else {
        injection(out);
    }
    keepPatternsFindable(out);
    out.foreign = std::move(foreignUsed_);
    return out;
}

} // namespace script_translation

std::variant<TranslatedScript, std::string> translateScript(std::string_view script, const ScriptContext& context) {
    auto sections = splitScript(script);
    if (auto* why = std::get_if<std::string>(&sections)) {
        return std::move(*why);
    }
    try {
        return script_translation::Translator(context).run(std::get<ScriptSections>(sections));
    } catch (const script_translation::Failure& f) {
        return f.why;
    } catch (const StatementFailure& f) {
        return f.why;
    }
}
