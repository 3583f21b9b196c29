/*
 * Builds line histories whose every value follows from day slot, hour slot and seed, and works out
 * the records expected from them. fill_trained_week stores one trained_hour per slot and then sets
 * the current position; tests read hours back and turn them into expected records with tr69_image.
 * walk_map runs a conversion map directly over a block, as a reference for the getters. Nothing
 * here is random or kept between calls, so a test can recompute any hour.
 */
#include "stats/line_history.h"

namespace linehist {

DslIntervalStats trained_hour(uint32_t day, uint32_t hour, uint32_t seed) {
    const uint32_t n = day * kHours + hour;  // hours since the start of the history
    const bool evening = hour >= 18 && hour <= 22;
    DslIntervalStats r{};
    r.resync = (day == 2 && hour == 3) ? 1 : 0;
    r.counter16 = static_cast<uint16_t>((n * 7 + seed) % 13);
    // A margin in 0.1 dB, and one that may be negative.
    r.min16_a = static_cast<int16_t>(61 - (evening ? 9 : 0) - static_cast<int>(hour % 3));
    r.min16_b = static_cast<int16_t>(-20 - static_cast<int>((n + seed) % 5));
    r.stat4 = 1200 + (n * 37 + seed) % 400;
    r.stat3 = (n * 11 + seed) % 90;
    r.crc_ds = (evening ? 14 : 2) + (n + seed) % 5;
    r.crc_us = (n * 3 + seed) % 4;
    // Follows crc_ds: 2 to 6 gives 0 to 2 outside the evening, 14 to 18 gives 4 to 6 within it.
    r.es_ds = r.crc_ds / 3;
    r.es_us = r.crc_us ? 1 : 0;
    r.ses_ds = (hour == 20) ? 1 : 0;
    r.ses_us = 0;
    r.datarate_ds_min = 99800 - (evening ? 2300 : 0) - ((n + seed) % 7) * 40;  // kbit/s
    r.datarate_us_min = 39900 - (evening ? 600 : 0) - ((n + seed) % 3) * 20;
    r.min32_a = 12000 + (n + seed) % 100;
    r.min32_b = (hour % 2) ? 0 : 500 + n;  // every other hour unknown
    r.min32_c = 48 + (n + seed) % 4;
    r.min32_d = 0;                         // never measured
    r.min32_e = 3000000000u + n;           // above 2^31: compared unsigned
    r.min32_f = 1 + (n + seed) % 9;
    r.sum32_a = 3600;
    r.sum32_b = (n + seed) % 2;
    r.max8_a = static_cast<uint8_t>(10 + (n + seed) % 30);
    r.max8_b = static_cast<uint8_t>(200 + (n % 50));
    r.max8_c = static_cast<uint8_t>(n % 3);
    r.reserved83 = 0;
    r.stat7 = 52 + (n + seed) % 11;
    r.stat6 = 700 + (n * 5 + seed) % 60;
    // One less in hour slot 20, where ses_ds is 1; the week test counts on these seven missing
    // units.
    r.stat0 = 3600 - (r.ses_ds ? 1 : 0);
    r.stat13 = 1000000 + n * 1000 + seed;  // cells: distinct in every hour
    r.stat12 = 2500000 + n * 977 + seed;
    return r;
}

void fill_trained_week(PortImage &p, uint16_t dayIndex, uint16_t hourIndex, uint32_t seed) {
    for (uint32_t d = 0; d < kDays; ++d)
        for (uint32_t h = 0; h < kHours; ++h) p.put_hour(d, h, trained_hour(d, h, seed));
    p.set_now(dayIndex, hourIndex);
}

DslIntervalStats poison(uint8_t b) {
    DslIntervalStats r;
    // Sets every byte, so no field is left at a plausible 0.
    std::memset(&r, b, sizeof r);
    return r;
}

DslTr69StatsRecord tr69_image(const DslIntervalStats &h) {
    // Slots without an assignment below stay 0, which whole-record comparisons rely on.
    DslTr69StatsRecord t{};
    t.stat0 = h.stat0;
    t.crc_us = h.crc_us;
    t.crc_ds = h.crc_ds;
    t.stat3 = h.stat3;
    t.stat4 = h.stat4;
    t.stat6 = h.stat6;
    t.stat7 = h.stat7;
    t.es_us = h.es_us;
    t.ses_us = h.ses_us;
    t.es_ds = h.es_ds;
    t.ses_ds = h.ses_ds;
    t.stat12 = h.stat12;
    t.stat13 = h.stat13;
    t.resync = h.resync;
    return t;
}

void walk_map(const DslRemoteMgmtMapEntry *map, uint32_t count, const uint8_t *block, void *out) {
    // A type without a map leaves the output as the caller prepared it; so does a row without a
    // converter.
    if (!map) return;
    for (uint32_t i = 0; i < count; ++i)
        if (map[i].converter) map[i].converter(&map[i], block, static_cast<uint8_t *>(out));
}

std::string repeated_list(unsigned v, unsigned n) {
    std::string s;
    for (unsigned i = 0; i < n; ++i) {
        if (i) s += ',';
        s += std::to_string(v);
    }
    return s;
}

}  // namespace linehist
