// trainer-run's threads on one trainer at once: clients of the control
// socket pressing and setting rows, the passes, a hotkey's row action and
// the terminal view, with a target memory that answers at once. Run under
// ThreadSanitizer, it shows a race between any of them.
#include "app/Startup.h"
#include "app/TrainerControl.h"
#include "app/TrainerOnView.h"
#include "app/TrainerView.h"
#include "app/linux/ControlSocket.h"
#include "app/linux/TerminalThread.h"
#include "common/posix/SteadyTickClock.h"
#include "engine/EntryActions.h"
#include "engine/PassesThread.h"
#include "fakes/FakeProcessMemory.h"
#include "model/CodePage.h"
#include "model/Trainer.h"
#include "process/TrainerTarget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kRows = 8;
constexpr int kClients = 4;
constexpr int kRequests = 200;

// Sends `lines` one by one and reads each answer; the answers that were not an error.
int clientRun(const std::string& path, int client) {
    const FileDescriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return -1;
    }
    int done = 0;
    std::string buffer;
    for (int i = 0; i < kRequests; ++i) {
        const int row = (client + i) % kRows;
        const std::string line = i % 3 == 0   ? "{\"op\":\"rows\"}\n"
                                 : row % 2 == 0 ? "{\"op\":\"set\",\"row\":" + std::to_string(row) + ",\"value\":\"" +
                                                      std::to_string(i) + "\"}\n"
                                                : "{\"op\":\"press\",\"row\":" + std::to_string(row) + "}\n";
        if (send(fd.get(), line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
            return -1;
        }
        while (buffer.find('\n') == std::string::npos) {
            char chunk[65536];
            const ssize_t got = read(fd.get(), chunk, sizeof chunk);
            if (got <= 0) {
                return -1;
            }
            buffer.append(chunk, static_cast<size_t>(got));
        }
        const std::string answer = buffer.substr(0, buffer.find('\n'));
        buffer.erase(0, buffer.find('\n') + 1);
        done += answer.find("\"error\"") == std::string::npos ? 1 : 0;
    }
    return done;
}

TEST(TrainerRunThreadedTest, ClientsPassesHotkeysAndTheTerminalOnOneTrainer) {
    const auto codePage = codePageFor(1251);
    TrainerView view(*codePage);
    Trainer trainer;
    const auto memory = std::make_shared<FakeProcessMemory>();
    ASSERT_TRUE(attachRowsOnView(trainer, view, *codePage, memory, kRows,
                                 [](int i) { return i % 2 == 0 ? EntryKind::SetValue : EntryKind::Toggle; }));

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("run-threads-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "c.sock").string();
    TrainerControl control(trainer, view);
    {
        auto made = ControlSocket::listen(path);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ControlSocket>>(made)) << std::get<std::string>(made);
        auto socket = std::move(std::get<std::unique_ptr<ControlSocket>>(made));
        socket->serve([&control](std::string_view line) { return control.answer(line); });

        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        SteadyTickClock clock;
        {
            TerminalThread terminal(trainer, view, out);
            PassesThread passes(trainer, clock);
            std::vector<std::thread> clients;
            std::vector<int> done(kClients, 0);
            for (int c = 0; c < kClients; ++c) {
                clients.emplace_back([&, c] { done[c] = clientRun(path, c); });
            }
            std::thread hotkeys([&] {
                for (int i = 0; i < kRequests; ++i) {
                    applyRowAction(trainer, 1 + 2 * (i % (kRows / 2)));
                }
            });
            for (auto& client : clients) {
                client.join();
            }
            hotkeys.join();
            for (int c = 0; c < kClients; ++c) {
                EXPECT_EQ(done[c], kRequests) << "client " << c;
            }
        }
        std::rewind(out);
        char first[256] = {};
        EXPECT_NE(std::fgets(first, sizeof first, out), nullptr);
        EXPECT_EQ(std::string(first), "game: game.exe, process 7\n"); // a trainer without a title: the game first
        std::fclose(out);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
