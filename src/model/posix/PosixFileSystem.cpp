// The file system on Linux: stdio files, /proc/self/exe for the module path.
#include "model/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

class PosixInputFile final : public InputFile {
public:
    explicit PosixInputFile(FilePtr file) : file_(std::move(file)) {}

    std::optional<uint64_t> size() override {
        const off_t here = ftello(file_.get());
        if (here < 0 || fseeko(file_.get(), 0, SEEK_END) != 0) {
            return std::nullopt;
        }
        const off_t end = ftello(file_.get());
        if (end < 0 || fseeko(file_.get(), here, SEEK_SET) != 0) {
            return std::nullopt;
        }
        return static_cast<uint64_t>(end);
    }
    bool seek(uint64_t offset) override { return fseeko(file_.get(), static_cast<off_t>(offset), SEEK_SET) == 0; }
    size_t read(std::span<std::byte> out) override {
        return out.empty() ? 0 : std::fread(out.data(), 1, out.size(), file_.get());
    }

private:
    FilePtr file_;
};

class PosixOutputFile final : public OutputFile {
public:
    PosixOutputFile(FilePtr file, int& lastError) : file_(std::move(file)), lastError_(lastError) {}
    bool write(std::span<const std::byte> in) override {
        if (!file_) {
            lastError_ = EBADF;
            return false;
        }
        if (!in.empty() && std::fwrite(in.data(), 1, in.size(), file_.get()) != in.size()) {
            lastError_ = errno;
            return false;
        }
        return true;
    }
    bool close() override {
        if (!file_) {
            lastError_ = EBADF;
            return false;
        }
        // The stream's buffer goes out here; a full disk shows here if not before.
        std::FILE* file = file_.release();
        const bool flushed = std::fflush(file) == 0;
        const int flushError = errno;
        const bool closed = std::fclose(file) == 0;
        if (!flushed || !closed) {
            lastError_ = flushed ? errno : flushError;
            return false;
        }
        return true;
    }

private:
    FilePtr file_;
    int& lastError_;
};

class PosixFileSystem final : public FileSystem {
public:
    std::unique_ptr<InputFile> openShared(const std::filesystem::path& path) override {
        FilePtr file(std::fopen(path.c_str(), "rb"));
        if (!file) {
            lastError_ = errno;
            return nullptr;
        }
        return std::make_unique<PosixInputFile>(std::move(file));
    }
    std::unique_ptr<OutputFile> create(const std::filesystem::path& path) override {
        FilePtr file(std::fopen(path.c_str(), "wb"));
        if (!file) {
            lastError_ = errno;
            return nullptr;
        }
        return std::make_unique<PosixOutputFile>(std::move(file), lastError_);
    }
    std::filesystem::path modulePath() override {
        std::error_code ec;
        auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
        lastError_ = ec.value();
        return ec ? std::filesystem::path() : path;
    }
    std::filesystem::path temporaryPath() override {
        std::error_code ec;
        auto path = std::filesystem::temp_directory_path(ec);
        lastError_ = ec.value();
        return ec ? std::filesystem::path() : path;
    }
    bool createDirectory(const std::filesystem::path& path) override {
        std::error_code ec;
        const bool created = std::filesystem::create_directory(path, ec);
        lastError_ = ec.value();
        return created;
    }
    std::string lastErrorText() override { return std::generic_category().message(lastError_); }

private:
    int lastError_ = 0;
};

} // namespace

std::unique_ptr<FileSystem> systemFileSystem() {
    return std::make_unique<PosixFileSystem>();
}
