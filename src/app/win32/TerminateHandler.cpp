// The runtime's own default terminate handler, linked into the executable in
// place of the library's verbose one. That one demangles the uncaught
// exception's type to print it on standard error, which a windowed program
// does not have; its demangler and printf are a sixth of the executable.
// The outcome is the same: the process ends abnormally.
#include <cstdlib>

namespace __gnu_cxx {

[[noreturn]] void __verbose_terminate_handler() {
    std::abort();
}

} // namespace __gnu_cxx
