// A week of hourly history for a trained line, to put in a port block image
// (support/port_image.h), and helpers of the statistics tests.
#ifndef DSLRM_TESTS_STATS_LINE_HISTORY_H
#define DSLRM_TESTS_STATS_LINE_HISTORY_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "dslremotemgmt.h"
#include "support/port_image.h"

namespace linehist {

constexpr uint32_t kDays = DSL_SHM_HISTORY_DAYS;
constexpr uint32_t kHours = DSL_SHM_HISTORY_HOURS;

using dsltest::new_port;
using dsltest::PortImage;

// One hour of a VDSL2 line in showtime at about 100/40 Mbit/s: a few CRC
// errors and errored seconds now and then, one resync on day slot 2, rates
// and margins that dip in the evening. Every field is a function of the day
// slot, the hour slot and `seed`, so two hours (or two ports) differ.
DslIntervalStats trained_hour(uint32_t day, uint32_t hour, uint32_t seed = 0);

// Fills all 168 hour slots with trained_hour() and sets the current position.
void fill_trained_week(PortImage &p, uint16_t dayIndex, uint16_t hourIndex, uint32_t seed = 0);

// A record with every byte set to `b`: what a slot that must not be read
// holds in the tests.
DslIntervalStats poison(uint8_t b = 0xEE);

// The record that a correct mapping of one hour gives: 0 in slots 5, 15, 16.
DslTr69StatsRecord tr69_image(const DslIntervalStats &h);

// Runs a map over a port block into a record the way the getters do: every
// row with a converter, in order.
void walk_map(const DslRemoteMgmtMapEntry *map, uint32_t count, const uint8_t *block, void *out);

// Comma-separated decimal list of `n` copies of `v`.
std::string repeated_list(unsigned v, unsigned n);

}  // namespace linehist

#endif
