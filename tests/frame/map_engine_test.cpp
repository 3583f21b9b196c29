// The map engine and the getters' frame: port addressing, null rows,
// zeroing, bytes beyond the record, lock tags and their order.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "support/sim_fixture.h"

namespace {

// What a converter saw: the block it was given and its row.
struct Seen {
    // The source pointer as the engine passed it, compared with gpDslShmData for port 0 and with
    // one block further on for port 1.
    const uint8_t *block;
    // The destination as passed: the start of the whole record, not of the row's field. The
    // converter adds dstOffset itself, so each row must see the same pointer.
    const uint8_t *record;
    uint32_t dstOffset;
};
// A converter receives only its row, source and destination, so what it saw is left in a global
// for the test to read. It outlives a test and must be cleared before each use.
std::vector<Seen> g_seen;

// Stands in for a real converter: it notes its arguments and leaves a mark at the row's offset, so
// a test can tell from g_seen that a row ran and from the record where it wrote.
int recording_converter(const DslRemoteMgmtMapEntry *row, const uint8_t *src, uint8_t *dst) {
    g_seen.push_back({src, dst, row->dstOffset});
    dst[row->dstOffset] = 0x5A;
    return 7;  // the engine ignores results
}

// Rows 0 and 2 write bytes 0 and 2. The middle row has no converter, so byte 1 keeps whatever the
// record held, and a run over all three rows gives exactly two entries in g_seen.
constexpr DslRemoteMgmtMapEntry kTestMap[] = {
    {.srcOffset = 0, .srcSize = 1, .dstOffset = 0, .dstSize = 1, .converter = recording_converter, .arg = {.number = 0}},
    {.srcOffset = 0, .srcSize = 0, .dstOffset = 1, .dstSize = 1, .converter = nullptr, .arg = {.number = 0}},
    {.srcOffset = 0, .srcSize = 1, .dstOffset = 2, .dstSize = 1, .converter = recording_converter, .arg = {.number = 0}},
};

class MapEngineTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        // Without this the rows recorded by an earlier test in the same process would be counted
        // in this one.
        g_seen.clear();
    }
};

TEST_F(MapEngineTest, NullRowsAreSkippedAndEveryOtherRowRunsOnceInOrder) {
    attach_shm();
    mark_fresh();
    uint8_t record[3] = {};
    // The result is 0 although both converters return 7.
    EXPECT_EQ(dslrm::run_map("tag", 0, record, kTestMap, 3), 0);
    // An ASSERT, because the next lines index the first two entries and must not run on a shorter
    // vector.
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].dstOffset, 0u);
    EXPECT_EQ(g_seen[1].dstOffset, 2u);
    EXPECT_EQ(record[0], 0x5A);
    EXPECT_EQ(record[1], 0);
    EXPECT_EQ(record[2], 0x5A);
    for (const Seen &s : g_seen) {
        EXPECT_EQ(s.block, gpDslShmData);
        EXPECT_EQ(s.record, record);
    }
}

// Only the source block depends on the port. The first recorded row is enough to show the step of
// one DSL_SHM_PORT_BLOCK_SIZE.
TEST_F(MapEngineTest, PortOneBlockLiesOneBlockAfterPortZero) {
    attach_shm();
    mark_fresh();
    uint8_t record[3] = {};
    ASSERT_EQ(dslrm::run_map("tag", 1, record, kTestMap, 3), 0);
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen[0].block, gpDslShmData + DSL_SHM_PORT_BLOCK_SIZE);
}

