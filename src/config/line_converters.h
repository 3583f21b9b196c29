// Converters of the config map that read the port block beyond their row's
// source: the standard in use, the supported standards and the line times.
// Internal: only the config map's rows reach them.
#ifndef DSLRM_CONFIG_LINE_CONVERTERS_H
#define DSLRM_CONFIG_LINE_CONVERTERS_H

#include <cstdint>

#include "dslremotemgmt.h"

// The "dsl_renmote_mgmt_" names are these converters' given names, spelling
// included; other documents and traces refer to them by it.

// What the standard-used converter chooses: the index of the standard's
// text in the config map's sStandardSupportedMap, whose rows are keyed by
// these names (a build check holds the two in step).
enum DslStandardUsed : uint32_t {
    DSL_STANDARD_USED_G992_1_ANNEX_A = 0,
    DSL_STANDARD_USED_G992_1_ANNEX_B = 1,
    DSL_STANDARD_USED_T1_413 = 2,
    DSL_STANDARD_USED_G992_3_ANNEX_A = 3,
    DSL_STANDARD_USED_G992_3_ANNEX_B = 4,
    DSL_STANDARD_USED_G992_3_ANNEX_J = 5,
    DSL_STANDARD_USED_G992_3_ANNEX_L = 6,  // has a text, never chosen
    DSL_STANDARD_USED_G992_3_ANNEX_M = 7,
    DSL_STANDARD_USED_G992_5_ANNEX_A = 8,
    DSL_STANDARD_USED_G992_5_ANNEX_B = 9,
    DSL_STANDARD_USED_G992_5_ANNEX_J = 10,
    DSL_STANDARD_USED_G992_5_ANNEX_M = 11,
    DSL_STANDARD_USED_G993_2_ANNEX_B = 12,
    DSL_STANDARD_USED_G993_5_ANNEX_B = 13,
    DSL_STANDARD_USED_G9701 = 14,
    DSL_STANDARD_USED_COUNT = 15,
    DSL_STANDARD_USED_NONE = UINT32_MAX  // no text: the field stays empty
};

// The standard-used row's source: the converter's own index cell.
#define DSL_STANDARD_USED_CELL .srcOffset = 0, .srcSize = sizeof(uint32_t)

extern "C" {

// The text of the standard the line trained in, from the trained mode, the
// annex bits and the G.vector bytes; looked up in the row's string map. The
// converter reads the port block itself and hands the standard's index to
// NumberToStringWithMap in a 4-byte cell of its own, which its row's source
// (DSL_STANDARD_USED_CELL) describes.
int dsl_renmote_mgmt_tr69_config_getStandardUsed(const DslRemoteMgmtMapEntry *row,
                                                 const uint8_t *src, uint8_t *dst);
// Comma-separated list of the standards marked in the 8-byte bit map at the
// row's source.
int dsl_renmote_mgmt_tr69_config_standardsSupported(const DslRemoteMgmtMapEntry *row,
                                                    const uint8_t *src, uint8_t *dst);
// Seconds since the later of local midnight and the line's total-time stamp.
int dsl_renmote_mgmt_tr69_config_getCurrentDayStartTime(const DslRemoteMgmtMapEntry *row,
                                                        const uint8_t *src, uint8_t *dst);
// Seconds since the line's total-time stamp.
int dsl_renmote_mgmt_tr69_config_getTotalTime(const DslRemoteMgmtMapEntry *row,
                                              const uint8_t *src, uint8_t *dst);
// Seconds since the stamp at the row's source (the DSL manager's start).
int dsl_remote_mgmt_tr69_config_getDslMgrUptime(const DslRemoteMgmtMapEntry *row,
                                                const uint8_t *src, uint8_t *dst);

// NumberToStringWithMap that keeps the field's last byte for the terminator:
// for text fields with no pad byte after them, where a text that filled the
// field would run on into the next field.
int dsl_remote_mgmt_config_terminatedStringWithMap(const DslRemoteMgmtMapEntry *row,
                                                   const uint8_t *src, uint8_t *dst);

}  // extern "C"

#endif
