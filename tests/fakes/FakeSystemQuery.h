#pragma once

#include "process/SystemQuery.h"

#include <optional>
#include <string>
#include <vector>

// Answers the version queries and the registry read with what the test set;
// records every call.
class FakeSystemQuery final : public SystemQuery {
public:
    std::optional<VersionRecord> extended; // none: the extended query fails
    std::optional<VersionRecord> basic;    // none: the basic query fails
    std::optional<std::string> productType;
    std::vector<std::string> calls;

    bool queryVersion(VersionRecordKind kind, VersionRecord& record) override {
        const bool isExtended = kind == VersionRecordKind::Extended;
        calls.push_back(isExtended ? "GetVersionExA 156" : "GetVersionExA 148");
        const std::optional<VersionRecord>& answer = isExtended ? extended : basic;
        if (answer) {
            record = *answer;
        }
        return answer.has_value();
    }
    std::optional<std::string> machineString(std::string_view keyPath, std::string_view valueName,
                                             uint32_t bufferBytes) override {
        calls.push_back("HKLM\\" + std::string(keyPath) + " " + std::string(valueName) + " " +
                        std::to_string(bufferBytes));
        return productType;
    }
};
