/*
 * Sets up and tears down what a tool test runs against. A daemon test works in a temporary
 * directory: start_daemon launches the simulator there through sim and run and notes its pid in
 * daemons_, and TearDown ends the noted processes before the directory itself is removed. Library
 * instead attaches to the DSL library inside the test's own process, so its getters are plain
 * calls with no child between.
 */
#include "tool_fixture.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "dsl_shm_interface.h"
#include "dslhost.h"
#include "files.h"

namespace tooltest {

TempRuntimeDir::TempRuntimeDir() {
    char tmpl[] = "/tmp/dslrm-tools-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the template is a writable array. On failure
    // path_ stays empty, and the destructor then removes nothing.
    if (mkdtemp(tmpl)) path_ = tmpl;
    EXPECT_FALSE(path_.empty());
}

TempRuntimeDir::~TempRuntimeDir() {
    if (path_.empty()) return;
    // A daemon killed by a test leaves its area behind.
    if (dslhost_set_runtime_dir(path_.c_str()) == 0) dslhost_area_remove();
    std::string cmd = "rm -rf '" + path_ + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "could not remove " << path_;
}

// A daemon outlives the process that launched it. As a subreaper the test inherits it as a child,
// without which wait_pid in TearDown could not reap it.
void DaemonTest::SetUp() { become_subreaper(); }

void DaemonTest::TearDown() {
    for (pid_t pid : daemons_) {
        // A stopped process keeps SIGTERM pending, so without this it would sit out the 10 s and
        // be killed.
        kill(pid, SIGCONT);
        kill(pid, SIGTERM);
        if (wait_pid(pid, 10000) < 0) {
            kill(pid, SIGKILL);
            wait_pid(pid, 10000);
        }
    }
}

pid_t DaemonTest::start_daemon(const std::string &in, std::vector<std::string> extra) {
    std::vector<std::string> args = {"--daemon", "--time-scale", "0", "--update-period", "0", "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    RunResult r = sim(in, args);
    EXPECT_EQ(r.status, 0) << r.err;
    // The launched process is not the daemon, so the pid comes from the file. A missing or
    // unreadable number leaves -1 or 0, which must stay out of daemons_: kill would take either as
    // a group of processes.
    pid_t pid = -1;
    std::ifstream f(in + "/dslmgr-sim.pid");
    f >> pid;
    EXPECT_GT(pid, 0);
    if (pid > 0) daemons_.push_back(pid);
    return pid;
}

RunResult DaemonTest::tool(const std::string &in, std::vector<std::string> args, const RunOptions &o) {
    std::vector<std::string> argv = {dslrmgmt_path(), "--runtime-dir", in};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, o);
}

RunResult DaemonTest::sim(const std::string &in, std::vector<std::string> args) {
    std::vector<std::string> argv = {dslmgr_sim_path(), "--runtime-dir", in};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
}

Library::Library(const std::string &dir) {
    // An early return at any step leaves ok_ false and area_ null, so a test checks ok() before it
    // uses the rest.
    if (dslhost_set_runtime_dir(dir.c_str()) != 0) return;
    g_LoggingFD = std::fopen((dir + "/test-library.log").c_str(), "a");
    if (!g_LoggingFD || qelDslRemoteMgmtIf_Init(1) != 0) return;
    unsigned char *area = nullptr;
    if (dsl_shared_memory_interface_register(&area) < 0) return;
    area_ = area;
    ok_ = true;
}

Library::~Library() {
    qelDslRemoteMgmtIf_Exit();
    if (g_LoggingFD) std::fclose(g_LoggingFD);
    g_LoggingFD = nullptr;
}

DslTr69ConfigRecord Library::config(unsigned port) const {
    DslTr69ConfigRecord r;
    EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(port, &r), 0);
    return r;
}

DslTr69StatsRecord Library::stats(uint32_t type, unsigned port) const {
    DslTr69StatsRecord r;
    EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(port, &r, type), 0);
    return r;
}

std::unique_ptr<DslTr69TestParamsRecord> Library::test_params(unsigned port) const {
    auto r = std::make_unique<DslTr69TestParamsRecord>();
    EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(port, r.get()), 0);
    return r;
}

std::unique_ptr<DslTr69WeekStatsRecord> Library::week(unsigned port) const {
    auto r = std::make_unique<DslTr69WeekStatsRecord>();
    EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(port, r.get()), 0);
    return r;
}

std::string Library::kpi_document(unsigned port) {
    // Must come before the update, which would otherwise send the document as well as build it in
    // g_buf.
    dsl_remote_mgmt_kpi_unregister_handler();
    dsl_remote_mgmt_kpi_update(static_cast<int32_t>(port), area_);
    return std::string(g_buf, strnlen(g_buf, sizeof g_buf));
}

yajl_val tr098() {
    // Parsed once, at the first call, and kept until the process ends: the values handed out point
    // into this tree.
    static dsltools::json::Tree tree = [] {
        std::string text, why;
        EXPECT_TRUE(dsltools::read_file(TR098_DATA, &text, &why)) << why;
        return dsltools::json::parse(text, &why);
    }();
    return tree.get();
}

yajl_val tr098_parameter(const std::string &object, const std::string &name) {
    return dsltools::json::member(tr098(), (object + "." + name).c_str());
}

bool tr098_enum_has(yajl_val parameter, const std::string &value) {
    yajl_val e = dsltools::json::member(parameter, "enum");
    if (!e || !YAJL_IS_ARRAY(e)) return false;
    for (size_t i = 0; i < e->u.array.len; ++i)
        if (YAJL_IS_STRING(e->u.array.values[i]) && value == e->u.array.values[i]->u.string) return true;
    return false;
}

std::vector<std::string> split(const std::string &s, char sep) {
    std::vector<std::string> out;
    if (s.empty()) return out;
    size_t start = 0;
    for (;;) {
        size_t p = s.find(sep, start);
        // For the last piece p is npos and substr stops at the end of the string. "a,,b" gives
        // "a", "", "b", and "a," gives "a", "".
        out.push_back(s.substr(start, p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return out;
}

}  // namespace tooltest
