/*
 * Checks the text and the family flag that the trainer derives from the system's version answers.
 * Each table row loads up to three answers into a new fake: an extended record, a basic record and
 * a registry product type, where an absent one acts as a query that fails. The loop then compares
 * the text and the flag with the row. A second test reads the fake's call list, because the order
 * of the queries and the ones left out do not show in the text.
 */
#include "fakes/FakeSystemQuery.h"
#include "model/Trainer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Neither 0 nor 1, so a flag that was left alone can be told from one that was set either way.
constexpr uint8_t kUnchanged = 0xAA; // the flag's value before the call

struct Case {
    const char* name;
    // When present, this record alone decides the edition: its suite bits and product type
    // separate Home, Professional and the servers.
    std::optional<VersionRecord> extended;
    // Carries no usable suite or product type. A 5.1 or 10.0 system known only from here therefore
    // loses its product name and keeps just the edition, as in "Professional Service Pack 1 (Build
    // 2600)".
    std::optional<VersionRecord> basic;
    // Matters only for an NT system with a basic record: lanmannt gives Server, SERVERNT Advanced
    // Server and WinNT Professional. Another value, or none, leaves the edition out.
    std::optional<std::string> productType;
    // Spacing is part of the contract. An empty service pack still leaves its separator, hence two
    // spaces before "(Build", and the NT 4.0 texts end in a newline.
    const char* text;
    // Follows the platform id: 1 gives 0 and 2 gives 1, even where the text is empty or has no
    // product name. Other ids, or no record at all, leave the flag as it was.
    uint8_t isNtFamily;
};

// The defaults suit basic records, which have no suite or product fields of their own.
VersionRecord v(uint32_t major, uint32_t minor, uint32_t build, uint32_t platformId, const char* servicePack,
                uint16_t suiteMask = 0, uint8_t productType = 0) {
    return {major, minor, build, platformId, servicePack, suiteMask, productType};
}

