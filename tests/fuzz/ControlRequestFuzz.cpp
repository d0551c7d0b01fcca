// Any bytes as a line of the control socket: the reader gives a request or a
// reason, never crashes; a request it gives writes out and reads back the
// same; and the answer to the line is one line of JSON, whatever the request
// does to a trainer of two rows that is attached to no game.
#include "app/ControlRequest.h"
#include "app/TrainerControl.h"
#include "app/TrainerView.h"
#include "fakes/ArchiveBuilder.h"
#include "model/ArchiveReader.h"
#include "model/ByteSource.h"
#include "model/CodePage.h"
#include "model/JsonEvents.h"
#include "model/Trainer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <variant>

namespace {

// Accepts any document: the answer only has to be valid JSON.
class AnyJson final : public JsonEvents {
public:
    bool Null() override { return true; }
    bool Bool(bool) override { return true; }
    bool Int(int) override { return true; }
    bool Uint(unsigned) override { return true; }
    bool Int64(int64_t) override { return true; }
    bool Uint64(uint64_t) override { return true; }
    bool Double() override { return true; }
    bool String(const char*, unsigned, bool) override { return true; }
    bool Key(const char*, unsigned, bool) override { return true; }
    bool StartObject() override { return true; }
    bool EndObject(unsigned) override { return true; }
    bool StartArray() override { return true; }
    bool EndArray(unsigned) override { return true; }
};

struct TwoRows {
    TwoRows() {
        trainer.codePage = codePage.get();
        trainer.list = &view;
        trainer.valueBox = &view;
        trainer.statusLine = &view;
        ArchiveBuilder archive;
        ConfirmedAdress money = makeRecord(EntryKind::SetValue, GroupRole::Solo, 0, "Money");
        ConfirmedAdress health = makeRecord(EntryKind::Toggle, GroupRole::Solo, 0, "Health");
        archive.records = {money, health};
        const auto bytes = archive.build();
        MemorySource source(bytes);
        ArchiveReader reader(source, *codePage);
        (void)trainer.loadArchive(reader);
    }
    std::unique_ptr<CodePage> codePage = codePageFor(1251);
    TrainerView view{*codePage};
    Trainer trainer;
    TrainerControl control{trainer, view};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto read = readControlRequest(line);
    if (const auto* request = std::get_if<ControlRequest>(&read)) {
        const auto again = readControlRequest(writeControlRequest(*request));
        const auto* reread = std::get_if<ControlRequest>(&again);
        if (reread == nullptr || !(*reread == *request)) {
            __builtin_trap();
        }
    }
    static TwoRows rows;
    const std::string answer = rows.control.answer(line);
    AnyJson any;
    if (answer.find('\n') != std::string::npos || readJsonEvents(answer, any)) {
        __builtin_trap();
    }
    return 0;
}
