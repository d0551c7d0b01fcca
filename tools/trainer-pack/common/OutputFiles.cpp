#include "trainer-pack/common/OutputFiles.h"

#include "trainer-pack/common/ExitCode.h"
#include "trainer-pack/common/Utf8Path.h"
#include "model/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

namespace std_fs = std::filesystem;

namespace {

[[noreturn]] void fileError(const std::string& message) { throw CommandFailure{ExitCode::FileError, message}; }

std::string systemText(int error) { return std::generic_category().message(error); }

std_fs::path temporaryBeside(const std_fs::path& target) {
    std::random_device random;
    const auto tag = std::to_string(random());
    return target.parent_path() / pathFromUtf8("." + utf8Of(target.filename()) + ".partial-" + tag);
}

} // namespace

std::vector<std::byte> readWholeFile(const std_fs::path& path, uint64_t maxBytes) {
    std::error_code ec;
    if (!std_fs::is_regular_file(path, ec)) {
        fileError(utf8Of(path) + ": " + (ec ? ec.message() : std::string("not a regular file")));
    }
    const auto size = std_fs::file_size(path, ec);
    if (ec) {
        fileError(utf8Of(path) + ": " + ec.message());
    }
    if (size > maxBytes) {
        throw CommandFailure{ExitCode::BadInput, utf8Of(path) + ": " + std::to_string(size) +
                                                     " bytes is more than trainer-pack takes (" +
                                                     std::to_string(maxBytes) + ")"};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fileError(utf8Of(path) + ": cannot open: " + systemText(errno));
    }
    std::vector<std::byte> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (static_cast<uint64_t>(in.gcount()) != size) {
        fileError(utf8Of(path) + ": cannot read: " + systemText(errno));
    }
    return bytes;
}

void replaceFile(const std_fs::path& target,
                 const std::function<void(const std_fs::path& temporary)>& fill) {
    std::error_code ec;
    const auto type = std_fs::status(target, ec).type();
    if (type == std_fs::file_type::directory) {
        fileError(utf8Of(target) + ": is a directory");
    }
    // A device or a pipe (/dev/stdout, /dev/full) is written in place: renaming
    // a file over it would replace the device itself.
    if (type != std_fs::file_type::not_found && type != std_fs::file_type::regular &&
        type != std_fs::file_type::none) {
        fill(target);
        return;
    }
    const std_fs::path temporary = temporaryBeside(target);
    // Whatever happens below, the temporary file does not outlive this call.
    struct Remover {
        const std_fs::path& path;
        bool armed = true;
        ~Remover() {
            if (armed) {
                std::error_code ignored;
                std_fs::remove(path, ignored);
            }
        }
    } remover{temporary};

    fill(temporary);
    std_fs::rename(temporary, target, ec);
    if (ec) {
        fileError(utf8Of(target) + ": cannot write: " + ec.message());
    }
    remover.armed = false;
}

void writeFileAtomically(const std_fs::path& target, std::span<const std::byte> bytes,
                         const std::optional<std_fs::path>& permissionsOf) {
    const auto files = systemFileSystem();
    replaceFile(
        target,
        [&](const std_fs::path& temporary) {
            const auto out = files->create(temporary);
            if (!out) {
                fileError(utf8Of(target) + ": cannot create a file beside it: " + files->lastErrorText());
            }
            // A full disk may take the bytes into the buffer and refuse them only at the close.
            if (!out->write(bytes) || !out->close()) {
                fileError(utf8Of(target) + ": cannot write: " + files->lastErrorText());
            }
            if (permissionsOf && temporary != target) {
                std::error_code ec;
                const auto status = std_fs::status(*permissionsOf, ec);
                if (!ec) {
                    std_fs::permissions(temporary, status.permissions(), ec); // best effort
                }
            }
        });
}
