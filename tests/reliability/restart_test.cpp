// A long-lived agent outlives its DSL manager: Init once, then the manager
// dies and another starts in the same runtime directory with an area of its
// own. While no manager answers, every read is not fresh (the layer refuses
// it as stale); once the new one runs, the agent reads the new manager's
// area through the same pointer and its KPI channel hears the new bus. A
// manager that answers later than the refresh waits is refused as stale.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dslremotemgmt_params.h"
#include "frame/frame.h"
#include "reliability/reliability_support.h"
#include "support/seams.h"
#include "support/sim_fixture.h"

#ifdef DSLMGR_SIM_PATH
#include "tools/tool_process.h"
#endif

namespace {

using reliability::now_ms;

constexpr uint32_t kOldMarker = 0x0A0A0A0Au;
constexpr uint32_t kNewMarker = 0x0B0B0B0Bu;
constexpr uint64_t kServedWithinMs = 10000;

// ---- the manager side in this process ------------------------------------------

class RestartTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        if (HasFatalFailure()) return;
        seams::set_monotonic_ms(50000000, /*ticking=*/true);
        ASSERT_EQ(init_library(), 0);
        dslhost_port_write_u32(0, offsetof(DslShmPortData, value16), kOldMarker);
        mark_fresh();
    }
    // Port 0's config record: its planted word, and whether the read was fresh.
    uint32_t read_port0(int *fresh) {
        static DslTr69ConfigRecord r;
        EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(0, &r), 0);
        *fresh = dsl_remote_mgmt_last_read_fresh();
        return r.Value16;
    }
    // The manager dies: its data ages past the limit and nobody answers.
    void kill_manager() {
        dslhost_set_last_update_ms(dslhost_now_ms() - 60000);
        dslhost_manager_stop();
        manager_running_ = false;
    }
    // Another manager with an area of `ports` blocks of its own.
    void start_new_manager(unsigned ports) {
        ASSERT_EQ(dslhost_area_create(ports), 0);
        dslhost_port_write_u32(0, offsetof(DslShmPortData, value16), kNewMarker);
        ASSERT_EQ(dslhost_manager_start(), 0);
        manager_running_ = true;
    }
};

TEST_F(RestartTest, TheAgentReadsTheNewManagersAreaThroughTheSamePointer) {
    int fresh = 0;
    ASSERT_EQ(read_port0(&fresh), kOldMarker);
    ASSERT_EQ(fresh, 1);
    unsigned char *const area = gpDslShmData;

    kill_manager();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read_port0(&fresh), kOldMarker);
        EXPECT_EQ(fresh, 0) << "read " << i << " without a manager was called fresh";
    }

    start_new_manager(2);
    EXPECT_EQ(read_port0(&fresh), kNewMarker) << "the old area is still read";
    EXPECT_EQ(fresh, 1);
    EXPECT_EQ(gpDslShmData, area);

    // The KPI channel hears the new bus: a notification reaches this
    // client, and its handler runs.
    const unsigned before = dslhost_ipc_handler_calls();
    EXPECT_TRUE(reliability::wait_until([] { return dslhost_notify("KPI_PRE_INFORM_NOTIFY") == 1; }, kServedWithinMs))
        << "the new bus knows no client";
    EXPECT_EQ(dslhost_ipc_wait_handler_calls(before + 1, 10000), 0);
}

// An area whose layout differs cannot be shown at the same addresses: the
// agent keeps the old one and its reads stay not fresh.
TEST_F(RestartTest, AnAreaOfAnotherLayoutIsNotFollowed) {
    kill_manager();
    start_new_manager(DSL_REMOTE_MGMT_MAX_PORTS + 40);
    int fresh = 1;
    EXPECT_EQ(read_port0(&fresh), kOldMarker);
    EXPECT_EQ(fresh, 0);
}

// A manager that answers after the refresh has stopped waiting: the getter
// returns 0 and is not fresh, and the layer refuses the request as stale.
TEST_F(RestartTest, AManagerThatAnswersTooLateIsRefusedAsStale) {
    dslhost_behaviour late{};
    late.answer = DSLHOST_ANSWER_FRESH;
    late.answer_delay_ms = 2500;
    dslhost_manager_set_behaviour(&late);
    dslhost_set_last_update_ms(dslhost_now_ms() - 60000);
    int fresh = 1;
    EXPECT_EQ(read_port0(&fresh), kOldMarker);
    EXPECT_EQ(fresh, 0);

    static DslRemoteMgmtParamsWorkspace ws;
    ASSERT_EQ(dsl_remote_mgmt_params_init(&ws, nullptr), DSL_REMOTE_MGMT_PARAMS_OK);
    // The registration the getter gave up on ended with it: nothing was
    // refreshed, and the layer's request waits for an answer of its own.
    const char path[] = "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.DownstreamCurrRate";
    char buf[32];
    EXPECT_EQ(dsl_remote_mgmt_params_get(&ws, path, sizeof path - 1, buf, sizeof buf, nullptr),
              DSL_REMOTE_MGMT_PARAMS_E_STALE);
    dslhost_manager_set_behaviour(nullptr);
}

// ---- the simulator as a process of its own, killed with SIGKILL ---------------------

#ifdef DSLMGR_SIM_PATH

using tooltest::read_file;

