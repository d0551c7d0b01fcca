#pragma once

#include "process/SystemQuery.h"

// GetVersionExA with the kernel's own version numbers, and the ANSI registry calls.
class Win32SystemQuery final : public SystemQuery {
public:
    [[nodiscard]] bool queryVersion(VersionRecordKind kind, VersionRecord& record) override;
    [[nodiscard]] std::optional<std::string> machineString(std::string_view keyPath, std::string_view valueName,
                                                           uint32_t bufferBytes) override;
};
