// The KPI document: built with the yajl generator into g_buf and sent over
// the KPI channel, or replaced by a short fallback naming the failed step.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "dsl_control.h"
#include "dsl_utils.h"
#include "dslremotemgmt.h"
#include "frame/frame.h"
#include "kpi/kpi_codes.h"
#include "kpi/kpi_internal.h"
#include "system_mode.h"

extern "C" {
char g_buf[DSL_REMOTE_MGMT_KPI_BUF_SIZE];
char g_dbg_buf[DSL_REMOTE_MGMT_KPI_DBG_BUF_SIZE];
}

namespace {

using namespace dslrm::kpi;

DslRemoteMgmtYajlBuf yajl_buf;

constexpr const char kFallbackFormat[] = "{\"sv\":\"gen/v1\",\"kpi\":{\"err\":%d %s}}";
// The text a decode's member carries when the decode gave nothing usable.
constexpr const char kDecodeFailedText[] = "err_too_long";

// A failing check names itself in the detail record by a function name and
// a line number. Both are fixed values of the fallback document's format,
// which the receiver parses: they are not names or lines of this code, and
// stay as they are when the code moves.
constexpr const char kFnAddData[] = "dsl_remote_mgmt_kpi_add_data";
constexpr const char kFnAddMisc[] = "dsl_remote_mgmt_kpi_add_misc";
constexpr const char kFnAddErrIndicator[] = "dsl_remote_mgmt_kpi_add_err_indicator";

constexpr int kLineOuterOpen = 389;
constexpr int kLineSvName = 390;
constexpr int kLineSvValue = 391;
constexpr int kLineKpiName = 392;
constexpr int kLineKpiOpen = 393;
constexpr int kLineWeek = 394;
constexpr int kLineMisc = 395;
constexpr int kLineErr = 396;
constexpr int kLineKpiClose = 397;
constexpr int kLineOuterClose = 398;

constexpr int kLineMiscLookup = 482;
constexpr int kLineMiscName = 484;
constexpr int kLineMiscInteger = 486;
constexpr int kLineMiscText = 488;

constexpr int kLineErrName = 416;
constexpr int kLineErrValue = 417;

// The five configuration members, read from the live global configuration:
// the ISP fields in their own order, each member named like its field, the
// row of key k at k - DSL_KPI_KEY_DS_MARGIN_OFFSET.
struct ConfigRow {
    const char *name;
    uint32_t DslIspParameters::*field;
};

constexpr ConfigRow kConfigRows[] = {
#define DSL_ISP_MEMBER(field_) {.name = #field_, .field = &DslIspParameters::field_},
    DSL_ISP_FIELDS(DSL_ISP_MEMBER)
#undef DSL_ISP_MEMBER
};
static_assert(std::size(kConfigRows) == DSL_KPI_KEY_CTL_BITS - DSL_KPI_KEY_DS_MARGIN_OFFSET + 1 &&
                  kConfigRows[DSL_KPI_KEY_CTL_BITS - DSL_KPI_KEY_DS_MARGIN_OFFSET].field ==
                      &DslIspParameters::ctl_bits,
              "the configuration keys end the misc keys, one per ISP field, in its order");

const uint8_t *port_of(const void *shmData, int32_t port) {
    return static_cast<const uint8_t *>(shmData) +
           port * static_cast<int32_t>(DSL_SHM_PORT_BLOCK_SIZE);
}

// A decoded far-end text; a decode that gives nothing usable leaves a
// marker text instead, so that the member is still written.
void finish_decode(DslRemoteMgmtKpiEntry *entry, int len) {
    // The decode may fill all of text without a terminator.
    entry->text[sizeof entry->text - 1] = '\0';
    if (len < 1) std::memcpy(entry->text, kDecodeFailedText, sizeof kDecodeFailedText);
    entry->type = DSL_KPI_TYPE_TEXT;
}

// Fills a cleared entry for one misc key. 0, or non-zero when the key's
// source is missing.
int misc_lookup(DslRemoteMgmtKpiKey key, int32_t port, const void *shmData,
                DslRemoteMgmtKpiEntry *entry) {
    if (shmData == nullptr || port < 0 ||
        static_cast<uint32_t>(port) >= DSL_REMOTE_MGMT_MAX_PORTS)
        return -1;
    const uint8_t *block = port_of(shmData, port);
    const uint8_t trainedMode = block[DSL_SHM_OFF_TRAINED_MODE];
    const uint32_t vendorId = dslrm::load<uint32_t>(block + DSL_SHM_OFF_DSLAM_VENDOR_ID);
    int len = static_cast<int>(sizeof entry->text);

    switch (key) {
    case DSL_KPI_KEY_BONDING_STATUS:
        // Port 1's trained mode, whatever port the document is for.
        entry->name = "bonding_status";
        entry->value = port_of(shmData, 1)[DSL_SHM_OFF_TRAINED_MODE];
        return 0;
    case DSL_KPI_KEY_DSL_OFF:
        entry->name = "dsl_off";
        entry->value = static_cast<uint32_t>(IsATAMode());
        return 0;
    case DSL_KPI_KEY_DSLAM_VENDOR:
        entry->name = "dslam_vendor";
        dsl_utils_decode_vendor_id(entry->text, &len, trainedMode, vendorId);
        finish_decode(entry, len);
        return 0;
    case DSL_KPI_KEY_DSLAM_VERSION:
        entry->name = "dslam_version";
        dsl_utils_decode_vendor_version(entry->text, &len, trainedMode, vendorId,
                                        block + DSL_SHM_OFF_DSLAM_VERSION_INFO);
        finish_decode(entry, len);
        return 0;
    default:
        break;
    }
    const uint32_t index = key - DSL_KPI_KEY_DS_MARGIN_OFFSET;
    if (key < DSL_KPI_KEY_DS_MARGIN_OFFSET || index >= std::size(kConfigRows)) return -1;
    const DslIspParameters *config = get_dslglobalconfig();
    if (config == nullptr) return -1;
    const ConfigRow &row = kConfigRows[index];
    entry->name = row.name;
    entry->value = config->*row.field;
    return 0;
}

// yajl hands the callback a few hundred pieces per document, most of them a
// single byte (a bracket, a separator, a quote) and the rest short names
// and numbers: whole words while four bytes or more are left, then bytes,
// with no call, so that the callback needs no call set-up on the target.
inline void copy_piece(char *dst, const char *piece, size_t n) {
    size_t i = 0;
    for (; i + 4 <= n; i += 4) std::memcpy(dst + i, piece + i, 4);
    for (; i < n; ++i) dst[i] = piece[i];
}

// Every step of the document body; a failing step's code and line end it.
uint32_t add_data(int32_t port, const void *shmData, yajl_gen *gen) {
    constexpr const char *kFn = kFnAddData;
    yajl_gen g = *gen;
    if (uint32_t c = check(yajl_gen_map_open(g), kFn, kLineOuterOpen)) return c;
    if (uint32_t c = check(dsl_remote_mgmt_yajl_gen_string(g, "sv"), kFn, kLineSvName)) return c;
    if (uint32_t c = check(dsl_remote_mgmt_yajl_gen_string(g, "gen/v1"), kFn, kLineSvValue)) return c;
    if (uint32_t c = check(dsl_remote_mgmt_yajl_gen_string(g, "kpi"), kFn, kLineKpiName)) return c;
    if (uint32_t c = check(yajl_gen_map_open(g), kFn, kLineKpiOpen)) return c;
    if (uint32_t c = check(static_cast<uint32_t>(dsl_remote_mgmt_kpi_add_week_stats(port, shmData, gen)), kFn, kLineWeek)) return c;
    if (uint32_t c = check(static_cast<uint32_t>(dsl_remote_mgmt_kpi_add_misc(port, shmData, gen)), kFn, kLineMisc)) return c;
    if (uint32_t c = check(static_cast<uint32_t>(dsl_remote_mgmt_kpi_add_err_indicator(gen)), kFn, kLineErr)) return c;
    if (uint32_t c = check(yajl_gen_map_close(g), kFn, kLineKpiClose)) return c;
    if (uint32_t c = check(yajl_gen_map_close(g), kFn, kLineOuterClose)) return c;
    return 0;
}

}  // namespace

