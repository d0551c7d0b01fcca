#include "app/TerminalLines.h"

#include "model/Trainer.h"
#include "process/TargetSession.h"

namespace {

std::string attachedLine(const std::optional<AttachedGame>& game) {
    if (!game) {
        return "game: none";
    }
    return "game: " + game->name + ", process " + std::to_string(game->processId);
}

// A text of several lines as one line of the log, its later lines indented.
std::string indented(std::string_view text) {
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == '\n') {
            out += "    ";
        }
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '\n')) {
        out.pop_back();
    }
    return out;
}

} // namespace

std::string rowLine(size_t index, const RowFacts& row) {
    std::string line = "row " + std::to_string(index) + ": " + row.name + " [" + std::string(row.kind) + "] " +
                       (row.active ? "on" : "off") + (row.reachable ? ", reached" : ", not reached");
    if (!row.value.empty()) {
        line += ", value " + row.value;
    }
    if (!row.hotkey.empty()) {
        std::string keys = row.hotkey;
        while (!keys.empty() && keys.back() == ' ') {
            keys.pop_back();
        }
        line += ", hotkey " + keys;
    }
    return line;
}

std::vector<std::string> TerminalLines::next(const TerminalFrame& frame) {
    std::vector<std::string> lines;
    if ((first_ && !frame.title.empty()) || (!first_ && frame.title != shown_.title)) {
        lines.push_back("title: " + frame.title);
    }
    if (first_ || frame.attached != shown_.attached) {
        lines.push_back(attachedLine(frame.attached));
    }
    for (size_t i = 0; i < frame.rows.size(); ++i) {
        if (first_ || i >= shown_.rows.size() || !(frame.rows[i] == shown_.rows[i])) {
            lines.push_back(rowLine(i, frame.rows[i]));
        }
    }
    if ((first_ && !frame.status.empty()) || (!first_ && frame.status != shown_.status)) {
        lines.push_back(frame.status.empty() ? std::string("status: (nothing)") : "status: " + frame.status);
    }
    for (const ViewNotice& notice : frame.notices) {
        if (notice.number > lastNotice_) {
            lines.push_back("notice: " + (notice.caption.empty() ? std::string() : notice.caption + ": ") +
                            indented(notice.text));
            lastNotice_ = notice.number;
        }
    }
    first_ = false;
    shown_ = frame;
    return lines;
}

TerminalFrame terminalFrame(const Trainer& trainer, const TrainerView& view) {
    TerminalFrame frame;
    ViewState state = view.state();
    frame.title = std::move(state.title);
    frame.status = std::move(state.status);
    frame.notices = std::move(state.notices);
    if (const auto session = trainer.target()) {
        frame.attached = AttachedGame{session->identity().processId, session->identity().name};
    }
    frame.rows = readRows(trainer);
    return frame;
}
