// The call journal's bound: a full journal drops its oldest calls and says
// how many, so that a missing call can be told from one never made.
#include <gtest/gtest.h>

#include "dslhost.h"
#include "system_mode.h"

TEST(Journal, AFullJournalKeepsTheNewestCallsAndCountsTheOnesItDropped) {
    dslhost_journal_clear();
    const uint64_t dropped_before = dslhost_journal_dropped();
    for (int i = 0; i < 4096; ++i) IsATAMode();
    EXPECT_EQ(dslhost_journal_count(), 4096u);
    EXPECT_EQ(dslhost_journal_dropped(), dropped_before);
    for (int i = 0; i < 904; ++i) IsATAMode();
    EXPECT_EQ(dslhost_journal_count(), 4096u);
    EXPECT_EQ(dslhost_journal_dropped(), dropped_before + 904);
    // A clear empties the journal; the count of what was lost stays.
    dslhost_journal_clear();
    EXPECT_EQ(dslhost_journal_count(), 0u);
    EXPECT_EQ(dslhost_journal_dropped(), dropped_before + 904);
    IsATAMode();
    dslhost_call c{};
    ASSERT_EQ(dslhost_journal_get(0, &c), 0);
    EXPECT_EQ(c.kind, DSLHOST_CALL_IS_ATA_MODE);
}
