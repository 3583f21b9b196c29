// The simulated device read back through the library in the same process:
// each profile gives records that belong together and fit TR-098, the
// history moves with the (scaled) clock, and the driver configuration
// retrains the lines.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "device.h"
#include "dsl_shm_interface.h"
#include "dslhost.h"
#include "history.h"
#include "hourly_kpi.h"
#include "port_fields.h"
#include "support/seams.h"
#include "support/number_list.h"
#include "tool_fixture.h"

namespace {

using namespace linemodel;
using tooltest::Library;
using tooltest::split;

// A field that fills its whole array need not end in a NUL, so the length is bounded by the
// field's size and no read runs past it.
std::string text(const char *field, size_t size) { return std::string(field, strnlen(field, size)); }
// Takes sizeof of the member itself, so f must be a char array inside the record; for a pointer
// member the bound would be the pointer's size.
#define TEXT(rec, f) text((rec).f, sizeof((rec).f))


// Runs the simulated device as writer and the library as reader in one process, joined by a
// runtime directory that each test has to itself.
class DeviceTest : public ::testing::Test {
protected:
    // The order matters: the runtime directory is set before the manager starts, the device is
    // created under that manager, and the library opens last, when there is something to read. A
    // failed ASSERT returns from this helper and leaves the later pointers null, which TearDown
    // copes with.
    void start(DeviceOptions o) {
        ASSERT_EQ(dslhost_set_runtime_dir(dir_.path().c_str()), 0);
        device_ = std::make_unique<Device>(o);
        std::string error;
        ASSERT_TRUE(device_->start_manager(&error)) << error;
        ASSERT_TRUE(device_->create(&error)) << error;
        lib_ = std::make_unique<Library>(dir_.path());
        ASSERT_TRUE(lib_->ok());
    }
    // The reader goes before the device it reads. Clearing the monotonic override last keeps a
    // clock pinned by one test from reaching the next.
    void TearDown() override {
        lib_.reset();
        if (device_) device_->stop();
        seams::clear_monotonic();
    }
    // Reads a raw field straight from the shared area, past the library's getters. Port blocks lie
    // end to end, so the field is at port * block size + off; memcpy avoids any demand on the
    // alignment of that address.
    uint16_t block_u16(unsigned port, uint32_t off) {
        uint16_t v;
        std::memcpy(&v, lib_->area() + port * DSL_SHM_PORT_BLOCK_SIZE + off, sizeof v);
        return v;
    }

    // Members are destroyed in reverse order, so the directory outlives the device and the library
    // that use it.
    tooltest::TempRuntimeDir dir_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<Library> lib_;
};

// The texts one profile must give. An empty modulation means that the line has not trained, and
// the TR-098 check of that value is then skipped.
struct ProfileCase {
    const char *profile;
    const char *modulation;
    const char *standard;
    const char *vdsl_profile;
    const char *data_path;
    const char *gvector;
    const char *rtx;
    const char *vendor_hex;
    const char *supported;
};

class ProfileReadBack : public DeviceTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(ProfileReadBack, RecordsAgreeWithTheLineAndWithTr098) {
    const ProfileCase &c = GetParam();
    DeviceOptions o;
    o.profiles[0] = c.profile;
    start(o);
    // The expected numbers come from the line model, not from constants, so retuning a profile
    // does not break this test as long as the records follow the line.
    const LineShape &shape = device_->line(0).shape();

    DslTr69ConfigRecord cfg = lib_->config();
    EXPECT_EQ(TEXT(cfg, ModulationType), c.modulation);
    EXPECT_EQ(TEXT(cfg, StandardUsed), c.standard);
    EXPECT_EQ(TEXT(cfg, CurrentProfile), c.vdsl_profile);
    EXPECT_EQ(TEXT(cfg, DataPath), c.data_path);
    EXPECT_EQ(TEXT(cfg, GvectType5472), c.gvector);
    EXPECT_EQ(TEXT(cfg, GvectType5484), c.gvector);
    EXPECT_EQ(TEXT(cfg, RtxType5520), c.rtx);
    EXPECT_EQ(TEXT(cfg, ATUCVendor), c.vendor_hex);
    EXPECT_EQ(TEXT(cfg, StandardsSupported), c.supported);
    // Rates, attainable rates and margins as the line trained.
    EXPECT_EQ(cfg.Value8, shape.ds_rate);
    EXPECT_EQ(cfg.Value12, shape.us_rate);
    EXPECT_EQ(cfg.Value16, shape.ds_attainable);
    EXPECT_EQ(cfg.Value20, shape.us_attainable);
    EXPECT_LE(cfg.Value8, cfg.Value16);
    // The margin is rounded to whole dB before it is scaled to tenths: a line at 6.4 dB must read
    // 60, not 64.
    EXPECT_EQ(cfg.Value64x10, 10 * std::lround(shape.ds_margin_db));
    EXPECT_EQ(cfg.Value8x1000, cfg.Value8 * 1000u);
    // The manager has been up since a little after midnight six days back.
    EXPECT_EQ(cfg.TotalTime, cfg.DslMgrUptime);
    // The bounds are 500400 and 590400 seconds, 25 hours apart, which leaves room for the time of
    // day at which the test runs.
    EXPECT_GE(cfg.TotalTime, 5 * 86400u + 19 * 3600u);
    EXPECT_LE(cfg.TotalTime, 6 * 86400u + 20 * 3600u);

