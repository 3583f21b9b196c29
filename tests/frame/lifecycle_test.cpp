// Init and Exit: their order, the two-line log of every failed Init, the
// state each leaves, and the exit status when the log cannot be opened.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "support/seams.h"
#include "support/sim_fixture.h"

namespace {

// Where Init opens the log when the host placed no stream of its own.
constexpr const char *kDeviceLogPath = "/var/log/dsl_libremotemgmt.txt";

// Cases built on this fixture judge Init and Exit by three traces: the journal of host calls, the
// log's lines and the two globals. Journal and log both accumulate, so a test clears the journal
// to isolate one step's calls. A test that calls Exit itself also resets initialized_, keeping the
// fixture's flag in step with the library.
class LifecycleTest : public SimTest {
protected:
    // Keeps journal order but drops arguments and text, so comparisons pin only which calls were
    // made and in what sequence. The result is a copy that a later journal clear leaves intact.
    std::vector<dslhost_call_kind> kinds() const {
        std::vector<dslhost_call_kind> out;
        for (const dslhost_call &c : journal()) out.push_back(c.kind);
        return out;
    }
    static bool has(const std::vector<dslhost_call_kind> &v, dslhost_call_kind k) {
        for (dslhost_call_kind x : v)
            if (x == k) return true;
        return false;
    }
};

TEST_F(LifecycleTest, InitAttachesWithOneLogLineAndExitDetaches) {
    // Guards the real log path: if Init opened it after all, the open would be counted and land in
    // the test's directory.
    seams::redirect_fopen(kDeviceLogPath, (dir_ + "/not-opened.txt").c_str());
    ASSERT_EQ(init_library(), 0);
    EXPECT_EQ(seams::redirected_fopens(), 0u) << "the host's stream is kept, no file opened";
    EXPECT_NE(gpDslShmData, nullptr);
    EXPECT_NE(g_LoggingFD, nullptr);
    EXPECT_EQ(log_lines(), std::vector<std::string>{"[RMGMT MAIN][FORCE]qelDslRemoteMgmtIf_Init"});
    auto calls = kinds();
    // Must stop the test here, because the indexing below would run past a shorter vector. More
    // than three calls are accepted.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], DSLHOST_CALL_SHM_REGISTER);
    EXPECT_EQ(calls[1], DSLHOST_CALL_IPC_CREATE);
    EXPECT_EQ(calls[2], DSLHOST_CALL_IPC_REGISTER_NOTIFIER);

    // Only the journal is emptied, so the exact comparison below sees Exit's calls alone, while
    // the log still holds Init's line ahead of Exit's.
    dslhost_journal_clear();
    qelDslRemoteMgmtIf_Exit();
    initialized_ = false;
    EXPECT_EQ(gpDslShmData, nullptr);
    EXPECT_EQ(g_LoggingFD, nullptr);
    // Teardown runs in reverse of setup: the IPC client goes first, the shared memory last.
    EXPECT_EQ(kinds(), (std::vector<dslhost_call_kind>{DSLHOST_CALL_IPC_DESTROY, DSLHOST_CALL_SHM_UNREGISTER}));
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"[RMGMT MAIN][FORCE]qelDslRemoteMgmtIf_Init",
                                                     "[RMGMT MAIN][FORCE]qelDslRemoteMgmtIf_Exit"}));
}

TEST_F(LifecycleTest, LevelsOtherThanOneAreRefusedBeforeAnyRegistration) {
    // One level above 1, zero and a negative one; the last also pins the sign in the message, "lib
    // level -3 doesn t match".
    for (int level : {2, 0, -3}) {
        SCOPED_TRACE(level);
        // Each pass compares the whole log with exactly two lines, so those of the previous level
        // must be gone.
        std::remove(log_path_.c_str());
        dslhost_journal_clear();
        EXPECT_EQ(init_library(level), -1);
        EXPECT_EQ(g_LoggingFD, nullptr);
        EXPECT_EQ(gpDslShmData, nullptr);
        EXPECT_TRUE(kinds().empty());
        EXPECT_EQ(log_lines(), (std::vector<std::string>{
                                   "[RMGMT MAIN][FORCE]qelDslRemoteMgmtIf_Init",
                                   "[RMGMT MAIN][ERR]qelDslRemoteMgmtIf_Init: lib level " +
                                       std::to_string(level) + " doesn t match"}));
    }
}

