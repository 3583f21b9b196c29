/*
 * Builds one port image of a trained line in memory and runs an in-process DSL manager side that
 * serves it to the library. Three fillers write fixed, repeatable values into the image at given
 * offsets. The Device constructor copies that image to every port, attaches the library and starts
 * a thread that empties the KPI receiver. The destructor undoes this in an order that keeps each
 * resource alive until its last user is done.
 */
#include "line_data.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dsl_shm_interface.h"
#include "dslhost.h"

namespace bench {

using Port = DslShmPortData;

namespace {

// T alone decides how many bytes are written, so callers name it when a literal's own type would
// have the wrong width.
template <class T>
void put(uint8_t *block, uint32_t offset, T v) {
    // A copy works at any alignment, which a store through a cast pointer would not.
    std::memcpy(block + offset, &v, sizeof v);
}

// A fixed pseudo-random sequence, so every run formats the same numbers.
struct Noise {
    uint32_t state;
    int next(int spread) {
        // The unsigned product wraps modulo 2^32, which is what keeps the sequence going. The
        // result comes from the upper 16 bits: next(4) takes them modulo 9 and subtracts 4, giving
        // -4 to 4. The spread must not be negative.
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 16) % static_cast<uint32_t>(2 * spread + 1)) - spread;
    }
};

// Groups of 8 tones (34.5 kHz) of the 998ADE17 band plan that carry
// downstream data; the others (upstream bands, below 138 kHz) report the
// "no measurement" value.
bool downstream_group(uint32_t g) {
    // Group 4 starts at 4 * 34.5 = 138 kHz. The gaps are groups 0-3, 109-150 and 247-347.
    return (g >= 4 && g <= 108) || (g >= 151 && g <= 246) || g >= 348;
}

// Each downstream group draws three noise values and the other groups draw none, so moving a band
// edge or reordering the draws changes the values of the groups that follow.
void fill_test_params(uint8_t *block) {
    Noise noise{12345};
    for (uint32_t g = 0; g < kGroups; ++g) {
        // Frequency of tone 8g + 4 at 4.3125 kHz spacing: group 4 gives tone 36, or 0.15525 MHz.
        double mhz = (8.0 * g + 4.0) * 0.0043125;
        uint16_t hlog = 1023;
        uint8_t qln = 255;
        uint8_t snr = 255;
        if (downstream_group(g)) {
            // About 450 m of 0.5 mm cable: attenuation grows with the root
            // of frequency; HLOG m = 10 * (6 - dB), QLN n = -2 * (dBm/Hz + 23),
            // SNR n = 2 * (dB + 32).
            double atten = 11.0 * std::sqrt(mhz) + 0.4 * mhz;
            // The formulas must stay clear of the markers 1023 and 255 and must not go negative
            // before the unsigned casts. Group 4 has about 4.4 dB of attenuation, so hlog is 99 to
            // 107 and snr 155 to 161. Group 511 has about 53.3 dB, so hlog stays below 600 and snr
            // is still at least 47.
            hlog = static_cast<uint16_t>(10.0 * (6.0 + atten) + noise.next(4));
            qln = static_cast<uint8_t>(232 + noise.next(6) - static_cast<int>(mhz / 2));
            snr = static_cast<uint8_t>(2.0 * (52.0 - 1.1 * atten + 32.0) + noise.next(3));
        }
        // HLOG entries are two bytes wide, hence the doubled index; QLN and SNR take one byte per
        // group.
        put<uint16_t>(block, kOffHlog + 2 * g, hlog);
        block[kOffQln + g] = qln;
        block[kOffSnr + g] = snr;
    }
    put<uint16_t>(block, kOffHlogMt, 256);
    block[kOffHlogG] = 8;
    put<uint16_t>(block, kOffQlnMt, 256);
    block[kOffQlnG] = 8;
    put<uint16_t>(block, kOffSnrMt, 256);
    put<uint16_t>(block, kOffSnrG, 8);
    const uint16_t latnDs[5] = {83, 215, 364, 0, 0};
    const uint16_t latnUs[5] = {12, 141, 287, 0, 0};
    std::memcpy(block + kOffLatnDs, latnDs, sizeof latnDs);
    std::memcpy(block + kOffLatnUs, latnUs, sizeof latnUs);
}

