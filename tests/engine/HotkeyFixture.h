#pragma once

#include "engine/EngineFixture.h"
#include "engine/HotkeyPoller.h"
#include "fakes/FakeGamePads.h"
#include "fakes/FakeKeyboard.h"
#include "fakes/ManualClock.h"
#include "input/PadPoller.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

// A loaded trainer whose hotkey poller reads a fake keyboard (and fake game
// controllers, none plugged in) at hand-set times.
// Row i is a SetValue entry at rowAddress(i), so every firing of the row is one write there.
class HotkeyFixture : public EngineFixture {
protected:
    // `advanceOnSleep`: every wait on the clock (and on the keyboard, which
    // waits on it) moves the time on by itself, as a free-running thread would see it.
    explicit HotkeyFixture(bool advanceOnSleep = false) : clock(kStart, advanceOnSleep) {
        keyboard.clock = &clock;
    }

    static constexpr uint32_t kStart = 100000; // long after the system started
    static constexpr uint32_t kBase = 0x1000;

    static uint32_t rowAddress(int row) { return kBase + 4 * static_cast<uint32_t>(row); }

    static HotkeyBinding bind(std::initializer_list<KeyCode> keys) {
        HotkeyBinding b;
        for (const KeyCode k : keys) {
            b.keys[b.count++] = k;
        }
        return b;
    }

    // Loads one SetValue row per binding, plus `extra` records after them, and
    // opens the poller (which fails if the keyboard's script says so).
    void loadRows(const std::vector<HotkeyBinding>& bindings, const std::vector<ConfirmedAdress>& extra = {}) {
        std::vector<ConfirmedAdress> records;
        for (size_t i = 0; i < bindings.size(); ++i) {
            records.push_back(record(EntryKind::SetValue, GroupRole::Solo, rowAddress(static_cast<int>(i))));
        }
        records.insert(records.end(), extra.begin(), extra.end());
        load(records);
        for (size_t i = 0; i < bindings.size(); ++i) {
            trainer.rowHotkeys[i] = bindings[i];
        }
        valueBox.current = "5";
        memory->map(kBase, std::vector<uint8_t>(0x2000, 0));
        attach();
        static_cast<void>(poller.open(1, false, false));
        keyboard.takeCalls();
    }

    // One whole read at the clock's time with `down` held.
    void read(std::vector<uint8_t> down) {
        keyboard.scriptRead({0, std::move(down)});
        poller.look();
    }

    // The rows that fired since the last call, in firing order.
    [[nodiscard]] std::vector<int> fired() {
        std::vector<int> rows;
        for (const auto& w : writes()) {
            rows.push_back(static_cast<int>((w.address - kBase) / 4));
        }
        return rows;
    }

    // Memory calls since the last call as "W<hex address>" / "R<hex address>", protection left out.
    std::vector<std::string> memoryCalls() {
        std::vector<std::string> out;
        for (const auto& c : memory->takeCalls()) {
            if (c.op == FakeProcessMemory::Op::Protect) {
                continue;
            }
            char text[24];
            std::snprintf(text, sizeof text, "%c%llX", c.op == FakeProcessMemory::Op::Write ? 'W' : 'R',
                          static_cast<unsigned long long>(c.address));
            out.emplace_back(text);
        }
        return out;
    }

    FakeKeyboard keyboard;
    ManualClock clock;
    HotkeyPoller poller{keyboard, boxes, "trainer", trainer, clock};
    FakeGamePads gamePads;
    PadPoller pads{gamePads};
};
