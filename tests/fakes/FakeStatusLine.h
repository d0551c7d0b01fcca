#pragma once

#include "model/WindowServices.h"

#include <string>
#include <vector>

// Records what the status line is told: the text shown, or "" for each clear.
class FakeStatusLine final : public StatusLine {
public:
    void show(std::string_view text) override { said.emplace_back(text); }
    void clear() override { said.emplace_back(); }

    std::vector<std::string> said;
};
