// The bus's answers to what it cannot serve as sent: numbers out of range,
// packets and texts longer than its limits, names that are no bus names and
// more subscriptions than a connection may hold. Each is refused with an
// error answer; nothing is cut, wrapped or kept.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform_fixture.h"

namespace {

bool readable_within(int fd, int timeout_ms) {
    struct pollfd p {};
    p.fd = fd;
    p.events = POLLIN;
    return poll(&p, 1, timeout_ms) > 0;
}

// A raw connection to the bus, as any local program can make one.
class Raw {
public:
    explicit Raw(const std::string &dir) {
        fd_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        struct sockaddr_un a {};
        a.sun_family = AF_UNIX;
        std::string path = dir + "/bus.sock";
        std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
        if (fd_ >= 0 && connect(fd_, reinterpret_cast<struct sockaddr *>(&a), sizeof a) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~Raw() {
        if (fd_ >= 0) close(fd_);
    }
    Raw(const Raw &) = delete;
    Raw &operator=(const Raw &) = delete;

    // The answer to one packet; "" when none came within a second (or the
    // bus ended the connection without one).
    std::string ask(const std::string &packet) {
        if (fd_ < 0 || send(fd_, packet.data(), packet.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(packet.size()))
            return "";
        if (!readable_within(fd_, 1000)) return "";
        char buf[256];
        ssize_t n = recv(fd_, buf, sizeof buf, 0);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
    }
    // Whether the bus has ended the connection.
    bool ended() {
        if (!readable_within(fd_, 1000)) return false;
        char c;
        return recv(fd_, &c, 1, MSG_DONTWAIT) == 0;
    }

private:
    int fd_ = -1;
};

class BusBoundsTest : public PlatformTest {};

TEST_F(BusBoundsTest, AFirstPacketOutOfBoundsIsRefusedAndEndsItsConnection) {
    Raw client(dir_);
    ASSERT_EQ(client.ask("CLIENT first"), "OK 1");
    const std::string long_name(300, 'n');
    struct Case {
        const char *name;
        std::string hello;
        const char *answer;
    } cases[] = {
        {.name = "an id past 32 bits, which wraps to 1", .hello = "LISTEN 4294967297", .answer = "ERR malformed"},
        {.name = "an id with a tail", .hello = "LISTEN 1x", .answer = "ERR malformed"},
        {.name = "a signed id", .hello = "LISTEN -1", .answer = "ERR malformed"},
        {.name = "no id", .hello = "LISTEN ", .answer = "ERR malformed"},
        {.name = "an id nobody has", .hello = "LISTEN 2", .answer = "ERR unknown"},
        {.name = "a client name too long", .hello = "CLIENT " + long_name, .answer = "ERR malformed"},
        {.name = "an empty client name", .hello = "CLIENT ", .answer = "ERR malformed"},
        {.name = "a receiver name with a newline", .hello = "RECEIVER K\nPI", .answer = "ERR malformed"},
        {.name = "a notification too long", .hello = "NOTIFY " + long_name, .answer = "ERR malformed"},
        {.name = "a packet past the limit", .hello = "CLIENT " + std::string(70000, 'x'), .answer = "ERR toolong"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Raw r(dir_);
        EXPECT_EQ(r.ask(c.hello), c.answer);
        EXPECT_TRUE(r.ended());
    }
    // Client 1 got no listener from the wrapped id: its own still binds.
    Raw listener(dir_);
    EXPECT_EQ(listener.ask("LISTEN 1"), "OK");
}

TEST_F(BusBoundsTest, AMessageLongerThanTheLimitIsRefusedNotCutAndNotDelivered) {
    dslhost_receiver *r = dslhost_receiver_open("KPI");
    ASSERT_NE(r, nullptr);
    Raw client(dir_);
    ASSERT_EQ(client.ask("CLIENT sender"), "OK 1");
    struct Case {
        const char *name;
        size_t text;
        const char *answer;
    } cases[] = {
        {.name = "a packet longer than the bus reads", .text = 70000, .answer = "ERR toolong"},
        {.name = "a text one byte past the limit", .text = 65537, .answer = "ERR toolong"},
        {.name = "a text at the limit", .text = 65536, .answer = "OK 1"},
    };
    static char got[70001];
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(client.ask("MSG KPI\n" + std::string(c.text, 'm')), c.answer);
        int n = dslhost_receiver_next(r, got, sizeof got, 200);
        EXPECT_EQ(n, std::strcmp(c.answer, "OK 1") == 0 ? static_cast<int>(c.text) : -1);
    }
    // The connection serves on after each refusal.
    EXPECT_EQ(client.ask("MSG KPI\nsmall"), "OK 1");
    dslhost_receiver_close(r);
}

TEST_F(BusBoundsTest, AConnectionHoldsABoundedNumberOfSubscriptions) {
    Raw client(dir_);
    ASSERT_EQ(client.ask("CLIENT subscriber"), "OK 1");
    for (int i = 0; i < 64; ++i) ASSERT_EQ(client.ask("SUB note" + std::to_string(i)), "OK") << i;
    EXPECT_EQ(client.ask("SUB one-too-many"), "ERR toomany");
    EXPECT_EQ(client.ask("SUB note7"), "OK") << "a name it holds already takes no more room";
    EXPECT_EQ(client.ask("SUB " + std::string(65000, 's')), "ERR malformed");
    EXPECT_EQ(client.ask("SUB "), "ERR malformed");
    EXPECT_FALSE(client.ended());
    // Another connection has its own room.
    Raw other(dir_);
    ASSERT_EQ(other.ask("CLIENT other"), "OK 2");
    EXPECT_EQ(other.ask("SUB one-too-many"), "OK");
}

}  // namespace
