#include "app/ExtensionSetup.h"

#include "model/PackageReader.h"
#include "model/Trainer.h"
#include "model/TrainerExtension.h"
#include "process/ExtensionApply.h"

#include <string_view>
#include <vector>

ExtensionLoad loadTrainerExtension(Trainer& trainer, PackageReader& package) {
    const int32_t index = package.findEntry(kTrainerExtensionEntryName);
    if (index < 0) {
        return {};
    }
    std::vector<std::byte> bytes;
    const PackageStatus status = package.readOwnEntry(index, kMaxTrainerExtensionBytes, bytes);
    if (status != PackageOk) {
        return {ExtensionOutcome::Rejected, "the package entry cannot be read (status " +
                                                std::to_string(static_cast<int>(status)) + ")"};
    }
    const auto read =
        readTrainerExtension(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (const auto* problem = std::get_if<std::string>(&read)) {
        return {ExtensionOutcome::Rejected, *problem};
    }
    if (auto problem = applyTrainerExtension(trainer, std::get<TrainerExtension>(read))) {
        return {ExtensionOutcome::Rejected, std::move(*problem)};
    }
    return {ExtensionOutcome::Applied, {}};
}