// The count still says 3 here, so the null map has to be noticed before any row is read.
TEST_F(MapEngineTest, NullMapRunsNoRowsWhateverTheCount) {
    attach_shm();
    mark_fresh();
    uint8_t record[3] = {};
    EXPECT_EQ(dslrm::run_map("tag", 0, record, nullptr, 3), 0);
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(MapEngineTest, PortsBeyondTheBuildAndADetachedLibraryReadNothing) {
    // The third port is meant for a 32-bit product of port and block size that passes 2^32 and
    // comes out small again. A check on the computed offset could accept it, so the port itself
    // has to be compared with the limit.
    struct Case {
        const char *name;
        bool attached;
        uint32_t port;
    } cases[] = {
        {"port at the limit", true, DSL_REMOTE_MGMT_MAX_PORTS},
        {"huge port", true, 0xFFFFFFFFu},
        {"port whose 32-bit offset wraps back near the area", true, 154009u},
        {"detached", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.attached && !gpDslShmData) attach_shm();
        // The pointer is kept and put back at the end of each case, so the detached case hides the
        // area without losing it.
        unsigned char *saved = gpDslShmData;
        if (!c.attached) gpDslShmData = nullptr;
        // Cleared after the attach above, so that only calls made by run_map can be in the journal
        // when it is counted.
        dslhost_journal_clear();
        g_seen.clear();
        uint8_t record[3] = {1, 2, 3};
        EXPECT_EQ(dslrm::run_map("tag", c.port, record, kTestMap, 3), -1);
        EXPECT_TRUE(g_seen.empty());
        EXPECT_EQ(dslhost_journal_count(), 0u) << "no refresh, no lock";
        gpDslShmData = saved;
    }
}

TEST_F(MapEngineTest, GettersZeroTheRecordAndTouchNothingBeyondIt) {
    attach_shm();
    mark_fresh();
    // Statistics type 3 selects no map: the record is its zeroes alone.
    std::vector<uint8_t> buf(sizeof(DslTr69StatsRecord) + 32, 0xAA);
    // The record lies at the start of a longer buffer, so a write up to 32 bytes past its end
    // changes an 0xAA byte that belongs to the vector instead of damaging other memory.
    auto *rec = static_cast<DslTr69StatsRecord *>(static_cast<void *>(buf.data()));
    EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(0, rec, 3), 0);
    // ASSERT stops at the first wrong byte and prints its index, rather than reporting each byte
    // of the record.
    for (size_t i = 0; i < sizeof(DslTr69StatsRecord); ++i) ASSERT_EQ(buf[i], 0) << i;
    for (size_t i = sizeof(DslTr69StatsRecord); i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xAA) << i;

    // For this record and the next only the tail is checked, since their rows fill the record
    // itself from the area.
    std::vector<uint8_t> cfg(sizeof(DslTr69ConfigRecord) + 32, 0xAA);
    getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(0, static_cast<DslTr69ConfigRecord *>(static_cast<void *>(cfg.data())));
    for (size_t i = sizeof(DslTr69ConfigRecord); i < cfg.size(); ++i) ASSERT_EQ(cfg[i], 0xAA) << i;

    std::vector<uint8_t> tp(sizeof(DslTr69TestParamsRecord) + 32, 0xAA);
    getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(
        0, static_cast<DslTr69TestParamsRecord *>(static_cast<void *>(tp.data())));
    for (size_t i = sizeof(DslTr69TestParamsRecord); i < tp.size(); ++i) ASSERT_EQ(tp[i], 0xAA) << i;
}

TEST_F(MapEngineTest, GettersForAPortOutOfRangeZeroTheRecordAndReport) {
    attach_shm();
    mark_fresh();
    dslhost_journal_clear();
    DslTr69ConfigRecord cfg;
    // Filled with 0xAA first, so zeros found afterwards can only have been written by the getter.
    std::memset(&cfg, 0xAA, sizeof cfg);
    EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(2, &cfg), -1);
    const DslTr69ConfigRecord zero{};
    EXPECT_EQ(std::memcmp(&cfg, &zero, sizeof cfg), 0);

    DslTr69StatsRecord st;
    std::memset(&st, 0xAA, sizeof st);
    EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(7, &st, 0), -1);
    const DslTr69StatsRecord zst{};
    EXPECT_EQ(std::memcmp(&st, &zst, sizeof st), 0);
    // Neither a refresh nor a lock may happen for a port that is out of range; the journal was
    // cleared after the setup calls.
    EXPECT_TRUE(journal().empty());
}

// There is no attach_shm() here. The port-zero forms hide the failure, while the per-port getter
// reports -1 in the same state.
TEST_F(MapEngineTest, PortZeroFormsAlwaysReturnZeroEvenWhenDetached) {
    DslTr69ConfigRecord cfg;
    DslTr69StatsRecord st;
    DslTr69TestParamsRecord tp;
    EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLConfig(&cfg), 0);
    EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLStats(&st, 0), 0);
    EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLTestParams(&tp), 0);
    EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(0, &cfg), -1);
    EXPECT_TRUE(journal().empty());
}

