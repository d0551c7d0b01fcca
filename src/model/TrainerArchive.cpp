// Trainer::loadArchive: the trainer archive into the model.
#include "model/ArchiveReader.h"
#include "model/Trainer.h"
#include "model/WindowServices.h"

#include <array>
#include <new>

namespace {

constexpr std::string_view kSignature = "KestrelVantageTrainer";
constexpr int32_t kFormatVersion = 1;

constexpr std::string_view kCaptionError = "Ошибка";
constexpr std::string_view kTextDamaged = "Внутренняя структура трейнера повреждена!";
constexpr std::string_view kTextWrongVersion = "База трейнера не подходит для этой структуры по версии";

} // namespace

bool Trainer::loadArchive(ArchiveReader& archive) {
    try {
        if (archive.readString() != kSignature) {
            showError(kTextDamaged, kCaptionError);
            return false;
        }
        if (archive.readI32() != kFormatVersion) {
            showError(kTextWrongVersion, kCaptionError);
            return false;
        }
        // Read all nine before storing any, so a damaged archive leaves them empty.
        InfoStrings read;
        for (std::string* s : {&read.trainerTitle, &read.trainerComment, &read.targetProgram,
                               &read.trainerVersion, &read.authorDate, &read.authorEmail,
                               &read.authorLocation, &read.authorName, &read.authorSystem}) {
            *s = archive.readString();
        }
        info = std::move(read);

        const int32_t count = archive.readI32();
        if (count > kMaxEntries) {
            throw ArchiveError("more entries than the trainer loads");
        }
        if (count > 0) {
            // Refuse a count the rest of the data cannot hold before reading any record.
            archive.requireRoomFor(static_cast<uint64_t>(count), kMinStoredRecordBytes);
            entries.reserve(static_cast<size_t>(count));
        }
        bool swapGroupOpen = false;
        int nextRow = 0;
        for (int32_t i = 0; i < count; ++i) {
            ConfirmedAdress record;
            record.Serialize(archive);

            bool giveSlot = false;
            switch (record.groupRole()) {
            case GroupRole::Solo:
                swapGroupOpen = false;
                giveSlot = record.kind() == EntryKind::Swap;
                break;
            case GroupRole::Head:
                swapGroupOpen = record.kind() == EntryKind::Swap;
                giveSlot = swapGroupOpen;
                break;
            case GroupRole::Member:
                giveSlot = swapGroupOpen;
                break;
            case GroupRole::Loose:
                break;
            }
            if (giveSlot) {
                // The slot is a copy of the record as stored (sharing its byte block);
                // only then does the record learn its slot and start switched off.
                const auto slot = static_cast<int32_t>(backups.size());
                backups.push_back(record);
                backupKeys.push_back(static_cast<uint32_t>(entryCount) + 1);
                record.backupSlot = slot;
                record.active = 0;
            } else if (record.kind() == EntryKind::Swap) {
                // A swap without a slot of its own cannot be switched off (its action
                // does nothing), so it must not start switched on and be enforced for ever.
                record.active = 0;
            }

            ++entryCount;
            const auto key = static_cast<uint32_t>(entryCount);
            const bool listed = record.groupRole() != GroupRole::Member;
            entries.at(key) = std::move(record);

            if (listed) {
                rowKeys.push_back(key);
                rowHotkeys.emplace_back();
                rowLastFired.push_back(0);
                if (list != nullptr) {
                    list->insertItem(nextRow, "???", key);
                }
                ++nextRow;
            }
        }
        return true;
    } catch (const ArchiveError&) {
        showError(kTextDamaged, kCaptionError);
        return false;
    } catch (const std::bad_alloc&) {
        // An archive too large for memory is refused like a damaged one.
        showError(kTextDamaged, kCaptionError);
        return false;
    }
}