TEST_F(LifecycleTest, SharedMemoryRegistrationFailure) {
    dslhost_area_remove();
    EXPECT_EQ(init_library(), -1);
    EXPECT_EQ(gpDslShmData, nullptr);
    EXPECT_EQ(g_LoggingFD, nullptr);
    EXPECT_FALSE(has(kinds(), DSLHOST_CALL_IPC_CREATE));
    EXPECT_EQ(log_lines(), (std::vector<std::string>{
                               "[RMGMT MAIN][FORCE]qelDslRemoteMgmtIf_Init",
                               "[RMGMT MAIN][ERR]qelDslRemoteMgmtIf_Init: dsl shm register failed"}));
}

TEST_F(LifecycleTest, KpiChannelFailuresReleaseTheSharedMemory) {
    struct Case {
        const char *name;
        // Selects the fault to set up and is also the number expected in the log: 128 must appear
        // there as "(rc: 128)".
        int rc;
    } cases[] = {{"notifier refused", 128}, {"no bus", 80}};
    // Order matters: the manager stopped for "no bus" is not restarted, so a case placed after it
    // would run without one too.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(log_path_.c_str());
        if (c.rc == 128) dslhost_ipc_refuse_notifiers(1);
        if (c.rc == 80 && manager_running_) {
            dslhost_manager_stop();
            manager_running_ = false;
        }
        // Cleared after the fault is set up, so that front() below is Init's own first call.
        dslhost_journal_clear();
        EXPECT_EQ(init_library(), -1);
        EXPECT_EQ(gpDslShmData, nullptr);
        EXPECT_EQ(g_LoggingFD, nullptr);
        auto calls = kinds();
        // front() and back() are undefined on an empty vector, hence the assertion that stops the
        // test.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(), DSLHOST_CALL_SHM_REGISTER);
        EXPECT_EQ(calls.back(), DSLHOST_CALL_SHM_UNREGISTER);
        EXPECT_EQ(log_lines(), (std::vector<std::string>{
                                   "[RMGMT MAIN][FORCE]qelDslRemoteMgmtIf_Init",
                                   "[RMGMT MAIN][ERR]qelDslRemoteMgmtIf_Init: Could not register kpi handler (rc: " +
                                       std::to_string(c.rc) + ")"}));
        // The refusal would otherwise carry over into the next case and mix two faults.
        dslhost_ipc_refuse_notifiers(0);
    }
}

TEST_F(LifecycleTest, InitWhileAttachedIsRefusedAndKeepsTheAttachment) {
    ASSERT_EQ(init_library(), 0);
    // Kept to show that the refusal leaves the very same area attached, not merely some non-null
    // one.
    unsigned char *area = gpDslShmData;
    dslhost_journal_clear();
    EXPECT_EQ(qelDslRemoteMgmtIf_Init(1), -1);
    EXPECT_EQ(gpDslShmData, area);
    EXPECT_NE(g_LoggingFD, nullptr);
    EXPECT_TRUE(kinds().empty());
    auto lines = log_lines();
    // The three are the first Init's line, then the refused Init's own line and its error.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "[RMGMT MAIN][FORCE]qelDslRemoteMgmtIf_Init");
}

// A refused second Init with a wrong level must not close the stream that
// the attached library (and the host) still write to.
TEST_F(LifecycleTest, InitWhileAttachedWithAWrongLevelKeepsTheLog) {
    ASSERT_EQ(init_library(), 0);
    unsigned char *area = gpDslShmData;
    std::FILE *stream = g_LoggingFD;
    dslhost_journal_clear();
    // Both reasons for refusal apply here; the log expected below names "already attached", so
    // that check comes before the level check.
    EXPECT_EQ(qelDslRemoteMgmtIf_Init(2), -1);
    EXPECT_EQ(gpDslShmData, area);
    EXPECT_EQ(g_LoggingFD, stream) << "the live log was closed";
    EXPECT_TRUE(kinds().empty());
    // Exit's line at the end of the log also proves that the stream was still writable after the
    // refusal.
    qelDslRemoteMgmtIf_Exit();
    initialized_ = false;
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"[RMGMT MAIN][FORCE]qelDslRemoteMgmtIf_Init",
                                                     "[RMGMT MAIN][FORCE]qelDslRemoteMgmtIf_Init",
                                                     "[RMGMT MAIN][ERR]qelDslRemoteMgmtIf_Init: already attached",
                                                     "[RMGMT MAIN][FORCE]qelDslRemoteMgmtIf_Exit"}));
}

