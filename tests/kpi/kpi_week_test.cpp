// The week block of the KPI document, written into a generator of the
// test's own over a plain buffer that stands in for the shared memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dslremotemgmt.h"
#include "kpi/kpi_internal.h"
#include "kpi/kpi_week_fixture.h"
#include "support/yajl_seams.h"

namespace {

// Two port blocks, word aligned as the shared memory is.
class PlainArea {
public:
    // The words start at zero, so a port block that no test fills reads as an empty history with
    // day index 0. Dividing by 8 turns the size in bytes into a count of 64-bit words.
    PlainArea() : words_(DSL_REMOTE_MGMT_MAX_PORTS * DSL_SHM_PORT_BLOCK_SIZE / 8, 0) {}
    // n counts from 0 and must stay below DSL_REMOTE_MGMT_MAX_PORTS, as the offset is not checked
    // here.
    uint8_t *port(unsigned n) {
        return reinterpret_cast<uint8_t *>(words_.data()) + n * DSL_SHM_PORT_BLOCK_SIZE;
    }
    const void *base() { return words_.data(); }

private:
    // Never resized after construction, so pointers from port() and base() stay valid for the
    // object's lifetime.
    std::vector<uint64_t> words_;
};

struct WeekRun {
    int32_t code;
    std::string text;  // the map the block was written into
};

// Runs the week block inside an open map of a fresh generator.
WeekRun run_week(int32_t port, const void *shm) {
    yajl_gen gen = yajl_gen_alloc(nullptr);
    yajl_gen_map_open(gen);
    WeekRun run{};
    run.code = dsl_remote_mgmt_kpi_add_week_stats(port, shm, &gen);
    // After a failure the map stays open, so the text ends with what the block itself wrote; a
    // bare "{" then means it wrote nothing.
    if (run.code == 0) yajl_gen_map_close(gen);
    const unsigned char *buf = nullptr;
    size_t len = 0;
    yajl_gen_get_buf(gen, &buf, &len);
    // The buffer belongs to the generator, so the text has to be copied out before yajl_gen_free.
    run.text.assign(reinterpret_cast<const char *>(buf), len);
    yajl_gen_free(gen);
    return run;
}

class KpiWeek : public ::testing::Test {
protected:
    void SetUp() override {
        seams::yajl_reset();
        // Emptied so that an error text left by an earlier test cannot satisfy a comparison.
        g_dbg_buf[0] = '\0';
    }
    // Resets again so that a failure armed by one test does not reach the next user of the
    // generator.
    void TearDown() override { seams::yajl_reset(); }
    PlainArea area_;
};

TEST_F(KpiWeek, ListsTheDaysFromTheCurrentOneBackwards) {
    for (const kpi_week::RingCase &c : kpi_week::kRingCases) {
        // Each pass rewrites the whole history and the day index, so one area serves all the
        // cases.
        kpi_week::fill(area_.port(0), c.dayIndex);
        const WeekRun run = run_week(0, area_.base());
        EXPECT_EQ(run.code, 0) << "day index " << c.dayIndex;
        EXPECT_EQ(run.text, kpi_week::week_object(c.slots)) << "day index " << c.dayIndex;
    }
}

TEST_F(KpiWeek, AnEmptyDayIsZeroInEveryArrayIncludingTheMinimumRates) {
    kpi_week::fill(area_.port(0), 4);
    // Day 4 is also the current day, so its zeros must come first in each array. With no non-zero
    // hour to take a minimum from, the two rates have to come out as 0 too.
    std::memset(area_.port(0) + DSL_SHM_OFF_HISTORY + 4 * DSL_SHM_HISTORY_DAY_SIZE, 0,
                DSL_SHM_HISTORY_DAY_SIZE);
    const WeekRun run = run_week(0, area_.base());
    ASSERT_EQ(run.code, 0);
    // The comma after the 0 pins the whole first value, not just its first digit.
    for (const std::string &name : kpi_week::kWeekNames)
        EXPECT_NE(run.text.find("\"" + name + "\":[0,"), std::string::npos) << name;
}

TEST_F(KpiWeek, ResyncIsTheSixteenBitDaySum) {
    kpi_week::fill(area_.port(0), 2);
    uint8_t *day = area_.port(0) + DSL_SHM_OFF_HISTORY + 2 * DSL_SHM_HISTORY_DAY_SIZE;
    for (unsigned h = 0; h < DSL_SHM_HISTORY_HOURS; ++h) {
        // Hours 0 and 23 add up to 65537, which is 1 in sixteen bits. The zeros in the other hours
        // remove what the fixture had put there.
        const uint16_t v = h == 0 ? 65535 : (h == 23 ? 2 : 0);
        std::memcpy(day + h * sizeof(DslIntervalStats) + offsetof(DslIntervalStats, resync), &v,
                    sizeof v);
    }
    const WeekRun run = run_week(0, area_.base());
    ASSERT_EQ(run.code, 0);
    // From day 2 backwards: the wrapped 1, then the fixture's 24 + 10 * d for days 1, 0 and 6,
    // which is 34, 24 and 84.
    EXPECT_NE(run.text.find("\"resync\":[1,34,24,84,"), std::string::npos) << run.text;
}

TEST_F(KpiWeek, ReadsTheHistoryAndDayIndexOfTheGivenPort) {
    // Only port 1 is filled, so a read from the wrong block would show in either run.
    kpi_week::fill(area_.port(1), 3);
    const WeekRun one = run_week(1, area_.base());
    EXPECT_EQ(one.code, 0);
    EXPECT_EQ(one.text, kpi_week::week_object({3, 2, 1, 0, 6, 5, 4}));

    const WeekRun zero = run_week(0, area_.base());  // port 0's block is all zero
    EXPECT_EQ(zero.code, 0);
    EXPECT_NE(zero.text.find("\"crc_us\":[0,0,0,0,0,0,0]"), std::string::npos) << zero.text;
}

TEST_F(KpiWeek, WithoutAHistoryWritesNothingAndGivesTwenty) {
    struct Case {
        const char *name;
        int32_t port;
        bool null_area;
    } const cases[] = {
        {.name = "no shared memory", .port = 0, .null_area = true},
        {.name = "negative port", .port = -1, .null_area = false},
        {.name = "port beyond the area", .port = DSL_REMOTE_MGMT_MAX_PORTS, .null_area = false},
        {.name = "port far beyond the area", .port = 0x7FFFFFFF, .null_area = false},
    };
    // The area is all zero here, and port 0 of such an area succeeds with zeros, so the 20 can
    // only come from the port number or the null pointer.
    for (const Case &c : cases) {
        g_dbg_buf[0] = '\0';
        const WeekRun run = run_week(c.port, c.null_area ? nullptr : area_.base());
        EXPECT_EQ(run.code, 20) << c.name;
        EXPECT_EQ(run.text, "{") << c.name;
        EXPECT_STREQ(g_dbg_buf,
                     ",\"err_function\":\"dsl_remote_mgmt_kpi_add_week_stats\", \"err_line\":443")
            << c.name;
    }
}

TEST_F(KpiWeek, AFailingGeneratorCallEndsTheBlockWithItsLine) {
    struct Case {
        const char *name;
        seams::YajlCall call;
        unsigned nth;
        // A plain int, because the "seventh value" case uses 9, which is not a yajl_gen_status
        // value.
        int status;
        // In these cases a yajl status s from 1 to 7 appears as bit 19 + s, with 4 in the low
        // bits: status 1 gives 0x100004 and status 5 gives 0x1000004. Status 9 gives 0x10004
        // instead.
        int32_t code;
        int line;
        // Counts the failing call as well. The second name comes after one full array, hence 7;
        // nine arrays of seven days make 63.
        unsigned integers_after;  // integer calls made in all
    } const cases[] = {
        {.name = "first member name", .call = seams::YajlCall::string, .nth = 1,
         .status = yajl_gen_keys_must_be_strings, .code = 0x100004, .line = 449, .integers_after = 0},
        {.name = "second member name", .call = seams::YajlCall::string, .nth = 2,
         .status = yajl_gen_generation_complete, .code = 0x800004, .line = 449, .integers_after = 7},
        {.name = "first array open", .call = seams::YajlCall::array_open, .nth = 1,
         .status = yajl_gen_in_error_state, .code = 0x400004, .line = 450, .integers_after = 0},
        {.name = "seventh value", .call = seams::YajlCall::integer, .nth = 7,
         .status = 9, .code = 0x10004, .line = 456, .integers_after = 7},
        {.name = "last value", .call = seams::YajlCall::integer, .nth = 63,
         .status = yajl_gen_invalid_number, .code = 0x1000004, .line = 456, .integers_after = 63},
        {.name = "last array close", .call = seams::YajlCall::array_close, .nth = 9,
         .status = yajl_gen_invalid_string, .code = 0x4000004, .line = 462, .integers_after = 63},
    };
    kpi_week::fill(area_.port(0), 0);
    for (const Case &c : cases) {
        // Has to come before yajl_fail, so that nth and the integer count start afresh for each
        // case.
        seams::yajl_reset();
        g_dbg_buf[0] = '\0';
        // The test's own map open is the first map call; the block's calls follow.
        seams::yajl_fail(c.call, c.nth, c.status);
        const WeekRun run = run_week(0, area_.base());
        EXPECT_EQ(run.code, c.code) << c.name;
        EXPECT_EQ(std::string(g_dbg_buf),
                  ",\"err_function\":\"dsl_remote_mgmt_kpi_add_week_stats\", \"err_line\":" +
                      std::to_string(c.line))
            << c.name;
        // run_week makes no integer calls of its own, so this count shows that the block stopped
        // at the failing call.
        EXPECT_EQ(seams::yajl_calls(seams::YajlCall::integer), c.integers_after) << c.name;
    }
}

}  // namespace
