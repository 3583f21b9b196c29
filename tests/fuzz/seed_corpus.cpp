// Writes the seed corpus: realistic port blocks (a trained VDSL2 line, an
// ADSL2+ line, an idle line) and the edges around them (indices at and past
// their ends, texts without terminators, an area of all ones), each under
// the controls that matter to its target.
//
//   fuzz_seed_corpus DIR      writes DIR/<target>/<name> for every target
//
// The committed corpus in tests/fuzz/corpus was made with it; inputs that
// once failed are added there by hand and never regenerated.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fuzz/fuzz_controls.h"

namespace {

using fuzz::InputWriter;
using Port = DslShmPortData;

// Area offset of the second port's block; the first starts at 0.
constexpr uint32_t kPort1 = DSL_SHM_PORT_BLOCK_SIZE;

// Area offset of one field in one hour's record. Days are DSL_SHM_HISTORY_DAY_SIZE apart and hours
// one DslIntervalStats apart: day 1, hour 2 lies one day size plus two records past the start of
// the port's history.
uint32_t hour_at(uint32_t port, uint32_t day, uint32_t hour, size_t field) {
    return port + DSL_SHM_OFF_HISTORY + day * DSL_SHM_HISTORY_DAY_SIZE +
           hour * static_cast<uint32_t>(sizeof(DslIntervalStats)) + static_cast<uint32_t>(field);
}

// A line trained in VDSL2 17a with vectoring, a few errors every hour and
// test parameters that look measured.
void vdsl_line(InputWriter &w, uint32_t base) {
    // The template argument sets how many bytes are written. Without it a bare 7 would be an int
    // and put four bytes over a one-byte field and its neighbours.
    w.value<uint8_t>(base + DSL_SHM_OFF_TRAINED_MODE, 7).value<uint8_t>(base + DSL_SHM_OFF_ANNEX_FLAGS, 0x02);
    // Rates and attainable rates in kbit/s, an interleaved path.
    w.value<uint32_t>(base + offsetof(Port, value8), 99968);
    w.value<uint32_t>(base + offsetof(Port, value12), 39936);
    w.value<uint32_t>(base + offsetof(Port, value16), 109436);
    w.value<uint32_t>(base + offsetof(Port, value20), 45012);
    w.value<uint8_t>(base + offsetof(Port, dataPath), 1);
    // Three bands carry a value and the last two stay zero; the same five numbers serve both
    // directions.
    const uint16_t latn[5] = {105, 230, 312, 0, 0};
    w.literal(base + offsetof(Port, latnDs), latn, sizeof latn);
    w.literal(base + offsetof(Port, latnUs), latn, sizeof latn);
    w.value<uint16_t>(base + offsetof(Port, value52), 62);
    w.value<uint16_t>(base + offsetof(Port, value64), 71);
    w.value<uint16_t>(base + offsetof(Port, value76), 145);
    w.value<uint16_t>(base + offsetof(Port, value88), 118);
    w.value<uint32_t>(base + offsetof(Port, showtimeStat0), 12);
    w.value<uint32_t>(base + offsetof(Port, showtimeCrcUs), 3);
    w.value<uint32_t>(base + offsetof(Port, showtimeCrcDs), 41);
    w.value<uint32_t>(base + offsetof(Port, showtimeStat12), 7123456);
    w.value<uint32_t>(base + offsetof(Port, showtimeStat13), 1234567);
    // The 32-bit pattern of -10, so a reader that treats the field as signed and one that does not
    // give different results.
    w.value<uint32_t>(base + offsetof(Port, value176), 0xFFFFFFF6u);
    w.value<uint32_t>(base + offsetof(Port, value180), 12);
    // Test parameters: measured arrays and their times and group sizes.
    w.value<uint16_t>(base + offsetof(Port, snrMeasTime), 250);
    w.value<uint16_t>(base + offsetof(Port, snrGroupSize), 8);
    // fill takes counts in multiples of 32; 512 one-byte values make a single patch with n = 16.
    w.fill(base + offsetof(Port, snrPerGroup), 96, 1, 512);
    w.value<uint16_t>(base + offsetof(Port, hlogMeasTime), 250);
    w.value<uint8_t>(base + offsetof(Port, hlogGroupSize), 8);
    w.fill(base + offsetof(Port, hlogPerGroup), 721, 2, 512);
    w.value<uint16_t>(base + offsetof(Port, qlnMeasTime), 250);
    w.value<uint8_t>(base + offsetof(Port, qlnGroupSize), 8);
    w.fill(base + offsetof(Port, qlnPerGroup), 151, 1, 512);
    const uint8_t snrTail[] = {200, 180, 160, 140, 120, 100, 80, 60, 40, 20, 0, 255};
    // Patches apply in order, so this must come after the fill above. It replaces elements 500 to
    // 511, giving the end of the list distinct values, among them the extremes 0 and 255.
    w.literal(base + offsetof(Port, snrPerGroup) + 500, snrTail, sizeof snrTail);
    // Far end: vendor id, G.994.1 identification, version, serial, text.
    w.value<uint32_t>(base + DSL_SHM_OFF_DSLAM_VENDOR_ID, 0x514E5452u);  // "QNTR"
    // Ten characters, five written NULs and the literal's own terminator make exactly the 16 bytes
    // copied below.
    const char version[] = "v2.14.1-b7\0\0\0\0\0";
    w.literal(base + DSL_SHM_OFF_DSLAM_VERSION_INFO, version, 16);
    const uint8_t vendorId[8] = {0xB5, 0x00, 0x51, 0x4E, 0x54, 0x52, 0xA4, 0x1C};
    w.literal(base + DSL_SHM_OFF_ATUC_VENDOR_ID, vendorId, sizeof vendorId);
    const char atucVersion[] = "A2pv6F039t.d26a";
    w.literal(base + offsetof(Port, atucVersion), atucVersion, 16);
    const char serial[] = "S/N 0044-7713-2209 slot 3 port 7";
    // The text is exactly 32 characters long, so the copy leaves out the literal's NUL and the
    // field's bytes carry no terminator of their own.
    w.literal(base + offsetof(Port, atucSerial), serial, 32);
    const char text[] = "Line card 17a vector group 2";
    w.literal(base + offsetof(Port, text5304), text, sizeof text);
    w.value<uint32_t>(base + offsetof(Port, value4940), 3);
    w.value<uint32_t>(base + offsetof(Port, sra5044), 1);
    w.value<uint32_t>(base + offsetof(Port, sra5048), 1);
    w.value<uint32_t>(base + offsetof(Port, value5368), 64);
    w.value<uint32_t>(base + offsetof(Port, showtimeSesUs), 2);
    w.value<uint32_t>(base + offsetof(Port, showtimeEsUs), 17);
    w.value<uint16_t>(base + offsetof(Port, value5436), 1522);
    w.value<uint8_t>(base + offsetof(Port, currentProfile), 7);
    w.value<uint8_t>(base + DSL_SHM_OFF_GVECT_TYPE_A, 2).value<uint8_t>(base + DSL_SHM_OFF_GVECT_TYPE_B, 2);
    w.value<uint8_t>(base + offsetof(Port, rtxType5496), 1);
    w.value<uint8_t>(base + offsetof(Port, rtxType5520), 1);
    // Times and the history's position.
    w.value<uint32_t>(base + DSL_SHM_OFF_LAST_UPDATE_MS, 0x7FFFFFF0u);
    w.value<uint32_t>(base + DSL_SHM_OFF_TOTAL_START_STATE, 1);
    // Against the stub's default clock of 100000 seconds this stamp lies 86400 seconds back,
    // exactly one day; the 400 below lies 99600 back.
    w.value<uint32_t>(base + DSL_SHM_OFF_TOTAL_START_STAMP, 13600);
    w.value<uint32_t>(base + DSL_SHM_OFF_DSLMGR_START_STAMP, 400);
    // A position in the middle of the history. The loop below names days 4 and 3 as the current
    // day and the one before, so a new day index here needs the same change there.
    w.value<uint16_t>(base + DSL_SHM_OFF_HOUR_INDEX, 13).value<uint16_t>(base + DSL_SHM_OFF_DAY_INDEX, 4);
    for (uint32_t d = 0; d < DSL_SHM_HISTORY_DAYS; ++d) {
        for (uint32_t h = 0; h < DSL_SHM_HISTORY_HOURS; ++h) {
            // Counts run through 0 to 4. As 24 % 5 is 4, the same hour on the next day holds
            // another value, so mixing up neighbouring days shows.
            w.value<uint32_t>(hour_at(base, d, h, offsetof(DslIntervalStats, crc_ds)), (d * 24 + h) % 5);
            // Hour 7 gets a zero minimum; the others cycle through 99968, 99456, 98944 and 98432.
            // Other days keep the zeros the area starts with.
            if (d == 4 || d == 3)  // the current day and the one before it: hourly rates
                w.value<uint32_t>(hour_at(base, d, h, offsetof(DslIntervalStats, datarate_ds_min)),
                                  h == 7 ? 0 : 99968 - 512 * (h % 4));
        }
        w.value<uint16_t>(hour_at(base, d, 3, offsetof(DslIntervalStats, resync)), 1);
        // Values that depend on the day make it visible which day's record was read.
        w.value<uint32_t>(hour_at(base, d, 9, offsetof(DslIntervalStats, es_ds)), 2 + d);
        w.value<uint32_t>(hour_at(base, d, 9, offsetof(DslIntervalStats, datarate_us_min)), 39936 - d);
        // Each value fits 16 bits, but the sum of two days, 80001 for days 0 and 1, does not.
        w.value<uint32_t>(hour_at(base, d, 5, offsetof(DslIntervalStats, crc_us)), 40000 + d);
    }
    // Totals counters, the 64-bit ones past 2^32, and the standards bit map.
    w.value<uint16_t>(base + offsetof(Port, resync), 9);
    w.value<uint32_t>(base + offsetof(Port, totalCrcDs), 5011);
    w.value<uint32_t>(base + offsetof(Port, totalCrcUs), 77);
    w.value<uint32_t>(base + offsetof(Port, totalEsDs), 19);
    w.value<uint32_t>(base + offsetof(Port, totalSesDs), 2);
    // Cut to 32 bits this would read 5, and the next one 0xFFFFFFFF, so a lost upper half changes
    // the result.
    w.value<uint64_t>(base + offsetof(Port, totalStat13), 0x100000005ull);
    w.value<uint64_t>(base + offsetof(Port, totalStat12), 0x2FFFFFFFFull);
    const uint8_t xtse[8] = {0x14, 0, 0x14, 0x40, 0x4C, 0x05, 0x05, 0x07};
    w.literal(base + DSL_SHM_OFF_STANDARDS_SUPPORTED, xtse, sizeof xtse);
}

// An ADSL2+ Annex M line with a poor history.
void adsl_line(InputWriter &w, uint32_t base) {
    w.value<uint8_t>(base + DSL_SHM_OFF_TRAINED_MODE, 6).value<uint8_t>(base + DSL_SHM_OFF_ANNEX_FLAGS, 0x40);
    w.value<uint32_t>(base + offsetof(Port, value8), 16384);
    w.value<uint32_t>(base + offsetof(Port, value12), 2048);
    // The last hour of the last day, the highest indices still inside the history.
    w.value<uint16_t>(base + DSL_SHM_OFF_HOUR_INDEX, 23).value<uint16_t>(base + DSL_SHM_OFF_DAY_INDEX, 6);
    for (uint32_t h = 0; h < DSL_SHM_HISTORY_HOURS; ++h) {
        // The largest 16-bit value in every hour of the day: two hours already add up to 131070,
        // which no longer fits the field's own width.
        w.value<uint16_t>(hour_at(base, 6, h, offsetof(DslIntervalStats, resync)), 65535);
        // Two of these pass 2^32, so a 32-bit sum over the day wraps.
        w.value<uint32_t>(hour_at(base, 6, h, offsetof(DslIntervalStats, ses_ds)), 0xFFFFFFF0u);
        w.value<uint32_t>(hour_at(base, 6, h, offsetof(DslIntervalStats, datarate_ds_min)), 0xFFFFFFFFu);
    }
    w.value<uint32_t>(base + DSL_SHM_OFF_DSLAM_VENDOR_ID, 0x00000001u);
    w.value<uint32_t>(base + DSL_SHM_OFF_TOTAL_START_STATE, 2);
    // The largest element values have the longest decimal forms, five digits here and three for
    // the byte arrays below, which pushes the lists hardest against the size of their text fields.
    w.fill(base + offsetof(Port, hlogPerGroup), 65535, 2, 512);
    w.fill(base + offsetof(Port, qlnPerGroup), 255, 1, 512);
    w.fill(base + offsetof(Port, snrPerGroup), 255, 1, 512);
    // Five bands take 10 bytes, but 32 values is the smallest fill, so 64 bytes are written. Being
    // last, it replaces whatever the earlier lines put there.
    w.fill(base + offsetof(Port, latnDs), 65535, 2, 32);  // the band values and what follows them
}

// Every byte of the area one value.
void whole_area(InputWriter &w, uint8_t value) {
    // 2048 is the most one byte-wide patch can fill, 64 times 32. Patches are cut at the area's
    // end, so the last one cannot overrun.
    for (uint32_t at = 0; at < fuzz::kAreaSize; at += 2048) w.fill(at, value, 1, 2048);
}

// Texts and arrays that run to the end of their source without a terminator.
void unterminated(InputWriter &w, uint32_t base) {
    // Begins 32 bytes before the text and runs 96 bytes from its start, so bytes on both sides of
    // the field's beginning are non-zero.
    w.fill(base + offsetof(Port, text5304) - 32, 'x', 1, 128);
    w.fill(base + offsetof(Port, atucVendorId), 0xEE, 1, 64);
    // The 24 bytes before the standards bit map and its 8 bytes. This replaces the map vdsl_line
    // wrote, so it must be applied after that line.
    w.fill(base + DSL_SHM_OFF_STANDARDS_SUPPORTED - 24, 0xFF, 1, 32);  // up to the block's last byte
}

// Moves the history's position. Over a block that already sets one it has to come later, because
// the last patch to a field wins.
void indices(InputWriter &w, uint32_t base, uint16_t day, uint16_t hour) {
    w.value<uint16_t>(base + DSL_SHM_OFF_HOUR_INDEX, hour).value<uint16_t>(base + DSL_SHM_OFF_DAY_INDEX, day);
}

// One corpus file. The name becomes the file name, so it must be unique within its target's list
// or the later seed overwrites the earlier one.
struct Seed {
    std::string name;
    std::vector<uint8_t> bytes;
};

using Area = std::function<void(InputWriter &)>;

// A named way to fill the area, reused under the controls of several targets.
struct Block {
    const char *name;
    Area fill;
    std::vector<uint32_t> statsTypes;  // the statistics types worth a seed over this block
};

// The order matters: getter_seeds takes entry 1 as the trained line, and kpi_seeds and
// params_seeds take entry 2 as the two lines. Put new blocks after these. The comma expressions
// run left to right, so indices and unterminated patch over the line written before them.
const std::vector<Block> &blocks() {
    static const std::vector<Block> b = {
        {"idle", [](InputWriter &) {}, {1}},
        {"vdsl", [](InputWriter &w) { vdsl_line(w, 0); }, {0, 1, 2, 6}},
        {"two-lines", [](InputWriter &w) { vdsl_line(w, 0), adsl_line(w, kPort1); }, {0, 1, 2, 6}},
        {"adsl-port1", [](InputWriter &w) { adsl_line(w, kPort1); }, {1, 6}},
        {"all-ones", [](InputWriter &w) { whole_area(w, 0xFF); }, {0, 1, 6}},
        {"unterminated", [](InputWriter &w) { vdsl_line(w, 0), unterminated(w, 0), unterminated(w, kPort1); }, {0}},
        {"last-hour", [](InputWriter &w) { vdsl_line(w, 0), indices(w, 0, 6, 23); }, {1}},
        {"day-past-end", [](InputWriter &w) { vdsl_line(w, 0), indices(w, 0, 7, 3); }, {1}},
        {"hour-past-end", [](InputWriter &w) { vdsl_line(w, 0), indices(w, 0, 2, 24); }, {1}},
        {"indices-max", [](InputWriter &w) { vdsl_line(w, 0), indices(w, 0, 0xFFFF, 0xFFFF); }, {1}},
    };
    return b;
}

// Joins the parts in the order a target reads them: common controls, its own controls, then the
// patches. Nothing marks where one part ends, so a writer that puts one byte more or less than its
// reader takes shifts everything after it.
std::vector<uint8_t> input(const fuzz::CommonControls &common, const std::function<void(InputWriter &)> &controls,
                           const Area &area) {
    InputWriter w;
    common.write(w);
    controls(w);
    area(w);
    return w.data();
}

// Each block under ports 0 and 1, then the edge cases. Without statistics types that is 10 blocks
// times 2 ports plus 11 edges, 31 seeds; with them the blocks list 19 types in all, giving 38 plus
// 11, 49 seeds.
std::vector<Seed> getter_seeds(bool withStatsTypes) {
    std::vector<Seed> seeds;
    const fuzz::CommonControls plain{};
    for (const Block &b : blocks()) {
        for (uint32_t port : {0u, 1u}) {
            // Targets without a type still get one written, as 0, because the control layout is
            // the same for all getters. Their names leave it out.
            const std::vector<uint32_t> types = withStatsTypes ? b.statsTypes : std::vector<uint32_t>{0};
            for (uint32_t type : types) {
                fuzz::GetterControls g{port, type};
                std::string name = std::string(b.name) + "-port" + std::to_string(port);
                if (withStatsTypes) name += "-type" + std::to_string(type);
                // The lambda holds g by reference, which is fine because input calls it before
                // returning.
                seeds.push_back({name, input(plain, [&](InputWriter &w) { g.write(w); }, b.fill)});
            }
        }
    }
    // The edges of the controls, over a trained line.
    const Area vdsl = blocks()[1].fill;
    // The common controls come first, then port and type. Empty braces leave a control at its
    // default.
    struct Edge {
        const char *name;
        fuzz::CommonControls common;
        fuzz::GetterControls getter;
    };
    const Edge edges[] = {
        {"port-past-end", {}, {2, 0}},
        {"port-max", {}, {0xFFFFFFFFu, 1}},
        {"detached", {.detached = true}, {0, 0}},
        {"area-after-guard", {.areaAtStart = true}, {0, 6}},
        {"area-after-guard-port1", {.areaAtStart = true}, {1, 1}},
        {"refresh-refused-logged", {.log = true, .events = fuzz::EventMode::Refuse}, {0, 0}},
        {"refresh-fails", {.events = fuzz::EventMode::Fail}, {1, 2}},
        {"refresh-event-eof", {.log = true, .events = fuzz::EventMode::Closed}, {0, 1}},
        {"stats-type-3", {}, {0, 3}},
        {"stats-type-7", {}, {0, 7}},
        {"stats-type-max", {}, {1, 0xFFFFFFFFu}},
    };
    // These go to every getter target, so the stats-type edges also appear where the name carries
    // no meaning for the getter under test.
    for (const Edge &e : edges)
        seeds.push_back({e.name, input(e.common, [&](InputWriter &w) { e.getter.write(w); }, vdsl)});
    return seeds;
}

std::vector<Seed> kpi_seeds() {
    std::vector<Seed> seeds;
    fuzz::KpiControls base;
    base.configWords[0] = 5;
    base.configWords[1] = 2;
    base.configWords[2] = 1;
    base.configWords[3] = 0xFFFFFFFFu;
    base.configWords[4] = 0x3000;
    // Here the length precedes the text, the reverse of the member order in fuzz::Decode. The
    // length is what the stub reports afterwards and need not match the text, which the decode
    // seeds below make use of.
    base.vendor = {4, "QNTR"};
    base.version = {10, "v2.14.1-b7"};
    // common is an optional last argument, so most seeds run attached, with the default placement
    // and event mode.
    auto add = [&](const std::string &name, const fuzz::KpiControls &k, const Area &area,
                   fuzz::CommonControls common = {}) {
        seeds.push_back({name, input(common, [&](InputWriter &w) { k.write(w); }, area)});
    };
    for (const Block &b : blocks()) add(std::string("document-") + b.name, base, b.fill);
    const Area two = blocks()[2].fill;

    // Changes a fresh copy of base, so a seed differs from the plain document only in what its
    // lambda sets and no change leaks into the next one.
    auto with = [&](const std::function<void(fuzz::KpiControls &)> &change) {
        fuzz::KpiControls k = base;
        change(k);
        return k;
    };
    add("port1", with([](auto &k) { k.port = 1; }), two);
    add("port-past-end", with([](auto &k) { k.port = 2; }), two);
    add("port-negative", with([](auto &k) { k.port = -1; }), two);
    // The most negative port, for which negating the value would overflow.
    add("port-min", with([](auto &k) { k.port = INT32_MIN; }), two);
    add("detached", base, two, {.detached = true});
    add("via-notification", with([](auto &k) { k.viaNotification = true; }), two, {.log = true});
    add("via-notification-detached", with([](auto &k) { k.viaNotification = true; }), two, {.detached = true});
    add("no-channel", with([](auto &k) { k.openChannel = false; }), two, {.log = true});
    add("no-client", with([](auto &k) { k.client = false; }), two);
    add("notifier-refused", with([](auto &k) { k.notifier = false; }), two);
    add("send-fails", with([](auto &k) { k.sendResult = -1; }), two);
    add("send-fails-4", with([](auto &k) { k.sendResult = -4; }), two);
    add("send-length", with([](auto &k) { k.sendResult = 1234; }), two);
    add("no-config", with([](auto &k) { k.config = false; }), two);
    add("ata-mode", with([](auto &k) { k.ataMode = -1; }), two);
    add("area-after-guard", with([](auto &k) { k.port = 1; }), two, {.areaAtStart = true});

    // Decodes: unusable lengths, texts that fill the buffer, texts to escape.
    add("decode-len-zero", with([](auto &k) { k.vendor.lenAfter = 0; }), two);
    add("decode-len-negative", with([](auto &k) { k.version.lenAfter = -7; }), two);
    // The text is 80 bytes against a reported length of 64; the stub cuts what it writes to the
    // caller's capacity.
    add("decode-fills-64", with([](auto &k) { k.vendor = {64, std::string(80, 'V')}; }), two);
    // A quote, a backslash, a slash and control characters, eight bytes in all, which JSON must
    // escape or may pass through, as with the slash.
    add("decode-escapes", with([](auto &k) { k.version = {9, "q\"\\/\n\t\x01\x1f"}; }), two);
    // Eight bytes of text with a reported length of 6, which falls after the first byte of the
    // final three-byte character.
    add("decode-utf8", with([](auto &k) { k.vendor = {6, "B\xc3\xa9ta\xe2\x82\xac"}; }), two);
    add("decode-invalid-utf8", with([](auto &k) { k.vendor = {3, "\xff\xfe\x80"}; }), two);
    // The explicit size of 5 keeps the bytes behind the NUL; built from the literal alone the
    // string would stop at "ab".
    add("decode-inner-nul", with([](auto &k) { k.version = {12, std::string("ab\0cd", 5)}; }), two);
    add("decode-len-huge", with([](auto &k) { k.version = {0x7FFFFFFF, "x"}; }), two);

    // A failing generator call at every step of the body and inside each block.
    const struct {
        // Call numbers count from the arming and depend on how many generator calls the document
        // takes, so adding or removing a field in the library moves later faults to other places.
        // The status matters only for calls that return one; allocation and configuration have
        // fixed failure results. 9 and 200 lie outside yajl's own values of 0 to 7.
        uint16_t call;
        uint8_t status;
    } faults[] = {{1, 1},  {2, 1},  {3, 1},  {4, 3},  {5, 1},   {6, 7},   {7, 2},   {8, 4},
                  {9, 3},  {10, 5}, {11, 6}, {18, 9}, {98, 3},  {99, 1},  {100, 7}, {106, 3},
                  {116, 3}, {117, 1}, {118, 200}, {119, 3}, {120, 4}, {121, 3}};
    for (const auto &f : faults) {
        fuzz::KpiControls k = base;
        k.faultCall = f.call;
        k.faultStatus = f.status;
        // Call and status both go into the name, which keeps the names distinct and tells which
        // step a replay broke.
        add("fault-call" + std::to_string(f.call) + "-status" + std::to_string(f.status), k, two);
    }
    // Two failures in one run: the generator stops at call 50, and any message sent reports -1 as
    // well.
    add("fault-and-send-fails", with([](auto &k) { k.faultCall = 50, k.faultStatus = 3, k.sendResult = -1; }), two);
    add("fault-without-config", with([](auto &k) { k.faultCall = 103, k.config = false; }), two);
    add("fault-via-notification", with([](auto &k) { k.faultCall = 119, k.viaNotification = true; }), two);
    return seeds;
}

// The data-model layer: paths at every level of both models, full and
// partial, and the malformed ones, under each call; the agent's own numbers;
// a buffer too small; a detached library.
std::vector<Seed> params_seeds() {
    std::vector<Seed> seeds;
    const Area two = blocks()[2].fill;
    const std::string w1 = "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.";
    const struct {
        const char *name;
        // A std::string rather than a pointer, so the embedded-nul path keeps all 25 bytes,
        // including those after its NUL. In instance-wraps the number is 2^64 + 1, which becomes
        // instance 1 if a 64-bit parse wraps.
        std::string path;
    } paths[] = {
        {"tr098-root", "InternetGatewayDevice."},
        {"tr098-table", "InternetGatewayDevice.WANDevice."},
        {"tr098-instance", "InternetGatewayDevice.WANDevice.2."},
        {"tr098-object", w1},
        {"tr098-stats", w1 + "Stats."},
        {"tr098-total", w1 + "Stats.Total."},
        {"tr098-margin", w1 + "DownstreamNoiseMargin"},
        {"tr098-crc", w1 + "Stats.CurrentDay.CRCErrors"},
        {"tr098-hlog", w1 + "TestParams.HLOGpsds"},
        {"tr181-root", "Device."},
        {"tr181-dsl", "Device.DSL."},
        {"tr181-line", "Device.DSL.Line.1."},
        {"tr181-channel", "Device.DSL.Channel.2."},
        {"tr181-serial", "Device.DSL.Line.1.XTUCSerial"},
        {"tr181-rate", "Device.DSL.Channel.1.DownstreamCurrRate"},
        {"tr181-vendor", "Device.DSL.Line.2.X_EXAMPLE-COM_DownstreamSRA"},
        {"tr181-count", "Device.DSL.LineNumberOfEntries"},
        {"tr181-fast", "Device.FAST."},
        {"tr181-fast-line", "Device.FAST.Line.1."},
        {"tr181-fast-rate", "Device.FAST.Line.2.TestParams.DownstreamCurrRate"},
        {"empty", ""},
        {"no-root", "WANDSLInterfaceConfig.DownstreamNoiseMargin"},
        {"doubled-dot", "Device.DSL..Line.1."},
        {"no-dot", "Device.DSL.Line.1"},
        {"instance-zero", "Device.DSL.Line.0."},
        {"instance-huge", "Device.DSL.Line.99999999999999999999999."},
        {"instance-wraps", "Device.DSL.Line.18446744073709551617."},
        {"embedded-nul", std::string("Device.DSL.Line.1.\0Stats.", 25)},
        {"overlong", "Device.DSL.Line.1." + std::string(300, 'A')},
    };
    // Every seed here uses the two-line area, so paths naming instance 1 or 2 are tried over
    // filled blocks.
    auto add = [&](const std::string &name, const fuzz::ParamsControls &c, fuzz::CommonControls common = {}) {
        seeds.push_back({name, input(common, [&](InputWriter &w) { c.write(w); }, two)});
    };
    for (const auto &p : paths) {
        // 29 paths under 4 calls give 116 seeds, and the six added below bring the list to 122.
        for (uint8_t call = 0; call < 4; ++call) {
            fuzz::ParamsControls c;
            c.call = call;
            c.capacity = 4096;
            c.path = p.path;
            add(std::string(p.name) + "-call" + std::to_string(call), c);
        }
    }
    fuzz::ParamsControls numbered;
    numbered.call = 1;
    numbered.numbered = true;
    // Entries not set here keep their defaults. The next seed reuses this object and changes one
    // number, so that both entries of row 2 hold 0xFFFFFFFF and clash.
    numbered.numbers[0][0] = 7;
    numbered.numbers[1][0] = 2, numbered.numbers[1][1] = 1;
    numbered.numbers[2][1] = 0xFFFFFFFFu;
    numbered.path = "Device.";
    add("numbered-values", numbered);
    numbered.numbers[2][0] = 0xFFFFFFFFu;
    add("numbered-clash", numbered);
    fuzz::ParamsControls small;
    // Five bytes are far too few for a list of 512 values; the second seed keeps the path and
    // offers no room at all.
    small.capacity = 5;
    small.path = w1 + "TestParams.SNRpsds";
    add("buffer-too-small", small);
    small.capacity = 0;
    add("buffer-none", small);
    fuzz::ParamsControls values;
    values.call = 1;
    values.path = "Device.DSL.";
    add("detached", values, {.detached = true});
    add("area-after-guard", values, {.areaAtStart = true});
    return seeds;
}

bool write_seeds(const std::string &dir, const std::vector<Seed> &seeds) {
    // The result is ignored because the directory may exist already. If it could not be made,
    // opening the first file fails and is reported.
    mkdir(dir.c_str(), 0755);
    for (const Seed &s : seeds) {
        const std::string path = dir + "/" + s.name;
        // Opening for writing empties an existing file, so a rerun replaces seeds of the same name
        // and leaves other files in the directory alone.
        FILE *f = std::fopen(path.c_str(), "wb");
        // A short write counts as a failure like a failed open, and the first one ends the run for
        // this target.
        if (!f || std::fwrite(s.bytes.data(), 1, s.bytes.size(), f) != s.bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            if (f) std::fclose(f);
            return false;
        }
        std::fclose(f);
    }
    std::printf("%s: %zu seeds\n", dir.c_str(), seeds.size());
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    // Makes only the last directory of the path, so its parent must exist.
    mkdir(root.c_str(), 0755);
    // The && chain stops at the first target that fails, leaving later ones unwritten and the exit
    // status 1. Wrong usage gives 2.
    bool ok = write_seeds(root + "/config", getter_seeds(false)) &&
              write_seeds(root + "/stats", getter_seeds(true)) &&
              write_seeds(root + "/test_params", getter_seeds(false)) &&
              write_seeds(root + "/week_stats", getter_seeds(false)) && write_seeds(root + "/kpi", kpi_seeds()) &&
              write_seeds(root + "/params", params_seeds());
    return ok ? 0 : 1;
}