    auto tp = lib_->test_params();
    EXPECT_EQ(TEXT(*tp, LATNds), test_lists::number_list(shape.latn_ds, 5));
    EXPECT_EQ(TEXT(*tp, LATNus), test_lists::number_list(shape.latn_us, 5));
    EXPECT_EQ(split(TEXT(*tp, SNRpsds), ',').size(), 512u);
    EXPECT_EQ(split(TEXT(*tp, HLOGpsds), ',').size(), 512u);
    EXPECT_EQ(tp->SNRGds, shape.group_size);
    EXPECT_EQ(tp->HLOGGds, shape.group_size);

    // TR-098's vocabulary and limits.
    const std::string obj = "WANDSLInterfaceConfig";
    if (*c.modulation) {
        EXPECT_TRUE(tooltest::tr098_enum_has(tooltest::tr098_parameter(obj, "ModulationType"), c.modulation));
    }
    EXPECT_TRUE(tooltest::tr098_enum_has(tooltest::tr098_parameter(obj, "DataPath"), TEXT(cfg, DataPath)));
    for (const std::string &s : split(TEXT(cfg, StandardsSupported), ','))
        EXPECT_TRUE(tooltest::tr098_enum_has(tooltest::tr098_parameter(obj, "StandardsSupported"), s)) << s;
    // Each value is held as a std::string because TEXT returns a temporary, which a const char
    // pointer would outlive.
    struct Limit {
        const char *object;
        const char *name;
        std::string value;
    } limits[] = {
        {"WANDSLInterfaceConfig", "ATUCVendor", TEXT(cfg, ATUCVendor)},
        {"WANDSLInterfaceConfig", "ATUCCountry", TEXT(cfg, ATUCCountry)},
        {"WANDSLInterfaceConfig.TestParams", "HLOGpsds", TEXT(*tp, HLOGpsds)},
        {"WANDSLInterfaceConfig.TestParams", "QLNpsds", TEXT(*tp, QLNpsds)},
        {"WANDSLInterfaceConfig.TestParams", "SNRpsds", TEXT(*tp, SNRpsds)},
        {"WANDSLInterfaceConfig.TestParams", "LATNds", TEXT(*tp, LATNds)},
        {"WANDSLInterfaceConfig.TestParams", "LATNus", TEXT(*tp, LATNus)},
    };
    for (const Limit &l : limits) {
        // The limit is read from the TR-098 data itself. A parameter without a maxLength fails the
        // test instead of passing unchecked.
        yajl_val max = dsltools::json::member(tooltest::tr098_parameter(l.object, l.name), "maxLength");
        ASSERT_NE(max, nullptr) << l.name;
        EXPECT_LE(static_cast<long long>(l.value.size()), YAJL_GET_INTEGER(max)) << l.name;
    }
}

TEST_P(ProfileReadBack, KpiNamesTheFarEndAndPortOneIsNotBonded) {
    const ProfileCase &c = GetParam();
    DeviceOptions o;
    o.profiles[0] = c.profile;
    start(o);
    std::string why;
    auto doc = dsltools::json::parse(lib_->kpi_document(), &why);
    ASSERT_TRUE(doc) << why;
    yajl_val kpi = dsltools::json::member(doc.get(), "kpi");
    ASSERT_NE(kpi, nullptr);
    // The profile's own far end is the reference; the KPI report and the config record are both
    // compared with it.
    const FarEnd &fe = find_profile(c.profile)->far_end;
    if (device_->line(0).up()) {
        // Skips the first two bytes of the vendor id and takes the next four. The explicit length
        // means that no terminator is needed.
        std::string provider(reinterpret_cast<const char *>(fe.g994_vendor_id) + 2, 4);
        EXPECT_EQ(dsltools::json::to_text(dsltools::json::member(kpi, "dslam_vendor")), provider);
        // One version text: the KPI's is the far end's own, which the
        // config record carries as hex.
        EXPECT_EQ(dsltools::json::to_text(dsltools::json::member(kpi, "dslam_version")), fe.system_version);
        const DslTr69ConfigRecord cfg = lib_->config();
        std::string version;
        // Turns the hex text back into characters, two digits at a time: "41" becomes 0x41, 'A'.
        // The loop ends at the array's end, at a NUL or at a lone last digit, and "00" pairs are
        // dropped as padding.
        for (size_t i = 0; i + 1 < sizeof cfg.ATUCVersion && cfg.ATUCVersion[i] && cfg.ATUCVersion[i + 1]; i += 2) {
            const char byte = static_cast<char>(std::stoi(std::string(cfg.ATUCVersion + i, 2), nullptr, 16));
            if (byte) version += byte;
        }
        EXPECT_EQ(version, fe.system_version);
    }
    EXPECT_EQ(dsltools::json::to_text(dsltools::json::member(kpi, "bonding_status")), "0");
    EXPECT_EQ(dsltools::json::to_text(dsltools::json::member(kpi, "dsl_off")), "0");
}

// The down line reports no modulation or standard in use, yet supports the same standards as the
// ADSL2+ row: what the port can do does not depend on training.
INSTANTIATE_TEST_SUITE_P(
    Profiles, ProfileReadBack,
    ::testing::Values(
        ProfileCase{"vdsl2-17a", "VDSL", "G.993.5_Annex_B", "17a", "Interleaved", "GVECT_FULL", "RTX_IN_USE", "5853494D",
                    "G.992.1_Annex_B,G.992.3_Annex_B,G.992.5_Annex_B,G.993.2_Annex_B"},
        ProfileCase{"adsl2plus-a", "ADSL_2plus", "G.992.5_Annex_A", "UNDEFINED", "Interleaved", "LEGACY",
                    "NOT_IN_USE_NOT_SUPPORTED_XTUC", "5953494D",
                    "G.992.1_Annex_A,G.992.3_Annex_A,G.992.3_Annex_L,G.992.3_Annex_M,G.992.5_Annex_A,G.992.5_Annex_M"},
        ProfileCase{"down", "", "", "UNDEFINED", "None", "LEGACY", "NOT_IN_USE_REASON_UNDEFINED", "00000000",
                    "G.992.1_Annex_A,G.992.3_Annex_A,G.992.3_Annex_L,G.992.3_Annex_M,G.992.5_Annex_A,G.992.5_Annex_M"}),
    [](const ::testing::TestParamInfo<ProfileCase> &p) {
        // GoogleTest allows only letters, digits and underscores in these names, so "vdsl2-17a"
        // becomes "vdsl2_17a".
        std::string n = p.param.profile;
        for (char &ch : n)
            if (ch == '-') ch = '_';
        return n;
    });

// With less than a week of uptime the week window covers everything counted so far. The memcmp
// takes in every byte, padding included, and the last check keeps two all-zero records from
// passing as equal.
TEST_F(DeviceTest, WeekAggregateEqualsTheTotalsOfAManagerUnderAWeekOld) {
    start({});
    DslTr69StatsRecord total = lib_->stats(DSL_STATS_TYPE_TOTAL);
    DslTr69StatsRecord week = lib_->stats(DSL_STATS_TYPE_WEEK);
    EXPECT_EQ(std::memcmp(&total, &week, sizeof total), 0);
    EXPECT_GT(total.stat12, 0u);
}

TEST_F(DeviceTest, ApplyingTheDriverConfigurationRetrainsWithTheNewMargin) {
    DeviceOptions o;
    o.profiles[0] = "adsl2plus-a";
    start(o);
    DslTr69ConfigRecord before = lib_->config();
    uint32_t resyncs = lib_->stats(DSL_STATS_TYPE_TOTAL).resync;
    // Nothing has changed since the start, so there is nothing to apply. After the change below,
    // the first call retrains and the second finds the configuration already in force.
    EXPECT_FALSE(device_->apply_driver_config());

    DslIspParameters p;
    // Read, change one member, write back: the other parameters keep their current values, so only
    // the margin can cause the retrain.
    dsl_remote_mgmt_isp_get_parameters(&p);
    p.ds_margin_offset = 50;  // 0.1 dB
    ASSERT_EQ(dsl_remote_mgmt_isp_set_parameters(&p), 0);
    EXPECT_TRUE(device_->apply_driver_config());
    EXPECT_FALSE(device_->apply_driver_config());

    DslTr69ConfigRecord after = lib_->config();
    // The extra 5 dB of margin is paid for with rate, and it shows in the record as 50 tenths.
    EXPECT_LT(after.Value8, before.Value8);
    EXPECT_EQ(after.Value64x10, before.Value64x10 + 50);
    EXPECT_EQ(lib_->stats(DSL_STATS_TYPE_TOTAL).resync, resyncs + 1);
    // The retrain starts a new showtime period with its counters at zero, while the totals run on
    // and count one more resync.
    EXPECT_EQ(lib_->stats(DSL_STATS_TYPE_SHOWTIME).crc_ds, 0u);
}

TEST_F(DeviceTest, ADayOfScaledTimeMovesTheHistoryOnOneDaySlot) {
    // The monotonic clock stands still unless the test moves it, so the
    // simulated time is exactly the scaled jump.
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t t0 = static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec / 1000000);
    // The clock is pinned before start() so that the device begins at t0; the later jump is then
    // the whole of the elapsed time.
    seams::set_monotonic_ms(t0);
    DeviceOptions o;
    o.profiles[0] = "adsl2plus-a";
    o.time_scale = 8640;  // a day in 10 s
    start(o);
    lib_->config();  // the first refresh
    uint16_t day = block_u16(0, field::kDayIndex);
    uint16_t hour = block_u16(0, field::kHourIndex);
    auto week_before = lib_->week();

