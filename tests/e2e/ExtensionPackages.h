#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// A trainer whose entries may name their place by an address expression
// ("[[game.exe+1000]+10]+8"): the archive with address 0 for such entries and
// the trainer extension that holds the expressions, keyed by entry key.
struct ExpressionTrainer {
    std::vector<std::byte> archive;
    std::vector<std::byte> extension; // empty when no entry has an expression
};

// Splits a description (UTF-8 JSON, as trainer-pack reads it) whose
// "address" fields may hold expressions into archive and extension. Empty
// archive, with `error` set, when the description or an expression is refused.
[[nodiscard]] ExpressionTrainer expressionTrainerFor(std::string_view json, std::string& error);

enum class ExtensionListed : bool { No, Yes };

// The runtime with the archive as package entry 0 and the extension after it.
// With ExtensionListed::No the extension's bytes are there but the package's
// directory lists the archive alone, as if the extension had been taken out.
[[nodiscard]] std::vector<std::byte> packagedExpressionTrainer(std::span<const std::byte> runtime,
                                                               const ExpressionTrainer& trainer,
                                                               ExtensionListed listed = ExtensionListed::Yes);

} // namespace e2e
