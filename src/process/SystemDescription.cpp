#include "model/Trainer.h"
#include "process/SystemQuery.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr uint8_t kWorkstation = 1;
constexpr uint16_t kSuiteEnterprise = 0x2;
constexpr uint16_t kSuiteDataCenter = 0x80;
constexpr uint16_t kSuitePersonal = 0x200;
constexpr uint16_t kSuiteBlade = 0x400;

constexpr std::string_view kProductOptionsKey = "SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
constexpr uint32_t kProductTypeBufferBytes = 80;

// The service pack text's second character marks the second releases of 95 and 98.
char releaseMark(const std::string& servicePack) { return servicePack.size() >= 2 ? servicePack[1] : '\0'; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string windows9xName(const VersionRecord& v) {
    if (v.majorVersion == 4 && v.minorVersion == 0) {
        const char mark = releaseMark(v.servicePack);
        return std::string("Microsoft Windows 95 ") + (mark == 'C' || mark == 'B' ? "OSR2" : "");
    }
    if (v.majorVersion == 4 && v.minorVersion == 10) {
        return std::string("Microsoft Windows 98 ") + (releaseMark(v.servicePack) == 'A' ? "SE " : "");
    }
    if (v.majorVersion == 4 && v.minorVersion == 90) {
        return "Microsoft Windows Millennium Edition ";
    }
    return {};
}

// The systems after XP, each named from its version and, where one version
// carries several systems, from the build it starts at; the last row that
// applies wins. The workstation name where the product type is 1, else the
// server's.
struct LaterProduct {
    uint32_t majorVersion;
    uint32_t minorVersion;
    uint32_t fromBuild;
    std::string_view workstation;
    std::string_view server;
};
constexpr LaterProduct kLaterProducts[] = {
    {5, 2, 0, "Microsoft Windows XP ", "Microsoft Windows Server 2003 "}, // XP x64 is a 5.2 workstation
    {6, 0, 0, "Microsoft Windows Vista ", "Microsoft Windows Server 2008 "},
    {6, 1, 0, "Microsoft Windows 7 ", "Microsoft Windows Server 2008 R2 "},
    {6, 2, 0, "Microsoft Windows 8 ", "Microsoft Windows Server 2012 "},
    {6, 3, 0, "Microsoft Windows 8.1 ", "Microsoft Windows Server 2012 R2 "},
    {10, 0, 0, "Microsoft Windows 10 ", "Microsoft Windows Server 2016 "},
    {10, 0, 17763, "Microsoft Windows 10 ", "Microsoft Windows Server 2019 "},
    {10, 0, 20348, "Microsoft Windows 10 ", "Microsoft Windows Server 2022 "},
    {10, 0, 22000, "Microsoft Windows 11 ", "Microsoft Windows Server 2022 "},
    {10, 0, 26100, "Microsoft Windows 11 ", "Microsoft Windows Server 2025 "},
};

std::string_view laterProductName(const VersionRecord& v) {
    std::string_view name;
    for (const LaterProduct& p : kLaterProducts) {
        if (p.majorVersion == v.majorVersion && p.minorVersion == v.minorVersion && v.buildNumber >= p.fromBuild) {
            name = v.productType == kWorkstation ? p.workstation : p.server;
        }
    }
    return name;
}

std::string_view ntProductName(const VersionRecord& v, bool extended) {
    if (v.majorVersion <= 4) {
        return "Microsoft Windows NT ";
    }
    if (v.majorVersion == 5 && v.minorVersion == 0) {
        return "Microsoft Windows 2000 ";
    }
    if (v.majorVersion == 5 && v.minorVersion == 1 && extended) {
        return v.productType == kWorkstation ? "Microsoft Windows XP " : "Microsoft Windows .NET ";
    }
    // Only the extended record tells a workstation from a server.
    return extended ? laterProductName(v) : std::string_view();
}

std::string_view extendedEdition(const VersionRecord& v) {
    if (v.productType == kWorkstation) {
        return (v.suiteMask & kSuitePersonal) != 0 ? "Home Edition " : "Professional ";
    }
    if ((v.suiteMask & kSuiteDataCenter) != 0) {
        return "DataCenter Server ";
    }
    if ((v.suiteMask & kSuiteEnterprise) != 0) {
        return v.majorVersion == 4 ? "Advanced Server " : "Enterprise Server ";
    }
    // Only a mask of exactly the blade bit names a web server.
    if (v.suiteMask == kSuiteBlade) {
        return "Web Server ";
    }
    return "Server ";
}

std::string_view registryEdition(SystemQuery& system) {
    const auto productType = system.machineString(kProductOptionsKey, "ProductType", kProductTypeBufferBytes);
    if (!productType) {
        return {};
    }
    if (equalsIgnoringCase(*productType, "WINNT")) {
        return "Professional ";
    }
    if (equalsIgnoringCase(*productType, "LANMANNT")) {
        return "Server ";
    }
    if (equalsIgnoringCase(*productType, "SERVERNT")) {
        return "Advanced Server ";
    }
    return {};
}

std::string ntVersionAndBuild(const VersionRecord& v) {
    const std::string build = std::to_string(v.buildNumber & 0xFFFFu);
    if (v.majorVersion <= 4) {
        return "version " + std::to_string(v.majorVersion) + "." + std::to_string(v.minorVersion) + " " +
               v.servicePack + " (Build " + build + ")\n";
    }
    return v.servicePack + " (Build " + build + ")";
}

} // namespace

std::string Trainer::describeSystem(SystemQuery& system) {
    VersionRecord version;
    bool extended = system.queryVersion(VersionRecordKind::Extended, version);
    if (!extended && !system.queryVersion(VersionRecordKind::Basic, version)) {
        return {};
    }
    if (version.platformId == VersionRecord::kPlatformWindows) {
        isNtFamily = 0;
        return windows9xName(version);
    }
    if (version.platformId != VersionRecord::kPlatformNt) {
        return {};
    }
    isNtFamily = 1;
    std::string text(ntProductName(version, extended));
    text += extended ? extendedEdition(version) : registryEdition(system);
    text += ntVersionAndBuild(version);
    return text;
}
