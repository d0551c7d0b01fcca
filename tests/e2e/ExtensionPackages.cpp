/*
 * Builds trainer packages whose entries are placed by address expressions. expressionTrainerFor
 * parses the JSON, moves each expression into a TrainerExtension under its entry's key and makes
 * the archive from the description that remains. packagedExpressionTrainer then puts archive and
 * extension behind the runtime, in that order. A refused description or package entry gives an
 * empty result, so callers test for emptiness before they use it.
 */
#include "e2e/ExtensionPackages.h"

#include "e2e/TrainerPackages.h"
#include "model/AddressExpression.h"
#include "model/PackageWriter.h"
#include "model/TrainerExtension.h"

#include <nlohmann/json.hpp>

#include <variant>

namespace e2e {

namespace {

// The name trainer-pack gives package entry 0.
constexpr std::string_view kArchiveEntry = "trainer.dat";

// What the archive's own address field takes: a number, or 0x and hexadecimal digits.
bool isArchiveAddress(const nlohmann::json& address) {
    // Whatever is not a string stays in the description for archiveFor to judge, and get_ref below
    // meets strings only.
    if (!address.is_string()) {
        return true;
    }
    const std::string& text = address.get_ref<const std::string&>();
    // At least one digit must follow the prefix: 0x1F passes, while 0x alone or 1F without the
    // prefix is treated as an expression.
    return text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X")) &&
           text.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos;
}

std::vector<std::byte> bytesOf(std::string_view text) {
    const auto* begin = reinterpret_cast<const std::byte*>(text.data());
    return {begin, begin + text.size()};
}

} // namespace

ExpressionTrainer expressionTrainerFor(std::string_view json, std::string& error) {
    // Parsing throws nothing and allows comments in the JSON; a syntax error shows only as a
    // discarded value.
    nlohmann::json description = nlohmann::json::parse(json, nullptr, false, true);
    if (description.is_discarded() || !description.contains("entries") || !description["entries"].is_array()) {
        error = "the description is not a JSON object with entries";
        return {};
    }
    TrainerExtension extension;
    uint32_t key = 0;
    for (nlohmann::json& entry : description["entries"]) {
        // Keys start at 1 and skipped entries use one up too: if only the third entry has an
        // expression, its key is 3.
        ++key;
        if (!entry.is_object() || !entry.contains("address") || isArchiveAddress(entry["address"])) {
            continue;
        }
        const std::string text = entry["address"].get<std::string>();
        auto parsed = parseAddressExpression(text);
        if (const auto* fault = std::get_if<AddressSyntaxError>(&parsed)) {
            error = "entry " + std::to_string(key) + " address column " + std::to_string(fault->column) + ": " +
                    fault->message;
            return {};
        }
        extension.entries[key] = EntryExtension{text, std::get<AddressExpression>(std::move(parsed)), std::nullopt};
        // An older runtime must never write to a stale place.
        entry["address"] = 0;
    }
    ExpressionTrainer trainer;
    trainer.archive = archiveFor(description.dump(), error);
    if (!extension.entries.empty()) {
        trainer.extension = bytesOf(writeTrainerExtension(extension));
    }
    return trainer;
}

std::vector<std::byte> packagedExpressionTrainer(std::span<const std::byte> runtime, const ExpressionTrainer& trainer,
                                                 ExtensionListed listed) {
    PackageWriter writer(runtime);
    if (writer.add(kArchiveEntry, trainer.archive) != PackageWriter::AddResult::Added) {
        return {};
    }
    if (trainer.extension.empty()) {
        return writer.finish();
    }
    if (writer.add(kTrainerExtensionEntryName, trainer.extension) != PackageWriter::AddResult::Added) {
        return {};
    }
    if (listed == ExtensionListed::Yes) {
        return writer.finish();
    }
    std::vector<std::byte> package(runtime.begin(), runtime.end());
    package.insert(package.end(), trainer.archive.begin(), trainer.archive.end());
    package.insert(package.end(), trainer.extension.begin(), trainer.extension.end());
    // The archive was added first, so first(1) is its record alone. The bytes above are joined in
    // the order in which writer received them, because this record was made for that order.
    PackageWriter::appendTrailer(package, std::span(writer.records()).first(1));
    return package;
}

} // namespace e2e