TEST_F(LifecycleTest, ExitWithoutInitAndExitTwiceUnregisterQuietly) {
    qelDslRemoteMgmtIf_Exit();
    // The shared memory is unregistered even when nothing was attached, whereas the IPC client is
    // destroyed only if there is one.
    EXPECT_TRUE(has(kinds(), DSLHOST_CALL_SHM_UNREGISTER));
    EXPECT_FALSE(has(kinds(), DSLHOST_CALL_IPC_DESTROY));

    ASSERT_EQ(init_library(), 0);
    qelDslRemoteMgmtIf_Exit();
    initialized_ = false;
    dslhost_journal_clear();
    qelDslRemoteMgmtIf_Exit();
    EXPECT_EQ(kinds(), std::vector<dslhost_call_kind>{DSLHOST_CALL_SHM_UNREGISTER});
    EXPECT_EQ(log_lines().size(), 2u) << "the second Exit writes nothing";
}

// Without a stream of the host's, Init opens the device's log file, and
// opens it for appending: the lines of earlier runs stay, and each run adds
// its own after them. The file's fixed path leads to the fixture's log.
TEST_F(LifecycleTest, EachRunAppendsToTheLog) {
    {
        std::FILE *earlier = std::fopen(log_path_.c_str(), "w");
        ASSERT_NE(earlier, nullptr);
        std::fputs("a line of an earlier run\n", earlier);
        // Closing flushes the line to disk, so it precedes whatever Init appends.
        std::fclose(earlier);
    }
    seams::redirect_fopen(kDeviceLogPath, log_path_.c_str());
    for (int run = 0; run < 2; ++run) {
        // A stream left here would be kept and no file opened; on the second pass this also checks
        // that Exit reset it.
        ASSERT_EQ(g_LoggingFD, nullptr);
        ASSERT_EQ(qelDslRemoteMgmtIf_Init(1), 0);
        qelDslRemoteMgmtIf_Exit();
    }
    seams::clear_fopen();
    EXPECT_EQ(seams::redirected_fopens(), 2u) << "each Init opens the file itself";
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"a line of an earlier run",
                                                     "[RMGMT MAIN][FORCE]qelDslRemoteMgmtIf_Init",
                                                     "[RMGMT MAIN][FORCE]qelDslRemoteMgmtIf_Exit",
                                                     "[RMGMT MAIN][FORCE]qelDslRemoteMgmtIf_Init",
                                                     "[RMGMT MAIN][FORCE]qelDslRemoteMgmtIf_Exit"}));
}

// Without a stream of the host's, Init opens the device's log file; when it
// cannot, the process ends with status 5 and says why on stderr. Run in a
// child whose descriptor limit leaves no room for the file.
TEST(LifecycleExitStatus, LogThatCannotBeOpenedEndsTheProcessWithStatusFive) {
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    // The expected outcome ends the calling process, so it has to happen in a child.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Must come before the loop, which closes both original pipe ends and leaves descriptor 2
        // as the child's only way to write to the parent.
        dup2(err[1], 2);
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        // The limit is one above the highest descriptor allowed, so with 0, 1 and 2 in use the
        // next open fails.
        struct rlimit lim = {3, 3};
        setrlimit(RLIMIT_NOFILE, &lim);
        g_LoggingFD = nullptr;
        qelDslRemoteMgmtIf_Init(1);
        _exit(0);  // not reached
    }
    // While the parent holds a write end, the read loop below would never see end of file.
    close(err[1]);
    std::string said;
    char buf[256];
    for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
    close(err[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit status is meaningful only after a normal exit, not after death by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
    // rfind from position 0 is a prefix test; the reason after the colon is left open.
    EXPECT_EQ(said.rfind("libdslremotemgmt: cannot open the log /var/log/dsl_libremotemgmt.txt: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

}  // namespace
