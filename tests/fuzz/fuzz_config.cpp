// Fuzz target: the line configuration getters over any area contents, any
// port, attached or not. Each record must keep its fixed shape (reserved
// bytes and pads zero, every text ended inside its field) and its directly
// copied fields must equal their sources.
#include <cstring>
#include <string>

#include "fuzz/fuzz_controls.h"
#include "fuzz/fuzz_oracle.h"
#include "support/config_spans.h"

namespace {

using fuzz::load;
using Port = DslShmPortData;
using Rec = DslTr69ConfigRecord;

// Text fields that always hold their terminator (CurrentProfile may fill its
// nine bytes; the zero pad after it ends the text).
#define SPAN DSLTEST_CONFIG_SPAN
constexpr dsltest::RecordSpan kTexts[] = {
    SPAN(ModulationType), SPAN(StandardUsed),  SPAN(DataPath),      SPAN(ATUCVendor),
    SPAN(ATUCCountry),    SPAN(GvectType5472), SPAN(GvectType5484), SPAN(RtxType5520),
    SPAN(RtxType5496),    SPAN(ATUCRevision),  SPAN(ATUCVersion),   SPAN(ATUCSerial),
    SPAN(Text5304),       SPAN(StandardsSupported),
};
#undef SPAN

constexpr const char *kStandards[] = {
    "G.992.1_Annex_A", "G.992.1_Annex_B", "G.992.3_Annex_A", "G.992.3_Annex_B", "G.992.3_Annex_J",
    "G.992.3_Annex_L", "G.992.3_Annex_M", "G.992.5_Annex_A", "G.992.5_Annex_B", "G.992.5_Annex_J",
    "G.992.5_Annex_M", "G.993.2_Annex_A", "G.993.2_Annex_B", "G.993.2_Annex_C",
};

bool known_standard(const std::string &s) {
    for (const char *k : kStandards)
        if (s == k) return true;
    return false;
}

void check_shape(const Rec &r) {
    const auto *bytes = reinterpret_cast<const uint8_t *>(&r);
    for (const dsltest::RecordSpan &s : dsltest::kConfigNeverWritten)
        FUZZ_EXPECT(fuzz::all_zero(bytes + s.offset, s.size), "reserved bytes at %zu written", s.offset);
    for (const dsltest::RecordSpan &s : kTexts)
        FUZZ_EXPECT(fuzz::terminated(reinterpret_cast<const char *>(bytes + s.offset), s.size),
                    "text at %zu not terminated", s.offset);
    FUZZ_EXPECT(r.Sra5048 <= 1 && r.Sra5044 <= 1, "SRA flags %u %u", r.Sra5048, r.Sra5044);
}

// The fields whose value is a plain function of a few source bytes.
void check_values(const Rec &r, const uint8_t *block, const fuzz::Settings &st) {
    const uint8_t *id = block + DSL_SHM_OFF_ATUC_VENDOR_ID;
    FUZZ_EXPECT(fuzz::hex_of(id, 2) == r.ATUCCountry, "ATUCCountry %s", r.ATUCCountry);
    FUZZ_EXPECT(fuzz::hex_of(id + 2, 4) == r.ATUCVendor, "ATUCVendor %s", r.ATUCVendor);
    FUZZ_EXPECT(fuzz::hex_of(id + 6, 2) == r.ATUCRevision, "ATUCRevision %s", r.ATUCRevision);
    FUZZ_EXPECT(fuzz::hex_of(block + offsetof(Port, atucVersion), 16) == r.ATUCVersion, "ATUCVersion %s", r.ATUCVersion);
    FUZZ_EXPECT(fuzz::hex_of(block + offsetof(Port, atucSerial), 32) == r.ATUCSerial, "ATUCSerial %s", r.ATUCSerial);

    // The port's text, at most 64 characters, followed by zeros.
    const uint8_t *portText = block + offsetof(Port, text5304);
    char text[sizeof r.Text5304] = {};
    std::memcpy(text, portText, strnlen(reinterpret_cast<const char *>(portText), 64));
    FUZZ_EXPECT(std::memcmp(text, r.Text5304, sizeof text) == 0, "Text5304 differs");

    FUZZ_EXPECT(r.Value16 == load<uint32_t>(block + offsetof(Port, value16)), "Value16");
    FUZZ_EXPECT(r.Value88x10 == static_cast<int32_t>(load<uint16_t>(block + offsetof(Port, value88)) * 10u), "Value88x10");
    FUZZ_EXPECT(r.Value8x1000 == load<uint32_t>(block + offsetof(Port, value8)) * 1000u, "Value8x1000");
    FUZZ_EXPECT(r.Value176Plus500 == static_cast<int32_t>(load<uint32_t>(block + offsetof(Port, value176)) + 500u),
                "Value176Plus500");
    FUZZ_EXPECT(r.Value5436 == load<uint16_t>(block + offsetof(Port, value5436)), "Value5436");

    const bool running = load<uint32_t>(block + DSL_SHM_OFF_TOTAL_START_STATE) == 1;
    const uint32_t total = st.nowSecs - load<uint32_t>(block + DSL_SHM_OFF_TOTAL_START_STAMP);
    FUZZ_EXPECT(r.TotalTime == (running ? total : 0), "TotalTime %u", r.TotalTime);
    FUZZ_EXPECT(running ? r.CurrentDayStart <= total : r.CurrentDayStart == 0, "CurrentDayStart %u",
                r.CurrentDayStart);
    FUZZ_EXPECT(r.DslMgrUptime == st.nowSecs - load<uint32_t>(block + DSL_SHM_OFF_DSLMGR_START_STAMP),
                "DslMgrUptime");

    // A list of known standards, one comma between each two, none at the end.
    const std::string list = r.StandardsSupported;
    size_t start = 0;
    while (!list.empty()) {
        size_t comma = list.find(',', start);
        std::string token = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        FUZZ_EXPECT(known_standard(token), "StandardsSupported \"%s\"", list.c_str());
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

// Two records of the same block, apart from the one field that reads the
// wall clock.
bool same_but_clock(const Rec &a, const Rec &b) {
    Rec x = a, y = b;
    x.CurrentDayStart = y.CurrentDayStart = 0;
    return std::memcmp(&x, &y, sizeof x) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static fuzz::GuardedRecord<Rec> perPort, portZero;
    fuzz::Input in(data, size);
    const fuzz::Run run = fuzz::begin_run(in);
    const fuzz::GetterControls c = fuzz::GetterControls::read(in);
    fuzz::finish_area(in, run);

    Rec *out = perPort.get();
    std::memset(out, 0xA5, sizeof *out);
    const int rc = getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(c.port, out);
    fuzz::expect_getter_result(run, c.port, rc, out, sizeof *out);
    if (fuzz::readable(run, c.port)) {
        check_shape(*out);
        check_values(*out, fuzz::block_of(run.area, c.port), fuzz::settings());
    }

    Rec *zero = portZero.get();
    std::memset(zero, 0x5A, sizeof *zero);
    FUZZ_EXPECT(getQelDslRemoteMgmtIfTR69WANDSLConfig(zero) == 0, "port-0 form did not return 0");
    if (c.port == 0) FUZZ_EXPECT(same_but_clock(*out, *zero), "port-0 form differs from port 0");
    if (!run.attached) FUZZ_EXPECT(fuzz::all_zero(zero, sizeof *zero), "detached record not zero");

    fuzz::end_run();
    return 0;
}
