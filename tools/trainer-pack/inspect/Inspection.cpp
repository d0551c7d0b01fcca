#include "trainer-pack/inspect/Inspection.h"

#include "model/DisplayTexts.h"

#include "trainer-pack/description/InfoFields.h"
#include "trainer-pack/inspect/RecordingWindows.h"
#include "process/ExtensionApply.h"
#include "model/ArchiveReader.h"
#include "model/CodePage.h"
#include "model/Trainer.h"
#include "model/TrainerExtension.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

std::string oemToUtf8(std::string_view oem, const CodePage& codePage) {
    // The code page converts only towards OEM; invert that table.
    std::array<char, 256> toAnsi;
    toAnsi.fill('?');
    for (int b = 255; b >= 0; --b) {
        const char ansi = static_cast<char>(b);
        const auto o = static_cast<uint8_t>(codePage.ansiToOem(std::string_view(&ansi, 1))[0]);
        if (o != '?' || ansi == '?') {
            toAnsi[o] = ansi;
        }
    }
    std::string ansi(oem);
    for (char& c : ansi) {
        c = toAnsi[static_cast<uint8_t>(c)];
    }
    return codePage.ansiToUtf8(ansi);
}

std::string textValue(const std::vector<uint8_t>& bytes, uint8_t encoding, const CodePage& codePage) {
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    switch (static_cast<TextEncoding>(encoding)) {
    case TextEncoding::Ansi:
        return codePage.ansiToUtf8(raw);
    case TextEncoding::Utf16: {
        std::u16string units;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            units += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        }
        return codePage.ansiToUtf8(codePage.utf16ToAnsi(units));
    }
    case TextEncoding::Oem:
        return oemToUtf8(raw, codePage);
    }
    return {};
}

void describeValue(const ConfirmedAdress& record, InspectedEntry& out, const CodePage& codePage) {
    if (holdsBytes(record.valueType)) {
        const auto block = record.bytes->bytes();
        for (const std::byte b : block) {
            out.bytes.push_back(static_cast<uint8_t>(b));
        }
        if (record.valueType == static_cast<uint8_t>(ValueType::Text) && record.textEncoding <= 2) {
            out.text = textValue(out.bytes, record.textEncoding, codePage);
        }
        return;
    }
    const uint32_t width = inlineValueWidth(record.valueType);
    out.bytes.assign(record.value.begin(), record.value.begin() + width);
    const uint64_t v = littleEndian(record.value, width);
    switch (static_cast<ValueType>(record.valueType)) {
    case ValueType::Byte:
    case ValueType::Word:
    case ValueType::Dword:
        out.number = v;
        break;
    case ValueType::Qword:
        out.number = static_cast<int64_t>(v);
        break;
    case ValueType::Float:
        out.number = std::bit_cast<float>(static_cast<uint32_t>(v));
        break;
    case ValueType::Double:
        out.number = std::bit_cast<double>(v);
        break;
    default:
        break; // types 8 and up move no bytes
    }
}

const EntryExtension* extensionOf(const TrainerExtension& extension, uint32_t key) {
    const auto it = extension.entries.find(key);
    return it == extension.entries.end() ? nullptr : &it->second;
}

// Reads `document` and puts it into the loaded `trainer` as the runtime's start does.
std::optional<TrainerExtension> applyExtension(Trainer& trainer, std::string_view document,
                                               ExtensionInspection& out) {
    auto read = readTrainerExtension(document);
    if (auto* problem = std::get_if<std::string>(&read)) {
        out.problem = std::move(*problem);
        return std::nullopt;
    }
    auto& extension = std::get<TrainerExtension>(read);
    if (auto problem = applyTrainerExtension(trainer, extension)) {
        out.problem = std::move(*problem);
        return std::nullopt;
    }
    out.applied = true;
    for (const auto& [key, entry] : extension.entries) {
        out.addresses += entry.address ? 1 : 0;
        out.hotkeys += entry.hotkey ? 1 : 0;
        out.injections += entry.injection ? 1 : 0;
        out.freezes += entry.kind == ExtensionKind::Freeze ? 1 : 0;
        out.originals += entry.original ? 1 : 0;
        out.patches += entry.patches ? 1 : 0;
        out.bitFields += entry.bits ? 1 : 0;
        out.adds += entry.kind == ExtensionKind::Add ? 1 : 0;
        out.pointers += entry.valueType == ExtensionValueType::Pointer ? 1 : 0;
    }
    return std::move(extension);
}

} // namespace

Inspection inspectArchive(ByteSource& archive, const CodePage& codePage) {
    return inspectTrainer(archive, std::nullopt, codePage);
}

Inspection inspectTrainer(ByteSource& archive, std::optional<std::string_view> extensionDocument,
                          const CodePage& codePage) {
    RecordingRowList list;
    RecordingMessageBoxes boxes;
    Trainer trainer;
    trainer.list = &list;
    trainer.ownerWindow = &boxes;
    trainer.codePage = &codePage;
    ArchiveReader reader(archive, codePage);

    Inspection result;
    result.loaded = trainer.loadArchive(reader);
    for (const auto& box : boxes.boxes) {
        result.messages.push_back(box.caption + ": " + box.text);
    }
    for (const auto& row : list.rows) {
        result.rowKeys.push_back(row.key);
    }
    result.backupCount = trainer.backups.size();
    std::optional<TrainerExtension> extension;
    if (result.loaded && extensionDocument) {
        result.extension.emplace();
        extension = applyExtension(trainer, *extensionDocument, *result.extension);
        result.places = trainer.places;
    }
    // What the runtime shows: the extension's UTF-8 texts where it carries them.
    for (const auto member : kInfoFieldMembers) {
        result.info.*member = shownInfo(trainer, member);
    }
    for (int32_t k = 1; k <= trainer.entryCount; ++k) {
        const auto key = static_cast<uint32_t>(k);
        const ConfirmedAdress* record = trainer.entries.lookup(key);
        if (record == nullptr) {
            continue;
        }
        InspectedEntry e;
        e.key = key;
        e.name = shownName(trainer, key, record->name);
        e.kind = static_cast<uint8_t>(record->kind());
        e.groupRole = static_cast<uint8_t>(record->groupRole());
        e.indirect = record->indirect();
        e.flags = record->flags;
        e.groupId = record->groupId;
        e.address = record->address;
        e.valueType = record->valueType;
        e.textEncoding = record->textEncoding;
        e.active = record->active != 0;
        e.storedBackupSlot = record->backupSlot;
        e.reserved = record->reserved;
        describeValue(*record, e, codePage);
        // The model records which key each slot was given to; a slot number
        // stored in the archive alone names no slot.
        const auto slot = record->backupSlot;
        if (slot >= 0 && static_cast<size_t>(slot) < trainer.backupKeys.size() &&
            trainer.backupKeys[static_cast<size_t>(slot)] == key) {
            e.backupSlot = slot;
        }
        for (size_t r = 0; r < list.rows.size(); ++r) {
            if (list.rows[r].key == key) {
                e.row = static_cast<int>(r);
                break;
            }
        }
        e.place = record->place;
        if (const auto* more = extension ? extensionOf(*extension, key) : nullptr) {
            e.expressionText = more->addressText;
            e.expression = more->address;
            e.hotkey = more->hotkey;
            e.freeze = more->kind == ExtensionKind::Freeze;
            e.original = more->original;
            e.injection = more->injection;
            e.patches = more->patches;
            e.bits = more->bits;
            e.amount = more->amount;
            e.pointer = more->valueType == ExtensionValueType::Pointer;
        }
        result.entries.push_back(std::move(e));
    }
    return result;
}
