// A small native program for the Linux backends' tests: pages of every
// protection at addresses it prints, a thread that counts without pause, two
// that sleep in the kernel, and a main thread that answers its input.
//   stdout, first line: "rw=<hex> ro=<hex> rx=<hex> none=<hex> edge=<hex>"
//   (edge: a read-write page followed by one that allows nothing)
//   each input line: answered with the count, "count=<decimal>"
//   end of input: exits with 3
// With an argument, it also maps that file from its offset 0, privately and
// read-only, as Wine maps a program's headers.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

constexpr size_t kPage = 4096;

void* page(int protection, const char* text) {
    void* at = mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) {
        return nullptr;
    }
    std::memcpy(at, text, std::strlen(text));
    mprotect(at, kPage, protection);
    return at;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        const int file = open(argv[1], O_RDONLY);
        if (file < 0 || mmap(nullptr, kPage, PROT_READ, MAP_PRIVATE, file, 0) == MAP_FAILED) {
            return 2;
        }
        close(file);
    }
    auto* rw = static_cast<char*>(page(PROT_READ | PROT_WRITE, "read-write"));
    void* ro = page(PROT_READ, "read-only");
    void* rx = page(PROT_READ | PROT_EXEC, "\xC3");
    void* none = page(PROT_NONE, "nothing");
    auto* edge = static_cast<char*>(mmap(nullptr, 2 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (rw == nullptr || ro == nullptr || rx == nullptr || none == nullptr || edge == MAP_FAILED) {
        return 1;
    }
    std::memcpy(edge + kPage - 2, "ed", 2);
    mprotect(edge + kPage, kPage, PROT_NONE);
    // The count lies in the read-write page, at 0x100, where the tests read it.
    auto* count = reinterpret_cast<std::atomic<uint64_t>*>(rw + 0x100);
    std::thread counter([count] {
        for (;;) {
            count->fetch_add(1, std::memory_order_relaxed);
        }
    });
    std::thread sleepers[2] = {std::thread([] {
                                   for (;;) {
                                       std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                   }
                               }),
                               std::thread([] {
                                   for (;;) {
                                       std::this_thread::sleep_for(std::chrono::seconds(10));
                                   }
                               })};
    std::printf("rw=%" PRIxPTR " ro=%" PRIxPTR " rx=%" PRIxPTR " none=%" PRIxPTR " edge=%" PRIxPTR "\n",
                reinterpret_cast<uintptr_t>(rw), reinterpret_cast<uintptr_t>(ro), reinterpret_cast<uintptr_t>(rx),
                reinterpret_cast<uintptr_t>(none), reinterpret_cast<uintptr_t>(edge));
    std::fflush(stdout);
    char line[256];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        std::printf("count=%" PRIu64 "\n", count->load());
        std::fflush(stdout);
    }
    std::fflush(stdout);
    std::_Exit(3); // the other threads never end
}
