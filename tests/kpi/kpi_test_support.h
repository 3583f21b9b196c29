// A simulated device set up for KPI documents: a known week on port 0, the
// trained modes, the far end's identification and the global configuration
// that the golden document below is made of.
#ifndef DSLRM_TEST_KPI_TEST_SUPPORT_H
#define DSLRM_TEST_KPI_TEST_SUPPORT_H

#include <string>
#include <vector>

#include <yajl/yajl_gen.h>
#include <yajl/yajl_tree.h>

#include "frame/frame.h"
#include "kpi/kpi_platform_fakes.h"
#include "kpi/kpi_week_fixture.h"
#include "support/sim_fixture.h"
#include "support/yajl_seams.h"

// The document for the fixture: day index 3, so the arrays run over day
// slots 3, 2, 1, 0, 6, 5, 4.
inline const std::string kGoldenDocument =
    "{\"sv\":\"gen/v1\",\"kpi\":{"
    "\"crc_us\":[3024,2024,1024,24,6024,5024,4024],"
    "\"crc_ds\":[3048,2048,1048,48,6048,5048,4048],"
    "\"ses_us\":[3072,2072,1072,72,6072,5072,4072],"
    "\"ses_ds\":[3096,2096,1096,96,6096,5096,4096],"
    "\"es_us\":[3120,2120,1120,120,6120,5120,4120],"
    "\"es_ds\":[3144,2144,1144,144,6144,5144,4144],"
    "\"resync\":[54,44,34,24,84,74,64],"
    "\"datarate_ds_min\":[6300,6200,6100,6000,6600,6500,6400],"
    "\"datarate_us_min\":[1530,1520,1510,1500,1560,1550,1540],"
    "\"bonding_status\":5,\"dsl_off\":0,\"dslam_vendor\":\"TSTV\","
    "\"dslam_version\":\"1.2/rc\\\"q\",\"ds_margin_offset\":10,\"ds_inp\":2,\"rfi_mode\":5,"
    "\"us_noise_bits\":4294967295,\"ctl_bits\":12288,\"err\":0}}";

inline const std::vector<std::string> kMiscNames = {
    "bonding_status", "dsl_off", "ds_margin_offset", "ds_inp", "rfi_mode",
    "us_noise_bits", "ctl_bits"};

inline constexpr uint32_t kPort0Vendor = 0x54535456;  // "TSTV"
inline constexpr uint32_t kPort1Vendor = 0x51525354;

class KpiSimTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        if (HasFatalFailure()) return;
        seams::yajl_reset();
        kpi_fakes::reset();
        attach_shm();
        dslhost_write_lock();
        kpi_week::fill(port(0), 3);
        port(0)[DSL_SHM_OFF_TRAINED_MODE] = 3;
        port(1)[DSL_SHM_OFF_TRAINED_MODE] = 5;
        dslrm::store_u32(port(0) + DSL_SHM_OFF_DSLAM_VENDOR_ID, kPort0Vendor);
        dslrm::store_u32(port(1) + DSL_SHM_OFF_DSLAM_VENDOR_ID, kPort1Vendor);
        dslhost_write_unlock();
        DslIspParameters *cfg = dslhost_global_config();
        ASSERT_NE(cfg, nullptr);
        cfg->ds_margin_offset = 10;
        cfg->ds_inp = 2;
        cfg->rfi_mode = 5;
        cfg->us_noise_bits = 0xFFFFFFFFu;
        cfg->ctl_bits = 0x3000;
        fake_texts();
    }
    void TearDown() override {
        dsl_remote_mgmt_kpi_unregister_handler();
        if (receiver_) dslhost_receiver_close(receiver_);
        receiver_ = nullptr;
        kpi_fakes::reset();
        seams::yajl_reset();
        SimTest::TearDown();
    }

    static void fake_texts() {
        kpi_fakes::fake_vendor("TSTV", 4);
        kpi_fakes::fake_version("1.2/rc\"q", 8);
    }

    // Opens the KPI channel for the library's view of the area and a
    // KPI receiver that collects what it sends.
    void open_channel() {
        ASSERT_EQ(dsl_remote_mgmt_kpi_register_handler(gpDslShmData), 0);
        receiver_ = dslhost_receiver_open(DSL_REMOTE_MGMT_KPI_RECEIVER);
        ASSERT_NE(receiver_, nullptr);
    }
    // The next message at the receiver, or "" when none arrives.
    std::string next_message(int timeout_ms = 5000) {
        char buf[8192];
        int n = dslhost_receiver_next(receiver_, buf, sizeof buf, timeout_ms);
        return n < 0 ? std::string() : std::string(buf);
    }

    // The texts handed to the message call, as sent.
    static std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const kpi_fakes::MessageCall &m : kpi_fakes::message_calls()) out.push_back(m.text);
        return out;
    }

    dslhost_receiver *receiver_ = nullptr;
};

// Member names of a parsed JSON object, in document order.
inline std::vector<std::string> keys_of(yajl_val object) {
    std::vector<std::string> keys;
    if (!YAJL_IS_OBJECT(object)) return keys;
    for (size_t i = 0; i < object->u.object.len; ++i) keys.push_back(object->u.object.keys[i]);
    return keys;
}

// The JSON fallback document for a code and detail record.
inline std::string fallback(int32_t code, const std::string &detail) {
    return "{\"sv\":\"gen/v1\",\"kpi\":{\"err\":" + std::to_string(code) + " " + detail + "}}";
}

inline std::string detail(const std::string &function, int line) {
    return ",\"err_function\":\"" + function + "\", \"err_line\":" + std::to_string(line);
}

#endif
