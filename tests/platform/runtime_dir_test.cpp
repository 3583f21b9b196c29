// The runtime directory: created owner-only, and refused when others could
// reach into it.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dslhost.h"
#include "qel_event.h"
#include "qelipc.h"
#include "support/seams.h"
#include "support/socket_seams.h"
#include <gtest/gtest.h>

namespace {

// Gives each test a fresh base directory and removes it with everything the test made below it.
// The tests pass paths inside it to dslhost_set_runtime_dir.
class RuntimeDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, since mkdtemp writes the final name into it.
        char tmpl[] = "/tmp/dslrm-rtdir-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        base_ = tmpl;
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + base_ + "'";
        if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "could not remove " << base_;
    }
    std::string base_;
};

}  // namespace

TEST_F(RuntimeDirTest, MissingDirectoryIsCreatedOwnerOnly) {
    std::string dir = base_ + "/run";
    ASSERT_EQ(dslhost_set_runtime_dir(dir.c_str()), 0);
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    char canon[PATH_MAX];
    // The reported directory is compared in resolved form, because the path given may itself lead
    // through symbolic links.
    ASSERT_NE(realpath(dir.c_str(), canon), nullptr);
    ASSERT_NE(dslhost_runtime_dir(), nullptr);
    EXPECT_STREQ(dslhost_runtime_dir(), canon);
}

TEST_F(RuntimeDirTest, DirectoryOthersCanReachIsRefused) {
    // Each mode leaves the owner full access and gives group or others at least one bit, down to
    // mere search permission in 0710.
    for (mode_t mode : {0750, 0705, 0770, 0777, 0710}) {
        // The mode is appended in decimal: 0750 gives "open488".
        std::string dir = base_ + "/open" + std::to_string(mode);
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        // mkdir's mode is subject to the umask, so chmod sets the exact bits.
        ASSERT_EQ(chmod(dir.c_str(), mode), 0);
        // Cleared so that the EPERM below can only come from this round.
        errno = 0;
        EXPECT_EQ(dslhost_set_runtime_dir(dir.c_str()), -1) << std::oct << mode;
        EXPECT_EQ(errno, EPERM) << std::oct << mode;
        // Nothing works from a refused directory: no area, no manager, no
        // event registration, no bus client.
        EXPECT_EQ(dslhost_runtime_dir(), nullptr);
        EXPECT_EQ(dslhost_area_create(2), -1);
        EXPECT_EQ(dslhost_manager_start(), -1);
        EXPECT_EQ(qel_event_register20("libdslremotemgmt", 1, 16), -1);
        EXPECT_EQ(qelipc_create("client"), nullptr);
        // And nothing was placed in it.
        std::string probe = dir + "/event.sock";
        EXPECT_NE(access(probe.c_str(), F_OK), 0);
    }
}

TEST_F(RuntimeDirTest, SymbolicLinkToASafeDirectoryIsRefused) {
    std::string real = base_ + "/real";
    std::string link = base_ + "/link";
    ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    EXPECT_EQ(dslhost_set_runtime_dir(link.c_str()), -1);
    // The target itself is accepted, so the refusal above was due to the link and not to the
    // directory's mode.
    EXPECT_EQ(dslhost_set_runtime_dir(real.c_str()), 0);
}

TEST_F(RuntimeDirTest, EnvironmentNamesTheDefault) {
    std::string dir = base_ + "/from-env";
    ASSERT_EQ(setenv("DSLSIM_DIR", dir.c_str(), 1), 0);
    // A null path falls back to DSLSIM_DIR. The directory does not exist yet, and the realpath
    // below succeeds only if this call created it.
    ASSERT_EQ(dslhost_set_runtime_dir(nullptr), 0);
    const char *got = dslhost_runtime_dir();
    ASSERT_NE(got, nullptr);
    char canon[PATH_MAX];
    ASSERT_NE(realpath(dir.c_str(), canon), nullptr);
    EXPECT_STREQ(got, canon);
}

// The platform's own checks, which the tools' checks come before: a
// directory of another user, and one that its owner cannot read, write or
// enter (root passes every permission, so only the mode says so). Nothing
// works from it, and nothing is placed in it.
namespace {

void expect_refused(const std::string &dir) {
    errno = 0;
    EXPECT_EQ(dslhost_set_runtime_dir(dir.c_str()), -1);
    if (geteuid() == 0) {
        EXPECT_EQ(errno, EPERM);
    }
    EXPECT_EQ(dslhost_runtime_dir(), nullptr);
    EXPECT_EQ(dslhost_manager_start(), -1);
    EXPECT_EQ(qelipc_create("client"), nullptr);
}

}  // namespace

TEST_F(RuntimeDirTest, DirectoryOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a directory to another user";
    std::string dir = base_ + "/theirs";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
    expect_refused(dir);
    std::string probe = dir + "/event.sock";
    EXPECT_NE(access(probe.c_str(), F_OK), 0);
}

TEST_F(RuntimeDirTest, DirectoryWithoutTheOwnersFullAccessIsRefused) {
    for (mode_t mode : {0500, 0300, 0600, 0000}) {
        SCOPED_TRACE(std::to_string(mode));
        std::string dir = base_ + "/closed" + std::to_string(mode);
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        ASSERT_EQ(chmod(dir.c_str(), mode), 0);
        expect_refused(dir);
        ASSERT_EQ(chmod(dir.c_str(), 0700), 0);
        std::string probe = dir + "/event.sock";
        EXPECT_NE(access(probe.c_str(), F_OK), 0);
    }
}

