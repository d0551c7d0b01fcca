#include "trainer-pack/script/ScriptPatterns.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

void widenPattern(std::vector<AddressTerm>& terms, const std::string& key, const BytePattern& pattern) {
    for (AddressTerm& t : terms) {
        if (t.kind == AddressTerm::Kind::Pattern) {
            AddressTerm alone = t;
            alone.negative = false;
            if (formatAddressExpression(AddressExpression{{alone}}) == key) {
                t.pattern = pattern;
            }
        }
        widenPattern(t.inner, key, pattern);
    }
}

} // namespace

void keepPatternsFindable(TranslatedScript& out) {
    std::map<std::string, BytePattern> widened; // by the pattern term's text
    const auto cover = [&](const AddressExpression& at, size_t length) {
        const auto& t = at.terms;
        if (t.empty() || t[0].kind != AddressTerm::Kind::Pattern || t[0].negative || t.size() > 2 ||
            (t.size() == 2 && (t[1].kind != AddressTerm::Kind::Number || t[1].negative))) {
            return;
        }
        const std::string key = formatAddressExpression(AddressExpression{{t[0]}});
        BytePattern& pattern = widened.try_emplace(key, t[0].pattern).first->second;
        const uint64_t from = t.size() == 2 ? t[1].number : 0;
        // Past the pattern's end nothing is covered (and `from` may be far beyond it).
        for (uint64_t i = from; i < from + length && i < pattern.fixed.size(); ++i) {
            pattern.fixed[static_cast<size_t>(i)] = 0;
            pattern.bytes[static_cast<size_t>(i)] = 0;
        }
    };
    for (const ScriptSite& site : out.sites) {
        cover(site.address, site.original.size());
    }
    for (const ScriptPatch& patch : out.patches) {
        cover(patch.address, patch.bytes.size());
    }
    for (const auto& entry : widened) {
        const BytePattern& pattern = entry.second;
        if (static_cast<size_t>(std::ranges::count(pattern.fixed, uint8_t{1})) < kPatternFixedBytes) {
            continue;
        }
        const auto replace = [&](AddressExpression& at) { widenPattern(at.terms, entry.first, pattern); };
        for (ScriptSite& site : out.sites) {
            replace(site.address);
        }
        for (ScriptPatch& patch : out.patches) {
            replace(patch.address);
        }
        for (auto& [name, at] : out.places) {
            replace(at);
        }
    }
}