// The line's identity and state as the configuration map reads it.
void fill_line_state(uint8_t *block) {
    block[DSL_SHM_OFF_TRAINED_MODE] = 7;  // VDSL
    block[DSL_SHM_OFF_ANNEX_FLAGS] = 0x02;
    put<uint32_t>(block, offsetof(Port, value8), 100000);  // rates, kbit/s
    put<uint32_t>(block, offsetof(Port, value12), 40000);
    put<uint32_t>(block, offsetof(Port, value16), 104268);
    put<uint32_t>(block, offsetof(Port, value20), 41512);
    block[offsetof(Port, dataPath)] = 1;  // interleaved
    put<uint16_t>(block, offsetof(Port, value52), 96);
    put<uint16_t>(block, offsetof(Port, value64), 121);
    put<uint16_t>(block, offsetof(Port, value76), 58);
    put<uint16_t>(block, offsetof(Port, value88), 143);
    // The end offset is included. Each word's value follows from its offset, for example 4700 at
    // offset 100, so fields can be told apart in the output.
    for (uint32_t off = offsetof(Port, showtimeStat0); off <= offsetof(Port, value180); off += 4)
        put<uint32_t>(block, off, 1000 + 37 * off);
    put<int32_t>(block, offsetof(Port, value176), -35);
    // Must come after the loop above, which also writes to this field.
    put<int32_t>(block, offsetof(Port, value180), 12);

    put<uint32_t>(block, DSL_SHM_OFF_DSLAM_VENDOR_ID, 0x4244434Du);  // "BDCM"
    // Fifteen characters and the terminating zero make up the 16 bytes.
    std::memcpy(block + DSL_SHM_OFF_DSLAM_VERSION_INFO, "A2pv6F039h.d26d", 16);
    put<uint32_t>(block, offsetof(Port, value4940), 2);
    put<uint32_t>(block, offsetof(Port, sra5044), 1);
    put<uint32_t>(block, offsetof(Port, sra5048), 1);
    const uint8_t vendor[8] = {0xB5, 0x00, 0x42, 0x44, 0x43, 0x4D, 0xA2, 0x6D};
    std::memcpy(block + DSL_SHM_OFF_ATUC_VENDOR_ID, vendor, sizeof vendor);
    for (uint32_t i = 0; i < 16; ++i) block[offsetof(Port, atucVersion) + i] = static_cast<uint8_t>(0x30 + 7 * i);
    // The cast keeps the low byte: i = 14 gives 241, while i = 15 gives 258 and stores 2.
    for (uint32_t i = 0; i < 32; ++i) block[offsetof(Port, atucSerial) + i] = static_cast<uint8_t>(0x11 * i + 3);
    const char text[] = "DSLAM 0A:1B:2C line card 3 port 17, VDSL2 17a vectoring";
    std::memcpy(block + offsetof(Port, text5304), text, sizeof text);
    put<uint32_t>(block, offsetof(Port, value5368), 7);
    for (uint32_t off = offsetof(Port, showtimeSesUs); off <= offsetof(Port, showtimeEsDs); off += 4)
        put<uint32_t>(block, off, off % 97);
    put<uint16_t>(block, offsetof(Port, value5436), 3);
    block[offsetof(Port, currentProfile)] = 7;  // 17a
    block[DSL_SHM_OFF_GVECT_TYPE_A] = 2;
    block[DSL_SHM_OFF_GVECT_TYPE_B] = 2;
    block[offsetof(Port, rtxType5496)] = 1;  // RTX in use
    block[offsetof(Port, rtxType5520)] = 1;

    // Read once, so that both start stamps are relative to the same moment; the manager's start
    // lies before that of the totals.
    uint32_t now = dslhost_now_secs();
    put<uint32_t>(block, DSL_SHM_OFF_TOTAL_START_STATE, 1);
    put<uint32_t>(block, DSL_SHM_OFF_TOTAL_START_STAMP, now - 3 * 86400 - 1234);
    put<uint32_t>(block, DSL_SHM_OFF_DSLMGR_START_STAMP, now - 5 * 86400 - 77);

    // G.997.1 XTSE: the Annex B and J standards of a VDSL2 modem.
    const uint8_t xtse[8] = {0x10, 0x00, 0x10, 0x40, 0x00, 0x04, 0x01, 0x02};
    std::memcpy(block + DSL_SHM_OFF_STANDARDS_SUPPORTED, xtse, sizeof xtse);

    // Totals since the DSL manager started.
    for (uint32_t off = DSL_SHM_OFF_HISTORY_END; off < DSL_SHM_OFF_STANDARDS_SUPPORTED; off += 4)
        put<uint32_t>(block, off, 3 * off % 1000);
    // Replaces the first two bytes that the loop has just written, so it has to follow it.
    put<uint16_t>(block, DSL_SHM_OFF_HISTORY_END, 4);
}