class SimulatorRestart : public ::testing::Test {
protected:
    void SetUp() override {
        tooltest::become_subreaper();
        char tmpl[] = "/tmp/dslrm-restart-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        scratch_ = tmpl;
        run_dir_ = scratch_ + "/run";
    }
    void TearDown() override {
        if (initialized_) qelDslRemoteMgmtIf_Exit();
        if (g_LoggingFD) std::fclose(g_LoggingFD);
        g_LoggingFD = nullptr;
        if (daemon_ > 0) {
            kill(daemon_, SIGKILL);
            tooltest::wait_pid(daemon_, 10000);
        }
        if (HasFailure())
            for (const char *log : {"/sim1.log", "/sim2.log", "/agent.log"})
                std::printf("---- %s ----\n%s", log, read_file(scratch_ + log).c_str());
        const std::string cmd = "rm -rf '" + scratch_ + "'";
        if (!scratch_.empty() && std::system(cmd.c_str()) != 0) ADD_FAILURE() << "could not remove " << scratch_;
    }

    // A simulator serving run_dir_ in the background, with the line of
    // `profile`; only a reader's request refreshes its data.
    void start_simulator(const char *profile, const std::string &n, const std::vector<std::string> &more = {}) {
        std::vector<std::string> argv = {tooltest::dslmgr_sim_path(), "--runtime-dir", run_dir_, "--daemon",
                                         "--quiet", "--profile", profile, "--update-period", "0",
                                         "--kpi-period", "1", "--kpi-log", scratch_ + "/kpi" + n + ".log",
                                         "--store", scratch_ + "/store.json", "--log-file",
                                         scratch_ + "/sim" + n + ".log"};
        argv.insert(argv.end(), more.begin(), more.end());
        tooltest::RunResult r = tooltest::run(argv);
        ASSERT_EQ(r.status, 0) << r.err;
        std::ifstream pid(run_dir_ + "/dslmgr-sim.pid");
        ASSERT_TRUE(pid >> daemon_);
    }
    void kill_simulator() {
        ASSERT_EQ(kill(daemon_, SIGKILL), 0);
        EXPECT_EQ(tooltest::wait_pid(daemon_, 10000), 128 + SIGKILL);
        daemon_ = -1;
    }
    // The agent: Init once, for the whole test.
    void start_agent() {
        ASSERT_EQ(dslhost_set_runtime_dir(run_dir_.c_str()), 0);
        g_LoggingFD = std::fopen((scratch_ + "/agent.log").c_str(), "ae");
        ASSERT_NE(g_LoggingFD, nullptr);
        ASSERT_EQ(qelDslRemoteMgmtIf_Init(1), 0);
        initialized_ = true;
        ASSERT_EQ(dsl_remote_mgmt_params_init(&ws_, nullptr), DSL_REMOTE_MGMT_PARAMS_OK);
    }
    int rate(std::string *value) {
        static const char path[] = "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.DownstreamCurrRate";
        char buf[32] = "";
        int r = dsl_remote_mgmt_params_get(&ws_, path, sizeof path - 1, buf, sizeof buf, nullptr);
        *value = buf;
        return r;
    }

    std::string scratch_, run_dir_;
    pid_t daemon_ = -1;
    bool initialized_ = false;
    DslRemoteMgmtParamsWorkspace ws_;
};

TEST_F(SimulatorRestart, AnAgentOutlivesAKilledManager) {
    start_simulator("vdsl2-17a", "1");
    start_agent();
    std::string first;
    ASSERT_EQ(rate(&first), DSL_REMOTE_MGMT_PARAMS_OK);

    kill_simulator();
    // Stale once the last update is older than the limit; from then on
    // every request is refused while no manager answers.
    std::string v;
    EXPECT_TRUE(reliability::wait_until([&] { return rate(&v) == DSL_REMOTE_MGMT_PARAMS_E_STALE; },
                                        DSL_REMOTE_MGMT_FRESHNESS_LIMIT_MS + 2000));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rate(&v), DSL_REMOTE_MGMT_PARAMS_E_STALE) << "request " << i;

    start_simulator("adsl2plus-a", "2");
    const uint64_t started = now_ms();
    std::string second;
    EXPECT_TRUE(reliability::wait_until([&] { return rate(&second) == DSL_REMOTE_MGMT_PARAMS_OK; }, kServedWithinMs))
        << "the new manager's values are not served";
    EXPECT_LT(now_ms() - started, kServedWithinMs);
    EXPECT_NE(second, first) << "the old line's rate is served";

    // The agent's KPI documents reach the new manager's receiver.
    EXPECT_TRUE(reliability::wait_until([&] { return !read_file(scratch_ + "/kpi2.log").empty(); }, kServedWithinMs))
        << "no KPI document reached the new manager";
}

// A simulator whose every answer comes after the library's wait: each
// request is refused as stale once the data at its start is older than the
// limit, never served as data the manager did not refresh.
TEST_F(SimulatorRestart, ALateManagersRequestsAreRefusedAsStale) {
    start_simulator("vdsl2-17a", "1", {"--answer-delay-ms", "2500"});
    start_agent();
    std::string v;
    EXPECT_TRUE(reliability::wait_until([&] { return rate(&v) == DSL_REMOTE_MGMT_PARAMS_E_STALE; },
                                        DSL_REMOTE_MGMT_FRESHNESS_LIMIT_MS + 5000));
    EXPECT_EQ(rate(&v), DSL_REMOTE_MGMT_PARAMS_E_STALE);
}

#endif  // DSLMGR_SIM_PATH

}  // namespace
