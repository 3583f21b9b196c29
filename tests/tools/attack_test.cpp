// The host runtime under attack and fault: other local users, planted links,
// killed and stopped processes, memory cut short, many starts at once, a
// flood of notifications, closed outputs and hostile inputs. Each case is
// the attack as it was tried, and the sound result.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dsl_shm_interface.h"
#include "dslhost.h"
#include "files.h"
#include "tool_fixture.h"
#include "tool_process.h"

namespace {

using tooltest::RunOptions;
using tooltest::RunResult;
using tooltest::eventually;
using tooltest::read_file;

bool exists(const std::string &path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// The command run through /bin/sh with `redirect` applied to the tool.
std::vector<std::string> with_shell(const std::vector<std::string> &argv, const std::string &redirect) {
    std::vector<std::string> out = {"/bin/sh", "-c", "\"$@\" " + redirect, "sh"};
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

// The prefix that runs a command as another user: nobody, when the test
// runs as root; nothing otherwise (the test's own user plays the other).
std::vector<std::string> as_other_user() {
    if (geteuid() != 0) return {};
    return {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
}

// Runs `body` in a child process as nobody (the test runs as root); the
// child's pid. Whatever the body needs is made before the fork.
pid_t as_nobody(const std::function<int()> &body) {
    pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
        _exit(body());
    }
    return pid;
}

// A listening UNIX socket of `type` bound at `path`; -1 on failure.
int listen_socket(const std::string &path, int type) {
    struct sockaddr_un addr {};
    if (path.size() >= sizeof addr.sun_path) return -1;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (bind(fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether a connection of `type` to `path` is taken.
bool connects(const std::string &path, int type) {
    struct sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
    bool ok = fd >= 0 && connect(fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr) == 0;
    if (fd >= 0) close(fd);
    return ok;
}

class AttackTest : public tooltest::DaemonTest {
protected:
    // The shared-memory object that the directory publishes.
    std::string area_name(const std::string &in) {
        std::string name = read_file(in + "/area.name");
        if (!name.empty() && name.back() == '\n') name.pop_back();
        return name;
    }

    // Opens an area's object by its published name: a sealed memory file
    // through its creator's descriptor, or a named shared-memory object.
    static int open_object(const std::string &name, int flags) {
        return name.rfind("/proc/", 0) == 0 ? open(name.c_str(), flags | O_CLOEXEC) : shm_open(name.c_str(), flags, 0);
    }
};

// ---- sockets by the checked directory ---------------------------------------------------

// Another user who can write the runtime directory's parent renames it away
// and listens in a directory of their own under its name. The simulator's
// notifications and the attached agent's registrations that follow reach
// only the directory they checked: nothing connects to that user, the agent
// reads on, its KPI documents arrive, and `stop` finds the simulator under
// the directory's new name.
TEST_F(AttackTest, ARuntimeDirectorySwappedUnderAWritableParentSendsNothingToThatUsersListener) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to play another user";
    const std::string parent = dir() + "/open";
    ASSERT_EQ(mkdir(parent.c_str(), 0700), 0);
    ASSERT_EQ(chmod(parent.c_str(), 0777), 0);
    ASSERT_EQ(chmod(dir().c_str(), 0711), 0);
    const std::string rt = parent + "/rt";
    const std::string away = rt + "-away";
    start_daemon(rt, {"--kpi-period", "0.2"});
    tooltest::Child watch;
    ASSERT_TRUE(watch.start({tooltest::dslrmgmt_path(), "--runtime-dir", rt, "--attach", "watch", "--interval", "0.2"}));
    std::string line;
    ASSERT_TRUE(watch.read_line(&line, 15000));

    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const std::string bus = rt + "/bus.sock", events = rt + "/event.sock";
    pid_t other = as_nobody([&] {
        if (rename(rt.c_str(), away.c_str()) != 0 || mkdir(rt.c_str(), 0700) != 0) return 2;
        int fds[2] = {listen_socket(bus, SOCK_SEQPACKET), listen_socket(events, SOCK_SEQPACKET)};
        if (fds[0] < 0 || fds[1] < 0 || write(report[1], "r", 1) != 1) return 3;
        unsigned accepted = 0;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < until) {
            struct pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
            if (poll(p, 2, 50) <= 0) continue;
            for (const struct pollfd &q : p)
                if (q.revents) {
                    int c = accept(q.fd, nullptr, nullptr);
                    if (c >= 0) ++accepted, close(c);
                }
        }
        return write(report[1], &accepted, sizeof accepted) == sizeof accepted ? 0 : 4;
    });
    ASSERT_GT(other, 0);
    close(report[1]);
    char ready = 0;
    ASSERT_EQ(read(report[0], &ready, 1), 1);
    size_t logged = read_file(away + "/kpi-messages.log").size();
    unsigned accepted = ~0u;
    EXPECT_EQ(read(report[0], &accepted, sizeof accepted), static_cast<ssize_t>(sizeof accepted));
    close(report[0]);
    EXPECT_EQ(tooltest::wait_pid(other, 10000), 0);
    EXPECT_EQ(accepted, 0u) << "connections that reached the other user's listeners";
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(watch.read_line(&line, 5000)) << "the agent stopped reading";
    EXPECT_TRUE(eventually([&] { return read_file(away + "/kpi-messages.log").size() > logged; }));
    watch.signal(SIGTERM);
    EXPECT_EQ(watch.wait(15000), 0);
    RunResult stop = sim(away, {"stop"});
    EXPECT_EQ(stop.status, 0) << stop.err;
    daemons_.clear();
}

// A listener at the bus socket of the checked directory itself that runs as
// another user (bound by root, listening after it dropped its rights, as a
// started service might): the agent's hello and its KPI document went to
// it. Nothing is sent to a listener that runs as neither the directory's
// owner nor root, and the tool says who serves there.
TEST_F(AttackTest, AListenerOfAnotherUserInTheCheckedDirectoryIsSentNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to play another user";
    const std::string bus = dir() + "/bus.sock";
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    struct sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, bus.c_str(), bus.size() + 1);
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr), 0);
    pid_t other = as_nobody([&] {
        // The credentials a peer sees are those of the listen().
        if (listen(fd, 16) != 0 || write(report[1], "r", 1) != 1) return 2;
        unsigned heard = 0;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < until) {
            struct pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            int c = accept(fd, nullptr, nullptr);
            if (c < 0) continue;
            struct pollfd q = {c, POLLIN, 0};
            char buf[512];
            if (poll(&q, 1, 300) > 0 && recv(c, buf, sizeof buf, MSG_DONTWAIT) > 0) ++heard;
            close(c);
        }
        return write(report[1], &heard, sizeof heard) == sizeof heard ? 0 : 3;
    });
    ASSERT_GT(other, 0);
    close(fd);
    close(report[1]);
    char ready = 0;
    ASSERT_EQ(read(report[0], &ready, 1), 1);
    RunResult r = tool(dir(), {"--attach", "kpi", "--send"});
    unsigned heard = ~0u;
    EXPECT_EQ(read(report[0], &heard, sizeof heard), static_cast<ssize_t>(sizeof heard));
    close(report[0]);
    EXPECT_EQ(tooltest::wait_pid(other, 10000), 0);
    EXPECT_EQ(heard, 0u) << "packets that reached the other user's listener";
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_NE(r.err.find("is served by a process of another user"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("sent"), std::string::npos) << r.out;
}

// A SOCK_STREAM listener at bus.sock failed the start's probe, and the
// start removed it as stale. A socket is stale only when it refuses the
// connection: this one is left listening, and the start is refused.
TEST_F(AttackTest, AStreamListenerAtTheBusSocketIsNeitherRemovedNorTakenForAManager) {
    const std::string bus = dir() + "/bus.sock";
    int stream = listen_socket(bus, SOCK_STREAM);
    ASSERT_GE(stream, 0);
    for (std::vector<std::string> argv :
         {std::vector<std::string>{tooltest::dslmgr_sim_path(), "--runtime-dir", dir(), "--daemon", "--time-scale", "0"},
          {tooltest::dslrmgmt_path(), "--runtime-dir", dir(), "config"}}) {
        SCOPED_TRACE(argv[0]);
        RunResult r = tooltest::run(argv);
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find("cannot start the DSL manager in "), std::string::npos) << r.err;
        EXPECT_TRUE(connects(bus, SOCK_STREAM)) << "the listener lost its socket";
    }
    for (const char *leaf : {"event.sock", "dslmgr-sim.pid", "area.name"})
        EXPECT_FALSE(exists(dir() + "/" + leaf)) << leaf;
    close(stream);
}