// Several rows pin precedence and limits. With 0x80 and 0x2 both set, DataCenter wins over
// Enterprise. The web bit 0x400 counts only when it stands alone, so 0x400 | 0x10 is a plain
// Server. The build is cut to 16 bits: 0x12345 keeps 0x2345, which is 9029. Build 21999 is still
// Windows 10 and 22000 is 11. Build 26100 is Windows 11 with product type 1 but Server 2025 with
// 3, so the product type has to be looked at before the build. Product types 2 and 3 both count as
// servers.
const Case kCases[] = {
    // The 95/98/Me family answers only the basic query.
    {"95", {}, v(4, 0, 950, 1, " A"), {}, "Microsoft Windows 95 ", 0},
    {"95 OSR2 (B)", {}, v(4, 0, 1111, 1, " B"), {}, "Microsoft Windows 95 OSR2", 0},
    {"95 OSR2 (C)", {}, v(4, 0, 1212, 1, " C"), {}, "Microsoft Windows 95 OSR2", 0},
    {"98", {}, v(4, 10, 1998, 1, " "), {}, "Microsoft Windows 98 ", 0},
    {"98 SE", {}, v(4, 10, 2222, 1, " A "), {}, "Microsoft Windows 98 SE ", 0},
    {"98 with an empty service pack text", {}, v(4, 10, 1998, 1, ""), {}, "Microsoft Windows 98 ", 0},
    {"Me", {}, v(4, 90, 3000, 1, " "), {}, "Microsoft Windows Millennium Edition ", 0},
    {"4.50", {}, v(4, 50, 1, 1, ""), {}, "", 0},

    // NT 4.0 before SP6 has only the basic record: the edition comes from the registry.
    {"NT 4 lanmannt", {}, v(4, 0, 1381, 2, "Service Pack 5"), "lanmannt",
     "Microsoft Windows NT Server version 4.0 Service Pack 5 (Build 1381)\n", 1},
    {"NT 4 WinNT", {}, v(4, 0, 1381, 2, "Service Pack 5"), "WinNT",
     "Microsoft Windows NT Professional version 4.0 Service Pack 5 (Build 1381)\n", 1},
    {"NT 4 ServerNT", {}, v(4, 0, 1381, 2, "Service Pack 5"), "SERVERNT",
     "Microsoft Windows NT Advanced Server version 4.0 Service Pack 5 (Build 1381)\n", 1},
    {"NT 4 other product type", {}, v(4, 0, 1381, 2, ""), "WINNT2", "Microsoft Windows NT version 4.0  (Build 1381)\n",
     1},
    {"NT 4 registry unreadable", {}, v(4, 0, 1381, 2, "Service Pack 3"), {},
     "Microsoft Windows NT version 4.0 Service Pack 3 (Build 1381)\n", 1},
    {"NT 4 SP6 enterprise", v(4, 0, 1381, 2, "Service Pack 6", 0x2, 3), {}, {},
     "Microsoft Windows NT Advanced Server version 4.0 Service Pack 6 (Build 1381)\n", 1},

    {"2000 Professional", v(5, 0, 2195, 2, "Service Pack 4", 0, 1), {}, {},
     "Microsoft Windows 2000 Professional Service Pack 4 (Build 2195)", 1},
    {"2000 enterprise bit", v(5, 0, 2195, 2, "", 0x2, 3), {}, {},
     "Microsoft Windows 2000 Enterprise Server  (Build 2195)", 1},
    {"2000 DataCenter", v(5, 0, 2195, 2, "", 0x80 | 0x2, 3), {}, {}, "Microsoft Windows 2000 DataCenter Server  (Build 2195)",
     1},
    {"XP Home", v(5, 1, 2600, 2, "Service Pack 2", 0x200 | 0x100, 1), {}, {},
     "Microsoft Windows XP Home Edition Service Pack 2 (Build 2600)", 1},
    {"XP Professional", v(5, 1, 2600, 2, "Service Pack 3", 0x100, 1), {}, {},
     "Microsoft Windows XP Professional Service Pack 3 (Build 2600)", 1},
    {"5.1 server", v(5, 1, 2600, 2, "", 0, 3), {}, {}, "Microsoft Windows .NET Server  (Build 2600)", 1},
    {"5.1 basic record only", {}, v(5, 1, 2600, 2, "Service Pack 1"), "WinNT", "Professional Service Pack 1 (Build 2600)",
     1},
    {"web server", v(5, 2, 3790, 2, "", 0x400, 3), {}, {}, "Microsoft Windows Server 2003 Web Server  (Build 3790)", 1},
    {"blade bit with another bit", v(5, 2, 3790, 2, "", 0x400 | 0x10, 2), {}, {},
     "Microsoft Windows Server 2003 Server  (Build 3790)", 1},
    {"build shown in 16 bits", v(5, 2, 0x12345, 2, "", 0, 3), {}, {}, "Microsoft Windows Server 2003 Server  (Build 9029)",
     1},
    {"XP x64", v(5, 2, 3790, 2, "Service Pack 2", 0x100, 1), {}, {},
     "Microsoft Windows XP Professional Service Pack 2 (Build 3790)", 1},

    // The systems after XP: one name for the workstation, one for the server.
    {"Vista Home", v(6, 0, 6002, 2, "Service Pack 2", 0x200 | 0x100, 1), {}, {},
     "Microsoft Windows Vista Home Edition Service Pack 2 (Build 6002)", 1},
    {"Server 2008", v(6, 0, 6001, 2, "Service Pack 1", 0x2, 3), {}, {},
     "Microsoft Windows Server 2008 Enterprise Server Service Pack 1 (Build 6001)", 1},
    {"7, as Wine reports it", v(6, 1, 7601, 2, "Service Pack 1", 0x100, 1), {}, {},
     "Microsoft Windows 7 Professional Service Pack 1 (Build 7601)", 1},
    {"Server 2008 R2", v(6, 1, 7601, 2, "Service Pack 1", 0x80 | 0x2, 3), {}, {},
     "Microsoft Windows Server 2008 R2 DataCenter Server Service Pack 1 (Build 7601)", 1},
    {"8, or a later system to a program that declares none", v(6, 2, 9200, 2, "", 0x100, 1), {}, {},
     "Microsoft Windows 8 Professional  (Build 9200)", 1},
    {"Server 2012", v(6, 2, 9200, 2, "", 0, 3), {}, {}, "Microsoft Windows Server 2012 Server  (Build 9200)", 1},
    {"8.1", v(6, 3, 9600, 2, "", 0x100, 1), {}, {}, "Microsoft Windows 8.1 Professional  (Build 9600)", 1},
    {"Server 2012 R2", v(6, 3, 9600, 2, "", 0x400, 3), {}, {},
     "Microsoft Windows Server 2012 R2 Web Server  (Build 9600)", 1},
    {"10 Home", v(10, 0, 19045, 2, "", 0x200 | 0x100, 1), {}, {}, "Microsoft Windows 10 Home Edition  (Build 19045)", 1},
    {"10, the last build before 11", v(10, 0, 21999, 2, "", 0x100, 1), {}, {},
     "Microsoft Windows 10 Professional  (Build 21999)", 1},
    {"11 from build 22000", v(10, 0, 22000, 2, "", 0x100, 1), {}, {}, "Microsoft Windows 11 Professional  (Build 22000)",
     1},
    {"11 24H2", v(10, 0, 26100, 2, "", 0x200 | 0x100, 1), {}, {}, "Microsoft Windows 11 Home Edition  (Build 26100)", 1},
    {"Server 2016", v(10, 0, 14393, 2, "", 0, 3), {}, {}, "Microsoft Windows Server 2016 Server  (Build 14393)", 1},
    {"Server 2019, a domain controller", v(10, 0, 17763, 2, "", 0, 2), {}, {},
     "Microsoft Windows Server 2019 Server  (Build 17763)", 1},
    {"Server 2022", v(10, 0, 20348, 2, "", 0x80, 3), {}, {},
     "Microsoft Windows Server 2022 DataCenter Server  (Build 20348)", 1},
    {"Server 2025", v(10, 0, 26100, 2, "", 0, 3), {}, {}, "Microsoft Windows Server 2025 Server  (Build 26100)", 1},
    {"10 with the basic record only: workstation or server unknown", {}, v(10, 0, 19045, 2, ""), "WinNT",
     "Professional  (Build 19045)", 1},
    {"a version after 10.0", v(11, 0, 30000, 2, "", 0x100, 1), {}, {}, "Professional  (Build 30000)", 1},

    {"platform id 0", v(5, 1, 2600, 0, ""), {}, {}, "", kUnchanged},
    {"no version at all", {}, {}, {}, "", kUnchanged},
};

} // namespace

