// The tool's view of the records: a record name that is a TR-098 name
// means that parameter's field, the JSON holds the numbers and texts as the
// record holds them, values carry their units, the names the records lack are
// the document's, numbers on the command line are 32-bit or refused, and the
// picture stands alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "numbers.h"
#include "words.h"
#include "plot.h"
#include "loop_model.h"
#include "profiles.h"
#include "files.h"
#include "model.h"
#include "not_carried.h"
#include "view.h"
#include "fields.h"
#include "kpi_codes.h"
#include "tool_fixture.h"
#include "support/number_list.h"
#include "tool_process.h"

namespace {

using dslrmgmt::Field;
using tooltest::count_of;

// A record field's own name that is also a TR-098 parameter's is that
// parameter's field: a FIELD given by either name then means one value.
TEST(FieldNames, ARecordNameThatIsATr098NameIsThatParametersField) {
    // Pairs a TR-098 object with the record that serves it and that record's field table. The span
    // refers to the library's own array rather than a copy, which is what lets the test compare
    // field addresses further down.
    struct Table {
        const char *object;
        uint8_t record;
        std::span<const Field> fields;
    };
    // Counts the names found on both sides, so that the test cannot pass merely because the lookup
    // matched nothing.
    unsigned shared = 0;
    for (const Table &t : {Table{"WANDSLInterfaceConfig", DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG, dslrmgmt::config_fields()},
                           Table{"WANDSLInterfaceConfig.TestParams", DSL_REMOTE_MGMT_PARAMS_RECORD_TEST_PARAMS,
                                 dslrmgmt::test_params_fields()},
                           Table{"WANDSLInterfaceConfig.Stats.Total", DSL_REMOTE_MGMT_PARAMS_RECORD_STATS,
                                 dslrmgmt::stats_fields()}}) {
        const dslrmgmt::RecordView view({.model = dslrmgmt::model::Model::Tr098}, t.record, DSL_STATS_TYPE_TOTAL);
        for (const Field &f : t.fields) {
            SCOPED_TRACE(f.name);
            // A field whose own name is no parameter of this object has nothing to be confused
            // with, so it is left out of both the count and the comparison.
            if (!tooltest::tr098_parameter(t.object, f.name)) continue;
            ++shared;
            const dslrmgmt::Cell *named = nullptr;
            for (const dslrmgmt::Cell &c : view.cells())
                if (c.label == f.name) named = &c;
            // Served by the layer under the same name, for the same bytes.
            if (named) {
                // Compares addresses, not names: the cell labelled with this name must point at
                // this very table entry. A cell with the same label but backed by another field of
                // the record would fail here.
                EXPECT_EQ(named->field, &f);
            }
        }
    }
    // The loop skips silently when a name is not a parameter and when the view has no such cell.
    // This lower bound fails if the tables or the parameter lookup stop yielding shared names.
    EXPECT_GE(shared, 20u);
}

// Walks each table in order and checks three things: a field ends inside its record, it starts no
// earlier than the end of the one before it, and, where a sum is given, the sizes add up to the
// whole record. Without overlap, a full sum also means that there is no gap.
TEST(FieldNames, TablesCoverTheRecordsWithoutOverlap) {
    struct Table {
        std::span<const Field> fields;
        size_t size;
        // Zero turns the sum check off for that row, while the bounds and order checks still
        // apply.
        size_t named_bytes;  // what is not reserved or padding
    };
    // The configuration record also has reserved fields and pads: no sum.
    for (const Table &t : {Table{dslrmgmt::config_fields(), sizeof(DslTr69ConfigRecord), 0},
                           Table{dslrmgmt::stats_fields(), sizeof(DslTr69StatsRecord), sizeof(DslTr69StatsRecord)},
                           Table{dslrmgmt::test_params_fields(), sizeof(DslTr69TestParamsRecord),
                                 sizeof(DslTr69TestParamsRecord)}}) {
        size_t sum = 0;
        for (size_t i = 0; i < t.fields.size(); ++i) {
            sum += t.fields[i].size;
            EXPECT_LE(t.fields[i].offset + t.fields[i].size, t.size);
            // The first field has no predecessor to compare with. For the others the order in the
            // table must follow the offsets, so an entry inserted out of place fails even if it
            // overlaps nothing.
            if (i) {
                EXPECT_GE(t.fields[i].offset, t.fields[i - 1].offset + t.fields[i - 1].size) << t.fields[i].name;
            }
        }
        if (t.named_bytes) {
            EXPECT_EQ(sum, t.named_bytes);
        }
    }
    // The configuration table has no sum to catch a dropped entry, so its length is pinned
    // instead. Adding or removing a field there means changing this number as well.
    EXPECT_EQ(dslrmgmt::config_fields().size(), 38u);
}

// Builds a view under the records' own names, narrowed to the given ones. A refused name is
// reported as a failure with that name, but the view is still returned and the calling test goes
// on.
dslrmgmt::RecordView raw_view(uint8_t record, const std::vector<std::string> &names) {
    dslrmgmt::RecordView view({.raw = true}, record);
    std::string unknown;
    EXPECT_TRUE(view.select(names, &unknown)) << unknown;
    return view;
}

// The four fields cover a signed number, an unsigned number above the signed 32-bit range, a text
// that fills its field and a text with bytes outside printable ASCII.
TEST(RecordJson, HoldsNumbersAndTextsAsTheRecordDoes) {
    DslTr69ConfigRecord r{};
    r.Value176Plus500 = -7;
    // Above 2147483647, so a writer that took the field as signed would print -294967296.
    r.Value8 = 4000000000u;
    std::memcpy(r.CurrentProfile, "UNDEFINED", 9);  // all nine bytes, no terminator
    std::strcpy(r.Text5304, "caf\xc3\xa9 \x01");
    const dslrmgmt::RecordView view = raw_view(DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG,
                                               {"Value176Plus500", "Value8", "CurrentProfile", "Text5304"});
    dsltools::json::Writer w(false);
    view.write_json(w, r);
    EXPECT_EQ(w.text(), R"({"Value176Plus500":-7,"Value8":4000000000,"CurrentProfile":"UNDEFINED","Text5304":"caf?? ?"})");
    std::string why;
    // Reads the text back with the parser, so that the output is checked as JSON and not just
    // against the literal above.
    EXPECT_TRUE(dsltools::json::parse(w.text(), &why)) << why;
}

TEST(RecordJson, UnknownFieldNamesAreReportedByName) {
    struct Case {
        const char *name;
        bool raw;
        std::vector<std::string> names;
        const char *unknown;  // null: all known
    } cases[] = {
        {"model name with --raw", true, {"Value8", "DownstreamCurrRate"}, "DownstreamCurrRate"},
        {"record name by a model", false, {"Value8", "DownstreamCurrRate", "ModulationType"}, nullptr},
        {"unnamed record field by a model", false, {"DownstreamCurrRate", "Value8x1000"}, "Value8x1000"},
        {"last name of a label with --raw", true, {"CurrRate"}, "CurrRate"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh view for each case, because a successful selection narrows the view it is called
        // on.
        dslrmgmt::RecordView view({.raw = c.raw}, DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG);
        // Taken before the selection, to show that a refusal did not drop the cells of the names
        // that came before the unknown one.
        const size_t all = view.cells().size();
        std::string unknown;
        // Selection succeeds exactly when the case names no unknown field; otherwise the offending
        // name comes back through the second argument.
        EXPECT_EQ(view.select(c.names, &unknown), c.unknown == nullptr);
        if (c.unknown) {
            EXPECT_EQ(unknown, c.unknown);
            EXPECT_EQ(view.cells().size(), all) << "a refused selection leaves the view whole";
        } else {
            EXPECT_EQ(view.cells().size(), c.names.size());
        }
    }
}

// Covers the two ways a list is printed. A single bare field gives the entire list and a newline,
// even with full_lists off; among several fields the list is cut after twelve values and its
// length is stated.
TEST(RecordText, OneFieldAloneIsItsValueAndLongListsAreShortened) {
    DslTr69TestParamsRecord r{};
    std::string list;
    // Counts 0 to 255 twice. The wrap keeps each number to three digits at most, while the 512
    // items are far more than the shortened form shows.
    for (int i = 0; i < 512; ++i) test_lists::append_item(list, std::to_string(i % 256));
    // The extra byte copies the terminator along with the list.
    std::memcpy(r.SNRpsds, list.c_str(), list.size() + 1);
    std::ostringstream bare, shortened;
    raw_view(DSL_REMOTE_MGMT_PARAMS_RECORD_TEST_PARAMS, {"SNRpsds"}).write_text(bare, r, {.full_lists = false, .bare = true});
    EXPECT_EQ(bare.str(), list + "\n");
    raw_view(DSL_REMOTE_MGMT_PARAMS_RECORD_TEST_PARAMS, {"SNRpsds", "SNRGds"}).write_text(shortened, r, {});
    EXPECT_NE(shortened.str().find("SNRpsds  0,1,2,3,4,5,6,7,8,9,10,11,... (512 values)"), std::string::npos)
        << shortened.str();
    // The number starts in the same column as the list above it: "SNRpsds" takes seven characters
    // and two blanks, "SNRGds" six and three. The zero comes from the cleared record.
    EXPECT_NE(shortened.str().find("SNRGds   0 sub-carriers"), std::string::npos) << shortened.str();
}

// A model's list in tenths of a unit: each number in the unit, the unit once.
TEST(RecordText, AModelsListInTenthsIsShownInItsUnit) {
    DslTr69TestParamsRecord r{};
    std::strcpy(r.LATNds, "110,215,317,0,0");
    const dslrmgmt::RecordView view({.model = dslrmgmt::model::Model::Tr098}, DSL_REMOTE_MGMT_PARAMS_RECORD_TEST_PARAMS);
    // Looks the cell up by its place in the record, so the test does not depend on the label the
    // model gives it.
    const dslrmgmt::Cell *latn = view.at(offsetof(DslTr69TestParamsRecord, LATNds));
    ASSERT_NE(latn, nullptr);
    // The same cell is read in two ways: shown() scales for people, 215 becoming 21.5 with one
    // unit at the end, while value() below returns the record's text unchanged.
    EXPECT_EQ(view.shown(*latn, &r, sizeof r, false), "11.0,21.5,31.7,0.0,0.0 dB");
    EXPECT_EQ(view.value(*latn, &r, sizeof r), "110,215,317,0,0");
}

// Each row lists phrases that must occur somewhere in the explanation, so other wording around
// them is free to change. Rows that set two bits expect both reasons in one text: 0x10040 is
// 0x10000 and 0x40, and the wording for 0x40 differs from the one it has alone. The row with -2
// has bit 0x2 set already, so it stays -2 after the OR.
TEST(KpiReason, EachBitOfTheCodeInWords) {
    struct Case {
        int32_t code;
        std::vector<std::string> says;
    } cases[] = {
        {0, {"sent"}},
        {0x40, {"no KPI channel is open, so the document was built and not sent"}},
        {0x10040, {"a block of the document failed", "; no KPI channel is open, so nothing was sent"}},
        {0x20000, {"the JSON generator was not allocated"}},
        {0x400000 | 0x20, {"did not fit", "the generator is in its error state"}},
        {-2 | 0x2, {"the IPC message call failed"}},
        {0x8, {"bits 0x00000008 unknown"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        std::string r = dslrmgmt::kpi_reason(c.code);
        for (const std::string &s : c.says) EXPECT_NE(r.find(s), std::string::npos) << r;
    }
    // Negative codes are shown as their 32-bit two's complement: 4294967296 - 6 is 0xFFFFFFFA.
    EXPECT_EQ(dslrmgmt::kpi_code_text(-6), "0xFFFFFFFA");
}

// The accepted range runs from -2147483648 to 4294967295, with negative numbers stored as their
// two's complement, so "-1" and "0xFFFFFFFF" give the same value. Rows just outside either end
// must be refused, not wrapped or clamped.
TEST(Numbers, ThirtyTwoBitValuesOrNothing) {
    struct Case {
        const char *text;
        bool ok;
        uint32_t value;
    } cases[] = {
        {"0", true, 0},
        {"4294967295", true, 4294967295u},
        {"0xFFFFFFFF", true, 0xFFFFFFFFu},
        {"0x3000", true, 0x3000},
        {"-1", true, 0xFFFFFFFFu},
        {"-2147483648", true, 0x80000000u},
        {"010", true, 10},  // decimal, never octal
        {"4294967296", false, 0},
        {"-2147483649", false, 0},
        {"0x100000000", false, 0},
        {"12x", false, 0},
        {"", false, 0},
        {"0x", false, 0},
        {" 5", false, 0},
        {"+5", false, 0},
        {"0x-5", false, 0},
        {"-", false, 0},
        {"1.5", false, 0},
        // Blanks of every kind, where strtoull would skip them.
        {"\n7", false, 0},
        {"\r7", false, 0},
        {"\f7", false, 0},
        {"\v7", false, 0},
        {"0x\t7", false, 0},
        {"-\n5", false, 0},
        {"7 ", false, 0},
        {"7\n", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A start value that no row expects, so a parser that reports success without storing
        // anything is caught.
        uint32_t v = 12345;
        EXPECT_EQ(dsltools::parse_u32(c.text, &v), c.ok);
        // For refused text the test makes no demand on what the output holds.
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

// Beyond the usual stray characters, this refuses forms that strtod accepts: names of infinities
// and NaN, hexadecimal numbers, leading blanks, and 1e999, which overflows a double to infinity.
TEST(Numbers, FiniteDecimalsOrNothing) {
    struct Case {
        const char *text;
        bool ok;
        double value;
    } cases[] = {
        {"5", true, 5},         {"0.05", true, 0.05}, {"1e3", true, 1000},  {"-2", true, -2},
        {"nan", false, 0},      {"NaN", false, 0},    {"inf", false, 0},    {"-infinity", false, 0},
        {"1e999", false, 0},    {"0x10", false, 0},   {" 1", false, 0},     {"1 ", false, 0},
        {"\n1", false, 0},      {"1\t", false, 0},    {"", false, 0},       {"1.5s", false, 0},
        {".", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        double v = 123;
        EXPECT_EQ(dsltools::parse_finite(c.text, &v), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value);
        }
    }
}

TEST(Words, NamesAreShownWithTheirHiddenCharactersEscaped) {
    struct Case {
        const char *name;
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain", "/tmp/dslsim-0", "/tmp/dslsim-0"},
        {"escape sequence", "a\x1b[31mb", "a\\x1b[31mb"},
        {"newline and tab", "a\nb\tc", "a\\x0ab\\x09c"},
        {"delete", "a\x7f", "a\\x7f"},
        {"C1 control", "a\xc2\x9b" "b", "a\\u{009b}b"},
        {"right-to-left override", "a\xe2\x80\xae" "b", "a\\u{202e}b"},
        {"isolate", "\xe2\x81\xa6" "x", "\\u{2066}x"},
        {"arabic letter mark", "\xd8\x9c", "\\u{061c}"},
        {"UTF-8 letters kept", "gr\xc3\xbc\xc3\x9f", "gr\xc3\xbc\xc3\x9f"},
        {"a stray byte", "a\xff" "b", "a\\xffb"},
        {"a cut sequence", "a\xe2\x80", "a\\xe2\\x80"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dsltools::shown(c.text), c.shown);
    }
}

// Fills a plot input from a modelled line of the named profile: three downstream lists of 512
// groups and their common group size. The upstream lists stay empty and no KPI document is set, so
// tests add what they need. The name must be one that find_profile knows, since its result is
// dereferenced.
dslrmgmt::PlotInput plot_input(const char *profile_name) {
    dslrmgmt::PlotInput in;
    // Holds the characters that need escaping in XML, which the first plot test looks for in
    // escaped form.
    in.title = "Port 0: A & B <test>";
    std::memset(&in.params, 0, sizeof in.params);
    linemodel::LineShape s = linemodel::train_line(*linemodel::find_profile(profile_name), 0, {});
    std::strcpy(in.params.SNRpsds, test_lists::number_list(s.snr, 512).c_str());
    std::strcpy(in.params.QLNpsds, test_lists::number_list(s.qln, 512).c_str());
    std::strcpy(in.params.HLOGpsds, test_lists::number_list(s.hlog, 512).c_str());
    in.params.SNRGds = in.params.QLNGds = in.params.HLOGGds = s.group_size;
    return in;
}

TEST(Plot, IsOneSelfContainedSvgWithThreeCurvesAndSevenDaysOfNineArrays) {
    dslrmgmt::PlotInput in = plot_input("vdsl2-17a");
    std::string why;
    auto doc = dsltools::json::parse(
        R"({"crc_us":[1,2,3,4,5,6,7],"crc_ds":[0,0,0,0,0,0,0],"ses_us":[1,1,1,1,1,1,1],"ses_ds":[9,0,0,0,0,0,1],)"
        R"("es_us":[1,2,3,4,5,6,7],"es_ds":[1,2,3,4,5,6,7],"resync":[0,1,0,0,0,0,0],)"
        R"("datarate_ds_min":[100000,99000,100000,100000,100000,100000,100000],)"
        R"("datarate_us_min":[40000,40000,40000,40000,40000,40000,40000],"bonding_status":0,"err":0})",
        &why);
    ASSERT_TRUE(doc) << why;
    // The input keeps a plain pointer, so doc has to stay alive until the picture has been drawn.
    in.kpi = doc.get();
    std::string svg = dslrmgmt::plot_svg(in);
    // A reverse search limited to position 0 tests for a prefix: the XML declaration must come
    // first.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_EQ(count_of(svg, "<svg "), 1u);
    EXPECT_EQ(count_of(svg, "</svg>"), 1u);
    // No links, scripts or embedded images: the picture must not depend on anything outside its
    // own text.
    EXPECT_EQ(count_of(svg, "href"), 0u);
    EXPECT_EQ(count_of(svg, "<script"), 0u);
    EXPECT_EQ(count_of(svg, "<image"), 0u);
    // The VDSL2 line has three downstream bands: each curve breaks into three.
    EXPECT_EQ(count_of(svg, "stroke=\"#1f77b4\" stroke-width=\"1.4\""), 3u);
    EXPECT_EQ(count_of(svg, "stroke=\"#d62728\" stroke-width=\"1.4\""), 3u);
    EXPECT_EQ(count_of(svg, "stroke=\"#2ca02c\" stroke-width=\"1.4\""), 3u);
    // Nine arrays of seven days make 63 bars. Many of the values are zero, so a day with nothing
    // to count still has its bar.
    EXPECT_EQ(count_of(svg, "fill=\"#7f5fbf\""), 63u);
    // The second element of the array, 99000, is day 1, and the tooltip shortens it to 99k.
    EXPECT_NE(svg.find("<title>datarate_ds_min, day 1 (1 day back): 99k kbit/s</title>"), std::string::npos);
    EXPECT_NE(svg.find("A &amp; B &lt;test&gt;"), std::string::npos);
    // Units on every axis and heading; the KPI days as the document counts them.
    for (const char *unit : {"frequency (MHz)", "SNR (dB)", "QLN (dBm/Hz)", "HLOG (dB)", "signal-to-noise ratio per group (dB)",
                             "crc_us: CRC errors up (count/day)", "ses_ds: severely errored down (s/day)",
                             "datarate_us_min: lowest rate up (kbit/s)", "days back (KPI index; 0: today)",
                             ">kbit/s</text>", "day 0 is today"})
        EXPECT_NE(svg.find(unit), std::string::npos) << unit;
    // The label of the oldest day appears once under each of the nine KPI charts.
    EXPECT_EQ(count_of(svg, "class=\"day\">6</text>"), 9u);
    // One note for each of SNR, QLN and HLOG, as plot_input leaves their upstream lists empty.
    EXPECT_EQ(count_of(svg, "upstream: not in the record"), 3u);
}

// A G.fast line's groups lie on its own 51.75 kHz sub-carriers: the
// frequency axis reaches the top of the 106a band, not a twelfth of it.
TEST(Plot, AGfastLinesFrequenciesAreItsOwnSubCarriers) {
    EXPECT_DOUBLE_EQ(dslrmgmt::tone_spacing_mhz("G.9701"), 0.05175);
    EXPECT_DOUBLE_EQ(dslrmgmt::tone_spacing_mhz("G.993.2_Annex_B"), 0.0043125);
    dslrmgmt::PlotInput in = plot_input("gfast-106a");
    // plot_input does not set the spacing, so it has to be given here, before drawing, for the
    // axis to follow the G.fast sub-carriers.
    in.tone_spacing_mhz = dslrmgmt::tone_spacing_mhz("G.9701");
    const std::string svg = dslrmgmt::plot_svg(in);
    // Ticks at 20 MHz steps up to 120 (the last group starts at 105.8 MHz).
    EXPECT_NE(svg.find("text-anchor=\"middle\">100</text>"), std::string::npos);
    // At the VDSL2 spacing the same groups would end near 105.8 / 12 = 8.8 MHz, where a tick of 9
    // could stand. Its absence, with the tick of 100 present, shows which spacing was used.
    EXPECT_EQ(svg.find("text-anchor=\"middle\">9</text>"), std::string::npos);
}

TEST(Plot, NotchedGroupsAreGapsTheUpstreamListsAreDrawnAndTheCaptureTimeIsShown) {
    dslrmgmt::PlotInput in = plot_input("vdsl2-17a");
    in.captured = "2024-05-01T14:03:27+02:00";
    // A notch: groups 160 to 179 (the second downstream band) carry no signal (0 dB).
    std::vector<long> snr = dslrmgmt::parse_list(in.params.SNRpsds);
    // Fatal, because the loops below index up to group 179.
    ASSERT_GT(snr.size(), 180u);
    // 255 marks a group without a valid value. The notch must lie wholly inside a band, or it
    // would not split one run into two and the count of four below would mean nothing.
    for (size_t g = 160; g < 180; ++g) ASSERT_NE(snr[g], 255) << g;  // inside a band
    // 64 is a stored value that stands for 0 dB, not the invalid mark, so the gap has to come from
    // the plot treating such a group as having no signal.
    for (size_t g = 160; g < 180; ++g) snr[g] = 64;
    std::strcpy(in.params.SNRpsds, test_lists::number_list(snr.data(), snr.size()).c_str());
    // Upstream lists of 64 groups, every one valid.
    std::string us_snr, us_qln;
    for (int g = 0; g < 64; ++g) {
        // Runs from 100 to 106, clear of both 64 and 255, so nothing breaks the upstream curve and
        // it stays one run.
        test_lists::append_item(us_snr, std::to_string(100 + g % 7));
        test_lists::append_item(us_qln, std::to_string(200));
    }
    std::strcpy(in.params.SNRpsus, us_snr.c_str());
    std::strcpy(in.params.QLNpsus, us_qln.c_str());
    in.params.SNRGus = in.params.QLNGus = 8;
    std::string svg = dslrmgmt::plot_svg(in);
    // Three bands and the notch: four runs of the downstream SNR.
    EXPECT_EQ(count_of(svg, "stroke=\"#1f77b4\" stroke-width=\"1.4\""), 4u);
    EXPECT_EQ(count_of(svg, "stroke=\"#d62728\" stroke-width=\"1.4\""), 3u);  // QLN is measured in the notch too
    // The upstream curves, one run each; HLOG has no upstream list.
    EXPECT_EQ(count_of(svg, "stroke=\"#555\" stroke-width=\"1.4\" stroke-dasharray"), 2u);
    // SNR and QLN now have upstream lists, which leaves the note on the HLOG chart alone.
    EXPECT_EQ(count_of(svg, "upstream: not in the record"), 1u);
    EXPECT_NE(svg.find("captured 2024-05-01T14:03:27+02:00"), std::string::npos);
}

// A line that is down can leave a list full of invalid marks or leave it empty. SNR and QLN take
// the first form and HLOG the second, and all three charts must say the same thing.
TEST(Plot, SaysWhatIsMissingForALineThatIsDownAndAFallbackDocument) {
    dslrmgmt::PlotInput in;
    std::memset(&in.params, 0, sizeof in.params);
    std::string all_invalid;
    for (int i = 0; i < 512; ++i) all_invalid += i ? ",255" : "255";
    std::strcpy(in.params.SNRpsds, all_invalid.c_str());
    std::strcpy(in.params.QLNpsds, all_invalid.c_str());
    in.kpi_note = "no KPI arrays: the build failed";
    std::string svg = dslrmgmt::plot_svg(in);
    EXPECT_EQ(count_of(svg, "no valid values"), 3u);
    EXPECT_EQ(count_of(svg, "<polyline"), 0u);
    // With no KPI document there are no bars, and the note given in the input appears in their
    // place.
    EXPECT_EQ(count_of(svg, "fill=\"#7f5fbf\""), 0u);
    EXPECT_NE(svg.find("no KPI arrays: the build failed"), std::string::npos);
}

TEST(Plot, ListsAreReadAsTheRecordHoldsThem) {
    EXPECT_EQ(dslrmgmt::parse_list("1,22,333"), (std::vector<long>{1, 22, 333}));
    // An empty text is an empty list, not a list with a single zero.
    EXPECT_EQ(dslrmgmt::parse_list(""), std::vector<long>{});
    EXPECT_EQ(dslrmgmt::parse_list("65535,65535,"), (std::vector<long>{65535, 65535}));  // cut after a comma
}

}  // namespace

namespace {

// ---- the data models' names and units ----------------------------------------------------------

namespace model = dslrmgmt::model;

TEST(ModelView, ValuesAreScaledForPeopleByTheUnitsTheModelStates) {
    struct Case {
        const char *value;
        const char *units;
        const char *shown;
    };
    const Case cases[] = {
        {"130", "0.1dB", "13.0 dB"},       {"-5", "0.1dB", "-0.5 dB"},         {"0", "0.1dB", "0.0 dB"},
        {"610", "0.1dBmV", "61.0 dBmV"},   {"100000", "Kbps", "100000 Kbps"},  {"86400", "seconds", "86400 seconds"},
        {"4", "milliseconds", "4 milliseconds"}, {"215", "0.1 dB", "21.5 dB"}, {"17a", nullptr, "17a"},
        {"", "0.1dB", ""},                 {"1,2,3", "0.1dB", "0.1,0.2,0.3 dB"}, {"7", "furlongs", "7 furlongs"},
        {"20", "0.1 symbols", "2.0 symbols"}, {"110,-5,0", "0.1 dB", "11.0,-0.5,0.0 dB"},
        {"1,2,3", nullptr, "1,2,3"},       {"a,b", "0.1dB", "a,b 0.1dB"},
    };
    for (const Case &c : cases) EXPECT_EQ(model::for_people(c.value, c.units), c.shown) << c.value;
}

// All or nothing: one item that is not a number, or an empty item, makes the result empty. This is
// stricter than parse_list, which accepts a trailing comma and keeps the numbers before it.
TEST(ModelView, ListsOfNumbersAreNumbersAndOtherListsAreNot) {
    EXPECT_EQ(model::list_numbers("1,22,333"), (std::vector<long long>{1, 22, 333}));
    EXPECT_EQ(model::list_numbers("-1,0"), (std::vector<long long>{-1, 0}));
    EXPECT_TRUE(model::list_numbers("").empty());
    EXPECT_TRUE(model::list_numbers("G.992.1_Annex_A,G.993.2_Annex_B").empty());
    EXPECT_TRUE(model::list_numbers("1,,2").empty());
    EXPECT_TRUE(model::list_numbers("1,2,").empty());
}

TEST(ModelView, EveryRecordFieldWithAModelNameHasItInBothModels) {
    // The fields that neither model names are the documented few.
    struct Table {
        uint8_t record;
        uint32_t statsType;
        std::span<const Field> fields;
        // The exceptions are checked in both directions. A field listed here that gains a model
        // name fails the test just as an unlisted field without one does, so the list must change
        // along with the mapping.
        std::vector<std::string> unnamed;
    };
    const Table tables[] = {
        {DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG, 0, dslrmgmt::config_fields(),
         {"Value156", "Value164", "Value8x1000", "Value12x1000"}},
        {DSL_REMOTE_MGMT_PARAMS_RECORD_STATS, DSL_STATS_TYPE_TOTAL, dslrmgmt::stats_fields(),
         {"stat5", "stat15", "stat16"}},
        {DSL_REMOTE_MGMT_PARAMS_RECORD_TEST_PARAMS, 0, dslrmgmt::test_params_fields(),
         {"HLOGpsus", "HLOGMTus", "QLNpsus", "QLNMTus", "SNRpsus", "SNRMTus", "SATNds", "SATNus", "HLOGGus",
          "QLNGus", "SNRGus"}},
    };
    for (const Table &t : tables) {
        for (const Field &f : t.fields) {
            SCOPED_TRACE(f.name);
            const bool unnamed = std::find(t.unnamed.begin(), t.unnamed.end(), f.name) != t.unnamed.end();
            // Both models are asked for the same offset, so a name added to just one of them is
            // caught.
            for (model::Model m : {model::Model::Tr098, model::Model::Tr181})
                EXPECT_EQ(model::field_name(m, t.record, t.statsType, static_cast<uint32_t>(f.offset)).has_value(),
                          !unnamed);
        }
    }
    // Dereferences the result without a check, so it suits only offsets that have a name. The last
    // expectation of this test, where no name is wanted, calls field_name directly.
    auto name = [](model::Model m, uint8_t record, uint32_t type, size_t offset) {
        return model::field_name(m, record, type, static_cast<uint32_t>(offset))->label;
    };
    EXPECT_EQ(name(model::Model::Tr098, DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG, 0, offsetof(DslTr69ConfigRecord, Value64x10)),
              "DownstreamNoiseMargin");
    // TR-181 labels carry the object they belong to, here Channel and below Line, while the TR-098
    // labels checked here are the bare parameter name.
    EXPECT_EQ(name(model::Model::Tr181, DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG, 0, offsetof(DslTr69ConfigRecord, Value8)),
              "Channel.DownstreamCurrRate");
    EXPECT_EQ(name(model::Model::Tr098, DSL_REMOTE_MGMT_PARAMS_RECORD_STATS, DSL_STATS_TYPE_SHOWTIME,
                   offsetof(DslTr69StatsRecord, crc_ds)),
              "CRCErrors");
    EXPECT_EQ(name(model::Model::Tr181, DSL_REMOTE_MGMT_PARAMS_RECORD_STATS, DSL_STATS_TYPE_WEEK,
                   offsetof(DslTr69StatsRecord, es_ds)),
              "Line.ErroredSecs");
    // The showtime record's resync is the totals' count: no showtime name.
    EXPECT_FALSE(model::field_name(model::Model::Tr098, DSL_REMOTE_MGMT_PARAMS_RECORD_STATS, DSL_STATS_TYPE_SHOWTIME,
                                   offsetof(DslTr69StatsRecord, resync)));
}

}  // namespace

namespace {

// ---- names the records do not carry ---------------------------------------------------------

TEST(NotCarried, AFullPathFindsItsNameForAnyInstanceAndWhatLiesBelowAnObject) {
    // The rows cover instance numbers of one and two digits, an object with and without its final
    // dot, and near misses: a longer name that begins like a listed one, a path without its
    // instance number, and a name that only the other model lists.
    struct Case {
        const char *path;
        const char *found;  // the layer's path of the entry, or its object's; null: not listed
    };
    const Case cases[] = {
        {"Device.DSL.Line.1.Status", "Device.DSL.Line.{i}.Status"},
        {"Device.DSL.Channel.12.Status", "Device.DSL.Channel.{i}.Status"},
        {"InternetGatewayDevice.WANDevice.2.WANDSLInterfaceConfig.Stats.Total.LOF",
         "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.Total.LOF"},
        {"Device.DSL.Line.1.Stats.QuarterHour.", "Device.DSL.Line.{i}.Stats.QuarterHour."},
        {"Device.DSL.Line.1.Stats.QuarterHour.ErroredSecs", "Device.DSL.Line.{i}.Stats.QuarterHour.ErroredSecs"},
        {"Device.DSL.Line.1.DataGathering", "Device.DSL.Line.{i}.DataGathering."},
        {"Device.DSL.Line.1.DownstreamNoiseMargin", nullptr},
        {"Device.DSL.Line.1.Stats.QuarterHourStart", "Device.DSL.Line.{i}.Stats.QuarterHourStart"},
        {"Device.DSL.Line.1.StatusX", nullptr},
        {"Device.DSL.Line.Status", nullptr},
        {"Device.DSL.Channel.1.LinkEncapsulationRequested", nullptr},  // TR-098 has it, TR-181 does not
        {"InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.LinkEncapsulationRequested",
         "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.LinkEncapsulationRequested"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const DslRemoteMgmtParamsUnserved *n = model::find_not_carried(c.path);
        if (!c.found) {
            // The message is evaluated only when the expectation fails, and then n is not null, so
            // reading its path here is sound.
            EXPECT_EQ(n, nullptr) << n->path;
        } else {
            // Fatal, so that the next line does not read through a null pointer; it also ends the
            // test at the first path that is not found.
            ASSERT_NE(n, nullptr);
            // A prefix match, because a query for an object may be answered by an entry that lies
            // below it, whose path is longer than the one expected here.
            EXPECT_EQ(std::string(n->path).rfind(c.found, 0), 0u) << n->path;
        }
    }
}

}  // namespace
