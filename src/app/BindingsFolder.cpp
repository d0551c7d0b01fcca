#include "app/BindingsFolder.h"

#include <string_view>

namespace {

constexpr std::string_view kFolder = "trainer-bindings/";

std::string withSlash(std::string path) {
    if (path.back() != '/') {
        path += '/';
    }
    return path;
}

} // namespace

std::string keptBindingsFolder(const std::function<const char*(const char*)>& environment) {
    const char* config = environment("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return withSlash(config) + std::string(kFolder);
    }
    const char* home = environment("HOME");
    if (home != nullptr && home[0] == '/') {
        return withSlash(home) + ".config/" + std::string(kFolder);
    }
    return {};
}