// With the claim's lock file removed under a running simulator, a second
// start took the directory, called the live area's name a leftover and
// removed it: every client then failed. Refused now, with nothing removed.
TEST_F(AttackTest, ASecondStartWithTheLockFileRemovedRemovesNothingOfTheLiveManager) {
    start_daemon(dir());
    const std::string name = area_name(dir());
    ASSERT_FALSE(name.empty());
    ASSERT_EQ(unlink((dir() + "/lock").c_str()), 0);
    RunResult second = sim(dir(), {"--daemon", "--time-scale", "0", "--update-period", "0"});
    EXPECT_EQ(second.status, 3) << second.err;
    EXPECT_NE(second.err.find("another DSL manager already serves"), std::string::npos) << second.err;
    EXPECT_EQ(area_name(dir()), name);
    for (const char *leaf : {"bus.sock", "event.sock", "dslmgr-sim.pid"}) EXPECT_TRUE(exists(dir() + "/" + leaf)) << leaf;
    RunResult r = tool(dir(), {"--attach", "config"});
    EXPECT_EQ(r.status, 0) << r.err;
    RunResult stop = sim(dir(), {"stop"});
    EXPECT_EQ(stop.status, 0) << stop.err;
    daemons_.clear();
}

// ---- files by handle --------------------------------------------------------------

