#include "process/linux/ProcNames.h"

std::string_view commName(std::string_view comm) {
    if (comm.ends_with('\n')) {
        comm.remove_suffix(1);
    }
    return comm;
}

std::string_view firstArgument(std::string_view cmdline) {
    return cmdline.substr(0, cmdline.find('\0'));
}

std::string_view windowsFileName(std::string_view path) {
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}
