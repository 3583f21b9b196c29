// The refresh against the real event mechanism, with the DSL manager side
// in a thread of the test and the monotonic clock under the test's control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/frame.h"
#include "support/seams.h"
#include "support/sim_fixture.h"

namespace {

// Every test starts attached and with an open log, then calls age() to choose how old the data
// looks before it runs the refresh.
class RefreshTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        attach_shm();
        open_log();
    }

    // Puts the clock at now_ms and port 0's last update age_ms before it.
    void age(uint64_t now_ms, uint32_t age_ms, bool ticking = true) {
        seams::set_monotonic_ms(now_ms, ticking);
        // The update time is kept in 32 bits, so the clock is cut down before the subtraction and
        // the result may wrap. With the clock at 2^32 + 700 and an age of 716 the stored time is
        // 700 - 716, that is 4294967280.
        dslhost_set_last_update_ms(static_cast<uint32_t>(now_ms) - age_ms);
        // Comes last, so that the journal holds only what the refresh under test does.
        dslhost_journal_clear();
    }

    // Answers are spaced out so that each event is read before the next
    // action (a refresh among them) happens.
    void behave(dslhost_answer answer, unsigned stale_events = 0) {
        dslhost_behaviour b{};
        b.answer = answer;
        b.stale_events = stale_events;
        b.answer_delay_ms = answer == DSLHOST_ANSWER_STALE_FIRST ? 250 : 0;
        dslhost_manager_set_behaviour(&b);
    }

    // Picks event calls by a range of kinds, so it relies on the event kinds lying together in the
    // enum from REGISTER to RELEASE. Lock calls fall outside the expected lists and are checked
    // separately.
    std::vector<dslhost_call_kind> event_calls() const {
        std::vector<dslhost_call_kind> kinds;
        for (const dslhost_call &c : journal())
            if (c.kind >= DSLHOST_CALL_EVENT_REGISTER && c.kind <= DSLHOST_CALL_EVENT_RELEASE)
                kinds.push_back(c.kind);
        return kinds;
    }
};

// The calls of one exchange that got a handle, whether or not it succeeded. Tests compare the
// whole list, so a second registration or a missing release fails them.
const std::vector<dslhost_call_kind> kFullExchange = {
    DSLHOST_CALL_EVENT_REGISTER, DSLHOST_CALL_EVENT_NON_BLOCKING, DSLHOST_CALL_EVENT_GET_FD,
    DSLHOST_CALL_EVENT_RELEASE};

TEST_F(RefreshTest, DataYoungerThanTheLimitIsFresh) {
    // 2999 is fresh and 3000 is not. An age of -40 puts the update time at 5000040, after the
    // clock; as an unsigned difference that would look like 4294967256 ms, so the age has to be
    // taken as signed. Across the wrap, 700 - 4294967280 gives 716 again in 32 bits.
    struct Case {
        const char *name;
        uint64_t now;
        uint32_t age;
    } cases[] = {
        {"just written", 5000000, 0},
        {"one ms under the limit", 5000000, 2999},
        {"manager clock ahead", 5000000, static_cast<uint32_t>(-40)},
        // now = 700 after the 32-bit wrap; written 716 ms earlier, before it
        {"across the 32-bit wrap", (1ull << 32) + 700, 716},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The clock stands still, otherwise the 2999 ms case could reach the limit during the
        // call.
        age(c.now, c.age, /*ticking=*/false);
        EXPECT_EQ(qelDslRemoteMgmtIf_updatePortInfoData(), 0);
        EXPECT_TRUE(event_calls().empty());
    }
}

