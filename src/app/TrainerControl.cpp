#include "app/TrainerControl.h"

#include "app/ControlRequest.h"
#include "app/TrainerView.h"
#include "engine/EntryActions.h"
#include "model/CodePage.h"
#include "model/Trainer.h"
#include "process/TrainerTarget.h"

namespace {

std::string noRow(int row) {
    return "there is no row " + std::to_string(row);
}

} // namespace

RowsAnswer TrainerControl::rows() const {
    RowsAnswer answer;
    if (const uint32_t id = processIdOf(trainer_); id != 0) {
        answer.attached = id;
    }
    const ViewState state = view_.state();
    answer.title = state.title;
    answer.status = state.status;
    answer.rows = readRows(trainer_);
    return answer;
}

std::optional<std::string> TrainerControl::press(int row) {
    std::lock_guard lock(actions_);
    if (!readRow(trainer_, row)) {
        return noRow(row);
    }
    applyRowAction(trainer_, row);
    return std::nullopt;
}

std::optional<std::string> TrainerControl::set(int row, std::string_view utf8) {
    std::lock_guard lock(actions_);
    const std::optional<RowFacts> facts = readRow(trainer_, row);
    if (!facts) {
        return noRow(row);
    }
    if (!rowTakesValue(*facts)) {
        return "row " + std::to_string(row) + " is a " + std::string(facts->kind) + " row: it takes no value";
    }
    if (utf8.empty()) {
        return std::string("the value is empty");
    }
    if (trainer_.codePage == nullptr || trainer_.codePage->ansiToUtf8(trainer_.codePage->utf8ToAnsi(utf8)) != utf8) {
        return std::string("the value holds characters that the trainer's code page cannot hold");
    }
    view_.setValue(utf8);
    applyRowAction(trainer_, row);
    return std::nullopt;
}

std::string TrainerControl::done(int row) const {
    const std::optional<RowFacts> facts = readRow(trainer_, row);
    return facts ? writeDoneAnswer(*facts, view_.state().status) : writeErrorAnswer(noRow(row));
}

std::string TrainerControl::answer(std::string_view line) {
    const auto read = readControlRequest(line);
    if (const auto* problem = std::get_if<std::string>(&read)) {
        return writeErrorAnswer(*problem);
    }
    const auto& request = std::get<ControlRequest>(read);
    std::optional<std::string> problem;
    switch (request.op) {
    case ControlRequest::Op::Rows:
        return writeRowsAnswer(rows());
    case ControlRequest::Op::Press:
        problem = press(request.row);
        break;
    case ControlRequest::Op::Set:
        problem = set(request.row, request.value);
        break;
    }
    return problem ? writeErrorAnswer(*problem) : done(request.row);
}