    // 10 s times 8640 is 86400 s, exactly one day: the hour index stays and the day index moves on
    // by one, wrapping from 6 to 0.
    seams::set_monotonic_ms(t0 + 10000);
    lib_->config();
    EXPECT_EQ(block_u16(0, field::kDayIndex), (day + 1) % 7);
    EXPECT_EQ(block_u16(0, field::kHourIndex), hour);

    // Yesterday is now a whole day in the KPI report, and the new day's slot
    // holds nothing after the current hour.
    auto week = lib_->week();
    uint64_t yesterday_crc = 0;
    // The week is a flat array of hours, 24 to a day slot, so day 2 takes entries 48 to 71.
    for (unsigned h = 0; h < 24; ++h) yesterday_crc += week->hours[day * 24 + h].crc_ds;
    unsigned today = (day + 1) % 7;
    for (unsigned h = hour + 1; h < 24; ++h) EXPECT_EQ(week->hours[today * 24 + h].stat12, 0u) << h;
    EXPECT_GT(week_before->hours[today * 24 + 23].stat12, 0u);  // it held the day a week back
    std::string why;
    auto doc = dsltools::json::parse(lib_->kpi_document(), &why);
    ASSERT_TRUE(doc) << why;
    yajl_val crc = dsltools::json::member(dsltools::json::member(doc.get(), "kpi"), "crc_ds");
    ASSERT_TRUE(crc && YAJL_IS_ARRAY(crc) && crc->u.array.len == 7);
    // Entry 1 is matched with yesterday's slot: the report's array goes by days back, not by slot
    // number.
    EXPECT_EQ(YAJL_GET_INTEGER(crc->u.array.values[1]), static_cast<long long>(yesterday_crc));
}

