#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The two forms of the OS version record: the extended one carries the suite
// mask and the product type, which the basic one lacks.
enum class VersionRecordKind : uint8_t { Extended, Basic };

struct VersionRecord {
    static constexpr uint32_t kPlatformWindows = 1; // the 95/98/Me family
    static constexpr uint32_t kPlatformNt = 2;

    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 0;
    uint32_t platformId = 0;  // kPlatformWindows or kPlatformNt
    std::string servicePack{}; // up to 127 characters, ANSI
    uint16_t suiteMask = 0;   // extended record only
    uint8_t productType = 0;  // extended record only; 1 = workstation
};

// What the system description and the process walk ask of the OS. Each call
// reports the platform's answer as it is.
class SystemQuery {
public:
    virtual ~SystemQuery() = default;
    // Fills `record` in the given form; false (record untouched) when the OS cannot.
    [[nodiscard]] virtual bool queryVersion(VersionRecordKind kind, VersionRecord& record) = 0;
    // A string value under HKEY_LOCAL_MACHINE read into a buffer of `bufferBytes`;
    // none when the key cannot be opened or the value does not fit or cannot be read.
    [[nodiscard]] virtual std::optional<std::string> machineString(std::string_view keyPath,
                                                                   std::string_view valueName,
                                                                   uint32_t bufferBytes) = 0;
};
