/*
 * Serializes a signature, version, info strings and records into archive bytes in that order, so a
 * test can alter one field and keep the defaults for the rest.
 */
#pragma once

#include "model/ArchiveWriter.h"
#include "model/ConfirmedAdress.h"
#include "model/InfoStrings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Builds trainer archives for tests.
struct ArchiveBuilder {
    std::string signature = "KestrelVantageTrainer";
    int32_t version = 1;
    InfoStrings info;
    std::vector<ConfirmedAdress> records;
    std::optional<int32_t> countOverride;

    [[nodiscard]] std::vector<std::byte> build() const {
        ArchiveWriter w;
        w.writeString(signature);
        w.writeI32(version);
        for (const std::string* s : {&info.trainerTitle, &info.trainerComment, &info.targetProgram,
                                     &info.trainerVersion, &info.authorDate, &info.authorEmail,
                                     &info.authorLocation, &info.authorName, &info.authorSystem}) {
            w.writeString(*s);
        }
        // An override replaces only the number written, not the records: 5 with two records
        // announces more than follow.
        w.writeI32(countOverride.value_or(static_cast<int32_t>(records.size())));
        for (const auto& r : records) {
            r.Serialize(w);
        }
        return w.take();
    }
};

// A record of the given kind and group role.
inline ConfirmedAdress makeRecord(EntryKind kind, GroupRole role, uint32_t groupId = 0, std::string name = {}) {
    ConfirmedAdress r;
    // The role starts at bit 2, so a kind must stay below 4 or it would spill into the role: kind
    // 1 with role 2 gives 1 | 8 = 9.
    r.flags = static_cast<uint32_t>(kind) | static_cast<uint32_t>(role) << 2;
    r.groupId = groupId;
    r.name = std::move(name);
    return r;
}
