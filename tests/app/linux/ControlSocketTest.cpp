#include "app/ControlRequest.h"
#include "app/linux/ControlSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A client of the socket: what it writes and the lines it reads back.
class Client {
public:
    explicit Client(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        connected_ = connect(fd_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    [[nodiscard]] bool connected() const { return connected_; }
    void send(std::string_view bytes) { ASSERT_EQ(::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size())); }
    void endSending() { shutdown(fd_.get(), SHUT_WR); }
    // The next answer line, or "(none)" when none comes within a few seconds.
    std::string line() {
        for (;;) {
            if (const size_t newline = buffer_.find('\n'); newline != std::string::npos) {
                std::string line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                return line;
            }
            pollfd wait{fd_.get(), POLLIN, 0};
            char chunk[65536];
            if (poll(&wait, 1, 5000) <= 0) {
                return "(none)";
            }
            const ssize_t got = read(fd_.get(), chunk, sizeof chunk);
            if (got <= 0) {
                return "(none)";
            }
            buffer_.append(chunk, static_cast<size_t>(got));
        }
    }

private:
    FileDescriptor fd_;
    bool connected_ = false;
    std::string buffer_;
};

class ControlSocketTest : public testing::Test {
protected:
    ControlSocketTest() {
        std::filesystem::create_directories(folder);
    }
    ~ControlSocketTest() override { std::filesystem::remove_all(folder); }

    std::unique_ptr<ControlSocket> listening() {
        auto made = ControlSocket::listen(path);
        if (auto* problem = std::get_if<std::string>(&made)) {
            ADD_FAILURE() << *problem;
            return nullptr;
        }
        auto socket = std::move(std::get<std::unique_ptr<ControlSocket>>(made));
        // Echoes a request's op, or the reader's refusal: the socket only carries lines.
        socket->serve([](std::string_view line) {
            const auto read = readControlRequest(line);
            if (const auto* problem = std::get_if<std::string>(&read)) {
                return "error: " + *problem;
            }
            return "op " + std::to_string(static_cast<int>(std::get<ControlRequest>(read).op));
        });
        return socket;
    }

    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("control-" + std::to_string(getpid()));
    std::string path = (folder / "t.sock").string();
};

TEST_F(ControlSocketTest, OnlyItsOwnerMayOpenIt) {
    const auto socket = listening();
    struct stat made{};
    ASSERT_EQ(lstat(path.c_str(), &made), 0);
    EXPECT_TRUE(S_ISSOCK(made.st_mode));
    EXPECT_EQ(made.st_mode & 0777, 0600U);
}

TEST_F(ControlSocketTest, AnswersEachLineInOrder) {
    const auto socket = listening();
    Client client(path);
    ASSERT_TRUE(client.connected());
    client.send("{\"op\":\"rows\"}\n{\"op\":\"press\",\"row\":1}\r\n{\"op\":");
    EXPECT_EQ(client.line(), "op 0");
    EXPECT_EQ(client.line(), "op 1"); // a Windows line break too
    client.send("\"set\",\"row\":1,\"value\":\"9\"}\nnonsense\n");
    EXPECT_EQ(client.line(), "op 2"); // a line in two writes
    EXPECT_EQ(client.line().rfind("error: not valid JSON", 0), 0U);

    Client second(path); // two clients at once, each with its own answers
    second.send("{\"op\":\"rows\"}\n");
    EXPECT_EQ(second.line(), "op 0");
}

TEST_F(ControlSocketTest, ALineTooLongIsRefusedOnceAndTheNextOneServed) {
    const auto socket = listening();
    Client client(path);
    client.send(std::string(kMaxControlLineBytes + 10, 'x'));
    client.send(std::string(1000, 'x') + "\n{\"op\":\"rows\"}\n");
    EXPECT_EQ(client.line().rfind("error: the line is longer than", 0), 0U);
    EXPECT_EQ(client.line(), "op 0");
}

TEST_F(ControlSocketTest, AClientThatEndsSendingStillGetsItsAnswers) {
    const auto socket = listening();
    Client client(path);
    client.send("{\"op\":\"rows\"}\n{\"op\":\"rows\"}\n");
    client.endSending();
    EXPECT_EQ(client.line(), "op 0");
    EXPECT_EQ(client.line(), "op 0");
}

TEST_F(ControlSocketTest, TakesTheSocketOfAProgramThatEndedAndLeavesOthersAlone) {
    {
        const auto first = listening();
        auto second = ControlSocket::listen(path);
        ASSERT_TRUE(std::holds_alternative<std::string>(second));
        EXPECT_NE(std::get<std::string>(second).find("another program listens at"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(path)); // removed when it closed

    // A socket whose program died without removing it.
    {
        const FileDescriptor stale(socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(bind(stale.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    const auto taken = listening();
    Client client(path);
    client.send("{\"op\":\"rows\"}\n");
    EXPECT_EQ(client.line(), "op 0");

    std::ofstream(folder / "file") << "the player's";
    auto refused = ControlSocket::listen((folder / "file").string());
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_NE(std::get<std::string>(refused).find("is not a socket"), std::string::npos);
    std::ifstream kept(folder / "file");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "the player's");
}

} // namespace