// The row name is added to each failure, since all rows run through the same two checks.
TEST(SystemDescriptionTest, DescribesEachSystemAndSetsTheFamily) {
    for (const Case& c : kCases) {
        // Fake and trainer are new for each row, so no answer or flag carries over from the row
        // before.
        FakeSystemQuery system;
        system.extended = c.extended;
        system.basic = c.basic;
        system.productType = c.productType;
        Trainer trainer;
        // Has to be set before the call, or the rows that expect no change would only be checking
        // the trainer's initial value.
        trainer.isNtFamily = kUnchanged;
        EXPECT_EQ(trainer.describeSystem(system), c.text) << c.name;
        // Read after the text check on purpose: describing the system is what sets the flag.
        EXPECT_EQ(trainer.isNtFamily.load(), c.isNtFamily) << c.name;
    }
}

TEST(SystemDescriptionTest, AsksTheExtendedRecordFirstAndTheRegistryOnlyForABasicNtRecord) {
    FakeSystemQuery system;
    // With no extended record the first query fails, which forces the fall-back to the basic one.
    system.basic = v(4, 0, 1381, 2, "");
    Trainer trainer;
    static_cast<void>(trainer.describeSystem(system));
    // The numbers after GetVersionExA are the sizes of the two structures: 156 bytes with the
    // suite and product fields, 148 without them. The registry comes last, once the basic record
    // has shown an NT system.
    EXPECT_EQ(system.calls, (std::vector<std::string>{
                                "GetVersionExA 156",
                                "GetVersionExA 148",
                                "HKLM\\SYSTEM\\CurrentControlSet\\Control\\ProductOptions ProductType 80",
                            }));

    // A second fake starts with an empty call list; the trainer can be used again because only the
    // queries are compared.
    FakeSystemQuery extended;
    extended.extended = v(5, 1, 2600, 2, "", 0, 1);
    static_cast<void>(trainer.describeSystem(extended));
    // One answered query is enough: the extended record already holds the product type, so neither
    // the smaller structure nor the registry is asked.
    EXPECT_EQ(extended.calls, std::vector<std::string>{"GetVersionExA 156"});
}
