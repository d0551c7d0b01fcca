#pragma once

#include "model/AddressExpression.h"
#include "process/ModuleNameFold.h"

#include <cstdint>
#include <map>
#include <span>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The address expressions of one trainer, ready to resolve: each expression
// becomes a short program of steps, and every module name, byte pattern and
// symbol gets one slot that an attached target resolves once for all expressions.
// Built at start and never changed, so every thread may read it.
class AddressPlaces {
public:
    struct Step {
        enum class Op : uint8_t {
            Open,       // a [ ] begins: start an inner sum
            AddNumber,  // value: the number
            AddModule,  // value: the module slot; its base
            AddPattern, // value: the pattern slot; its match
            AddSymbol,  // value: the symbol slot; its address
            Deref,      // a [ ] ends: read the pointer at the inner sum, add it to the outer one
            Index,      // value: the factor; a [ ] ends: read the value at the inner sum (0 too),
                        // add it times the factor to the outer sum
        };
        Op op;
        bool negative; // subtract instead of add
        uint64_t value;
    };
    struct Pattern {
        uint32_t module; // the module slot whose image is searched, or kWholeProcessSlot
        BytePattern bytes;
    };
    // A pattern's module for aob(*, ...): every readable region of the process is searched.
    static constexpr uint32_t kWholeProcessSlot = UINT32_MAX;

    // Place i + 1 is expressions[i]; place 0 means an entry's own fixed address.
    explicit AddressPlaces(std::vector<AddressExpression> expressions);

    [[nodiscard]] size_t size() const { return expressions_.size(); }
    [[nodiscard]] const AddressExpression& expression(uint32_t place) const { return expressions_[place - 1]; }
    [[nodiscard]] std::span<const Step> program(uint32_t place) const;

    // Module names folded to one case (foldModuleName), one slot each.
    [[nodiscard]] const std::vector<std::string>& modules() const { return modules_; }
    [[nodiscard]] const std::vector<Pattern>& patterns() const { return patterns_; }
    // Symbol names as written (symbols compare exactly), one slot each.
    [[nodiscard]] const std::vector<std::string>& symbols() const { return symbols_; }

private:
    void compile(const std::vector<AddressTerm>& terms);
    uint32_t moduleSlot(const std::string& name);
    uint32_t patternSlot(uint32_t module, const BytePattern& bytes);
    // The slot of `name` among `names`, added when it has none.
    static uint32_t nameSlot(std::map<std::string, uint32_t, std::less<>>& slots, std::vector<std::string>& names,
                             std::string name);

    std::vector<AddressExpression> expressions_;
    std::vector<Step> steps_;
    std::vector<uint32_t> programStart_; // place i + 1 runs steps_[programStart_[i], programStart_[i + 1])
    std::vector<std::string> modules_;
    std::vector<Pattern> patterns_;
    std::vector<std::string> symbols_;
    std::map<std::string, uint32_t, std::less<>> moduleSlots_;
    std::map<std::string, uint32_t, std::less<>> patternSlots_;
    std::map<std::string, uint32_t, std::less<>> symbolSlots_;
};
