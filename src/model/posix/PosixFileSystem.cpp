// The file system on Linux: stdio files, /proc/self/exe for the module path,
// APPDATA (as under Windows) or the XDG data folder for the application data.
#include "model/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <system_error>

namespace {

// unique_ptr calls this only for a stream that is not null. The result of fclose is lost here,
// which is why PosixOutputFile::close takes the stream out and closes it itself.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

class PosixInputFile final : public InputFile {
public:
    explicit PosixInputFile(FilePtr file) : file_(std::move(file)) {}

    // Measures by going to the end and back, so the read position is unchanged on success. A
    // stream that cannot seek gives nullopt.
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
        // A short count means the end of the file or a read error; the caller cannot tell which
        // from the count.
        return out.empty() ? 0 : std::fread(out.data(), 1, out.size(), file_.get());
    }

private:
    FilePtr file_;
};

// lastError_ refers to the member of the PosixFileSystem that created the file, so that object
// must outlive it. After close() the stream is gone, and further calls fail with EBADF.
class PosixOutputFile final : public OutputFile {
public:
    PosixOutputFile(FilePtr file, int& lastError) : file_(std::move(file)), lastError_(lastError) {}
    bool write(std::span<const std::byte> in) override {
        if (!file_) {
            lastError_ = EBADF;
            return false;
        }
        // Success may only mean that the bytes are in the stream's buffer; flush() is what sends
        // them to the disk.
        if (!in.empty() && std::fwrite(in.data(), 1, in.size(), file_.get()) != in.size()) {
            lastError_ = errno;
            return false;
        }
        return true;
    }
    bool flush() override {
        if (!file_) {
            lastError_ = EBADF;
            return false;
        }
        // The order matters: fflush hands the buffer to the kernel, and fsync then sends what the
        // kernel holds to the disk. The other way round, fsync would miss the buffered bytes.
        if (std::fflush(file_.get()) != 0 || fsync(fileno(file_.get())) != 0) {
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
        // Kept because fclose may change errno; when both calls fail, the error of the flush is
        // reported.
        const int flushError = errno;
        // Runs even after a failed flush, since file_ no longer owns the stream and nothing else
        // would close it.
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
    std::unique_ptr<InputFile> openShared(const FilePath& path) override {
        FilePtr file(std::fopen(path.c_str(), "rb"));
        if (!file) {
            lastError_ = errno;
            return nullptr;
        }
        return std::make_unique<PosixInputFile>(std::move(file));
    }
    std::unique_ptr<OutputFile> create(const FilePath& path) override {
        FilePtr file(std::fopen(path.c_str(), "wb"));
        if (!file) {
            lastError_ = errno;
            return nullptr;
        }
        return std::make_unique<PosixOutputFile>(std::move(file), lastError_);
    }
    FilePath modulePath() override {
        std::error_code ec;
        auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
        lastError_ = ec.value();
        return ec ? FilePath() : FilePath(path);
    }
    FilePath temporaryPath() override {
        std::error_code ec;
        auto path = std::filesystem::temp_directory_path(ec);
        lastError_ = ec.value();
        return ec ? FilePath() : FilePath(path);
    }
    // The folders above it are made too, private to the user, since a
    // configuration folder (~/.config) need not exist yet on Linux.
    bool createDirectory(const FilePath& path) override {
        const std::string& whole = path.native();
        bool created = false;
        for (size_t end = whole.find('/', 1);; end = whole.find('/', end + 1)) {
            const std::string part = whole.substr(0, end);
            if (!part.empty() && part.back() != '/') {
                created = ::mkdir(part.c_str(), 0700) == 0;
                lastError_ = created ? 0 : errno;
            }
            if (end == std::string::npos) {
                return created;
            }
        }
    }
    bool replaceFile(const FilePath& from, const FilePath& to) override {
        if (std::rename(from.c_str(), to.c_str()) != 0) {
            lastError_ = errno;
            return false;
        }
        return true;
    }
    bool removeFile(const FilePath& path) override {
        if (std::remove(path.c_str()) != 0) {
            lastError_ = errno;
            return false;
        }
        return true;
    }
    FilePath applicationDataPath() override {
        for (const char* name : {"APPDATA", "XDG_DATA_HOME"}) {
            const char* value = std::getenv(name);
            if (value != nullptr && value[0] != '\0') {
                return trimmed(value);
            }
        }
        const char* home = std::getenv("HOME");
        return home != nullptr && home[0] != '\0' ? trimmed(std::string(home) + "/.local/share") : FilePath();
    }
    std::string lastErrorText() override { return std::generic_category().message(lastError_); }

private:
    static FilePath trimmed(std::string path) {
        // Drops slashes at the end but keeps a lone one: "/data//" becomes "/data", and "/" stays
        // the root.
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        return FilePath(std::move(path));
    }

    int lastError_ = 0;
};

} // namespace

std::unique_ptr<FileSystem> systemFileSystem() {
    return std::make_unique<PosixFileSystem>();
}
