// Port blocks for the statistics tests: a plain in-memory image of one port
// block, and a week of hourly history for a trained line to put in it.
#ifndef DSLRM_TESTS_STATS_LINE_HISTORY_H
#define DSLRM_TESTS_STATS_LINE_HISTORY_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "dslremotemgmt.h"

namespace linehist {

constexpr uint32_t kDays = DSL_SHM_HISTORY_DAYS;
constexpr uint32_t kHours = DSL_SHM_HISTORY_HOURS;

inline uint32_t history_offset(uint32_t day, uint32_t hour) {
    return DSL_SHM_OFF_HISTORY + day * DSL_SHM_HISTORY_DAY_SIZE + hour * sizeof(DslIntervalStats);
}

// One port block as the DSL manager lays it out, zeroed, aligned as the
// shared-memory area is.
struct PortImage {
    alignas(8) uint8_t bytes[DSL_SHM_PORT_BLOCK_SIZE] = {};

    template <class T>
    void put(uint32_t offset, T v) {
        std::memcpy(bytes + offset, &v, sizeof v);
    }
    template <class T>
    T get(uint32_t offset) const {
        T v;
        std::memcpy(&v, bytes + offset, sizeof v);
        return v;
    }
    void put_hour(uint32_t day, uint32_t hour, const DslIntervalStats &r) {
        put(history_offset(day, hour), r);
    }
    DslIntervalStats hour(uint32_t day, uint32_t hour) const {
        return get<DslIntervalStats>(history_offset(day, hour));
    }
    // The 168 hourly records in place (the image is aligned as the area is).
    const DslIntervalStats *history() const {
        return static_cast<const DslIntervalStats *>(
            static_cast<const void *>(bytes + DSL_SHM_OFF_HISTORY));
    }
    // The day slot and hour slot of the hour in progress.
    void set_now(uint16_t dayIndex, uint16_t hourIndex) {
        put(DSL_SHM_OFF_DAY_INDEX, dayIndex);
        put(DSL_SHM_OFF_HOUR_INDEX, hourIndex);
    }
};

inline std::unique_ptr<PortImage> new_port() { return std::make_unique<PortImage>(); }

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
