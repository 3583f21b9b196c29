// The KPI document written the obvious way, the baseline of the KPI update:
// the same yajl calls and platform lookups in the same order, a print
// callback that appends each piece with memcpy, and each day folded field
// by field. It builds the document into its own buffer and sends nothing.
#include <cstring>

#include <yajl/yajl_gen.h>

#include "dsl_control.h"
#include "dsl_utils.h"
#include "reference.h"
#include "system_mode.h"

namespace bench {

namespace {

// Target of plain_print(): len bytes of buf are in use, and overflow stays set once a piece has
// been refused.
struct PlainBuf {
    char *buf;
    size_t size;
    size_t len;
    bool overflow;
};

void plain_print(void *context, const char *piece, size_t n) {
    auto *out = static_cast<PlainBuf *>(context);
    // A piece is taken only if at least two bytes stay free after it: with size 16, a text of 14
    // bytes fits and one of 15 does not.
    if (out->len + n + 1 >= out->size) {
        // The piece is dropped whole, and a later, shorter one may still be appended. The callback
        // cannot report failure to yajl, so plain_kpi_document() has to look at the flag.
        out->overflow = true;
        return;
    }
    std::memcpy(out->buf + out->len, piece, n);
    out->len += n;
}

// Sums, 16-bit sums that wrap at 16 bits, maxima, and minima of the
// non-zero values (0 when there is none).
void aggregate(const DslIntervalStats *r, int count, DslIntervalStats *out) {
    // The zeroed start serves all the folds: sums begin at 0, maxima at the lowest unsigned value,
    // and a minimum of 0 means that no value has been seen yet. With count 0 the result is this
    // zero record.
    DslIntervalStats a{};
    for (int i = 0; i < count; ++i, ++r) {
        // The casts do the wrapping: 24 hours with a counter16 of 3600 add up to 86400, which is
        // stored as 20864.
        a.resync = static_cast<uint16_t>(a.resync + r->resync);
        a.counter16 = static_cast<uint16_t>(a.counter16 + r->counter16);
        // Values of 0, 60 and 45 give 45: the 0 is skipped, 60 is taken because nothing is held
        // yet, and 45 is lower.
        if (r->min16_a != 0 && (a.min16_a == 0 || r->min16_a < a.min16_a)) a.min16_a = r->min16_a;
        if (r->min16_b != 0 && (a.min16_b == 0 || r->min16_b < a.min16_b)) a.min16_b = r->min16_b;
        a.stat4 += r->stat4;
        a.stat3 += r->stat3;
        a.crc_ds += r->crc_ds;
        a.crc_us += r->crc_us;
        a.es_ds += r->es_ds;
        a.es_us += r->es_us;
        a.ses_ds += r->ses_ds;
        a.ses_us += r->ses_us;
        // This walks eight uint32_t members that must lie side by side from datarate_ds_min on. A
        // member inserted among them would be folded as a minimum and push the last one out of the
        // loop.
        const uint32_t *in = &r->datarate_ds_min;
        uint32_t *m = &a.datarate_ds_min;
        for (int j = 0; j < 8; ++j)
            if (in[j] != 0 && (m[j] == 0 || in[j] < m[j])) m[j] = in[j];
        a.sum32_a += r->sum32_a;
        a.sum32_b += r->sum32_b;
        if (r->max8_a > a.max8_a) a.max8_a = r->max8_a;
        if (r->max8_b > a.max8_b) a.max8_b = r->max8_b;
        if (r->max8_c > a.max8_c) a.max8_c = r->max8_c;
        a.stat7 += r->stat7;
        a.stat6 += r->stat6;
        a.stat0 += r->stat0;
        a.stat13 += r->stat13;
        a.stat12 += r->stat12;
    }
    *out = a;
}

// Serves for keys and string values alike, since yajl tells them apart by their position in the
// map.
bool text(yajl_gen g, const char *s) {
    return yajl_gen_string(g, reinterpret_cast<const unsigned char *>(s), std::strlen(s)) ==
           yajl_gen_status_ok;
}
bool number(yajl_gen g, long long v) { return yajl_gen_integer(g, v) == yajl_gen_status_ok; }

bool week(yajl_gen g, const uint8_t *block) {
    uint16_t dayIndex;
    std::memcpy(&dayIndex, block + DSL_SHM_OFF_DAY_INDEX, sizeof dayIndex);
    const auto *history =
        static_cast<const DslIntervalStats *>(static_cast<const void *>(block + DSL_SHM_OFF_HISTORY));
    DslIntervalStats days[DSL_SHM_HISTORY_DAYS];
    for (int i = 0; i < DSL_SHM_HISTORY_DAYS; ++i) {
        // Puts the day at dayIndex first and goes back round the ring from there. With 7 days and
        // dayIndex 3, days 3, 2, 1, 0 go to slots 0 to 3, and day 4 gives -1, which the next line
        // turns into 6.
        int slot = (dayIndex - i) % DSL_SHM_HISTORY_DAYS;
        if (slot < 0) slot += DSL_SHM_HISTORY_DAYS;
        aggregate(history + i * DSL_SHM_HISTORY_HOURS, DSL_SHM_HISTORY_HOURS, &days[slot]);
    }
    // The order of this table is the order in the document. The calls driver compares the text
    // with the library's byte by byte, so moving a row breaks that check.
    static const struct {
        const char *name;
        uint32_t DslIntervalStats::*field;
    } kArrays[] = {
        {"crc_us", &DslIntervalStats::crc_us}, {"crc_ds", &DslIntervalStats::crc_ds},
        {"ses_us", &DslIntervalStats::ses_us}, {"ses_ds", &DslIntervalStats::ses_ds},
        {"es_us", &DslIntervalStats::es_us},   {"es_ds", &DslIntervalStats::es_ds},
    };
    for (const auto &a : kArrays) {
        if (!text(g, a.name) || yajl_gen_array_open(g) != yajl_gen_status_ok) return false;
        for (const DslIntervalStats &d : days)
            if (!number(g, d.*a.field)) return false;
        if (yajl_gen_array_close(g) != yajl_gen_status_ok) return false;
    }
    // resync is a 16-bit member and does not fit the table's uint32_t member pointers. The two
    // rates come after it, outside the table, to keep the document's order.
    if (!text(g, "resync") || yajl_gen_array_open(g) != yajl_gen_status_ok) return false;
    for (const DslIntervalStats &d : days)
        if (!number(g, d.resync)) return false;
    if (yajl_gen_array_close(g) != yajl_gen_status_ok) return false;
    if (!text(g, "datarate_ds_min") || yajl_gen_array_open(g) != yajl_gen_status_ok) return false;
    for (const DslIntervalStats &d : days)
        if (!number(g, d.datarate_ds_min)) return false;
    if (yajl_gen_array_close(g) != yajl_gen_status_ok) return false;
    if (!text(g, "datarate_us_min") || yajl_gen_array_open(g) != yajl_gen_status_ok) return false;
    for (const DslIntervalStats &d : days)
        if (!number(g, d.datarate_us_min)) return false;
    return yajl_gen_array_close(g) == yajl_gen_status_ok;
}

// A decoded far-end text; an empty decode gives the marker text.
bool decoded(yajl_gen g, char *buf, size_t size, int len) {
    // text() measures with strlen(), so the last byte is forced to zero before it runs. The marker
    // needs 13 bytes, which the 64-byte buffers of misc() hold.
    buf[size - 1] = '\0';
    if (len < 1) std::strcpy(buf, "err_too_long");
    return text(g, buf);
}

bool misc(yajl_gen g, const uint8_t *block) {
    const uint8_t trainedMode = block[DSL_SHM_OFF_TRAINED_MODE];
    uint32_t vendorId;
    std::memcpy(&vendorId, block + DSL_SHM_OFF_DSLAM_VENDOR_ID, sizeof vendorId);
    // This reads the trained mode of the second port, so the data passed in has to span two port
    // blocks.
    if (!text(g, "bonding_status") ||
        !number(g, block[DSL_SHM_PORT_BLOCK_SIZE + DSL_SHM_OFF_TRAINED_MODE]))
        return false;
    if (!text(g, "dsl_off") || !number(g, static_cast<uint32_t>(IsATAMode()))) return false;
    char vendor[64] = {};
    // len goes in as the buffer's capacity, and what the decoder leaves in it is what decoded()
    // tests. It is therefore set again before the second decode.
    int len = sizeof vendor;
    dsl_utils_decode_vendor_id(vendor, &len, trainedMode, vendorId);
    if (!text(g, "dslam_vendor") || !decoded(g, vendor, sizeof vendor, len)) return false;
    char version[64] = {};
    len = sizeof version;
    dsl_utils_decode_vendor_version(version, &len, trainedMode, vendorId,
                                    block + DSL_SHM_OFF_DSLAM_VERSION_INFO);
    if (!text(g, "dslam_version") || !decoded(g, version, sizeof version, len)) return false;
    static const struct {
        const char *name;
        uint32_t DslIspParameters::*field;
    } kConfig[] = {
        {"ds_margin_offset", &DslIspParameters::ds_margin_offset},
        {"ds_inp", &DslIspParameters::ds_inp},
        {"rfi_mode", &DslIspParameters::rfi_mode},
        {"us_noise_bits", &DslIspParameters::us_noise_bits},
        {"ctl_bits", &DslIspParameters::ctl_bits},
    };
    for (const auto &c : kConfig) {
        // The configuration is fetched anew for each field, so its lookup is part of the measured
        // cost five times. A null result fails the document.
        const DslIspParameters *config = get_dslglobalconfig();
        if (config == nullptr || !text(g, c.name) || !number(g, config->*c.field)) return false;
    }
    return true;
}

}  // namespace

bool plain_kpi_document(const void *shmData, char *out, size_t size) {
    // Clearing the whole buffer terminates the text and also gives the bytes after it a known
    // value, which a comparison of whole buffers needs.
    std::memset(out, 0, size);
    PlainBuf buf{.buf = out, .size = size, .len = 0, .overflow = false};
    yajl_gen g = yajl_gen_alloc(nullptr);
    if (g == nullptr) return false;
    const auto *block = static_cast<const uint8_t *>(shmData);
    // The print callback has to be set before the first token. The chain then writes
    // {"sv":"gen/v1","kpi":{...,"err":0}} in order and stops at the first failure, leaving a
    // partial text in out.
    const bool ok = yajl_gen_config(g, yajl_gen_print_callback, plain_print, &buf) &&
                    yajl_gen_config(g, yajl_gen_beautify, 0) &&
                    yajl_gen_map_open(g) == yajl_gen_status_ok && text(g, "sv") &&
                    text(g, "gen/v1") && text(g, "kpi") &&
                    yajl_gen_map_open(g) == yajl_gen_status_ok && week(g, block) &&
                    misc(g, block) && text(g, "err") && number(g, 0) &&
                    yajl_gen_map_close(g) == yajl_gen_status_ok &&
                    yajl_gen_map_close(g) == yajl_gen_status_ok;
    yajl_gen_free(g);
    return ok && !buf.overflow;
}

}  // namespace bench
