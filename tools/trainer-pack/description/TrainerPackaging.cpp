#include "trainer-pack/description/TrainerPackaging.h"

#include "trainer-pack/description/ArchiveAssembly.h"
#include "model/PackageWriter.h"

#include <algorithm>

TrainerPayloads assemblePayloads(const TrainerDescription& description) {
    TrainerPayloads payloads;
    payloads.archive = assembleArchive(description);
    const bool info = std::ranges::any_of(description.extension.info, [](const auto& text) { return text.has_value(); });
    if (!description.extension.entries.empty() || info) {
        payloads.extension = writeTrainerExtension(description.extension);
    }
    return payloads;
}

std::optional<std::vector<std::byte>> packagePayloads(std::span<const std::byte> front,
                                                      const TrainerPayloads& payloads) {
    PackageWriter writer(front);
    if (writer.add(kArchiveEntryName, payloads.archive) != PackageWriter::AddResult::Added) {
        return std::nullopt;
    }
    if (payloads.extension &&
        writer.add(kTrainerExtensionEntryName, std::as_bytes(std::span(*payloads.extension))) !=
            PackageWriter::AddResult::Added) {
        return std::nullopt;
    }
    return writer.finish();
}