TEST_F(MapEngineTest, PortZeroFormsGiveThePerPortRecordOfPortZero) {
    attach_shm();
    mark_fresh();
    // Something in every record kind's sources, so equality means something.
    for (uint32_t off = 0; off < DSL_SHM_PORT_BLOCK_SIZE; off += 97) dslhost_port_write_u8(0, off, uint8_t(off * 7));
    // Written after the pattern, which may have put another value at this offset. The pattern
    // itself gives offset 97, for example, the value 679 mod 256 = 167.
    dslhost_port_write_u8(0, DSL_SHM_OFF_TRAINED_MODE, 7);
    // The pattern runs over the whole of port 0's block, so freshness is set again after it
    // instead of being relied on from before.
    mark_fresh();

    // Both start uninitialised, so the comparison of whole records also depends on the getters
    // writing every byte, pads included.
    DslTr69ConfigRecord a, b;
    getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(0, &a);
    getQelDslRemoteMgmtIfTR69WANDSLConfig(&b);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);

    // Type 3 is left out because it selects no map: two zeroed records would be equal without
    // showing anything.
    for (uint32_t type : {0u, 1u, 2u, 6u}) {
        DslTr69StatsRecord sa, sb;
        getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(0, &sa, type);
        getQelDslRemoteMgmtIfTR69WANDSLStats(&sb, type);
        EXPECT_EQ(std::memcmp(&sa, &sb, sizeof sa), 0) << type;
    }

    auto ta = std::make_unique<DslTr69TestParamsRecord>();
    auto tb = std::make_unique<DslTr69TestParamsRecord>();
    getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(0, ta.get());
    getQelDslRemoteMgmtIfTR69WANDSLTestParams(tb.get());
    EXPECT_EQ(std::memcmp(ta.get(), tb.get(), sizeof *ta), 0);
}

// The getters' lock calls carry the per-port getter's name, after the
// refresh's own hold around its read of the update time.
TEST_F(MapEngineTest, LockTagsAndOrder) {
    attach_shm();
    // The lambdas capture nothing, so they convert to plain function pointers. Each calls a
    // port-zero form but expects the per-port name as its tag, which shows that the one goes
    // through the other.
    struct Case {
        const char *tag;
        void (*call)();
    } cases[] = {
        {"getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort",
         [] { DslTr69ConfigRecord r; getQelDslRemoteMgmtIfTR69WANDSLConfig(&r); }},
        {"getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort",
         [] { DslTr69StatsRecord r; getQelDslRemoteMgmtIfTR69WANDSLStats(&r, 1); }},
        {"getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort",
         [] { auto r = std::make_unique<DslTr69TestParamsRecord>(); getQelDslRemoteMgmtIfTR69WANDSLTestParams(r.get()); }},
        {"getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort",
         [] { auto r = std::make_unique<DslTr69WeekStatsRecord>(); getQelDslRemoteMgmtIfTR69WANDSLWeekStats(r.get()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        mark_fresh();
        dslhost_journal_clear();
        c.call();
        // Lock and unlock calls go into one list, so their order is compared too: a getter that
        // took its lock inside the refresh's hold would give two locks in a row and fail.
        std::vector<std::pair<dslhost_call_kind, std::string>> got;
        for (const dslhost_call &call : journal())
            if (call.kind == DSLHOST_CALL_READER_LOCK || call.kind == DSLHOST_CALL_READER_UNLOCK)
                got.emplace_back(call.kind, call.text);
        std::vector<std::pair<dslhost_call_kind, std::string>> want = {
            {DSLHOST_CALL_READER_LOCK, "qelDslRemoteMgmtIf_updatePortInfoData"},
            {DSLHOST_CALL_READER_UNLOCK, "qelDslRemoteMgmtIf_updatePortInfoData"},
            {DSLHOST_CALL_READER_LOCK, c.tag},
            {DSLHOST_CALL_READER_UNLOCK, c.tag},
        };
        EXPECT_EQ(got, want);
        EXPECT_TRUE(journal_of(DSLHOST_CALL_EVENT_REGISTER).empty()) << "fresh data: no event";
    }
}

// The refresh's failure is logged but not passed on: the getter still returns 0 and fills the
// record from the old data.
TEST_F(MapEngineTest, AFailedRefreshStillFillsTheRecord) {
    attach_shm();
    open_log();
    dslhost_port_write_u8(0, DSL_SHM_OFF_TRAINED_MODE, 6);
    dslhost_set_last_update_ms(dslhost_now_ms() - 10000);  // stale
    dslhost_manager_stop();                              // no DSL manager: registration fails
    // Keeps the fixture's own flag in step with the stop made just above.
    manager_running_ = false;

    DslTr69ConfigRecord cfg;
    EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(0, &cfg), 0);
    // Trained mode 6 was written before the call, so this text shows that the rows ran after the
    // refresh had failed.
    EXPECT_STREQ(cfg.ModulationType, "ADSL_2plus");
    EXPECT_EQ(log_text(), "[RMGMT MAIN][ERR]qelDslRemoteMgmtIf_updatePortInfoData: qel_event_register failed\n");
}

}  // namespace
