// The standard library's failures as the runtime links them
// (src/app/win32/LibraryThrows.cpp, linked into this program the same way):
// running out of memory is still std::bad_alloc, and every other failure is
// still thrown as a std::exception that catch (...) takes, but of the
// runtime's own type instead of the library's.
//
// A program of its own without GoogleTest: GoogleTest's streams bring the
// library's std::system_error, whose failure helper would then be defined twice.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

enum class Thrown { Nothing, BadAlloc, LibraryType, OwnType, NotAnException };

const char* nameOf(Thrown thrown) {
    switch (thrown) {
    case Thrown::Nothing: return "nothing";
    case Thrown::BadAlloc: return "std::bad_alloc";
    case Thrown::LibraryType: return "the library's std::logic_error or std::runtime_error";
    case Thrown::OwnType: return "the runtime's own std::exception";
    case Thrown::NotAnException: return "something that is not a std::exception";
    }
    return "?";
}

Thrown thrownBy(void (*action)()) {
    try {
        action();
    } catch (const std::bad_alloc&) {
        return Thrown::BadAlloc;
    } catch (const std::logic_error&) {
        return Thrown::LibraryType;
    } catch (const std::runtime_error&) { // std::system_error too
        return Thrown::LibraryType;
    } catch (const std::exception& e) {
        return e.what() != nullptr && *e.what() != '\0' ? Thrown::OwnType : Thrown::Nothing;
    } catch (...) {
        return Thrown::NotAnException;
    }
    return Thrown::Nothing;
}

// Sizes the compiler cannot see, so that it warns of no allocation too large.
volatile size_t beyondVector = std::vector<int>().max_size() + 1;
volatile size_t beyondString = std::string().max_size() + 1;
// The allocator refuses more than PTRDIFF_MAX bytes, and tells apart a count
// whose bytes would not even fit in a size_t.
volatile size_t beyondAllocator = PTRDIFF_MAX / sizeof(uint64_t) + 1;
volatile size_t beyondAddressSpace = SIZE_MAX / 2;

const struct {
    const char* what;
    void (*action)();
    Thrown expected;
} kCases[] = {
    {"vector::at past the end", [] { (void)std::vector<int>().at(0); }, Thrown::OwnType},
    {"string::substr past the end", [] { (void)std::string("ab").substr(3); }, Thrown::OwnType},
    {"vector::reserve past max_size", [] { std::vector<int>().reserve(beyondVector); }, Thrown::OwnType},
    {"string::reserve past max_size", [] { std::string().reserve(beyondString); }, Thrown::OwnType},
    {"joining a thread that never ran", [] { std::thread().join(); }, Thrown::OwnType},
    {"allocator asked for more than it hands out",
     [] { (void)std::allocator<uint64_t>().allocate(beyondAllocator); }, Thrown::BadAlloc},
    {"allocator asked for more bytes than size_t holds",
     [] { (void)std::allocator<uint64_t>().allocate(beyondAddressSpace); }, Thrown::BadAlloc},
};

} // namespace

int main() {
    int failed = 0;
    for (const auto& c : kCases) {
        const Thrown thrown = thrownBy(c.action);
        if (thrown != c.expected) {
            std::printf("FAILED: %s threw %s, expected %s\n", c.what, nameOf(thrown), nameOf(c.expected));
            ++failed;
        }
    }
    std::printf("%d of %d cases as expected\n", static_cast<int>(std::size(kCases)) - failed,
                static_cast<int>(std::size(kCases)));
    return failed == 0 ? 0 : 1;
}
