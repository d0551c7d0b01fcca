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

// A file that appends what it is given to a byte vector; its writes and its
// close can be made to fail, as a full disk fails the last write of a
// buffered file. Flushes and closes go to the log of its file system.
class FakeOutputFile final : public OutputFile {
public:
    FakeOutputFile(std::vector<std::byte>& bytes, bool closeFails, bool writeFails, std::vector<std::string>& log,
                   std::string name)
        : bytes_(bytes), closeFails_(closeFails), writeFails_(writeFails), log_(log), name_(std::move(name)) {}
    bool write(std::span<const std::byte> in) override {
        if (writeFails_) {
            return false;
        }
        bytes_.insert(bytes_.end(), in.begin(), in.end());
        return true;
    }
    bool flush() override {
        log_.push_back("flush " + name_);
        return true;
    }
    bool close() override {
        log_.push_back("close " + name_);
        return !closeFails_;
    }

private:
    std::vector<std::byte>& bytes_;
    bool closeFails_;
    bool writeFails_;
    std::vector<std::string>& log_;
    std::string name_;
};

// Files in memory by path. Opens of paths it does not hold fail, and so does
// every open after the first `opensAllowed`. A read-only file system refuses
// every change. Creations, renames and removals go to `log` in order. One
// that ignores case, as Windows does, takes paths that differ in the case of
// ASCII letters for one file, which `files` holds under its lower-case path.
class FakeFileSystem final : public FileSystem {
public:
    std::unique_ptr<InputFile> openShared(const FilePath& path) override {
        opened.push_back(path);
        const auto it = files.find(key(path));
        if (it == files.end() || opened.size() > opensAllowed) {
            return nullptr;
        }
        return std::make_unique<FakeInputFile>(it->second);
    }
    std::unique_ptr<OutputFile> create(const FilePath& path) override {
        log.push_back("create " + path.utf8());
        if (readOnly || unwritable.count(path) != 0) {
            return nullptr;
        }
        auto& bytes = files[key(path)];
        bytes.clear();
        return std::make_unique<FakeOutputFile>(bytes, failsOnClose.count(path) != 0, failsOnWrite.count(path) != 0,
                                                log, path.utf8());
    }
    FilePath modulePath() override { return module; }
    FilePath temporaryPath() override { return temporary; }
    bool createDirectory(const FilePath& path) override {
        createdDirectories.push_back(path);
        return directoryCreated && !readOnly;
    }
    bool replaceFile(const FilePath& from, const FilePath& to) override {
        log.push_back("replace " + from.utf8() + " " + to.utf8());
        const auto it = files.find(key(from));
        if (readOnly || replaceFails || it == files.end()) {
            return false;
        }
        auto bytes = std::move(it->second);
        files.erase(it);
        files[key(to)] = std::move(bytes);
        return true;
    }
    bool removeFile(const FilePath& path) override {
        log.push_back("remove " + path.utf8());
        return !readOnly && files.erase(key(path)) != 0;
    }
    FilePath applicationDataPath() override { return applicationData; }
    std::string lastErrorText() override { return errorText; }

    [[nodiscard]] FilePath key(const FilePath& path) const {
        if (!ignoresCase) {
            return path;
        }
        FilePath::string_type folded = path.native();
        for (auto& c : folded) {
            c = c >= 'A' && c <= 'Z' ? static_cast<FilePath::value_type>(c - 'A' + 'a') : c;
        }
        return FilePath(std::move(folded));
    }

    std::map<FilePath, std::vector<std::byte>> files;
    std::set<FilePath> unwritable;
    std::set<FilePath> failsOnClose; // files whose close reports a failure
    std::set<FilePath> failsOnWrite; // files whose writes fail, as on a full disk
    bool replaceFails = false;
    bool readOnly = false;
    bool ignoresCase = false;
    FilePath applicationData;
    size_t opensAllowed = std::numeric_limits<size_t>::max();
    FilePath module;
    FilePath temporary;
    bool directoryCreated = true;
    std::string errorText;

    std::vector<FilePath> opened;
    std::vector<FilePath> createdDirectories;
    std::vector<std::string> log;
};