// A week of hours in showtime at about 100/40 Mbit/s: a few CRC errors now
// and then, a resync on one day, rates and margins that dip in the evening.
void fill_history(uint8_t *block) {
    // A generator of its own keeps the history independent of how many draws the test parameters
    // make.
    Noise noise{777};
    for (uint32_t day = 0; day < DSL_SHM_HISTORY_DAYS; ++day) {
        for (uint32_t hour = 0; hour < DSL_SHM_HISTORY_HOURS; ++hour) {
            bool evening = hour >= 18 && hour <= 22;
            // Zeroed first, because the whole record is copied into the block, including fields
            // not set here.
            DslIntervalStats r{};
            r.resync = (day == 2 && hour == 20) ? 1 : 0;
            r.counter16 = static_cast<uint16_t>(3600 - r.resync * 95);
            // Gives 52 to 68 by day and 37 to 53 in the evening.
            r.min16_a = static_cast<int16_t>(60 + noise.next(8) - (evening ? 15 : 0));
            r.min16_b = static_cast<int16_t>(90 + noise.next(8));
            r.stat4 = 3600;
            r.stat3 = static_cast<uint32_t>(noise.next(1) + 1);
            // The added constant is at least the spread, so the sum cannot be negative before the
            // cast: 10 to 70 in the evening, 0 to 4 otherwise. The divisions below round down, so
            // 2 errors give es_ds 0 and 4 give 1.
            r.crc_ds = static_cast<uint32_t>(evening ? 40 + noise.next(30) : noise.next(2) + 2);
            r.crc_us = static_cast<uint32_t>(noise.next(1) + 1);
            r.es_ds = r.crc_ds / 3;
            r.es_us = r.crc_us / 2;
            r.ses_ds = evening ? 1 : 0;
            r.ses_us = 0;
            r.datarate_ds_min = static_cast<uint32_t>(100000 - (evening ? 2500 : 0) + noise.next(300));
            r.datarate_us_min = static_cast<uint32_t>(40000 + noise.next(200));
            r.min32_a = 5000 + static_cast<uint32_t>(noise.next(100) + 100);
            r.min32_b = 4000 + static_cast<uint32_t>(noise.next(100) + 100);
            r.min32_c = 120;
            r.min32_d = 80;
            r.min32_e = 0;
            r.min32_f = 17;
            r.sum32_a = 3600;
            r.sum32_b = static_cast<uint32_t>(noise.next(50) + 50);
            r.max8_a = static_cast<uint8_t>(10 + noise.next(5));
            r.max8_b = static_cast<uint8_t>(20 + noise.next(5));
            r.max8_c = 3;
            r.stat7 = static_cast<uint32_t>(noise.next(3) + 3);
            r.stat6 = static_cast<uint32_t>(noise.next(3) + 3);
            r.stat0 = 3600;
            r.stat13 = 1000000 + static_cast<uint32_t>(noise.next(50000) + 50000);
            r.stat12 = 400000 + static_cast<uint32_t>(noise.next(20000) + 20000);
            // Hours are packed by record size, but days advance by their own stride constant.
            put(block, DSL_SHM_OFF_HISTORY + day * DSL_SHM_HISTORY_DAY_SIZE +
                           hour * static_cast<uint32_t>(sizeof r),
                r);
        }
    }
    put<uint16_t>(block, DSL_SHM_OFF_DAY_INDEX, 3);
    put<uint16_t>(block, DSL_SHM_OFF_HOUR_INDEX, 14);
}

