#pragma once

#include "process/linux/GameCalls.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The system calls that reach a game, for tests: each call's answer is
// scripted (a queue per kind, then a default), reads give the bytes stored
// at exactly the address asked, and every call is recorded.
class FakeGameCalls final : public GameCalls {
public:
    enum class Op { Read, Write, WriteThrough, WriteThroughTraced, Maps, MapsUpTo, MapAt };
    struct Call {
        Op op;
        uint64_t address;
        uint64_t size;
        friend bool operator==(const Call&, const Call&) = default;
    };
    // A count of bytes, or -1 with `error`; `all` moves every byte asked.
    struct Answer {
        ssize_t result = 0;
        int error = 0;
        bool all = false;
    };
    static Answer all() { return {0, 0, true}; }
    static Answer fail(int error) { return {-1, error, false}; }
    static Answer moved(ssize_t bytes) { return {bytes, 0, false}; }

    std::optional<std::string> mapsText = std::string();
    std::map<uint64_t, std::vector<std::byte>> bytesAt; // what a read exactly at the key gives
    std::deque<Answer> writes, throughs, traced;
    Answer writeDefault = all(), throughDefault = all(), tracedDefault = all();
    bool mapAtAnswer = true;
    std::vector<Call> calls;

    ssize_t read(uint64_t address, std::span<std::byte> out, int& error) override {
        calls.push_back({Op::Read, address, out.size()});
        const auto found = bytesAt.find(address);
        if (found == bytesAt.end()) {
            error = EFAULT;
            return -1;
        }
        const size_t size = std::min(out.size(), found->second.size());
        std::memcpy(out.data(), found->second.data(), size);
        return static_cast<ssize_t>(size);
    }
    ssize_t write(uint64_t address, std::span<const std::byte> in, int& error) override {
        calls.push_back({Op::Write, address, in.size()});
        return answer(writes, writeDefault, in.size(), error);
    }
    ssize_t writeThrough(uint64_t address, std::span<const std::byte> in, int& error) override {
        calls.push_back({Op::WriteThrough, address, in.size()});
        return answer(throughs, throughDefault, in.size(), error);
    }
    ssize_t writeThroughTraced(uint64_t address, std::span<const std::byte> in, int& error) override {
        calls.push_back({Op::WriteThroughTraced, address, in.size()});
        return answer(traced, tracedDefault, in.size(), error);
    }
    std::optional<std::string> maps() override {
        calls.push_back({Op::Maps, 0, 0});
        return mapsText;
    }
    // The whole text: what lies past the address changes no lookup at it.
    std::optional<std::string> mapsUpTo(uint64_t address) override {
        calls.push_back({Op::MapsUpTo, address, 0});
        return mapsText;
    }
    bool mapAt(uint64_t address, uint64_t size, int prot) override {
        calls.push_back({Op::MapAt, address, size});
        lastProt = prot;
        return mapAtAnswer;
    }
    int lastProt = -1;

private:
    static ssize_t answer(std::deque<Answer>& queue, const Answer& fallback, size_t size, int& error) {
        Answer a = fallback;
        if (!queue.empty()) {
            a = queue.front();
            queue.pop_front();
        }
        if (a.result < 0) {
            error = a.error;
        }
        return a.all ? static_cast<ssize_t>(size) : a.result;
    }
};