TEST_F(DeviceTest, AManagerJustStartedFillsItsWeekAsScaledDaysPass) {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t t0 = static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec / 1000000);
    seams::set_monotonic_ms(t0);
    DeviceOptions o;
    o.uptime_hours = 0;
    o.time_scale = 86400;  // a day a second
    start(o);
    lib_->config();
    EXPECT_EQ(lib_->stats(DSL_STATS_TYPE_TOTAL).stat12, 0u);
    unsigned today = block_u16(0, field::kDayIndex);

    // Three seconds at a day a second is three days, so the slot that was today is now three slots
    // behind.
    seams::set_monotonic_ms(t0 + 3000);
    lib_->config();
    auto week = lib_->week();
    auto day_blocks = [&](unsigned slot) {
        uint64_t sum = 0;
        for (unsigned h = 0; h < 24; ++h) sum += week->hours[slot * 24 + h].stat12;
        return sum;
    };
    // Three days on: the start day (its rest), two whole days, and today so far.
    for (unsigned k = 0; k <= 3; ++k) EXPECT_GT(day_blocks((today + k) % 7), 0u) << k;
    for (unsigned k = 4; k < 7; ++k) EXPECT_EQ(day_blocks((today + k) % 7), 0u) << k;
    // A whole day in showtime counts 4000 a second, 345600000 in all; the first slot is only
    // checked for being above zero, because the device started part way through that day.
    EXPECT_EQ(day_blocks((today + 1) % 7), 24u * 3600 * 4000);
    DslTr69ConfigRecord cfg = lib_->config();
    EXPECT_EQ(cfg.TotalTime, 3u * 86400);
}

