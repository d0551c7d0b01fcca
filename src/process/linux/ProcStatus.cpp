#include "process/linux/ProcStatus.h"

#include <charconv>
#include <string_view>

namespace {

// The value of "Key:\t value" in `text`; none when the key is not there.
std::optional<std::string_view> field(std::string_view text, std::string_view key) {
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == ':') {
            line.remove_prefix(key.size() + 1);
            const size_t first = line.find_first_not_of(" \t");
            return first == std::string_view::npos ? std::string_view() : line.substr(first);
        }
        if (newline == std::string_view::npos) {
            break;
        }
        text.remove_prefix(newline + 1);
    }
    return std::nullopt;
}

bool number(std::optional<std::string_view> value, int64_t& out) {
    if (!value) {
        return false;
    }
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), out);
    return error == std::errc() && end != value->data();
}

} // namespace

std::optional<ProcStatus> parseStatus(std::string_view text) {
    ProcStatus status;
    if (!number(field(text, "Tgid"), status.tgid) || !number(field(text, "TracerPid"), status.tracerPid)) {
        return std::nullopt;
    }
    if (const auto state = field(text, "State"); state && !state->empty()) {
        status.state = state->front();
    }
    return status;
}
