#include "process/AddressPlaces.h"

AddressPlaces::AddressPlaces(std::vector<AddressExpression> expressions) : expressions_(std::move(expressions)) {
    programStart_.reserve(expressions_.size() + 1);
    for (const AddressExpression& e : expressions_) {
        programStart_.push_back(static_cast<uint32_t>(steps_.size()));
        compile(e.terms);
    }
    programStart_.push_back(static_cast<uint32_t>(steps_.size()));
}

std::span<const AddressPlaces::Step> AddressPlaces::program(uint32_t place) const {
    const uint32_t begin = programStart_[place - 1];
    const uint32_t end = programStart_[place];
    return std::span(steps_).subspan(begin, end - begin);
}

void AddressPlaces::compile(const std::vector<AddressTerm>& terms) {
    for (const AddressTerm& t : terms) {
        switch (t.kind) {
        case AddressTerm::Kind::Number:
            steps_.push_back({Step::Op::AddNumber, t.negative, t.number});
            break;
        case AddressTerm::Kind::Module:
            steps_.push_back({Step::Op::AddModule, t.negative, moduleSlot(t.module)});
            break;
        case AddressTerm::Kind::Pattern:
            steps_.push_back({Step::Op::AddPattern, t.negative,
                              patternSlot(t.module == kWholeProcess ? kWholeProcessSlot : moduleSlot(t.module),
                                          t.pattern)});
            break;
        case AddressTerm::Kind::Pointer:
            steps_.push_back({Step::Op::Open, false, 0});
            compile(t.inner);
            steps_.push_back(t.index ? Step{Step::Op::Index, t.negative, t.number} : Step{Step::Op::Deref, t.negative, 0});
            break;
        case AddressTerm::Kind::Symbol:
            steps_.push_back({Step::Op::AddSymbol, t.negative, nameSlot(symbolSlots_, symbols_, t.symbol)});
            break;
        }
    }
}

uint32_t AddressPlaces::nameSlot(std::map<std::string, uint32_t, std::less<>>& slots, std::vector<std::string>& names,
                                 std::string name) {
    const auto [it, added] = slots.try_emplace(name, static_cast<uint32_t>(names.size()));
    if (added) {
        names.push_back(std::move(name));
    }
    return it->second;
}

uint32_t AddressPlaces::moduleSlot(const std::string& name) {
    return nameSlot(moduleSlots_, modules_, foldModuleName(name));
}

uint32_t AddressPlaces::patternSlot(uint32_t module, const BytePattern& bytes) {
    // Trainers with thousands of patterns are thinkable: look slots up by a key, not by a walk.
    std::string key = std::to_string(module) + ':';
    key.append(bytes.bytes.begin(), bytes.bytes.end());
    key.append(bytes.fixed.begin(), bytes.fixed.end());
    const auto [it, added] = patternSlots_.try_emplace(std::move(key), static_cast<uint32_t>(patterns_.size()));
    if (added) {
        patterns_.push_back({module, bytes});
    }
    return it->second;
}