TEST_F(RefreshTest, DataAtTheLimitIsRefreshed) {
    struct Case {
        const char *name;
        uint64_t now;
        uint32_t age;
    } cases[] = {
        {"exactly the limit", 5000000, 3000},
        {"long ago", 5000000, 4000000},
        {"stale across the 32-bit wrap", (1ull << 32) + 700, 3716},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        age(c.now, c.age);
        EXPECT_EQ(qelDslRemoteMgmtIf_updatePortInfoData(), 0);
        EXPECT_EQ(event_calls(), kFullExchange);
        // The global handle must be back at -1 after each exchange, so that no released handle
        // stays behind.
        EXPECT_EQ(g_dslstat_event_handle, -1);
    }
    // age() clears the journal for each case, so the single registration found here is that of the
    // last case.
    auto reg = journal_of(DSLHOST_CALL_EVENT_REGISTER);
    ASSERT_EQ(reg.size(), 1u);
    EXPECT_STREQ(reg[0].text, "libdslremotemgmt");
    EXPECT_EQ(reg[0].args[0], 1);
    EXPECT_EQ(reg[0].args[1], 16);
}

TEST_F(RefreshTest, TheUpdateTimeIsReadUnderTheReaderLock) {
    age(5000000, 10000);
    ASSERT_EQ(qelDslRemoteMgmtIf_updatePortInfoData(), 0);
    std::vector<std::string> tags;
    for (const dslhost_call &c : journal())
        if (c.kind == DSLHOST_CALL_READER_LOCK) tags.push_back(c.text);
    // The first hold is for the age check at the start, the second for the look at the time once
    // an answer has come.
    EXPECT_EQ(tags, (std::vector<std::string>{"qelDslRemoteMgmtIf_updatePortInfoData",
                                              "qelDslRemoteMgmtIf__poll_triggered_event_response"}));
    EXPECT_EQ(journal_of(DSLHOST_CALL_READER_LOCK).size(), journal_of(DSLHOST_CALL_READER_UNLOCK).size());
}

TEST_F(RefreshTest, RefusedRegistrationLogsAndMakesNoOtherEventCall) {
    behave(DSLHOST_ANSWER_REFUSE);
    age(5000000, 10000);
    EXPECT_EQ(qelDslRemoteMgmtIf_updatePortInfoData(), -1);
    EXPECT_EQ(g_dslstat_event_handle, -1) << "no registration is live, as frame.h says";
    EXPECT_EQ(event_calls(), std::vector<dslhost_call_kind>{DSLHOST_CALL_EVENT_REGISTER});
    EXPECT_EQ(log_lines(), std::vector<std::string>{
                               "[RMGMT MAIN][ERR]qelDslRemoteMgmtIf_updatePortInfoData: qel_event_register failed"});
}

TEST_F(RefreshTest, NoAnswerGivesUpAfterFourWaitsAndReleasesTheHandle) {
    behave(DSLHOST_ANSWER_NEVER);
    age(5000000, 10000);
    EXPECT_EQ(qelDslRemoteMgmtIf_updatePortInfoData(), -1);
    // Giving up takes the same path out as success: the handle is still released, and only the
    // result differs.
    EXPECT_EQ(event_calls(), kFullExchange);
    EXPECT_EQ(g_dslstat_event_handle, -1);
    EXPECT_EQ(log_text(), "") << "a timeout is not logged";
}

// Each stale answer costs one of the four attempts.
TEST_F(RefreshTest, StaleAnswersUseUpAttempts) {
    // With three stale answers the good one arrives on the fourth and last attempt. A fourth stale
    // answer uses that one up, and the refresh fails.
    struct Case {
        unsigned stale;
        int result;
    } cases[] = {{1, 0}, {3, 0}, {4, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stale);
        behave(DSLHOST_ANSWER_STALE_FIRST, c.stale);
        age(5000000, 10000);
        EXPECT_EQ(qelDslRemoteMgmtIf_updatePortInfoData(), c.result);
        EXPECT_EQ(event_calls(), kFullExchange);
    }
}

