// The runtime's own definitions of the helpers through which the standard
// library's headers report a failure (std::__throw_*), linked into the
// executable in place of the library's. Those build std::logic_error,
// std::runtime_error or std::system_error, whose message lives in a string of
// the library's older, reference-counted kind: the first one links that whole
// string class, the newer one a second time over, the random-device code that
// takes such strings and the error categories: 60 KB (x86_64) to 88 KB (i686).
//
// Why the runtime behaves as before: it never catches these exceptions by
// type. Its handlers are catch (...) at every thread entry, window procedure
// and the program's start, catch (std::bad_alloc&) where running out of
// memory is refused like damaged data, and its own types; nothing asks for a
// message. So:
// - running out of memory stays std::bad_alloc (and its bad_array_new_length),
//   thrown exactly as the library does, and every handler of it still runs;
// - every other failure is still thrown, as LibraryFailure, a std::exception
//   that is not a bad_alloc: the same catch (...) takes it and the same
//   handlers pass it by, so the program goes on (or ends) exactly where it did.
// scripts/check-runtime-size.sh checks by the link map that the library's
// versions stay out of the runtime.
#include <exception>
#include <new>
#include <typeinfo>

namespace {

class LibraryFailure final : public std::exception {
public:
    explicit LibraryFailure(const char* what) noexcept : what_(what) {}
    [[nodiscard]] const char* what() const noexcept override { return what_; }

private:
    const char* what_;
};

[[noreturn]] void fail(const char* what) {
    throw LibraryFailure(what);
}

} // namespace

namespace std {

void __throw_bad_alloc() {
    throw bad_alloc();
}

void __throw_bad_array_new_length() {
    throw bad_array_new_length();
}

void __throw_bad_cast() {
    throw bad_cast();
}

void __throw_bad_typeid() {
    throw bad_typeid();
}

void __throw_bad_exception() {
    throw bad_exception();
}

void __throw_logic_error(const char* what) {
    fail(what);
}

void __throw_domain_error(const char* what) {
    fail(what);
}

void __throw_invalid_argument(const char* what) {
    fail(what);
}

void __throw_length_error(const char* what) {
    fail(what);
}

void __throw_out_of_range(const char* what) {
    fail(what);
}

// The library prints the index into the message; nobody reads it here.
void __throw_out_of_range_fmt(const char* format, ...) {
    fail(format);
}

void __throw_runtime_error(const char* what) {
    fail(what);
}

void __throw_range_error(const char* what) {
    fail(what);
}

void __throw_overflow_error(const char* what) {
    fail(what);
}

void __throw_underflow_error(const char* what) {
    fail(what);
}

// A thread that cannot be started or joined, a lock the system refuses.
void __throw_system_error(int) {
    fail("system error");
}

} // namespace std