TEST_F(DeviceTest, AFrozenLineKeepsItsRecordsWhileItsTimesRunOn) {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t t0 = static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec / 1000000);
    seams::set_monotonic_ms(t0);
    DeviceOptions o;
    o.time_scale = 0;
    start(o);
    DslTr69ConfigRecord c1 = lib_->config();
    auto w1 = lib_->week();
    seams::set_monotonic_ms(t0 + 5000);  // stale: the next getter refreshes
    DslTr69ConfigRecord c2 = lib_->config();
    auto w2 = lib_->week();
    EXPECT_EQ(std::memcmp(w1.get(), w2.get(), sizeof *w1), 0);
    // At scale 0 the uptime follows the unscaled clock, five seconds for five, while the history
    // must stay the same byte for byte.
    EXPECT_EQ(c2.TotalTime, c1.TotalTime + 5);
    EXPECT_EQ(c2.Value8, c1.Value8);
}

TEST_F(DeviceTest, AtaModeReachesTheKpiReport) {
    DeviceOptions o;
    o.ata_mode = true;
    start(o);
    std::string why;
    auto doc = dsltools::json::parse(lib_->kpi_document(), &why);
    ASSERT_TRUE(doc) << why;
    EXPECT_EQ(dsltools::json::to_text(dsltools::json::member(dsltools::json::member(doc.get(), "kpi"), "dsl_off")), "1");
}

// The hourly record reads the history under the writer's lock. A reader
// that stalls inside its section past the lock's bound leaves the hour
// unrecorded (no history read without the lock), and the next update
// records it once the reader has gone.
TEST_F(DeviceTest, AnHourWhoseLockCannotBeHadIsRecordedAtTheNextUpdate) {
    start(DeviceOptions{});
    const std::string path = dir_.path() + "/hours.rec";
    HourlyKpi hours;
    std::string error;
    ASSERT_TRUE(hours.open(path, [] { return 0; }, &error)) << error;
    // SIZE_MAX stands for a file that cannot be examined, so a result of 0 proves that the file
    // exists and is empty.
    auto recorded = [&] {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : SIZE_MAX;
    };

    // The pipe is the handshake: the update must not run until the child has reported that it
    // holds the lock.
    int held[2];
    ASSERT_EQ(pipe(held), 0);
    pid_t reader = fork();
    if (reader == 0) {
        unsigned char *area = nullptr;
        bool locked = dsl_shared_memory_interface_register(&area) == 0 &&
                      dsl_shared_memory_interface_reader_lock("stalled reader") == 0;
        // The child leaves only through _exit or a signal, so it never returns into the test
        // runner it was forked from.
        if (!locked || write(held[1], "h", 1) != 1) _exit(2);
        for (;;) pause();
    }
    ASSERT_GT(reader, 0);
    // With the parent's write end closed, a child that exits without the lock makes the read below
    // return 0 instead of blocking for good.
    close(held[1]);
    char c = 0;
    const bool holds = read(held[0], &c, 1) == 1;
    close(held[0]);
    ASSERT_TRUE(holds) << "the reader took no lock";

    hours.after_update(*device_);
    EXPECT_EQ(recorded(), 0u) << "an hour recorded without the lock";

    // SIGKILL gives the reader no chance to release its lock, and waitpid makes sure it is gone
    // before the next update tries again.
    kill(reader, SIGKILL);
    waitpid(reader, nullptr, 0);
    hours.after_update(*device_);
    // Exactly one record: the hour missed above is written once, not lost and not doubled.
    EXPECT_EQ(recorded(), sizeof(HourRecord));
}

TEST(DeviceOptionsCheck, RefusesWhatNoLineIs) {
    struct Case {
        const char *what;
        DeviceOptions o;
    };
    DeviceOptions unknown, long_loop, negative_scale;
    unknown.profiles[1] = "sdsl";
    long_loop.loop_m[0] = 20000;
    negative_scale.time_scale = -1;
    std::string error;
    // The defaults pass first, so each refusal below is due to the one option that its case
    // changes.
    EXPECT_TRUE(Device::check(DeviceOptions{}, &error)) << error;
    for (const Case &c : {Case{"profile", unknown}, Case{"loop", long_loop}, Case{"time scale", negative_scale}}) {
        SCOPED_TRACE(c.what);
        // Cleared so that a message left by the case before cannot satisfy the search for this
        // case's word.
        error.clear();
        EXPECT_FALSE(Device::check(c.o, &error));
        EXPECT_NE(error.find(c.what), std::string::npos) << error;
    }
}

}  // namespace
