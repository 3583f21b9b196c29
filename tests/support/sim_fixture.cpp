/*
 * Builds and takes down the simulated device around each test, and lets tests attach the library
 * and read back its log and the platform's call journal. SetUp makes the directory, then the area,
 * then starts the manager. A test then calls attach_shm or init_library, and the flags and globals
 * those leave behind tell TearDown what to undo.
 */
#include "support/sim_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "dsl_shm_interface.h"
#include "frame/frame.h"
#include "support/seams.h"

void SimTest::SetUp() {
    char tmpl[] = "/tmp/dslrm-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    log_path_ = dir_ + "/dsl_libremotemgmt.txt";
    ASSERT_EQ(dslhost_set_runtime_dir(dir_.c_str()), 0);
    ASSERT_EQ(dslhost_area_create(2), 0);
    ASSERT_EQ(dslhost_manager_start(), 0);
    manager_running_ = true;
    dslhost_journal_clear();
}

// The library lets go first, while the area still exists and before the manager is told to stop.
// The seams are reset because their state belongs to the process and would reach the next test.
// This also runs after a failed ASSERT in SetUp, so the manager is stopped only if it was started.
void SimTest::TearDown() {
    if (initialized_) qelDslRemoteMgmtIf_Exit();
    if (gpDslShmData) {
        dsl_shared_memory_interface_unregister();
        gpDslShmData = nullptr;
    }
    if (g_LoggingFD) {
        fclose(g_LoggingFD);
        g_LoggingFD = nullptr;
    }
    if (manager_running_) dslhost_manager_stop();
    dslhost_area_remove();
    seams::clear_monotonic();
    seams::clear_fopen();
    seams::clear_wall_clock();
    seams::fail_reads_with_eagain(-2, 0);
    seams::fail_reader_locks(nullptr, 0);
    seams::after_reader_unlock(nullptr, nullptr, nullptr);
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "could not remove " << dir_;
}

void SimTest::attach_shm() {
    unsigned char *area = nullptr;
    ASSERT_GE(dsl_shared_memory_interface_register(&area), 0);
    gpDslShmData = area;
}

void SimTest::open_log() {
    g_LoggingFD = fopen(log_path_.c_str(), "a");
    ASSERT_NE(g_LoggingFD, nullptr);
}

int SimTest::init_library(int level) {
    open_log();
    int rc = qelDslRemoteMgmtIf_Init(level);
    // Only a zero return makes TearDown call Exit.
    initialized_ = rc == 0;
    return rc;
}

std::string SimTest::log_text() const {
    std::ifstream in(log_path_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> SimTest::log_lines() const {
    std::vector<std::string> lines;
    std::stringstream ss(log_text());
    // A last line without a newline is kept, and a final newline adds no empty line.
    for (std::string line; std::getline(ss, line);) lines.push_back(line);
    return lines;
}

void SimTest::mark_fresh() { dslhost_set_last_update_ms(dslhost_now_ms()); }

std::vector<dslhost_call> SimTest::journal() const {
    std::vector<dslhost_call> calls(dslhost_journal_count());
    for (size_t i = 0; i < calls.size(); ++i) dslhost_journal_get(i, &calls[i]);
    return calls;
}

std::vector<dslhost_call> SimTest::journal_of(dslhost_call_kind kind) const {
    std::vector<dslhost_call> out;
    for (const dslhost_call &c : journal())
        if (c.kind == kind) out.push_back(c);
    return out;
}