namespace {

// A UNIX socket of `type` bound at `path`, listening when `listening`.
int bound_socket(const std::string &path, int type, bool listening) {
    struct sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    int fd = socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr) != 0 ||
        (listening && listen(fd, 4) != 0)) {
        if (fd >= 0) close(fd);
        return -1;
    }
    return fd;
}

bool present(const std::string &path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

// What a killed device left is removed; nothing else is: a regular file under
// a socket's name, a live listener whose probe fails for another reason than
// a refusal (SOCK_STREAM), and, while a manager listens, the area's name.
TEST_F(RuntimeDirTest, LeftoversAreOnlySocketsThatRefuseConnectionsAndAnAreaNobodyHolds) {
    std::string dir = base_ + "/run";
    ASSERT_EQ(dslhost_set_runtime_dir(dir.c_str()), 0);
    ASSERT_EQ(dslhost_claim_runtime_dir(0, nullptr), 0);
    const std::string bus = dir + "/bus.sock", events = dir + "/event.sock", name = dir + "/area.name";
    auto publish = [&](const std::string &text) {
        FILE *f = std::fopen(name.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    };

    // A regular file named like a socket, and a SOCK_STREAM listener.
    FILE *f = std::fopen(bus.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    int stream = bound_socket(events, SOCK_STREAM, true);
    ASSERT_GE(stream, 0);
    EXPECT_EQ(dslhost_remove_leftovers(), 0);
    EXPECT_TRUE(present(bus));
    EXPECT_TRUE(present(events));
    close(stream);
    ASSERT_EQ(unlink(events.c_str()), 0);
    ASSERT_EQ(unlink(bus.c_str()), 0);

    // A manager that still listens keeps the name of an area nobody else
    // seems to hold: its sockets say it is there.
    int held = open(dir.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    int live = bound_socket(events, SOCK_SEQPACKET, true);
    ASSERT_GE(live, 0);
    publish("/proc/999999999/fd/3\n");
    EXPECT_EQ(dslhost_remove_leftovers(), 0);
    EXPECT_TRUE(present(events));
    EXPECT_TRUE(present(name));
    close(live);

    // The same socket, now refusing connections, is stale; so is the name of
    // a memory file whose process is gone, but not of one a process holds.
    publish("/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(held) + "\n");
    EXPECT_EQ(dslhost_remove_leftovers(), 1);
    EXPECT_FALSE(present(events));
    EXPECT_TRUE(present(name));
    publish("/proc/999999999/fd/3\n");
    EXPECT_EQ(dslhost_remove_leftovers(), 1);
    EXPECT_FALSE(present(name));
    close(held);
    dslhost_release_runtime_dir();
}

// Another user who can write the runtime directory's parent renames it away
// between a start's bind and what follows, and plants links at the sockets'
// names in a new directory of that name (racing restarts, this changed a
// setuid binary's mode through chmod(path) in 20 of 200 starts, and a start
// unlinked entries of the new directory). The seam lands the swap there
// every time: the manager serves the directory it checked, and nothing is
// changed or removed through the new one.
TEST_F(RuntimeDirTest, ADirectorySwappedRightAfterTheBindHasNothingChangedOrRemovedThroughIt) {
    struct Swap {
        std::string dir, away, target;
        bool done = false;
    } swap{base_ + "/run", base_ + "/run-away", base_ + "/setuid-binary"};
    FILE *f = std::fopen(swap.target.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    ASSERT_EQ(chmod(swap.target.c_str(), 04755), 0);
    ASSERT_EQ(dslhost_set_runtime_dir(swap.dir.c_str()), 0);
    seams::after_next_unix_bind(
        [](void *user) {
            auto *s = static_cast<Swap *>(user);
            s->done = rename(s->dir.c_str(), s->away.c_str()) == 0 && mkdir(s->dir.c_str(), 0700) == 0 &&
                      symlink(s->target.c_str(), (s->dir + "/event.sock").c_str()) == 0 &&
                      symlink(s->target.c_str(), (s->dir + "/bus.sock").c_str()) == 0;
        },
        &swap);
    int started = dslhost_manager_start();
    seams::after_next_unix_bind(nullptr, nullptr);
    ASSERT_TRUE(swap.done);
    EXPECT_EQ(started, 0);
    struct stat st {};
    ASSERT_EQ(stat(swap.target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 04755u);
    // Served where it was checked: both sockets in the directory renamed away.
    for (const char *leaf : {"/event.sock", "/bus.sock"}) {
        ASSERT_EQ(lstat((swap.away + leaf).c_str(), &st), 0) << leaf;
        EXPECT_TRUE(S_ISSOCK(st.st_mode)) << leaf;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << leaf;
    }
    EXPECT_EQ(dslhost_notify("KPI_PRE_INFORM_NOTIFY"), 0);
    dslhost_manager_stop();
    for (const char *leaf : {"/event.sock", "/bus.sock"}) {
        EXPECT_EQ(lstat((swap.dir + leaf).c_str(), &st), 0) << leaf;
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << leaf;
        EXPECT_NE(lstat((swap.away + leaf).c_str(), &st), 0) << leaf;
    }
}
