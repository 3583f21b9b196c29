// One port block in plain memory, laid out and aligned as the DSL manager
// lays it out in its shared-memory area, for the tests that run maps and
// converters over a block of their own. Fields are set by their names in
// the layout (image.port.value16 = ...); bytes() is the block as the
// library reads it.
#ifndef DSLRM_TEST_PORT_IMAGE_H
#define DSLRM_TEST_PORT_IMAGE_H

#include <cstdint>
#include <cstring>
#include <memory>

#include "dslremotemgmt.h"

namespace dsltest {

struct PortImage {
    DslShmPortData port{};

    uint8_t *bytes() { return reinterpret_cast<uint8_t *>(&port); }
    const uint8_t *bytes() const { return reinterpret_cast<const uint8_t *>(&port); }
    static constexpr size_t kSize = sizeof(DslShmPortData);

    // A value at any offset, for patterns that cover bytes no field names.
    template <class T>
    void put(size_t offset, T v) {
        std::memcpy(bytes() + offset, &v, sizeof v);
    }

    void put_hour(uint32_t day, uint32_t hour, const DslIntervalStats &r) { port.history[day][hour] = r; }
    DslIntervalStats hour(uint32_t day, uint32_t hour) const { return port.history[day][hour]; }
    // The 168 hourly records, day slot 0 hour slot 0 first.
    const DslIntervalStats *history() const { return &port.history[0][0]; }
    // The day slot and hour slot of the hour in progress.
    void set_now(uint16_t dayIndex, uint16_t hourIndex) {
        port.dayIndex = dayIndex;
        port.hourIndex = hourIndex;
    }
};

inline std::unique_ptr<PortImage> new_port() { return std::make_unique<PortImage>(); }

// A stamp as the host platform encodes it: seconds of the monotonic clock.
inline void set_stamp(uint8_t (&stamp)[4], uint32_t secs) { std::memcpy(stamp, &secs, sizeof secs); }

}  // namespace dsltest

#endif