// Another user renames the runtime directory away (its parent is
// world-writable, without the sticky bit), makes a new one in its place
// with the store's temporary as a link to a root-only file, and waits for
// the next store write.
TEST_F(AttackTest, ADirectorySwappedUnderAWorldWritableParentWithAPlantedLinkIsNotWrittenThrough) {
    if (geteuid() == 0 && access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to run as nobody";
    const std::string parent = dir() + "/open";
    ASSERT_EQ(mkdir(parent.c_str(), 0700), 0);
    ASSERT_EQ(chmod(parent.c_str(), 0777), 0);
    ASSERT_EQ(chmod(dir().c_str(), 0711), 0);  // so the other user reaches the parent
    const std::string rt = parent + "/rt";
    const std::string victim = dir() + "/root-only";
    ASSERT_TRUE(dsltools::write_file(victim, "precious\n", nullptr));
    ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
    start_daemon(rt);

    std::vector<std::string> swap = as_other_user();
    swap.insert(swap.end(), {"/bin/sh", "-c",
                             "mv \"$1\" \"$1-away\" && mkdir \"$1\" && ln -s \"$2\" \"$1/config-store.json.tmp\" && "
                             "ln -s \"$2\" \"$1/dslmgr-sim.pid.tmp\"",
                             "sh", rt, victim});
    RunResult swapped = tooltest::run(swap);
    ASSERT_EQ(swapped.status, 0) << swapped.err;
    // A store write, asked for through the directory's old name.
    RunResult set = tool(rt + "-away", {"--attach", "isp", "set", "rfi_mode=0"});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_TRUE(eventually([&] {
        return read_file(rt + "-away/config-store.json").find("\"rfi_mode\": 0") != std::string::npos;
    })) << read_file(rt + "-away/config-store.json");
    EXPECT_EQ(read_file(victim), "precious\n");
    EXPECT_FALSE(exists(rt + "/config-store.json"));
}

// A trailing slash after a link passed the link check.
TEST_F(AttackTest, ALinkWithATrailingSlashIsStillALink) {
    const std::string real = dir() + "/real";
    const std::string link = dir() + "/link";
    ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    for (std::vector<std::string> argv :
         {std::vector<std::string>{tooltest::dslrmgmt_path(), "--runtime-dir", link + "/", "config"},
          {tooltest::dslmgr_sim_path(), "--runtime-dir", link + "//", "--daemon"}}) {
        SCOPED_TRACE(argv[0]);
        RunResult r = tooltest::run(argv);
        EXPECT_EQ(r.status, 4);
        EXPECT_NE(r.err.find("is a symbolic link"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(exists(real + "/dslrmgmt.log"));
}

// Files the simulator reads at its start, planted or grown as an attacker
// would make them: each refused at once with a clear reason, nothing read.
TEST_F(AttackTest, AStoreThatIsNotASmallRegularFileIsRefusedAtOnce) {
    struct Case {
        const char *name;
        std::function<void(const std::string &)> plant;
        const char *says;
    } cases[] = {
        {"a link to /dev/zero", [](const std::string &p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); },
         "is a symbolic link"},
        {"a FIFO", [](const std::string &p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "is not a regular file"},
        {"86 MB",
         [](const std::string &p) {
             int fd = open(p.c_str(), O_WRONLY | O_CREAT, 0600);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(ftruncate(fd, 86 << 20), 0);
             close(fd);
         },
         "is larger than"},
    };
    unsigned n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rt = dir() + "/rt" + std::to_string(n++);
        ASSERT_EQ(mkdir(rt.c_str(), 0700), 0);
        c.plant(rt + "/config-store.json");
        auto start = std::chrono::steady_clock::now();
        RunResult r = sim(rt, {"--daemon"});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_EQ(r.status, 4);
        EXPECT_NE(r.err.find("cannot read the store " + rt + "/config-store.json"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(exists(rt + "/dslmgr-sim.pid"));
    }
    // A store of another user, named with --store: neither believed nor
    // replaced.
    if (geteuid() != 0) return;
    const std::string shared = dir() + "/shared";
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string theirs = shared + "/store.json";
    ASSERT_TRUE(dsltools::write_file(theirs, "{\"isp\": {\"ds_margin_offset\": 100}}\n", nullptr));
    ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    RunResult r = sim(dir() + "/rt-theirs", {"--daemon", "--store", theirs});
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_NE(r.err.find(theirs + " is a file of another user (uid 65534), not read"), std::string::npos) << r.err;
    struct stat st {};
    ASSERT_EQ(stat(theirs.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
}

// A file named on the command line, planted in a shared sticky directory
// (world-writable, like /tmp) before the command runs: the hourly KPI file
// was opened with a plain fopen, so root wrote through a link onto a
// root-only file, and created new files 0644. Each writer now refuses a link,
// a second name of another file and a file of another user, writing nothing;
// a new file is created owner only.
TEST_F(AttackTest, AFileNamedOnTheCommandLineIsNeverWrittenThroughALinkOrIntoAnotherUsersFile) {
    const std::string shared = dir() + "/shared";
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string victim = dir() + "/root-only";
    struct Writer {
        const char *name;
        bool daemon;
        std::function<std::vector<std::string>(const std::string &rt, const std::string &file)> argv;
    } writers[] = {
        {"dslmgr-sim --kpi-hourly",
         true,
         [](const std::string &rt, const std::string &f) {
             return std::vector<std::string>{tooltest::dslmgr_sim_path(), "--runtime-dir", rt, "--daemon",
                                             "--time-scale", "0", "--update-period", "0", "--kpi-hourly", f};
         }},
        {"dslmgr-sim --log-file",
         true,
         [](const std::string &rt, const std::string &f) {
             return std::vector<std::string>{tooltest::dslmgr_sim_path(), "--runtime-dir", rt, "--daemon",
                                             "--time-scale", "0", "--update-period", "0", "--log-file", f};
         }},
        {"dslrmgmt --log",
         false,
         [](const std::string &rt, const std::string &f) {
             return std::vector<std::string>{tooltest::dslrmgmt_path(), "--runtime-dir", rt, "--log", f, "config"};
         }},
        {"dslrmgmt plot --output",
         false,
         [](const std::string &rt, const std::string &f) {
             return std::vector<std::string>{tooltest::dslrmgmt_path(), "--runtime-dir", rt, "plot", "--output", f};
         }},
    };
    struct Plant {
        const char *name;
        std::function<bool(const std::string &file)> plant;  // false: cannot be planted here
        const char *says;
    } plants[] = {
        {"a link to a root-only file",
         [&](const std::string &f) {
             if (geteuid() != 0) return symlink(victim.c_str(), f.c_str()) == 0;
             // Planted by the other user, as it was tried.
             pid_t pid = as_nobody([&] { return symlink(victim.c_str(), f.c_str()) == 0 ? 0 : 1; });
             return tooltest::wait_pid(pid, 10000) == 0;
         },
         "a symbolic link, not followed"},
        {"a second name of a root-only file",
         [&](const std::string &f) { return link(victim.c_str(), f.c_str()) == 0; }, "a file with other names (hard links)"},
        {"a file of another user",
         [&](const std::string &f) {
             if (geteuid() != 0) return false;
             return dsltools::write_file(f, "theirs\n", nullptr) && chown(f.c_str(), 65534, 65534) == 0;
         },
         "a file of another user (uid 65534)"},
    };
    unsigned n = 0;
    for (const Writer &w : writers) {
        for (const Plant &p : plants) {
            SCOPED_TRACE(std::string(w.name) + ", " + p.name);
            const std::string rt = dir() + "/rt" + std::to_string(n);
            const std::string file = shared + "/file" + std::to_string(n++);
            ASSERT_TRUE(dsltools::write_file(victim, "precious\n", nullptr));
            ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
            if (!p.plant(file)) continue;
            struct stat before {};
            ASSERT_EQ(lstat(file.c_str(), &before), 0);
            RunResult r = tooltest::run(w.argv(rt, file));
            EXPECT_EQ(r.status, 4) << r.err;
            EXPECT_NE(r.err.find(file + ": " + p.says), std::string::npos) << r.err;
            EXPECT_EQ(read_file(victim), "precious\n");
            struct stat after {};
            ASSERT_EQ(lstat(file.c_str(), &after), 0);
            EXPECT_EQ(after.st_size, before.st_size);
            if (r.status == 0 && w.daemon) sim(rt, {"stop"});
            unlink(file.c_str());
            unlink(victim.c_str());
        }
        SCOPED_TRACE(std::string(w.name) + ", a new file");
        const std::string rt = dir() + "/rt" + std::to_string(n);
        const std::string file = shared + "/file" + std::to_string(n++);
        RunResult r = tooltest::run(w.argv(rt, file));
        EXPECT_EQ(r.status, 0) << r.err;
        struct stat st {};
        ASSERT_EQ(lstat(file.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        if (w.daemon) {
            RunResult stop = sim(rt, {"stop"});
            EXPECT_EQ(stop.status, 0) << stop.err;
        }
    }
}

// ---- holders that die, memory that shrinks --------------------------------------------

// An agent killed inside the reader lock, then the tool and `stop`.
TEST_F(AttackTest, AnAgentKilledInsideTheReaderLockStopsNeitherTheSimulatorNorItsStop) {
    start_daemon(dir());
    pid_t agent = tooltest::fork_reader_holder(dir(), false);
    ASSERT_GT(agent, 0);
    ASSERT_EQ(kill(agent, SIGKILL), 0);
    ASSERT_EQ(waitpid(agent, nullptr, 0), agent);

    RunResult r = tool(dir(), {"--attach", "config"});
    EXPECT_EQ(r.status, 0) << r.err;
    auto start = std::chrono::steady_clock::now();
    RunResult stop = sim(dir(), {"stop"});
    EXPECT_EQ(stop.status, 0) << stop.err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    daemons_.clear();
}

// `truncate -s 4096` on the segment under a running watch: no SIGBUS. A
// sealed area refuses the cut and the watch reads on; an unsealed one (where
// the system seals none) is cut, and the watch ends saying the device is
// unreachable. Either way the simulator stops when told.
TEST_F(AttackTest, ASegmentCutShortUnderAWatchIsRefusedOrEndsItWithAReasonNotASignal) {
    start_daemon(dir());
    tooltest::Child watch;
    ASSERT_TRUE(
        watch.start({tooltest::dslrmgmt_path(), "--runtime-dir", dir(), "--attach", "watch", "--interval", "0.1"}));
    std::string line;
    ASSERT_TRUE(watch.read_line(&line, 15000));
    std::string name = area_name(dir());
    ASSERT_FALSE(name.empty());
    int fd = open_object(name, O_RDWR);
    ASSERT_GE(fd, 0);
    int cut = ftruncate(fd, 4096);
    int e = errno;
    close(fd);
    if (cut != 0) {
        EXPECT_EQ(e, EPERM);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(watch.read_line(&line, 15000)) << "the watch stopped reading";
        watch.signal(SIGTERM);
        EXPECT_EQ(watch.wait(15000), 0);
    } else {
        std::string err;
        int status = watch.wait(20000, &err);
        EXPECT_EQ(status, 3) << err;
        EXPECT_NE(err.find("dslrmgmt: "), std::string::npos) << err;
    }
    RunResult stop = sim(dir(), {"stop"});
    EXPECT_EQ(stop.status, 0) << stop.err;
    daemons_.clear();
}

// ---- starts and shutdowns ---------------------------------------------------------

// A hundred commands at once in one directory without a simulator: each
// starts a device of its own in turn.
TEST_F(AttackTest, AHundredStartsAtOnceInOneDirectoryAllSucceed) {
    std::vector<pid_t> children;
    for (int i = 0; i < 100; ++i) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execl(tooltest::dslrmgmt_path(), "dslrmgmt", "--runtime-dir", dir().c_str(), "config",
                  static_cast<char *>(nullptr));
            _exit(127);
        }
        children.push_back(pid);
    }
    unsigned failed = 0;
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    EXPECT_EQ(failed, 0u);
    // And nothing is left: no sockets, no claim, no shared memory.
    for (const char *leaf : {"bus.sock", "event.sock", "lock", "area.name"})
        EXPECT_FALSE(exists(dir() + "/" + leaf)) << leaf;
}

// Another user creates a shared-memory object of the name a start would use
// (the old names were predictable): the start is not blocked.
TEST_F(AttackTest, AnObjectPlantedUnderAnOldPredictableNameBlocksNoStart) {
    RunResult first = tool(dir(), {"config"});
    ASSERT_EQ(first.status, 0) << first.err;
    // Whatever name an attacker guesses, the next start takes a new one.
    const std::string planted = "/dslsim-" + std::to_string(getpid()) + "-planted";
    int fd = shm_open(planted.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
    RunResult second = tool(dir(), {"config"});
    EXPECT_EQ(second.status, 0) << second.err;
    shm_unlink(planted.c_str());
}

// A daemon's directory removed and a second daemon started in its place:
// stopping the first leaves the second's files alone.
TEST_F(AttackTest, StoppingADaemonWhoseDirectoryWasReplacedLeavesTheNewOnesFiles) {
    const std::string rt = dir() + "/rt";
    pid_t first = start_daemon(rt);
    ASSERT_EQ(std::system(("rm -rf '" + rt + "'").c_str()), 0);
    start_daemon(rt);
    std::string second_area = area_name(rt);
    ASSERT_EQ(kill(first, SIGTERM), 0);
    EXPECT_EQ(tooltest::wait_pid(first, 15000), 0);
    daemons_.erase(daemons_.begin());
    for (const char *leaf : {"bus.sock", "event.sock", "dslmgr-sim.pid", "lock", "area.name"})
        EXPECT_TRUE(exists(rt + "/" + leaf)) << leaf;
    int fd = open_object(second_area, O_RDONLY);
    EXPECT_GE(fd, 0);
    if (fd >= 0) close(fd);
    RunResult r = tool(rt, {"--attach", "config"});
    EXPECT_EQ(r.status, 0) << r.err;
    RunResult stop = sim(rt, {"stop"});
    EXPECT_EQ(stop.status, 0) << stop.err;
    daemons_.clear();
}

// After `kill -9` of the daemon, `stop` removes what it can prove is that
// simulator's: the sockets nobody listens on and its shared memory.
TEST_F(AttackTest, StopAfterAKilledDaemonRemovesItsSocketsAndSharedMemory) {
    pid_t pid = start_daemon(dir());
    std::string name = area_name(dir());
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    tooltest::wait_pid(pid, 15000);
    daemons_.clear();
    RunResult r = sim(dir(), {"stop"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("removed the stale pid file"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("; removed what it left: its sockets"), std::string::npos) << r.err;
    for (const char *leaf : {"bus.sock", "event.sock", "dslmgr-sim.pid", "area.name"})
        EXPECT_FALSE(exists(dir() + "/" + leaf)) << leaf;
    EXPECT_LT(open_object(name, O_RDONLY), 0);
}

// A pid file whose number is above 2^31 wrapped to another process's pid.
TEST_F(AttackTest, APidFileBeyondThePidRangeNamesNoProcess) {
    for (const char *forged : {"4294967297", "2147483648", "-1", "0x10", " 1", "1\t"}) {
        SCOPED_TRACE(forged);
        ASSERT_TRUE(dsltools::write_file(dir() + "/dslmgr-sim.pid",
                                         std::string(forged) + "\nruntime_dir " + dir() + "\n", nullptr));
        RunResult r = sim(dir(), {"stop"});
        EXPECT_EQ(r.status, 4);
        EXPECT_NE(r.err.find("is not a pid file of dslmgr-sim: nothing stopped"), std::string::npos) << r.err;
    }
}

// Runtime directories that the owner cannot use, and an empty name.
TEST_F(AttackTest, ARuntimeDirectoryTheOwnerCannotWriteOrAnEmptyNameIsRefusedAtTheCheck) {
    const std::string rt = dir() + "/closed";
    ASSERT_EQ(mkdir(rt.c_str(), 0500), 0);
    for (std::vector<std::string> argv :
         {std::vector<std::string>{tooltest::dslrmgmt_path(), "--runtime-dir", rt, "config"},
          {tooltest::dslmgr_sim_path(), "--runtime-dir", rt, "--daemon"}}) {
        SCOPED_TRACE(argv[0]);
        RunResult r = tooltest::run(argv);
        EXPECT_EQ(r.status, 4);
        EXPECT_NE(r.err.find("has mode 0500 (its owner cannot read, write or enter it"), std::string::npos) << r.err;
    }
    for (std::vector<std::string> argv :
         {std::vector<std::string>{tooltest::dslrmgmt_path(), "--runtime-dir", "", "config"},
          {tooltest::dslmgr_sim_path(), "--runtime-dir", "", "--daemon"},
          {tooltest::dslmgr_sim_path(), "--runtime-dir", dir(), "--store", "", "--daemon"}}) {
        SCOPED_TRACE(argv[0]);
        RunResult r = tooltest::run(argv);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("an empty name names nothing"), std::string::npos) << r.err;
    }
}

// An unusable $XDG_RUNTIME_DIR/dslsim made every tool fall back silently to
// /tmp/dslsim-<uid>, where another device was found (a `stop` stopped a
// simulator it was never meant to reach). Refused now, with the reason.
TEST_F(AttackTest, AnUnusableXdgRuntimeDirectoryIsRefusedWithItsReasonNeverTradedForAnother) {
    const std::string xdg = dir() + "/xdg";
    const std::string elsewhere = dir() + "/elsewhere";
    ASSERT_EQ(mkdir(xdg.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    struct Case {
        const char *name;
        std::function<void(const std::string &)> make;
        const char *says;
    } cases[] = {
        {"mode 0755",
         [](const std::string &d) {
             ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
             ASSERT_EQ(chmod(d.c_str(), 0755), 0);
         },
         "has mode 0755"},
        {"swapped for a link", [&](const std::string &d) { ASSERT_EQ(symlink(elsewhere.c_str(), d.c_str()), 0); },
         "is a symbolic link"},
    };
    const RunOptions env{{"XDG_RUNTIME_DIR=" + xdg, "DSLSIM_DIR="}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string d = xdg + "/dslsim";
        c.make(d);
        for (std::vector<std::string> argv :
             {std::vector<std::string>{tooltest::dslrmgmt_path(), "config"},
              {tooltest::dslmgr_sim_path(), "stop"},
              {tooltest::dslmgr_sim_path(), "--daemon", "--time-scale", "0"}}) {
            SCOPED_TRACE(argv[1]);
            RunResult r = tooltest::run(argv, env);
            EXPECT_EQ(r.status, 4) << r.err;
            EXPECT_NE(r.err.find("the runtime directory " + d + " " + c.says), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("/tmp/dslsim-"), std::string::npos) << r.err;
        }
        EXPECT_EQ(std::system(("rm -rf '" + d + "'").c_str()), 0);
    }
    EXPECT_FALSE(exists(elsewhere + "/dslrmgmt.log"));
}

// `stop` looked for a listener bound at the directory's current name, so it
// could not stop its own simulator once the directory was renamed. It goes by
// the directory itself now, and still refuses a simulator of another one.
TEST_F(AttackTest, StopFindsItsSimulatorByTheDirectoryAfterARenameAndNeverAnotherOne) {
    const std::string a = dir() + "/a", b = dir() + "/b", renamed = dir() + "/a-renamed";
    pid_t first = start_daemon(a);
    pid_t second = start_daemon(b);
    ASSERT_EQ(rename(a.c_str(), renamed.c_str()), 0);
    const std::string pid_file = renamed + "/dslmgr-sim.pid";
    const std::string own = read_file(pid_file);
    ASSERT_TRUE(dsltools::write_file(pid_file, read_file(b + "/dslmgr-sim.pid"), nullptr));
    RunResult wrong = sim(renamed, {"stop"});
    EXPECT_EQ(wrong.status, 1) << wrong.err;
    EXPECT_NE(wrong.err.find("not the one serving " + renamed), std::string::npos) << wrong.err;
    EXPECT_EQ(kill(second, 0), 0);
    ASSERT_TRUE(dsltools::write_file(pid_file, own, nullptr));
    RunResult stop = sim(renamed, {"stop"});
    EXPECT_EQ(stop.status, 0) << stop.err;
    EXPECT_EQ(tooltest::wait_pid(first, 10000), 0);
    EXPECT_EQ(kill(second, 0), 0);
    RunResult other = sim(b, {"stop"});
    EXPECT_EQ(other.status, 0) << other.err;
    daemons_.clear();
}

// A `dslrmgmt watch` with its device in-process made every other dslrmgmt
// without --attach wait 60 s for that device to end, then use it anyway, and
// a simulator's start wait 5 s and then say only that a device held the
// directory. A watch's device serves the other commands at once, and a start
// beside it says what holds the directory and what to do.
TEST_F(AttackTest, AWatchsInProcessDeviceServesOtherCommandsAtOnceAndAStartSaysWhatHoldsIt) {
    tooltest::Child watch;
    ASSERT_TRUE(watch.start({tooltest::dslrmgmt_path(), "--runtime-dir", dir(), "watch", "--interval", "0.2"}));
    std::string line;
    ASSERT_TRUE(watch.read_line(&line, 15000));
    RunOptions bounded;
    bounded.timeout_ms = 30000;  // far below the old 60 s wait
    RunResult r = tool(dir(), {"config"}, bounded);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.err;
    RunResult start = sim(dir(), {"--daemon", "--time-scale", "0"});
    EXPECT_EQ(start.status, 3) << start.err;
    EXPECT_NE(start.err.find("(dslrmgmt), a command that runs until it is stopped (a watch), holds " + dir() +
                             ": stop that command first"),
              std::string::npos)
        << start.err;
    EXPECT_TRUE(watch.read_line(&line, 5000)) << "the watch stopped";
    watch.signal(SIGTERM);
    EXPECT_EQ(watch.wait(15000), 0);
    EXPECT_FALSE(exists(dir() + "/device.lasting"));
}

// ---- reports from evidence ------------------------------------------------------------

// Beyond the bus's 256 connections the tool said that no simulator answered.
TEST_F(AttackTest, BeyondTheBusLimitTheToolSaysTheLimitWasReached) {
    start_daemon(dir());
    std::vector<int> held;
    struct sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::string path = dir() + "/bus.sock";
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    for (int i = 0; i < 260; ++i) {
        int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(connect(fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr), 0);
        held.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // all accepted
    RunResult r = tool(dir(), {"--attach", "config"});
    RunResult n = sim(dir(), {"notify"});
    for (int fd : held) close(fd);
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("has reached its limit of connections"), std::string::npos) << r.err;
    EXPECT_EQ(n.status, 3);
    EXPECT_NE(n.err.find("has reached its limit of connections"), std::string::npos) << n.err;
}

// A flood of notifications under a watch: an answer is reported as sent
// only with its message call in the record, never more often than the
// documents that arrived.
TEST_F(AttackTest, UnderANotificationFloodTheWatchClaimsNoSendItCannotSee) {
    start_daemon(dir());
    tooltest::Child watch;
    ASSERT_TRUE(
        watch.start({tooltest::dslrmgmt_path(), "--runtime-dir", dir(), "--attach", "watch", "--interval", "60"}));
    std::string line;
    ASSERT_TRUE(watch.read_line(&line, 15000));
    ASSERT_EQ(dslhost_set_runtime_dir(dir().c_str()), 0);
    for (int i = 0; i < 300; ++i) dslhost_notify("KPI_PRE_INFORM_NOTIFY");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    watch.signal(SIGTERM);
    std::vector<std::string> out;
    while (watch.read_line(&line, 5000)) out.push_back(line);
    EXPECT_EQ(watch.wait(10000), 0);
    unsigned claimed = 0;
    for (const std::string &l : out) {
        if (l.find("answered KPI_PRE_INFORM_NOTIFY: ") == std::string::npos) continue;
        EXPECT_EQ(l.find("built and sent"), std::string::npos) << l;
        if (l.find(": sent the KPI document") != std::string::npos) ++claimed;
    }
    std::string log = read_file(dir() + "/kpi-messages.log");
    unsigned arrived = 0;
    for (size_t at = log.find("DSL "); at != std::string::npos; at = log.find("\nDSL ", at + 1)) ++arrived;
    EXPECT_LE(claimed, arrived);
}

// Outputs that are closed, full or cut off by the reader.
TEST_F(AttackTest, EveryOutputWriteIsCheckedAndAClosedPipeIsTheReadersChoice) {
    start_daemon(dir());
    struct Case {
        const char *name;
        std::vector<std::string> argv;
        const char *redirect;
        int status;
        const char *says;  // on stderr; "" for nothing at all
    } cases[] = {
        {"get --json, stdout closed",
         {tooltest::dslrmgmt_path(), "--runtime-dir", dir(), "--json", "config"},
         ">&-",
         4,
         "dslrmgmt: cannot write the output: "},
        {"--help, stdout closed",
         {tooltest::dslrmgmt_path(), "--help"},
         ">&-",
         4,
         "dslrmgmt: cannot write the output: "},
        {"profiles, stdout full",
         {tooltest::dslmgr_sim_path(), "profiles"},
         ">/dev/full",
         4,
         "dslmgr-sim: cannot write the output: No space left on device"},
        {"notify, stdout closed",
         {tooltest::dslmgr_sim_path(), "--runtime-dir", dir(), "notify"},
         ">&-",
         4,
         "dslmgr-sim: cannot write the output: "},
        {"dslmgr-sim --help, stdout full",
         {tooltest::dslmgr_sim_path(), "--help"},
         ">/dev/full",
         4,
         "dslmgr-sim: cannot write the output: "},
        {"weekstats --hours | head -1",
         {tooltest::dslrmgmt_path(), "--runtime-dir", dir(), "weekstats", "--hours"},
         "| head -1 >/dev/null",
         0,
         ""},
        {"everything | head -1", {tooltest::dslrmgmt_path(), "--runtime-dir", dir()}, "| head -1 >/dev/null", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv = c.argv;
        std::string redirect = c.redirect;
        if (redirect[0] == '|') {
            // The tool's own status, with head ending first.
            argv = {"/bin/bash", "-c", "\"$@\" " + redirect + "; exit ${PIPESTATUS[0]}", "sh"};
            argv.insert(argv.end(), c.argv.begin(), c.argv.end());
        } else {
            argv = with_shell(c.argv, redirect);
        }
        RunResult r = tooltest::run(argv);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (*c.says)
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        else
            EXPECT_EQ(r.err, "");
    }
    // The JSON that had nowhere to go did not go into the log.
    EXPECT_EQ(read_file(dir() + "/dslrmgmt.log").find("\"ModulationType\""), std::string::npos);
}

// Inputs that slipped through: numbers with blanks or without a value, and
// names with control and bidirectional characters shown raw.
TEST_F(AttackTest, HostileNumbersAreRefusedAndHostileNamesAreShownEscaped) {
    struct Case {
        const char *name;
        std::vector<std::string> args;
        int status;
        const char *says;
    } cases[] = {
        {"--interval nan", {"watch", "--interval", "nan"}, 2, "--interval"},
        {"--interval inf", {"watch", "--interval", "inf"}, 2, "--interval"},
        {"--interval ' 1'", {"watch", "--interval", " 1"}, 2, "--interval"},
        {"--time-scale nan", {"--time-scale", "nan", "config"}, 2, "--time-scale"},
        {"isp set newline", {"isp", "set", "ds_inp=\n7"}, 2, "ds_inp"},
        {"isp set carriage return", {"isp", "set", "ds_inp=\r7"}, 2, "ds_inp"},
        {"isp set form feed", {"isp", "set", "ds_inp=\f7"}, 2, "ds_inp"},
        {"isp set hex tab", {"isp", "set", "ds_inp=0x\t7"}, 2, "ds_inp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = tool(dir(), c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find_first_of("\n\r\f\t"), r.err.size() - 1) << r.err;  // one line, no raw controls
    }
    for (const char *option : {"--update-period", "--kpi-period", "--time-scale", "--run-for"}) {
        SCOPED_TRACE(option);
        RunResult r = sim(dir(), {option, "nan", "--daemon"});
        EXPECT_EQ(r.status, 2) << r.err;
    }
    const std::string hostile = dir() +
                                "/x\x1b[31m\xe2\x80\xae"
                                "evil";
    for (std::vector<std::string> argv :
         {std::vector<std::string>{tooltest::dslrmgmt_path(), "--runtime-dir", hostile, "--attach", "config"},
          {tooltest::dslmgr_sim_path(), "--runtime-dir", hostile, "stop"}}) {
        SCOPED_TRACE(argv[0]);
        RunResult r = tooltest::run(argv);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("\xe2\x80\xae"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("x\\x1b[31m\\u{202e}evil"), std::string::npos) << r.err;
    }
}

}  // namespace
