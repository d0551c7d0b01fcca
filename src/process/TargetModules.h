#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One module (the executable or a library) loaded in the target.
struct TargetModule {
    std::string name; // the file name, UTF-8, as the system reports it ("Game.exe")
    uint64_t base = 0;
    uint64_t size = 0; // bytes of the image from `base`
    // 4 for a 32-bit image, 8 for a 64-bit one, 0 when not known. A 32-bit game
    // on 64-bit Windows also has 64-bit system modules mapped (ntdll.dll among
    // them): only modules of the game's own width are its modules.
    unsigned pointerBytes = 0;
};

// What address expressions need to know of the target besides its memory.
// Each call reports the platform's answer as it is.
class TargetModules {
public:
    virtual ~TargetModules() = default;
    // The modules loaded now; none when the list cannot be had.
    [[nodiscard]] virtual std::optional<std::vector<TargetModule>> modules() = 0;
    // The size of a pointer in the target: 4 for a 32-bit program, 8 for a 64-bit one.
    [[nodiscard]] virtual unsigned pointerBytes() = 0;
};
