// Spans of the line configuration record, for the config map's unit tests
// and its fuzz target alike.
#ifndef DSLRM_TEST_CONFIG_SPANS_H
#define DSLRM_TEST_CONFIG_SPANS_H

#include <cstddef>

#include "dslremotemgmt.h"

namespace dsltest {

struct RecordSpan {
    size_t offset;
    size_t size;
};

#define DSLTEST_CONFIG_SPAN(field) \
    ::dsltest::RecordSpan { offsetof(DslTr69ConfigRecord, field), sizeof(DslTr69ConfigRecord::field) }

// Every byte that no row of the config map writes: the reserved fields and
// the pads, zero whatever the port block holds.
inline constexpr RecordSpan kConfigNeverWritten[] = {
    DSLTEST_CONFIG_SPAN(pad34),        DSLTEST_CONFIG_SPAN(pad103),
    DSLTEST_CONFIG_SPAN(reserved128),  DSLTEST_CONFIG_SPAN(reserved153),
    DSLTEST_CONFIG_SPAN(pad187),       DSLTEST_CONFIG_SPAN(reserved188),
    DSLTEST_CONFIG_SPAN(reserved212),  DSLTEST_CONFIG_SPAN(reserved237),
    DSLTEST_CONFIG_SPAN(pad262),       DSLTEST_CONFIG_SPAN(reserved853),
    DSLTEST_CONFIG_SPAN(reserved862),  DSLTEST_CONFIG_SPAN(reserved871),
    DSLTEST_CONFIG_SPAN(reserved880),  DSLTEST_CONFIG_SPAN(reserved892),
    DSLTEST_CONFIG_SPAN(reserved1149), DSLTEST_CONFIG_SPAN(pad1406),
    DSLTEST_CONFIG_SPAN(reserved1408), DSLTEST_CONFIG_SPAN(reserved1456),
    DSLTEST_CONFIG_SPAN(reserved1713), DSLTEST_CONFIG_SPAN(pad1842),
    DSLTEST_CONFIG_SPAN(reserved1844),
};

// The texts of the enumerations: empty for an index beyond their table.
inline constexpr RecordSpan kConfigEnumerationTexts[] = {
    DSLTEST_CONFIG_SPAN(ModulationType), DSLTEST_CONFIG_SPAN(StandardUsed),
    DSLTEST_CONFIG_SPAN(DataPath),       DSLTEST_CONFIG_SPAN(CurrentProfile),
    DSLTEST_CONFIG_SPAN(GvectType5472),  DSLTEST_CONFIG_SPAN(GvectType5484),
    DSLTEST_CONFIG_SPAN(RtxType5520),    DSLTEST_CONFIG_SPAN(RtxType5496),
};

}  // namespace dsltest

#endif
