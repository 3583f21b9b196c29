// Fuzz target: the KPI update over any area contents, any port, any decode
// results, configuration, mode and send result, with any one generator call
// failing, called directly or through the channel's notification handler.
//
// Whatever happens, the text in g_buf must parse with yajl's parser. A
// document must be exactly the expected token sequence (members in order,
// values from the block, the configuration and the decodes); a fallback
// must be exactly the fallback text for the failing step, and the result
// the code that step gives with the send's result OR-ed in.
#include <yajl/yajl_parse.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_controls.h"
#include "fuzz/fuzz_oracle.h"
#include "fuzz/fuzz_yajl.h"

namespace {

using fuzz::load;

// ---- the parsed text ------------------------------------------------------------

struct Token {
    // Null, boolean and double values all become Other. The expected document holds no Other
    // token, so one appearing in the text makes the comparison fail.
    enum Kind { MapStart, MapEnd, ArrayStart, ArrayEnd, Key, String, Integer, Other } kind;
    std::string text;
    // Set for Integer tokens only. It stays 0 elsewhere, so operator== can compare the three
    // fields without looking at the kind.
    long long number = 0;
    bool operator==(const Token &o) const { return kind == o.kind && text == o.text && number == o.number; }
};
using Tokens = std::vector<Token>;

// The context is the Tokens vector that parse() hands to yajl_alloc; the callbacks append to it in
// the order of the text.
Tokens &sink(void *ctx) { return *static_cast<Tokens *>(ctx); }
// The comma expression makes the callback return 1. yajl cancels the parse when a callback returns
// 0, so each one here must end non-zero.
int on_null(void *ctx) { return sink(ctx).push_back({Token::Other, "null"}), 1; }
int on_bool(void *ctx, int) { return sink(ctx).push_back({Token::Other, "bool"}), 1; }
int on_double(void *ctx, double) { return sink(ctx).push_back({Token::Other, "double"}), 1; }
int on_integer(void *ctx, long long v) { return sink(ctx).push_back({Token::Integer, "", v}), 1; }
// yajl passes a pointer into its own buffer without a terminator, so the string is built from the
// length.
int on_string(void *ctx, const unsigned char *s, size_t n) {
    return sink(ctx).push_back({Token::String, std::string(reinterpret_cast<const char *>(s), n)}), 1;
}
int on_key(void *ctx, const unsigned char *s, size_t n) {
    return sink(ctx).push_back({Token::Key, std::string(reinterpret_cast<const char *>(s), n)}), 1;
}
int on_map_start(void *ctx) { return sink(ctx).push_back({Token::MapStart, ""}), 1; }
int on_map_end(void *ctx) { return sink(ctx).push_back({Token::MapEnd, ""}), 1; }
int on_array_start(void *ctx) { return sink(ctx).push_back({Token::ArrayStart, ""}), 1; }
int on_array_end(void *ctx) { return sink(ctx).push_back({Token::ArrayEnd, ""}), 1; }

// The document's strings are bytes: the generator validates no UTF-8, so
// neither does this parse.
bool parse(const std::string &text, Tokens *out) {
    // The order is fixed by yajl_callbacks. The null entry is the raw number callback: if it were
    // set, yajl would hand it the numbers as text and on_integer would not run.
    static const yajl_callbacks callbacks = {
        on_null, on_bool, on_integer, on_double, nullptr, on_string,
        on_map_start, on_key, on_map_end, on_array_start, on_array_end,
    };
    yajl_handle h = yajl_alloc(&callbacks, nullptr, out);
    yajl_config(h, yajl_dont_validate_strings, 1);
    yajl_status s = yajl_parse(h, reinterpret_cast<const unsigned char *>(text.data()), text.size());
    // yajl_parse also reports ok for text that merely stops early, such as an unclosed map.
    // Completing the parse turns that into an error.
    if (s == yajl_status_ok) s = yajl_complete_parse(h);
    yajl_free(h);
    return s == yajl_status_ok;
}

Token key(const std::string &k) { return {Token::Key, k}; }
Token str(const std::string &s) { return {Token::String, s}; }
Token num(long long v) { return {Token::Integer, "", v}; }

// ---- the expected document ------------------------------------------------------

struct WeekKey {
    const char *name;
    size_t offset;
    enum { Sum32, Sum16, Min32 } kind;
};
// The table order is the order of the arrays in the document, because the comparison is on the
// token sequence. The model's count of nine keys must change with it.
constexpr WeekKey kWeekKeys[] = {
    {"crc_us", offsetof(DslIntervalStats, crc_us), WeekKey::Sum32},
    {"crc_ds", offsetof(DslIntervalStats, crc_ds), WeekKey::Sum32},
    {"ses_us", offsetof(DslIntervalStats, ses_us), WeekKey::Sum32},
    {"ses_ds", offsetof(DslIntervalStats, ses_ds), WeekKey::Sum32},
    {"es_us", offsetof(DslIntervalStats, es_us), WeekKey::Sum32},
    {"es_ds", offsetof(DslIntervalStats, es_ds), WeekKey::Sum32},
    {"resync", offsetof(DslIntervalStats, resync), WeekKey::Sum16},
    {"datarate_ds_min", offsetof(DslIntervalStats, datarate_ds_min), WeekKey::Min32},
    {"datarate_us_min", offsetof(DslIntervalStats, datarate_us_min), WeekKey::Min32},
};

// One day slot's value of a week key: the sum over its 24 hours, or the
// smallest non-zero value (0 when there is none, or it is all ones).
uint32_t day_value(const uint8_t *block, uint32_t daySlot, const WeekKey &k) {
    // All ones is the starting point for a minimum, so that a smaller value replaces it.
    uint32_t acc = k.kind == WeekKey::Min32 ? 0xFFFFFFFFu : 0;
    for (uint32_t h = 0; h < DSL_SHM_HISTORY_HOURS; ++h) {
        const uint8_t *f = fuzz::hour_record(block, daySlot, h) + k.offset;
        if (k.kind == WeekKey::Sum16) {
            // The sum wraps at 16 bits: 65535 and then 2 gives 1.
            acc = (acc + load<uint16_t>(f)) & 0xFFFF;
        } else if (k.kind == WeekKey::Sum32) {
            acc += load<uint32_t>(f);
        } else {
            uint32_t v = load<uint32_t>(f);
            // Zero hours are skipped: 0, 500, 300 gives 300, not 0.
            if (v != 0 && v < acc) acc = v;
        }
    }
    // An accumulator still at all ones means that no hour gave a smaller non-zero value, and the
    // day counts as 0.
    return k.kind == WeekKey::Min32 && acc == 0xFFFFFFFFu ? 0 : acc;
}

std::string decoded(const fuzz::DecodeControls &d) {
    // A decode length below 1 means failure, and the document then carries this text instead of
    // the decoded one.
    if (d.lenAfter < 1) return "err_too_long";
    char text[64] = {};
    std::memcpy(text, d.text.data(), d.text.size() < 64 ? d.text.size() : 64);
    // A text of 64 bytes or more is cut to 63 characters. An embedded zero byte ends it sooner,
    // since the return converts from a C string.
    text[63] = '\0';
    return text;
}

// Reads the block of the given port, so it may be called only once the port is known to be in
// range. check_update calls it only when model() predicts a document, which needs weekData.
Tokens document(const uint8_t *area, int32_t port, const fuzz::KpiControls &c) {
    const uint8_t *block = fuzz::block_of(area, static_cast<uint32_t>(port));
    const uint32_t dayIndex = load<uint16_t>(block + DSL_SHM_OFF_DAY_INDEX);
    Tokens t = {{Token::MapStart, ""}, key("sv"), str("gen/v1"), key("kpi"), {Token::MapStart, ""}};
    for (const WeekKey &k : kWeekKeys) {
        t.push_back(key(k.name));
        t.push_back({Token::ArrayStart, ""});
        // Values run from the current day backwards. Adding a multiple of 7 keeps the unsigned
        // subtraction from wrapping without changing the remainder: index 2 gives slots 2, 1, 0, 6
        // and so on, and an out-of-range index 9 gives the same.
        for (uint32_t back = 0; back < DSL_SHM_HISTORY_DAYS; ++back)
            t.push_back(num(day_value(block, (dayIndex + 7 * 10000 - back) % 7, k)));
        t.push_back({Token::ArrayEnd, ""});
    }
    const char *configNames[] = {"ds_margin_offset", "ds_inp", "rfi_mode", "us_noise_bits", "ctl_bits"};
    // The bonding byte is read one port block into the area whatever port was asked for, unlike
    // the week arrays, which follow the port.
    t.insert(t.end(), {key("bonding_status"), num(area[DSL_SHM_PORT_BLOCK_SIZE + DSL_SHM_OFF_TRAINED_MODE]),
                       key("dsl_off"), num(static_cast<uint32_t>(c.ataMode)), key("dslam_vendor"),
                       str(decoded(c.vendor)), key("dslam_version"), str(decoded(c.version))});
    for (int i = 0; i < 5; ++i) t.insert(t.end(), {key(configNames[i]), num(c.configWords[i])});
    t.insert(t.end(), {key("err"), num(0), {Token::MapEnd, ""}, {Token::MapEnd, ""}});
    return t;
}

// ---- the expected failure -------------------------------------------------------

struct Outcome {
    bool document;   // the whole document was built
    uint32_t code;   // otherwise the fallback's code
    int line;        // and its detail line (0: no detail)
    bool faultHit;   // whether the armed call was reached
};

// Status 1 gives 0x100000, 2 gives 0x200000 and 7 gives 0x4000000; other statuses give 0x10000.
uint32_t status_bit(int status) { return status >= 1 && status <= 7 ? 0x100000u << (status - 1) : 0x10000u; }

// Walks the update's generator calls in order: where the armed call falls,
// or which block fails for want of its data.
Outcome model(unsigned faultCall, int status, bool weekData, bool configData) {
    // Generator calls accounted for so far. Calls are numbered from 1, so a faultCall of 0 arms
    // nothing.
    unsigned done = 0;
    // Tells whether the armed call is among the next calls, and moves past them. The tests below
    // must therefore stay in the update's call order.
    auto hit = [&](unsigned calls) {
        bool h = faultCall > done && faultCall <= done + calls;
        done += calls;
        return h;
    };
    if (hit(1)) return {false, 0x20000, 0, true};
    if (hit(1)) return {false, 0x40000, 0, true};
    if (hit(1)) return {false, 0x80000, 0, true};
    for (int line = 389; line <= 393; ++line)
        if (hit(1)) return {false, status_bit(status), line, true};
    // Without week data the block fails before making a call, so a fault armed for call 9 or later
    // is not reached.
    if (!weekData) return {false, 0x10000, 394, false};
    // Calls 9 to 98.
    if (hit(9 * 10)) return {false, 0x10000, 394, true};  // per key: name, open, 7 values, close
    if (!configData) {
        // bonding, mode and the two decodes are written; the first configuration key fails its lookup
        bool h = hit(4 * 2);
        // Code and line are the same whether the armed call or the missing configuration stops the
        // block; h only records whether the fault was reached.
        return {false, 0x10000, 395, h};
    }
    // Nine name and value pairs, calls 99 to 116: the four above and the five configuration words.
    if (hit(9 * 2)) return {false, 0x10000, 395, true};
    if (hit(2)) return {false, 0x10000, 396, true};
    if (hit(1)) return {false, status_bit(status), 397, true};
    if (hit(1)) return {false, status_bit(status), 398, true};
    // Reached when nothing is armed or the armed call lies beyond call 120, the last one.
    return {true, 0, 0, false};
}

std::string fallback(uint32_t code, int line) {
    char detail[256] = "";
    if (line)
        std::snprintf(detail, sizeof detail, ",\"err_function\":\"%s\", \"err_line\":%d",
                      "dsl_remote_mgmt_kpi_add_data", line);
    char text[512];
    // The fallback is compared byte for byte, so its spacing counts. Code 0x20000 without a detail
    // gives "err":131072 followed by a space and the braces.
    std::snprintf(text, sizeof text, "{\"sv\":\"gen/v1\",\"kpi\":{\"err\":%d %s}}", static_cast<int32_t>(code),
                  detail);
    return text;
}

uint32_t send_code(bool channel, int32_t sendResult) {
    if (!channel) return 64;
    // A negative send result keeps its bits and gains bit 1: -4 becomes -2, or 0xFFFFFFFE. Zero
    // and positive results add nothing.
    return sendResult < 0 ? static_cast<uint32_t>(sendResult | 2) : 0;
}

// code: the update's result, or null when it is not known (the handler drops it).
void check_update(const uint8_t *area, const void *shm, int32_t port, const fuzz::KpiControls &c, bool channel,
                  const int32_t *code) {
    // strnlen stops at the buffer's end, so a length equal to the buffer size means that no
    // terminator was found.
    const std::string text(g_buf, strnlen(g_buf, sizeof g_buf));
    FUZZ_EXPECT(text.size() < sizeof g_buf, "g_buf is not terminated");
    Tokens got;
    FUZZ_EXPECT(parse(text, &got), "g_buf does not parse: %s", text.c_str());

    const bool weekData = shm && port >= 0 && port < static_cast<int32_t>(DSL_REMOTE_MGMT_MAX_PORTS);
    // The status default must match the one given to yajl_arm, or the predicted code would belong
    // to another status.
    const Outcome o = model(c.faultCall, c.faultStatus ? c.faultStatus : 1, weekData, c.config);
    // Ties the model's call counts to the real ones: a call added to or dropped from the update
    // shows up here.
    FUZZ_EXPECT(fuzz::yajl_fault_hit() == o.faultHit, "armed generator call %u %s", c.faultCall,
                o.faultHit ? "not reached" : "reached unexpectedly");
    const uint32_t sent = send_code(channel, c.sendResult);
    if (o.document) {
        // Tokens are compared here, so whitespace in a document does not matter.
        FUZZ_EXPECT(got == document(area, port, c), "document differs: %s", text.c_str());
        FUZZ_EXPECT(!code || static_cast<uint32_t>(*code) == sent, "document result 0x%08x, expected 0x%08x",
                    static_cast<uint32_t>(*code), sent);
    } else {
        FUZZ_EXPECT(text == fallback(o.code, o.line), "fallback %s, expected %s", text.c_str(),
                    fallback(o.code, o.line).c_str());
        // For example, code 0x10000 without a channel gives 0x10040.
        FUZZ_EXPECT(!code || static_cast<uint32_t>(*code) == (o.code | sent),
                    "fallback result 0x%08x, expected 0x%08x", static_cast<uint32_t>(*code), o.code | sent);
    }
    const auto &messages = fuzz::seen().messages;
    if (channel) {
        // One message is expected for a fallback as well as a document, and also when the send
        // itself reports failure.
        FUZZ_EXPECT(messages.size() == 1, "%zu messages sent", messages.size());
        FUZZ_EXPECT(messages[0] == "DSL 1 " + text, "message is not the text in g_buf");
    } else {
        FUZZ_EXPECT(messages.empty(), "%zu messages sent without a channel", messages.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Input in(data, size);
    const fuzz::Run run = fuzz::begin_run(in);
    const fuzz::KpiControls c = fuzz::KpiControls::read(in);
    fuzz::finish_area(in, run);

    // These must be in place before registration, whose expected result depends on client and
    // notifier.
    fuzz::Settings &st = fuzz::settings();
    st.client = c.client;
    st.notifier = c.notifier;
    st.sendResult = c.sendResult;
    st.ataMode = c.ataMode;
    st.vendor = {c.vendor.text, c.vendor.lenAfter};
    st.version = {c.version.text, c.version.lenAfter};
    DslIspParameters *config = fuzz::config_block();
    std::memset(config, 0, sizeof *config);
    config->ds_margin_offset = c.configWords[0];
    config->ds_inp = c.configWords[1];
    config->rfi_mode = c.configWords[2];
    config->us_noise_bits = c.configWords[3];
    config->ctl_bits = c.configWords[4];
    st.config = c.config ? config : nullptr;

    const void *shm = run.attached ? run.area : nullptr;
    bool channel = false;
    if (c.openChannel || c.viaNotification) {
        const int rc = dsl_remote_mgmt_kpi_register_handler(const_cast<void *>(shm));
        // A missing client takes precedence over a refusing notifier when both are set.
        const int want = !c.client     ? DSL_REMOTE_MGMT_KPI_CHANNEL_NO_CLIENT
                         : !c.notifier ? DSL_REMOTE_MGMT_KPI_CHANNEL_NOTIFIER_REFUSED
                                       : 0;
        FUZZ_EXPECT(rc == want, "register gave %d, expected %d", rc, want);
        channel = rc == 0;
    }

    fuzz::yajl_arm(c.faultCall, c.faultStatus ? c.faultStatus : 1);
    // The non-zero fill leaves no stray terminator: if the update wrote nothing, the text would
    // span the whole buffer and fail the first check.
    std::memset(g_buf, 0x5A, sizeof g_buf);
    if (c.viaNotification) {
        if (channel) {
            FUZZ_EXPECT(fuzz::seen().notifier != nullptr, "no notifier registered");
            fuzz::seen().notifier(fuzz::seen().client, DSL_REMOTE_MGMT_KPI_NOTIFICATION, nullptr);
            if (shm) {
                // The handler's update is expected to be for port 0, so c.port plays no part on
                // this path.
                check_update(run.area, shm, 0, c, channel, nullptr);
            } else {
                FUZZ_EXPECT(fuzz::yajl_calls() == 0 && fuzz::seen().messages.empty(),
                            "a notification without an area ran an update");
            }
        }
    } else {
        const int32_t code = dsl_remote_mgmt_kpi_update(c.port, shm);
        check_update(run.area, shm, c.port, c, channel, &code);
    }

    // Runs on all paths, including after a refused or skipped registration, and no client may
    // remain in any of them.
    dsl_remote_mgmt_kpi_unregister_handler();
    FUZZ_EXPECT(fuzz::seen().clientsAlive == 0, "the channel's client outlived unregister");
    fuzz::end_run();
    return 0;
}
