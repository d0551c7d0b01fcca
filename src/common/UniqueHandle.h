#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

// Owns one OS handle and closes it with `Close` exactly once. Both `None`
// (the null handle unless given) and INVALID_HANDLE_VALUE (all bits set) count
// as empty, because Win32 calls return one or the other on failure (so
// GetCurrentProcess()'s pseudo handle, also all bits set, is never closed).
// A file descriptor gives -1 as `None`, since descriptor 0 is a real one.
// Move-only, no implicit conversions:
//   using ProcessHandle = UniqueHandle<HANDLE, &::CloseHandle>;
//   using FileDescriptor = UniqueHandle<int, &closeDescriptor, -1>;
template <typename Handle, auto Close, Handle None = Handle{}>
class UniqueHandle {
    static_assert(std::is_pointer_v<Handle> || std::is_integral_v<Handle>,
                  "a handle is a pointer or an integer");

public:
    UniqueHandle() noexcept = default;
    explicit UniqueHandle(Handle handle) noexcept : handle_(handle) {}
    ~UniqueHandle() { closeIfValid(); }

    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, None)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.handle_, None));
        }
        return *this;
    }

    [[nodiscard]] Handle get() const noexcept { return handle_; }
    [[nodiscard]] bool valid() const noexcept { return isValid(handle_); }
    explicit operator bool() const noexcept { return valid(); }

    // Gives up the handle without closing it: for a close whose result matters.
    [[nodiscard]] Handle release() noexcept { return std::exchange(handle_, None); }

    // Closes the handle held (if any) and takes `handle` instead.
    void reset(Handle handle = None) noexcept {
        const Handle old = std::exchange(handle_, handle);
        if (isValid(old) && old != handle) {
            Close(old);
        }
    }

    [[nodiscard]] static bool isValid(Handle handle) noexcept {
        return handle != None && handle != invalidValue();
    }

private:
    // INVALID_HANDLE_VALUE is ((HANDLE)(LONG_PTR)-1): every bit set.
    [[nodiscard]] static Handle invalidValue() noexcept {
        if constexpr (std::is_pointer_v<Handle>) {
            return reinterpret_cast<Handle>(~std::uintptr_t{0});
        } else {
            return static_cast<Handle>(~std::make_unsigned_t<Handle>{0});
        }
    }

    void closeIfValid() noexcept {
        if (isValid(handle_)) {
            Close(handle_);
        }
    }

    Handle handle_ = None;
};