TEST_F(RefreshTest, ReadsFailingWithEagainCostNoAttempt) {
    // Three stale answers leave one attempt; ten spurious wake-ups on top of
    // them would exhaust it if they counted.
    behave(DSLHOST_ANSWER_STALE_FIRST, 3);
    age(5000000, 10000);
    seams::fail_reads_with_eagain(-1, 10);
    EXPECT_EQ(qelDslRemoteMgmtIf_updatePortInfoData(), 0);
    // Shows that all ten failures were really met; if some were left over, the success above would
    // prove nothing.
    EXPECT_EQ(seams::eagain_reads_left(), 0u);
}

// A descriptor that keeps polling readable while every read of it fails
// with EAGAIN: the wake-ups cost no attempt, but the wait still ends within
// the attempts' time, long before the reads would run out.
TEST_F(RefreshTest, AWaitOfEndlessWakeUpsEndsWithinTheAttemptsTime) {
    behave(DSLHOST_ANSWER_STALE_FIRST, 1000);  // an event lies unread on the descriptor
    age(5000000, 10000);
    constexpr unsigned kReads = 1000000000u;
    seams::fail_reads_with_eagain(-1, kReads);
    EXPECT_EQ(qelDslRemoteMgmtIf_updatePortInfoData(), -1);
    EXPECT_GT(seams::eagain_reads_left(), 0u) << "the wait ran until the reads ran out";
    EXPECT_LT(seams::eagain_reads_left(), kReads) << "the event never woke the wait";
    EXPECT_EQ(g_dslstat_event_handle, -1);
}

// With the clock standing still, the attempts alone end the wait.
TEST_F(RefreshTest, AFrozenClockStillEndsTheWaitAfterFourPolls) {
    behave(DSLHOST_ANSWER_NEVER);
    age(5000000, 10000, /*ticking=*/false);
    EXPECT_EQ(qelDslRemoteMgmtIf_updatePortInfoData(), -1);
    EXPECT_EQ(event_calls(), kFullExchange);
}

// An update time that cannot be read under the lock is not fresh data, and
// no request is made for it.
TEST_F(RefreshTest, AnUpdateTimeThatCannotBeReadUnderTheLockIsNotFresh) {
    age(5000000, 0, /*ticking=*/false);
    seams::fail_reader_locks("qelDslRemoteMgmtIf_updatePortInfoData", 1);
    EXPECT_EQ(qelDslRemoteMgmtIf_updatePortInfoData(), -1);
    EXPECT_TRUE(event_calls().empty());
}

// The wait's own reads of the update time: one that cannot be had costs
// the attempt, as a stale answer does.
TEST_F(RefreshTest, AnAnswerWhoseTimeCannotBeReadIsNotFresh) {
    behave(DSLHOST_ANSWER_FRESH);
    age(5000000, 10000);
    seams::fail_reader_locks("qelDslRemoteMgmtIf__poll_triggered_event_response", 1);
    EXPECT_EQ(qelDslRemoteMgmtIf_updatePortInfoData(), -1);
    EXPECT_EQ(seams::reader_lock_failures_left(), 0u);
}

TEST_F(RefreshTest, AnEmptyEventIsFollowedByTheTimeCheck) {
    behave(DSLHOST_ANSWER_EMPTY);
    age(5000000, 10000);
    EXPECT_EQ(qelDslRemoteMgmtIf_updatePortInfoData(), 0);
    EXPECT_EQ(event_calls(), kFullExchange);
}

// Here the manager is gone rather than refusing, and the outcome is the same: one failed
// registration, one log line and -1.
TEST_F(RefreshTest, NoDslManagerMeansNoRegistration) {
    dslhost_manager_stop();
    manager_running_ = false;
    age(5000000, 10000);
    EXPECT_EQ(qelDslRemoteMgmtIf_updatePortInfoData(), -1);
    EXPECT_EQ(event_calls(), std::vector<dslhost_call_kind>{DSLHOST_CALL_EVENT_REGISTER});
    EXPECT_EQ(log_lines().size(), 1u);
}

}  // namespace
