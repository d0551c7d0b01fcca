#pragma once

#include "model/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

// A file over bytes held elsewhere; records the size of every read asked for.
class FakeInputFile final : public InputFile {
public:
    explicit FakeInputFile(std::span<const std::byte> bytes, size_t readLimit = std::numeric_limits<size_t>::max())
        : bytes_(bytes), readLimit_(readLimit) {}

    std::optional<uint64_t> size() override { return bytes_.size(); }
    bool seek(uint64_t offset) override {
        position_ = offset;
        return true;
    }
    size_t read(std::span<std::byte> out) override {
        reads.push_back(out.size());
        const uint64_t left = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
        const auto n = static_cast<size_t>(std::min<uint64_t>({out.size(), readLimit_, left}));
        if (n != 0) {
            std::memcpy(out.data(), bytes_.data() + static_cast<size_t>(position_), n);
        }
        position_ += n;
        return n;
    }

    std::vector<size_t> reads;

private:
    std::span<const std::byte> bytes_;
    size_t readLimit_;
    uint64_t position_ = 0;
};

// A file that appends what it is given to a byte vector; its close can be made
// to fail, as a full disk fails the last write of a buffered file.
class FakeOutputFile final : public OutputFile {
public:
    FakeOutputFile(std::vector<std::byte>& bytes, bool closeFails) : bytes_(bytes), closeFails_(closeFails) {}
    bool write(std::span<const std::byte> in) override {
        bytes_.insert(bytes_.end(), in.begin(), in.end());
        return true;
    }
    bool close() override { return !closeFails_; }

private:
    std::vector<std::byte>& bytes_;
    bool closeFails_;
};

// Files in memory by path. Opens of paths it does not hold fail, and so does
// every open after the first `opensAllowed`.
class FakeFileSystem final : public FileSystem {
public:
    std::unique_ptr<InputFile> openShared(const std::filesystem::path& path) override {
        opened.push_back(path);
        const auto it = files.find(path);
        if (it == files.end() || opened.size() > opensAllowed) {
            return nullptr;
        }
        return std::make_unique<FakeInputFile>(it->second);
    }
    std::unique_ptr<OutputFile> create(const std::filesystem::path& path) override {
        if (unwritable.count(path) != 0) {
            return nullptr;
        }
        auto& bytes = files[path];
        bytes.clear();
        return std::make_unique<FakeOutputFile>(bytes, failsOnClose.count(path) != 0);
    }
    std::filesystem::path modulePath() override { return module; }
    std::filesystem::path temporaryPath() override { return temporary; }
    bool createDirectory(const std::filesystem::path& path) override {
        createdDirectories.push_back(path);
        return directoryCreated;
    }
    std::string lastErrorText() override { return errorText; }

    std::map<std::filesystem::path, std::vector<std::byte>> files;
    std::set<std::filesystem::path> unwritable;
    std::set<std::filesystem::path> failsOnClose; // files whose close reports a failure
    size_t opensAllowed = std::numeric_limits<size_t>::max();
    std::filesystem::path module;
    std::filesystem::path temporary;
    bool directoryCreated = true;
    std::string errorText;

    std::vector<std::filesystem::path> opened;
    std::vector<std::filesystem::path> createdDirectories;
};
