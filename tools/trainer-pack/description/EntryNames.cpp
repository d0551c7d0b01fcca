#include "trainer-pack/description/EntryNames.h"

namespace {

constexpr CodeName kKinds[] = {{0, "SetValue"}, {1, "Toggle"}, {2, "Swap"}, {3, "Inert"}};
constexpr CodeName kRoles[] = {{0, "Solo"}, {1, "Head"}, {2, "Member"}, {3, "Loose"}};
constexpr CodeName kTypes[] = {{0, "Byte"},  {1, "Word"},   {2, "Dword"}, {3, "Qword"},
                               {4, "Float"}, {5, "Double"}, {6, "Text"},  {7, "ByteString"}};
constexpr CodeName kEncodings[] = {{0, "Ansi"}, {1, "Utf16"}, {2, "Oem"}};

} // namespace

std::span<const CodeName> kindNames() { return kKinds; }
std::span<const CodeName> groupRoleNames() { return kRoles; }
std::span<const CodeName> valueTypeNames() { return kTypes; }
std::span<const CodeName> textEncodingNames() { return kEncodings; }

std::optional<uint8_t> codeNamed(std::span<const CodeName> names, std::string_view name) {
    for (const auto& n : names) {
        if (n.name == name) {
            return n.code;
        }
    }
    return std::nullopt;
}

std::string nameOfCode(std::span<const CodeName> names, uint32_t code) {
    for (const auto& n : names) {
        if (n.code == code) {
            return std::string(n.name);
        }
    }
    return std::to_string(code);
}

std::string nameList(std::span<const CodeName> names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            out += i + 1 == names.size() ? " or " : ", ";
        }
        out += names[i].name;
    }
    return out;
}
