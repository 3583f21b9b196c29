// The control values at the start of each target's input, with their reader
// and their writer side by side so that the seed corpus and the targets
// always agree. Every input starts with the common controls; the target's
// own follow; the patches that fill the area come last.
#ifndef DSLRM_FUZZ_CONTROLS_H
#define DSLRM_FUZZ_CONTROLS_H

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_oracle.h"
#include "fuzz/fuzz_support.h"

namespace fuzz {

// Read by begin_run().
struct CommonControls {
    bool areaAtStart = false;  // the guard page sits before the first block, not after the last
    bool detached = false;     // the library is not attached to the area
    bool log = false;          // a log stream is open
    EventMode events = EventMode::Refuse;

    static CommonControls read(Input &in) {
        CommonControls c;
        const uint8_t flags = in.take<uint8_t>();
        c.areaAtStart = flags & 1;
        c.detached = flags & 2;
        c.log = flags & 4;
        c.events = static_cast<EventMode>(in.take<uint8_t>() %
                                          static_cast<uint8_t>(EventMode::Count));
        return c;
    }
    void write(InputWriter &w) const {
        w.put(static_cast<uint8_t>((areaAtStart ? 1 : 0) | (detached ? 2 : 0) | (log ? 4 : 0)));
        w.put(static_cast<uint8_t>(events));
    }
};

// The getters' targets: a port, and a statistics type for the statistics getter.
struct GetterControls {
    uint32_t port = 0;
    uint32_t statsType = 0;

    static GetterControls read(Input &in) {
        GetterControls c;
        c.port = in.take<uint32_t>();
        c.statsType = in.take<uint32_t>();
        return c;
    }
    void write(InputWriter &w) const { w.put(port).put(statsType); }
};

// A decode's answer: what it writes into the text and the length it leaves.
struct DecodeControls {
    int32_t lenAfter = 0;
    std::string text;

    static DecodeControls read(Input &in) {
        DecodeControls c;
        c.lenAfter = in.take<int32_t>();
        c.text = in.bytes(in.take<uint8_t>());
        return c;
    }
    void write(InputWriter &w) const {
        w.put(lenAfter).put(static_cast<uint8_t>(text.size())).put_bytes(text);
    }
};

struct KpiControls {
    bool viaNotification = false;  // the channel's handler runs the update (port 0)
    bool client = true;            // an IPC client is created
    bool notifier = true;          // the notifier registration succeeds
    bool openChannel = true;       // the channel is registered before the update
    bool config = true;            // a global configuration block exists
    int32_t port = 0;
    int32_t sendResult = 0;
    int32_t ataMode = 0;
    uint32_t configWords[5] = {};  // ds_margin_offset, ds_inp, rfi_mode, us_noise_bits, ctl_bits
    uint16_t faultCall = 0;        // the generator call that fails (1 = alloc); 0 none
    uint8_t faultStatus = 0;       // its status; 0 counts as 1
    DecodeControls vendor;
    DecodeControls version;

    static KpiControls read(Input &in) {
        KpiControls c;
        const uint8_t flags = in.take<uint8_t>();
        c.viaNotification = flags & 1;
        c.client = !(flags & 2);
        c.notifier = !(flags & 4);
        c.openChannel = !(flags & 8);
        c.config = !(flags & 16);
        c.port = in.take<int32_t>();
        c.sendResult = in.take<int32_t>();
        c.ataMode = in.take<int32_t>();
        for (uint32_t &w : c.configWords) w = in.take<uint32_t>();
        c.faultCall = in.take<uint16_t>();
        c.faultStatus = in.take<uint8_t>();
        c.vendor = DecodeControls::read(in);
        c.version = DecodeControls::read(in);
        return c;
    }
    void write(InputWriter &w) const {
        w.put(static_cast<uint8_t>((viaNotification ? 1 : 0) | (client ? 0 : 2) | (notifier ? 0 : 4) |
                                   (openChannel ? 0 : 8) | (config ? 0 : 16)));
        w.put(port).put(sendResult).put(ataMode);
        for (uint32_t v : configWords) w.put(v);
        w.put(faultCall).put(faultStatus);
        vendor.write(w);
        version.write(w);
    }
};

// The data-model layer's call: which one, the agent's instance numbers (or
// the default ones), the capacity of a single get's buffer, and the path.
struct ParamsControls {
    uint8_t call = 0;        // 0 get, 1 values, 2 names, 3 names at the next level
    bool numbered = false;   // the agent's own numbers below, else port + 1
    uint32_t numbers[3][DSL_REMOTE_MGMT_MAX_PORTS] = {};  // WANDevice, Line, Channel
    uint16_t capacity = 0;
    std::string path;

    static ParamsControls read(Input &in) {
        ParamsControls c;
        const uint8_t flags = in.take<uint8_t>();
        c.call = flags & 3;
        c.numbered = flags & 4;
        if (c.numbered)
            for (auto &object : c.numbers)
                for (uint32_t &n : object) n = in.take<uint32_t>();
        c.capacity = in.take<uint16_t>();
        c.path = in.bytes(in.take<uint16_t>());
        return c;
    }
    void write(InputWriter &w) const {
        w.put(static_cast<uint8_t>(call | (numbered ? 4 : 0)));
        if (numbered)
            for (const auto &object : numbers)
                for (uint32_t n : object) w.put(n);
        w.put(capacity).put(static_cast<uint16_t>(path.size())).put_bytes(path);
    }
};

// The body of a target over a getter pair that fills a whole record: one
// area from the input, the per-port getter for the input's port and the
// port-0 form, each record checked against the block it came from (a
// detached port-0 record must be all zero). The getters and the check are
// handed the input's controls (port, statistics type).
template <class Rec, class PerPort, class PortZero, class Check>
int run_record_getters(const uint8_t *data, size_t size, PerPort perPort, PortZero portZero,
                       Check check) {
    static GuardedRecord<Rec> perPortRecord, portZeroRecord;
    Input in(data, size);
    const Run run = begin_run(in);
    const GetterControls c = GetterControls::read(in);
    finish_area(in, run);

    Rec *out = perPortRecord.get();
    std::memset(out, 0xA5, sizeof *out);
    const int rc = perPort(c, out);
    expect_getter_result(run, c.port, rc, out, sizeof *out);
    if (readable(run, c.port)) check(*out, block_of(run.area, c.port), c);

    Rec *zero = portZeroRecord.get();
    std::memset(zero, 0x5A, sizeof *zero);
    FUZZ_EXPECT(portZero(c, zero) == 0, "port-0 form result");
    if (run.attached)
        check(*zero, run.area, c);
    else
        FUZZ_EXPECT(all_zero(zero, sizeof *zero), "detached record not zero");

    end_run();
    return 0;
}

}  // namespace fuzz

#endif