extern "C" {

void dsl_remote_yajl_out_cb(void *context, const char *piece, size_t n) {
    auto *out = static_cast<DslRemoteMgmtYajlBuf *>(context);
    if (out == nullptr || out->buf == nullptr) return;
    // len + 1 + n < size, written so that no sum can wrap.
    constexpr uint32_t kSize = DSL_REMOTE_MGMT_KPI_BUF_SIZE;
    const uint32_t len = out->len;
    if (len < kSize - 1 && n < kSize - 1 - len) {
        out->len = len + static_cast<uint32_t>(n);
        char *dst = out->buf + len;
        if (n == 1)
            *dst = *piece;
        else
            copy_piece(dst, piece, n);
    } else {
        out->overflow = 1;
    }
}

int32_t dsl_remote_mgmt_kpi_add_misc(int32_t port, const void *shmData, yajl_gen *gen) {
    for (uint32_t k = DSL_KPI_KEY_BONDING_STATUS; k <= DSL_KPI_KEY_CTL_BITS; ++k) {
        DslRemoteMgmtKpiEntry entry;
        clear_entry(&entry);
        const int found = misc_lookup(static_cast<DslRemoteMgmtKpiKey>(k), port, shmData, &entry);
        if (uint32_t c = check(static_cast<uint32_t>(found), kFnAddMisc, kLineMiscLookup))
            return static_cast<int32_t>(c);
        if (uint32_t c = check(dsl_remote_mgmt_yajl_gen_string(*gen, entry.name), kFnAddMisc, kLineMiscName))
            return static_cast<int32_t>(c);
        if (entry.type == DSL_KPI_TYPE_INTEGER) {
            const long long value = entry.value;
            if (uint32_t c = check(yajl_gen_integer(*gen, value), kFnAddMisc, kLineMiscInteger))
                return static_cast<int32_t>(c);
        } else {
            if (uint32_t c = check(dsl_remote_mgmt_yajl_gen_string(*gen, entry.text), kFnAddMisc, kLineMiscText))
                return static_cast<int32_t>(c);
        }
    }
    return 0;
}

int32_t dsl_remote_mgmt_kpi_add_err_indicator(yajl_gen *gen) {
    if (uint32_t c = check(dsl_remote_mgmt_yajl_gen_string(*gen, "err"), kFnAddErrIndicator, kLineErrName))
        return static_cast<int32_t>(c);
    if (uint32_t c = check(yajl_gen_integer(*gen, 0), kFnAddErrIndicator, kLineErrValue))
        return static_cast<int32_t>(c);
    return 0;
}

int32_t dsl_remote_mgmt_kpi_update(int32_t port, const void *shmData) {
    std::memset(g_buf, 0, sizeof g_buf);
    g_dbg_buf[0] = '\0';
    yajl_buf = {.buf = g_buf, .len = 0, .overflow = 0};

    uint32_t code = 0;
    bool sent = false;
    yajl_gen gen = yajl_gen_alloc(nullptr);
    if (gen == nullptr) {
        code = kErrNoGenerator;
    } else {
        if (!yajl_gen_config(gen, yajl_gen_print_callback, dsl_remote_yajl_out_cb, &yajl_buf)) {
            code = kErrPrintCallback;
        } else if (!yajl_gen_config(gen, yajl_gen_beautify, 0)) {
            code = kErrBeautify;
        } else {
            code = add_data(port, shmData, &gen);
            if (code == 0) {
                // The callback's bound leaves room for this byte.
                yajl_buf.buf[yajl_buf.len] = '\0';
                yajl_buf.len += 1;
            }
        }
        yajl_gen_free(gen);
        if (yajl_buf.overflow == 1) {
            code |= kErrOverflow;
        } else if (code == 0) {
            code = static_cast<uint32_t>(dsl_remote_mgmt_kpi_send(g_buf));
            sent = true;
        }
    }
    if (!sent) {
        std::snprintf(g_buf, sizeof g_buf, kFallbackFormat, static_cast<int32_t>(code), g_dbg_buf);
        code |= static_cast<uint32_t>(dsl_remote_mgmt_kpi_send(g_buf));
    }
    if (code != 0) dslrm::log_line("[RMGMT KPI][ERR]%s: retcode: 0x%08x\n", __func__, code);
    return static_cast<int32_t>(code);
}

}  // extern "C"
