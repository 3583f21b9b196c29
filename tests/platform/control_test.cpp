// The DSL control library, the configuration store and the system mode query.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "dsl_control.h"
#include "platform_fixture.h"
#include "system_mode.h"
#include "vantor_config_store.h"

TEST_F(PlatformNoManagerTest, GlobalConfigIsTheLiveBlockTheManagerSees) {
    // Without a registration the block is mapped on demand.
    DslIspParameters *cfg = get_dslglobalconfig();
    ASSERT_NE(cfg, nullptr);
    DslIspParameters *mgr = dslhost_global_config();
    ASSERT_NE(mgr, nullptr);
    cfg->rfi_mode = 5;
    EXPECT_EQ(mgr->rfi_mode, 5u);
    mgr->ds_inp = 9;
    EXPECT_EQ(cfg->ds_inp, 9u);

    // Registered: the registration's mapping, the same block.
    ASSERT_NE(attach(), nullptr);
    DslIspParameters *reg = get_dslglobalconfig();
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->rfi_mode, 5u);
    EXPECT_EQ(reg->ds_inp, 9u);
}

TEST_F(PlatformNoManagerTest, GlobalConfigOfARecreatedAreaIsTheNewBlock) {
    get_dslglobalconfig()->ctl_bits = 0x3000;
    ASSERT_EQ(dslhost_area_create(2), 0);
    DslIspParameters *cfg = get_dslglobalconfig();
    ASSERT_NE(cfg, nullptr);
    EXPECT_EQ(cfg->ctl_bits, 0u);
}

TEST_F(PlatformNoManagerTest, NoAreaMeansNoGlobalConfig) {
    ASSERT_EQ(dslhost_area_remove(), 0);
    EXPECT_EQ(get_dslglobalconfig(), nullptr);
    EXPECT_NE(SetDSLDriverConfig(1, 0), 0);
    EXPECT_EQ(IsATAMode(), 0);
}

// The bookkeeping is in the area, so a driver apply made by another process
// (the library in the agent) is counted where the manager side looks.
TEST_F(PlatformNoManagerTest, DriverAppliesAreCountedAcrossProcesses) {
    EXPECT_EQ(SetDSLDriverConfig(1, 0), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(SetDSLDriverConfig(1, 0) == 0 && SetDSLDriverConfig(1, 0) == 0 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(dslhost_driver_applies(), 3u);

    std::vector<dslhost_call> calls = journal();
    ASSERT_EQ(calls.size(), 1u);  // the child's calls are in the child's journal
    EXPECT_EQ(calls[0].kind, DSLHOST_CALL_DRIVER_CONFIG);
    EXPECT_EQ(calls[0].args[0], 1);
    EXPECT_EQ(calls[0].args[1], 0);
    EXPECT_EQ(calls[0].result, 0);
}

TEST_F(PlatformNoManagerTest, AtaModeFollowsTheManagersSetting) {
    EXPECT_EQ(IsATAMode(), 0);
    dslhost_set_ata_mode(1);
    EXPECT_NE(IsATAMode(), 0);
    dslhost_set_ata_mode(0);
    EXPECT_EQ(IsATAMode(), 0);
}

TEST_F(PlatformNoManagerTest, StoreCallsAreJournaledAndLoggedInOrder) {
    uint32_t prev = 2;
    EXPECT_EQ(vantor_SetInt(0, &prev, 3), 0);
    uint32_t wrapped = 0xFFFFFFFFu;
    EXPECT_EQ(vantor_SetInt(0, &wrapped, 0), 0);

    std::ifstream in(dir_ + "/config-store.log");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "SetInt key=0 previous=2 next=3\n"
              "SetInt key=0 previous=4294967295 next=0\n");

    std::vector<dslhost_call> calls = journal();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, DSLHOST_CALL_STORE_SET_INT);
    EXPECT_EQ(calls[0].args[0], 0);
    EXPECT_EQ(calls[0].args[1], 2);
    EXPECT_EQ(calls[0].args[2], 3);
    EXPECT_EQ(calls[1].args[1], 0xFFFFFFFFll);
    EXPECT_EQ(calls[1].args[2], 0);
}
