#include "trainer-pack/description/ArchiveAssembly.h"

#include "trainer-pack/description/InfoFields.h"
#include "model/ArchiveWriter.h"

#include <string_view>

namespace {

// What the runtime's loader checks first.
constexpr std::string_view kSignature = "KestrelVantageTrainer";
constexpr int32_t kFormatVersion = 1;

} // namespace

std::vector<std::byte> assembleArchive(const TrainerDescription& description) {
    ArchiveWriter writer;
    writer.writeString(kSignature);
    writer.writeI32(kFormatVersion);
    for (const auto member : kInfoFieldMembers) {
        writer.writeString(description.info.*member);
    }
    writer.writeI32(static_cast<int32_t>(description.entries.size()));
    for (const auto& record : description.entries) {
        record.Serialize(writer);
    }
    return writer.take();
}
