// The simulated device that every benchmark reads: a DSL manager side
// running in this process, an area with two ports, and port 0 holding a
// trained VDSL2 17a line (512 groups of HLOG, QLN and SNR, the band
// attenuations, the far end's identification, a week of hourly history).
#ifndef DSLRM_BENCH_LINE_DATA_H
#define DSLRM_BENCH_LINE_DATA_H

#include <cstdint>
#include <string>

#include "dslremotemgmt.h"

namespace bench {

// Offsets of the test-parameter sources in a port block (the test-parameter
// map's rows read them).
constexpr uint32_t kOffLatnDs = offsetof(DslShmPortData, latnDs);
constexpr uint32_t kOffLatnUs = offsetof(DslShmPortData, latnUs);
constexpr uint32_t kOffSnrMt = offsetof(DslShmPortData, snrMeasTime);
constexpr uint32_t kOffSnrG = offsetof(DslShmPortData, snrGroupSize);
constexpr uint32_t kOffSnr = offsetof(DslShmPortData, snrPerGroup);
constexpr uint32_t kOffHlogMt = offsetof(DslShmPortData, hlogMeasTime);
constexpr uint32_t kOffHlogG = offsetof(DslShmPortData, hlogGroupSize);
constexpr uint32_t kOffHlog = offsetof(DslShmPortData, hlogPerGroup);
constexpr uint32_t kOffQlnMt = offsetof(DslShmPortData, qlnMeasTime);
constexpr uint32_t kOffQlnG = offsetof(DslShmPortData, qlnGroupSize);
constexpr uint32_t kOffQln = offsetof(DslShmPortData, qlnPerGroup);
constexpr uint32_t kGroups = 512;

// Fills a zeroed port block image with the trained line.
void fill_trained_line(uint8_t *block);

// The device for the whole run: created once, torn down at exit.
class Device {
public:
    // Starts the simulation in a private runtime directory, writes the
    // line into port 0 (port 1 gets the same line), attaches the library
    // (Init, so the KPI channel is open) and opens a "KPI" receiver that a
    // thread of its own drains. Ends the process with a message on failure.
    static Device &get();

    // Port 0's block (the simulation's view of the area, which holds the
    // same bytes as the library's).
    const uint8_t *port0() const { return port0_; }
    // Marks the DSL manager's data as just updated, so that the getters'
    // refresh makes no event call for the next 3 s.
    void mark_fresh() const;
    // Registrations the DSL manager has seen: unchanged while every
    // refresh took the fresh-data path.
    unsigned registrations() const;

    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

private:
    Device();
    ~Device();
    std::string dir_;
    const uint8_t *port0_ = nullptr;
};

// Port n's block of the device, or null for a port the library is not
// built for.
const uint8_t *port_block(uint32_t port);

}  // namespace bench

#endif