// std::exit destroys only statics whose construction has finished, so a failure inside the Device
// constructor does not run ~Device on a half-started device.
[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "bench: %s\n", what);
    std::exit(2);
}

// The KPI receiver, drained by a thread of its own so that the bus never
// refuses a message for a full queue (a send that the receiver did not
// take fails the update).
dslhost_receiver *g_receiver;
// Carries no other data, so the relaxed load in the drain thread is enough; the join does the
// synchronising.
std::atomic<bool> g_stop{false};
pthread_t g_drain;

void *drain(void *) {
    static char buf[8192];
    while (!g_stop.load(std::memory_order_relaxed))
        dslhost_receiver_next(g_receiver, buf, sizeof buf, 100);
    return nullptr;
}

}  // namespace

void fill_trained_line(uint8_t *block) {
    fill_test_params(block);
    fill_line_state(block);
    fill_history(block);
}

// Constructed by the first call. Nothing in the constructor may call get() or port_block(), since
// that would re-enter the unfinished initialisation.
Device &Device::get() {
    static Device device;
    return device;
}

Device::Device() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/dslrm-bench-XXXXXX";
    if (!mkdtemp(tmpl)) fail("cannot create a runtime directory");
    dir_ = tmpl;
    if (dslhost_set_runtime_dir(dir_.c_str()) != 0) fail("cannot use the runtime directory");
    if (dslhost_area_create(DSL_REMOTE_MGMT_MAX_PORTS) != 0) fail("cannot create the area");
    if (dslhost_manager_start() != 0) fail("cannot start the DSL manager side");

    // Static storage starts out zeroed, so bytes that no filler writes are 0, and the block stays
    // off the stack.
    static uint8_t image[DSL_SHM_PORT_BLOCK_SIZE];
    fill_trained_line(image);
    for (unsigned port = 0; port < DSL_REMOTE_MGMT_MAX_PORTS; ++port)
        dslhost_port_write(port, 0, image, sizeof image);
    port0_ = dslhost_port(0);
    if (!port0_) fail("cannot see the area");
    mark_fresh();

    // Init opens the KPI channel too; the log goes to the runtime directory.
    std::string log = dir_ + "/dsl_libremotemgmt.txt";
    g_LoggingFD = std::fopen(log.c_str(), "a");
    if (!g_LoggingFD) fail("cannot open the log");
    if (qelDslRemoteMgmtIf_Init(1) != 0) fail("Init failed");

    // Set before the thread starts, because drain() uses it without a lock or a null check.
    g_receiver = dslhost_receiver_open(DSL_REMOTE_MGMT_KPI_RECEIVER);
    if (!g_receiver) fail("cannot open the KPI receiver");
    if (pthread_create(&g_drain, nullptr, drain, nullptr) != 0) fail("cannot start the drain");
}

// The drain thread must be joined before its receiver is closed. The library detaches while the
// manager and the area still exist, and the directory goes last because the log lives in it.
Device::~Device() {
    g_stop = true;
    pthread_join(g_drain, nullptr);
    dslhost_receiver_close(g_receiver);
    qelDslRemoteMgmtIf_Exit();
    dslhost_manager_stop();
    dslhost_area_remove();
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "bench: could not remove %s\n", dir_.c_str());
}

// Relies on the blocks lying back to back: port 1 starts DSL_SHM_PORT_BLOCK_SIZE bytes after
// port0(). The range check comes first, so a port out of range does not start the device.
const uint8_t *port_block(uint32_t port) {
    if (port >= DSL_REMOTE_MGMT_MAX_PORTS) return nullptr;
    return Device::get().port0() + port * static_cast<uint32_t>(DSL_SHM_PORT_BLOCK_SIZE);
}

void Device::mark_fresh() const { dslhost_set_last_update_ms(dslhost_now_ms()); }

unsigned Device::registrations() const { return dslhost_manager_registrations(); }

}  // namespace bench
