#include "process/linux/ProcMaps.h"

#include <charconv>

namespace {

// Reads an unsigned number in `base` at the front of `text` and drops it.
bool takeNumber(std::string_view& text, int base, uint64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end == text.data()) {
        return false;
    }
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return true;
}

bool takeChar(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

void skipSpaces(std::string_view& text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
}

} // namespace

std::optional<MapsEntry> parseMapsLine(std::string_view line) {
    MapsEntry entry;
    uint64_t major = 0;
    uint64_t minor = 0;
    if (!takeNumber(line, 16, entry.start) || !takeChar(line, '-') || !takeNumber(line, 16, entry.end) ||
        entry.end <= entry.start || !takeChar(line, ' ') || line.size() < 4) {
        return std::nullopt;
    }
    const std::string_view perms = line.substr(0, 4);
    if ((perms[0] != 'r' && perms[0] != '-') || (perms[1] != 'w' && perms[1] != '-') ||
        (perms[2] != 'x' && perms[2] != '-') || (perms[3] != 's' && perms[3] != 'p')) {
        return std::nullopt;
    }
    entry.readable = perms[0] == 'r';
    entry.writable = perms[1] == 'w';
    entry.executable = perms[2] == 'x';
    entry.shared = perms[3] == 's';
    line.remove_prefix(4);
    if (!takeChar(line, ' ') || !takeNumber(line, 16, entry.offset) || !takeChar(line, ' ') ||
        !takeNumber(line, 16, major) || !takeChar(line, ':') || !takeNumber(line, 16, minor) ||
        !takeChar(line, ' ') || !takeNumber(line, 10, entry.inode)) {
        return std::nullopt;
    }
    // The path follows padding; it may hold spaces of its own.
    if (!line.empty() && line.front() != ' ') {
        return std::nullopt;
    }
    skipSpaces(line);
    entry.path = std::string(line);
    return entry;
}

std::vector<MapsEntry> parseMaps(std::string_view text) {
    std::vector<MapsEntry> entries;
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        if (std::optional<MapsEntry> entry = parseMapsLine(line)) {
            entries.push_back(std::move(*entry));
        }
        if (newline == std::string_view::npos) {
            break;
        }
        text.remove_prefix(newline + 1);
    }
    return entries;
}

std::string_view mappedFileName(std::string_view path) {
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.ends_with(kDeleted)) {
        path.remove_suffix(kDeleted.size());
    }
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
