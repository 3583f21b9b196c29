// The values served for simulated lines: every value fits the Forum's model
// or is a documented difference (and each documented difference occurs), a
// partial walk equals the single gets, each value is its record field under
// the row's conversion (also when the caller formats a record it read), and
// the values agree with the line the simulator
// trained, so that no parameter reads another's field.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "params/params_fixture.h"
#include "port_fields.h"

namespace paramstest {
namespace {

struct LineCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters and
    // digits.
    const char *name;
    const char *profile0;
    unsigned loop0;  // 0: the profile's own
    const char *profile1;
    unsigned loop1;
};
// GoogleTest finds this overload by argument lookup and prints the name. Without it a failure
// would show the raw bytes of the struct.
void PrintTo(const LineCase &c, std::ostream *os) { *os << c.name; }
// Every profile, at its own loop length and at a short and a long one.
const LineCase kLines[] = {
    {"Vdsl2Default", "vdsl2-17a", 0, "down", 0},
    {"Vdsl2Short", "vdsl2-17a", 120, "adsl2plus-a", 0},
    {"Vdsl2Long", "vdsl2-17a", 1300, "vdsl2-17a", 700},
    {"Adsl2plusDefault", "adsl2plus-a", 0, "down", 0},
    {"Adsl2plusShort", "adsl2plus-a", 400, "vdsl2-17a", 0},
    {"Adsl2plusLong", "adsl2plus-a", 5200, "adsl2plus-a", 1800},
    {"DownDefault", "down", 0, "down", 3000},
    {"GfastOnPort1", "vdsl2-17a", 0, "gfast-106a", 0},
    {"GfastLong", "adsl2plus-a", 0, "gfast-106a", 250},
};

const char *kRoots[] = {"InternetGatewayDevice.", "Device."};

// The match has to be at position 0. "InternetGatewayDevice." contains "Device." at position 15,
// so a search anywhere in the path would take every TR-098 name for TR-181.
uint32_t model_of(const std::string &path) {
    return path.rfind("Device.", 0) == 0 ? DSL_REMOTE_MGMT_PARAMS_TR181 : DSL_REMOTE_MGMT_PARAMS_TR098;
}

class Lines : public ParamsTest, public ::testing::WithParamInterface<LineCase> {
protected:
    void SetUp() override {
        ParamsTest::SetUp();
        // A fatal failure in the base SetUp() only returns from that function, so it is checked
        // here before the lines are loaded on top of a broken setup.
        if (HasFatalFailure()) return;
        line0_ = load_line(0, GetParam().profile0, GetParam().loop0, 11);
        line1_ = load_line(1, GetParam().profile1, GetParam().loop1, 23);
    }
    // What the simulator trained on each port. The tests take their expected values from here, so
    // they do not rest on the layer's own view of the line.
    LineState line0_, line1_;
};

// Values outside the model's facts that no documented difference explains.
std::vector<std::string> undocumented(const std::vector<Visit> &visits, std::set<size_t> *seen) {
    std::vector<std::string> out;
    for (const Visit &v : visits) {
        // Visits without a row have no value to judge, and vendor parameters are not in the
        // Forum's model, so there are no facts to hold them against.
        if (!v.row || is_vendor(*v.row)) continue;
        const uint32_t model = model_of(v.name);
        const std::string key = template_of(v.name);
        const std::string why = misfit(facts_of(model), key, v.value);
        if (why.empty()) continue;
        bool explained = false;
        const std::vector<Difference> &diffs = documented_differences();
        // The loop goes on after a match, so each entry that explains the value is marked as seen.
        // Stopping at the first would make a later, overlapping entry look as if it never
        // occurred.
        for (size_t i = 0; i < diffs.size(); ++i) {
            const Difference &d = diffs[i];
            if (d.model == (model == DSL_REMOTE_MGMT_PARAMS_TR098 ? "TR-098" : "TR-181") && d.parameter == key &&
                d.matches(v.value)) {
                explained = true;
                if (seen) seen->insert(i);
            }
        }
        if (!explained) out.push_back(v.name + " = \"" + v.value + "\": " + why);
    }
    return out;
}

TEST_P(Lines, EveryValueFitsTheModelOrIsADocumentedDifference) {
    for (const char *root : kRoots) {
        std::vector<Visit> visits;
        ASSERT_EQ(get_values(root, &visits), DSL_REMOTE_MGMT_PARAMS_OK) << root;
        ASSERT_FALSE(visits.empty());
        // Each problem is added as a failure of its own, so that one run lists them all instead of
        // stopping at the first.
        for (const std::string &problem : undocumented(visits, nullptr)) ADD_FAILURE() << problem;
    }
}

TEST_P(Lines, APartialWalkEqualsTheSingleGets) {
    for (const char *root : kRoots) {
        std::vector<Visit> visits;
        ASSERT_EQ(get_values(root, &visits), DSL_REMOTE_MGMT_PARAMS_OK);
        // A full parameter name has to work in three ways with the same result: inside the walk of
        // its root, through get(), and as a walk that visits exactly one parameter.
        for (const Visit &v : visits) {
            std::string single;
            ASSERT_EQ(get(v.name, &single), DSL_REMOTE_MGMT_PARAMS_OK) << v.name;
            EXPECT_EQ(single, v.value) << v.name;
            std::vector<Visit> one;
            ASSERT_EQ(get_values(v.name, &one), DSL_REMOTE_MGMT_PARAMS_OK);
            ASSERT_EQ(one.size(), 1u) << v.name;
            EXPECT_EQ(one[0].name, v.name);
            EXPECT_EQ(one[0].value, v.value);
        }
    }
}

// A walk below any object the whole walk passes through (a table, an
// instance, an object inside one, between an instance and its object)
// visits exactly that part of the whole walk, names and values in order,
// whichever parameter the call before it visited, and so does a walk of one
// parameter: a walk that starts inside an object writes each full path as
// the whole walk does.
TEST_P(Lines, AWalkBelowAnObjectIsThatPartOfTheWholeWalk) {
    for (const char *root : kRoots) {
        std::vector<Visit> whole;
        ASSERT_EQ(get_values(root, &whole), DSL_REMOTE_MGMT_PARAMS_OK);
        std::set<std::string> objects;
        for (const Visit &v : whole)
            for (size_t dot = v.name.find('.'); dot != std::string::npos; dot = v.name.find('.', dot + 1))
                objects.insert(v.name.substr(0, dot + 1));
        for (const std::string &object : objects) {
            std::vector<const Visit *> below;
            for (const Visit &v : whole)
                if (v.name.starts_with(object)) below.push_back(&v);
            ASSERT_FALSE(below.empty());
            for (const Visit *before : std::initializer_list<const Visit *>{below.front(), below.back(), &whole.front(), &whole.back()}) {
                SCOPED_TRACE(object + " after " + before->name);
                std::vector<Visit> part;
                ASSERT_EQ(get_values(before->name, &part), DSL_REMOTE_MGMT_PARAMS_OK);
                ASSERT_EQ(get_values(object, &part), DSL_REMOTE_MGMT_PARAMS_OK);
                ASSERT_EQ(part.size(), below.size());
                for (size_t i = 0; i < part.size(); ++i) {
                    EXPECT_EQ(part[i].name, below[i]->name);
                    EXPECT_EQ(part[i].value, below[i]->value) << below[i]->name;
                }
                // So too a single parameter's walk.
                ASSERT_EQ(get_values(before->name, &part), DSL_REMOTE_MGMT_PARAMS_OK);
                ASSERT_EQ(get_values(below.back()->name, &part), DSL_REMOTE_MGMT_PARAMS_OK);
                ASSERT_EQ(part.size(), 1u);
                EXPECT_EQ(part[0].name, below.back()->name);
            }
        }
    }
}

// The record a row reads, fetched with the core's getter, as bytes.
template <class Rec>
std::vector<uint8_t> bytes_of(const Rec &r) {
    // Copies the whole record byte for byte, padding included, so that a row's offset into the
    // record is also the index into the vector.
    const auto *p = reinterpret_cast<const uint8_t *>(&r);
    return std::vector<uint8_t>(p, p + sizeof r);
}

std::vector<uint8_t> record_of(const DslRemoteMgmtParamsRow &r, uint32_t port) {
    switch (r.record) {
    case DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG: {
        DslTr69ConfigRecord rec;
        getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(port, &rec);
        return bytes_of(rec);
    }
    case DSL_REMOTE_MGMT_PARAMS_RECORD_STATS: {
        DslTr69StatsRecord rec;
        // The stats getter needs the interval besides the port. The row carries it, so Stats.Total
        // and Stats.Showtime read different records through the same getter.
        getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(port, &rec, r.interval);
        return bytes_of(rec);
    }
    // Whatever is neither config nor stats is read as test parameters. A count would end up here
    // too, so a caller has to skip counts first.
    default: {
        static DslTr69TestParamsRecord rec;
        getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(port, &rec);
        return bytes_of(rec);
    }
    }
}

// The documented conversion, written out plainly, for a line that is up or
// not.
std::string expected_value(const DslRemoteMgmtParamsRow &r, const std::vector<uint8_t> &rec, bool up) {
    const uint8_t *f = rec.data() + r.offset;
    // On a line that is not up the conversion alone decides whether a marker replaces the field.
    // Conversions that are not listed in the switch go on to the ordinary path below.
    if (!up) {
        const std::string text = r.list ? std::string(reinterpret_cast<const char *>(f)) : "";
        switch (r.convert) {
        case DSL_REMOTE_MGMT_PARAMS_MARGIN:
        case DSL_REMOTE_MGMT_PARAMS_POWER: return "-512";
        case DSL_REMOTE_MGMT_PARAMS_ATTENUATION: {
            if (!r.list) return "1271";
            std::string bands;
            // Writes one marker for each list entry, with the end of the text acting as a last
            // comma: "10,20" has a comma at 2 and its end at 5, giving "1271,1271". An empty list
            // stays empty.
            for (size_t i = 0; !text.empty() && i <= text.size(); ++i)
                if (i == text.size() || text[i] == ',') bands += bands.empty() ? "1271" : ",1271";
            return bands;
        }
        // A measured list has no entries to show, while a single number such as a group size falls
        // back to 0.
        case DSL_REMOTE_MGMT_PARAMS_MEASURED: return r.list ? "" : "0";
        default: break;
        }
    }
    if (r.field == DSL_REMOTE_MGMT_PARAMS_FIELD_TEXT) {
        // strnlen stops at the field's size, so text that fills the field without a terminating
        // zero is not read past its end.
        std::string text(reinterpret_cast<const char *>(f), strnlen(reinterpret_cast<const char *>(f), r.size));
        // Only the character at index 6 changes, so "G.993.5" becomes "G.993.2" and whatever
        // follows it is kept.
        if (r.convert == DSL_REMOTE_MGMT_PARAMS_STANDARD && text.rfind("G.993.5", 0) == 0) text[6] = '2';
        if (r.convert == DSL_REMOTE_MGMT_PARAMS_PROFILE && text == "UNDEFINED") return "";
        if (r.convert != DSL_REMOTE_MGMT_PARAMS_HEX_TO_TEXT) return text;
        std::string decoded;
        // Decodes two hex digits at a time and stops at a zero byte: "414200" gives "AB". A pair
        // that is not hex, or a byte outside 0x20 to 0x7e, gives back the whole original text, so
        // "4101" stays "4101".
        for (size_t i = 0; i + 1 < text.size(); i += 2) {
            unsigned byte = 0;
            if (std::sscanf(text.substr(i, 2).c_str(), "%2X", &byte) != 1) return text;
            if (byte == 0) break;
            if (byte < 0x20 || byte > 0x7e) return text;
            decoded += static_cast<char>(byte);
        }
        // An odd number of digits cannot be split into bytes, so the text is served as it stands:
        // "41424" stays "41424", not "AB".
        return text.size() % 2 ? text : decoded;
    }
    uint32_t word;
    // Copied with memcpy because the field's address inside a byte vector need not be aligned for
    // a 32-bit read.
    std::memcpy(&word, f, 4);
    char buf[16];
    if (r.type == DSL_REMOTE_MGMT_PARAMS_BOOLEAN) return word ? "true" : "false";
    // The same bits print differently by type: 0xFFFFFFFB is -5 as an int and 4294967291 as an
    // unsigned number. The longest result, "-2147483648", takes 12 bytes with its terminator and
    // fits the buffer.
    if (r.type == DSL_REMOTE_MGMT_PARAMS_INT)
        std::snprintf(buf, sizeof buf, "%" PRId32, static_cast<int32_t>(word));
    else
        std::snprintf(buf, sizeof buf, "%" PRIu32, word);
    return buf;
}

uint32_t port_of_path(const std::string &path) {
    // Default numbering: instance i is port i - 1.
    const std::string t = template_of(path);
    const size_t at = t.find("{i}");
    // The template's {i} stands where the number starts in the path, and stoul stops at the next
    // dot: from "2.Stats.Total." it reads 2, which is port 1. A path without an instance would
    // make substr throw, so counts must not be passed in.
    return static_cast<uint32_t>(std::stoul(path.substr(at)) - 1);
}

TEST_P(Lines, EachValueIsItsRecordFieldUnderTheRowsConversion) {
    for (const char *root : kRoots) {
        std::vector<Visit> visits;
        ASSERT_EQ(get_values(root, &visits), DSL_REMOTE_MGMT_PARAMS_OK);
        for (const Visit &v : visits) {
            ASSERT_NE(v.row, nullptr);
            // A count has no record (its own test is the instances').
            if (v.row->record == DSL_REMOTE_MGMT_PARAMS_RECORD_COUNT) continue;
            const uint32_t port = port_of_path(v.name);
            // Whether the line is up, as the simulator trained it.
            const bool up = (port == 0 ? line0_ : line1_).shape.up;
            // The record is read again here, after the walk. The comparison holds because nothing
            // changes the shared memory between the two.
            const std::vector<uint8_t> rec = record_of(*v.row, port);
            EXPECT_EQ(v.value, expected_value(*v.row, rec, up)) << v.name;
            // The same from the records the caller read itself.
            DslTr69ConfigRecord config;
            ASSERT_EQ(getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(port, &config), 0);
            char buf[4096];
            size_t needed = 0;
            // Formatting with the config record at hand has to give what the walk gave, markers
            // for a line that is not up included.
            ASSERT_EQ(dsl_remote_mgmt_params_format_line_value(v.row, rec.data(), rec.size(), &config, buf, sizeof buf,
                                                               &needed),
                      DSL_REMOTE_MGMT_PARAMS_OK);
            EXPECT_EQ(buf, v.value) << v.name;
            // This call gets no config record and so cannot know the line's state. It converts the
            // field as if the line were up, which is why the expected value is built with true.
            ASSERT_EQ(dsl_remote_mgmt_params_format_value(v.row, rec.data(), rec.size(), buf, sizeof buf, &needed),
                      DSL_REMOTE_MGMT_PARAMS_OK);
            EXPECT_EQ(buf, expected_value(*v.row, rec, true)) << v.name << ": as for a line that is up";
            // One byte less than the row needs: a field of 4 bytes at offset 8 needs 12 bytes and
            // gets 11. Both format calls have to refuse it instead of reading past the end.
            EXPECT_EQ(dsl_remote_mgmt_params_format_value(v.row, rec.data(), v.row->offset + v.row->size - 1u, buf,
                                                          sizeof buf, &needed),
                      DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT)
                << "a record too short for the row";
            EXPECT_EQ(dsl_remote_mgmt_params_format_line_value(v.row, rec.data(), v.row->offset + v.row->size - 1u,
                                                               &config, buf, sizeof buf, &needed),
                      DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT);
        }
    }
}

// A missing name is recorded as a failure and an empty string returned, so the checks after it
// still run. The recorded failure also covers the case where an empty value was expected.
std::string value_of(const std::vector<Visit> &visits, const std::string &name) {
    for (const Visit &v : visits)
        if (v.name == name) return v.value;
    ADD_FAILURE() << "no " << name;
    return "";
}

// Two upper-case digits for each byte, leading zeros kept: the bytes 0x00 and 0xB5 give "00B5".
// The buffer holds the two digits and the terminator.
std::string hex(const uint8_t *p, size_t n) {
    std::string s;
    char b[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02X", p[i]);
        s += b;
    }
    return s;
}

TEST_P(Lines, ValuesAgreeWithTheLineTheSimulatorTrained) {
    // Only port 0 is compared, so all the paths below use instance 1.
    const LineState &s = line0_;
    ASSERT_NE(s.profile, nullptr);
    std::vector<Visit> line, channel, igd;
    ASSERT_EQ(get_values("Device.DSL.Line.1.", &line), DSL_REMOTE_MGMT_PARAMS_OK);
    ASSERT_EQ(get_values("Device.DSL.Channel.1.", &channel), DSL_REMOTE_MGMT_PARAMS_OK);
    ASSERT_EQ(get_values("InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.", &igd), DSL_REMOTE_MGMT_PARAMS_OK);
    const std::string L = "Device.DSL.Line.1.", C = "Device.DSL.Channel.1.",
                      W = "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.";

    // Rates in kbit/s, in both models, each direction its own.
    EXPECT_EQ(value_of(channel, C + "DownstreamCurrRate"), std::to_string(s.shape.ds_rate));
    EXPECT_EQ(value_of(channel, C + "UpstreamCurrRate"), std::to_string(s.shape.us_rate));
    EXPECT_EQ(value_of(igd, W + "DownstreamCurrRate"), std::to_string(s.shape.ds_rate));
    EXPECT_EQ(value_of(igd, W + "UpstreamMaxRate"), std::to_string(s.shape.us_attainable));
    EXPECT_EQ(value_of(line, L + "DownstreamMaxBitRate"), std::to_string(s.shape.ds_attainable));

    // Margins in 0.1 dB (the line keeps whole dB), powers in 0.1 dBmV (0.1 dBm + 500).
    const bool up = s.shape.up;
    // A line that is not up has no measurement: G.997.1's "not available".
    const long dsMargin = up ? std::lround(s.shape.ds_margin_db) * 10 : -512;
    // The margin is rounded to whole dB before it is scaled: 6.4 dB gives 60 and 6.5 dB gives 70,
    // never 64 or 65.
    const long usMargin = up ? std::lround(s.shape.us_margin_db) * 10 : -512;
    EXPECT_EQ(value_of(line, L + "DownstreamNoiseMargin"), std::to_string(dsMargin));
    EXPECT_EQ(value_of(igd, W + "UpstreamNoiseMargin"), std::to_string(usMargin));
    // Power is scaled before it is rounded, so the tenths survive: 14.5 dBm gives 145 + 500 = 645.
    // The shift by 500 belongs to a real measurement only and is not added to the -512 marker.
    const long dsPower = up ? std::lround(s.shape.ds_power_dbm * 10) + 500 : -512;
    const long usPower = up ? std::lround(s.shape.us_power_dbm * 10) + 500 : -512;
    EXPECT_EQ(value_of(line, L + "DownstreamPower"), std::to_string(dsPower));
    EXPECT_EQ(value_of(igd, W + "UpstreamPower"), std::to_string(usPower));

    // The far end as the handshake identified it.
    const linemodel::FarEnd &fe = s.profile->far_end;
    const uint8_t zero[8] = {};
    // Without a handshake the identification is all zero bytes, so the country reads "0000" and
    // the vendor "00000000", not an empty string.
    const uint8_t *id = up ? fe.g994_vendor_id : zero;
    // The eight bytes are split into 2 for the country, 4 for the vendor and 2 for the vendor's
    // own part, hence the offsets 0, 2 and 6.
    EXPECT_EQ(value_of(line, L + "XTUCCountry"), hex(id, 2));
    EXPECT_EQ(value_of(line, L + "XTUCVendor"), hex(id + 2, 4));
    EXPECT_EQ(value_of(line, L + "XTUCVendorSpecific"), hex(id + 6, 2));
    EXPECT_EQ(value_of(igd, W + "ATUCVendor"), hex(id + 2, 4));
    EXPECT_EQ(value_of(line, L + "XTUCSerial"), up ? fe.serial : "");

    // Counters since the manager started, and since the last retrain.
    using linemodel::Slot;
    // The cast brings the simulator's counter to 32 bits, the width in which a number is read from
    // its record field.
    auto total = [&](Slot slot) { return std::to_string(static_cast<uint32_t>(s.totals.v[slot])); };
    auto showtime = [&](Slot slot) { return std::to_string(static_cast<uint32_t>(s.showtime.v[slot])); };
    // In this group the names without ATUC or XTUC are matched with the downstream slot and those
    // with it with the upstream slot. Swapping the two ends in a row would show up here.
    EXPECT_EQ(value_of(igd, W + "Stats.Total.CRCErrors"), total(linemodel::kCrcDs));
    EXPECT_EQ(value_of(igd, W + "Stats.Total.ATUCCRCErrors"), total(linemodel::kCrcUs));
    EXPECT_EQ(value_of(igd, W + "Stats.Total.FECErrors"), total(linemodel::kStat3));
    EXPECT_EQ(value_of(channel, C + "Stats.Total.XTUCFECErrors"), total(linemodel::kStat4));
    EXPECT_EQ(value_of(line, L + "Stats.Total.ErroredSecs"), total(linemodel::kEsDs));
    EXPECT_EQ(value_of(igd, W + "Stats.Total.ATUCSeverelyErroredSecs"), total(linemodel::kSesUs));
    EXPECT_EQ(value_of(igd, W + "Stats.Total.ReceiveBlocks"), total(linemodel::kStat12));
    // The retrain count is compared in 16 bits, unlike the counters around it: 65537 retrains
    // would read as 1.
    EXPECT_EQ(value_of(igd, W + "Stats.Total.LinkRetrain"),
              std::to_string(static_cast<uint16_t>(s.totals.v[linemodel::kResync])));
    // Taken from the showtime counters, not the totals, so a row that read the wrong interval
    // would give a different number once the two differ.
    EXPECT_EQ(value_of(channel, C + "Stats.Showtime.XTURCRCErrors"), showtime(linemodel::kCrcDs));
    EXPECT_EQ(value_of(igd, W + "Stats.Showtime.TransmitBlocks"), showtime(linemodel::kStat13));
}

INSTANTIATE_TEST_SUITE_P(Profiles, Lines, ::testing::ValuesIn(kLines),
                         [](const ::testing::TestParamInfo<LineCase> &p) { return p.param.name; });

// The documented differences are exactly the ones that occur: over every
// profile at several loop lengths, and over blocks that hold what no profile
// trains (G.fast, the other profile bytes, a serial that is not text).
class Differences : public ParamsTest {};

TEST_F(Differences, AreExactlyTheOnesThatOccur) {
    // Collects the indexes of the documented differences over all walks of this test. No single
    // line shows them all, so the set is judged only at the very end.
    std::set<size_t> seen;
    // An ASSERT inside the lambda leaves the lambda alone, so a failed walk does not keep the
    // other lines from being tried.
    auto walk = [&](const char *what) {
        for (const char *root : kRoots) {
            std::vector<Visit> visits;
            ASSERT_EQ(get_values(root, &visits), DSL_REMOTE_MGMT_PARAMS_OK);
            for (const std::string &problem : undocumented(visits, &seen)) ADD_FAILURE() << what << ": " << problem;
        }
    };
    for (const LineCase &c : kLines) {
        load_line(0, c.profile0, c.loop0, 11);
        load_line(1, c.profile1, c.loop1, 23);
        walk(c.name);
    }
    // What the profiles do not train, written into port 0's block as the
    // DSL manager would publish it.
    struct Edge {
        // Each edge overwrites three bytes of a trained line. An 'S' keeps the serial's first byte
        // printable, while 0x01 lies below 0x20 and so keeps the serial from being decoded to
        // text.
        const char *what;
        uint8_t trainedMode;
        uint8_t profileByte;
        uint8_t serialByte;
    };
    const Edge edges[] = {
        {"G.fast line, profile 106a", 8, 11, 'S'},
        {"G.fast line, profile 212a", 8, 12, 'S'},
        {"VDSL2 35b", 7, 9, 'S'},
        {"serial that is not text", 7, 7, 0x01},
    };
    for (const Edge &e : edges) {
        // Training port 0 anew puts back the bytes the previous edge changed, so each edge differs
        // from a plain VDSL2 line only by its own three.
        load_line(0, "vdsl2-17a");
        dslhost_write_lock();
        dslhost_port(0)[DSL_SHM_OFF_TRAINED_MODE] = e.trainedMode;
        dslhost_port(0)[linemodel::field::kVdslProfile] = e.profileByte;
        dslhost_port(0)[linemodel::field::kFarEndSerial] = e.serialByte;
        dslhost_write_unlock();
        walk(e.what);
    }
    const std::vector<Difference> &diffs = documented_differences();
    // This is the other half of the check. The walks fail on a difference that is not documented,
    // and this loop fails on an entry that no walk came across, so stale entries cannot stay in
    // the list.
    for (size_t i = 0; i < diffs.size(); ++i)
        EXPECT_TRUE(seen.count(i)) << "documented but never seen: " << diffs[i].model << " " << diffs[i].parameter
                                   << " " << diffs[i].value;
}

}  // namespace
}  // namespace paramstest

namespace paramstest {
namespace {

// Every simulator profile, on both ports: the layer's rule on whether a line
// is up agrees with the line the simulator trained, a line that is not up
// serves no measurement, and the standard in use is one the line supports.
class EveryProfile : public ParamsTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryProfile, ServesAMeasurementOnlyOnALineThatIsUp) {
    const LineState s = load_line(0, GetParam().c_str());
    ASSERT_NE(s.profile, nullptr);
    DslTr69ConfigRecord config;
    ASSERT_EQ(getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(0, &config), 0);
    // The layer's answer comes from the config record alone, and the expected one from the
    // simulator's own state of the line.
    EXPECT_EQ(dsl_remote_mgmt_params_line_up(&config), s.shape.up ? 1 : 0);
    for (const char *root : {"InternetGatewayDevice.WANDevice.1.", "Device.DSL.Line.1.", "Device.FAST.Line.1."}) {
        std::vector<Visit> visits;
        const int r = get_values(root, &visits);
        // A port is a DSL line or a FAST line.
        if (r == DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE) continue;
        ASSERT_EQ(r, DSL_REMOTE_MGMT_PARAMS_OK) << root;
        for (const Visit &v : visits) {
            // Only the last part of the name is looked at, so the name of an object on the way
            // cannot make a parameter count as measured.
            const std::string last = v.name.substr(v.name.rfind('.') + 1);
            const bool measured = last.find("NoiseMargin") != std::string::npos ||
                                  last.find("Attenuation") != std::string::npos ||
                                  last.find("Power") != std::string::npos || last.rfind("LATN", 0) == 0 ||
                                  last.rfind("HLOG", 0) == 0 || last.rfind("QLN", 0) == 0 ||
                                  last.rfind("SNR", 0) == 0;
            if (!measured) continue;
            SCOPED_TRACE(v.name);
            // On a line that is up, the two markers must not appear as values, or a reader could
            // not tell a measurement from a missing one.
            if (s.shape.up) {
                EXPECT_NE(v.value, "-512");
                EXPECT_NE(v.value, "1271");
                continue;
            }
            // These parameters are lists, so the marker is repeated for each of the five bands,
            // where a single attenuation has it once.
            if (last.rfind("LATN", 0) == 0) {
                EXPECT_EQ(v.value, "1271,1271,1271,1271,1271");
            } else if (last.find("Attenuation") != std::string::npos) {
                EXPECT_EQ(v.value, "1271");
            } else if (last.ends_with("psds")) {
                EXPECT_EQ(v.value, "") << "no groups measured";
            } else if (last.find("Margin") != std::string::npos || last.find("Power") != std::string::npos) {
                EXPECT_EQ(v.value, "-512");
            } else {
                EXPECT_EQ(v.value, "0") << "a group size or a measurement time";
            }
        }
    }
    // The standard in use is one of the line's own.
    for (const char *path : {"InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.", "Device.DSL.Line.1."}) {
        std::string used, supported;
        // The DSL line path fails when the port runs G.fast and is therefore no DSL line. That is
        // not an error here, so the path is skipped.
        if (get(std::string(path) + "StandardUsed", &used) != DSL_REMOTE_MGMT_PARAMS_OK) continue;
        ASSERT_EQ(get(std::string(path) + "StandardsSupported", &supported), DSL_REMOTE_MGMT_PARAMS_OK);
        // An empty standard is accepted only for a line that is not up.
        if (used.empty()) {
            EXPECT_FALSE(s.shape.up) << path;
            continue;
        }
        // TR-098 has no G.fast object: a G.fast line stays there, its
        // standard a documented difference.
        if (used == "G.9701" && std::string(path).rfind("Internet", 0) == 0) continue;
        // Putting commas around both strings makes the search match whole entries: ",G.993.2," is
        // found in ",G.992.5,G.993.2,", but a standard whose name merely starts another one is
        // not. The first and last entries need no special case.
        EXPECT_NE(("," + supported + ",").find("," + used + ","), std::string::npos)
            << path << ": " << used << " not in " << supported;
    }
}

std::vector<std::string> profile_names_of_the_simulator() {
    std::vector<std::string> out;
    // The names come from the simulator's own list, so a profile added there is tested without a
    // change here.
    for (const linemodel::Profile &p : linemodel::profiles()) out.push_back(p.name);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Simulator, EveryProfile, ::testing::ValuesIn(profile_names_of_the_simulator()),
                         [](const ::testing::TestParamInfo<std::string> &p) {
                             std::string n;
                             // GoogleTest allows no hyphen in a test name, so "vdsl2-17a" becomes
                             // "vdsl2_17a". The cast is needed because isalnum is undefined for a
                             // negative char.
                             for (char c : p.param) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

}  // namespace
}  // namespace paramstest

namespace paramstest {
namespace {

// Numbers at the edges of their types, which no simulated line reaches: an
// unsignedInt with its top bit set is no negative number, a negative int no
// 32-bit word.
TEST(Numbers, KeepTheirTypesSignAtTheEdges) {
    uint32_t n = 0;
    const DslRemoteMgmtParamsRow *rows = dsl_remote_mgmt_params_get_table(DSL_REMOTE_MGMT_PARAMS_TR181, &n);
    const DslRemoteMgmtParamsRow *unsignedRow = nullptr, *intRow = nullptr;
    for (uint32_t i = 0; i < n; ++i) {
        const DslRemoteMgmtParamsRow &r = rows[i];
        // Takes the first plain number of each type that the config record holds. Lists are passed
        // over, as they are text and not a 32-bit word.
        if (r.record != DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG || r.list) continue;
        if (!unsignedRow && r.type == DSL_REMOTE_MGMT_PARAMS_UNSIGNED_INT) unsignedRow = &r;
        if (!intRow && r.type == DSL_REMOTE_MGMT_PARAMS_INT) intRow = &r;
    }
    // Both rows must have been found, since the cases below use the pointers.
    ASSERT_NE(unsignedRow, nullptr);
    ASSERT_NE(intRow, nullptr);
    struct Case {
        const char *name;
        const DslRemoteMgmtParamsRow *row;
        uint32_t word;
        const char *value;
    };
    // The word 0x80000000 appears in two cases, once as 2147483648 and once as -2147483648. Only
    // the row's type differs, so it alone must decide the sign.
    const Case cases[] = {
        {"UnsignedTopBit", unsignedRow, 0x80000000u, "2147483648"},
        {"UnsignedMax", unsignedRow, 0xFFFFFFFFu, "4294967295"},
        {"UnsignedZero", unsignedRow, 0, "0"},
        {"NegativeInt", intRow, static_cast<uint32_t>(-5), "-5"},
        {"IntMin", intRow, 0x80000000u, "-2147483648"},
        {"IntMax", intRow, 0x7FFFFFFFu, "2147483647"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DslTr69ConfigRecord record{};
        // Writes the word where the row will read it and leaves the rest of the record zero. The
        // call below takes no separate config record and formats as for a line that is up, so no
        // marker can replace the number.
        std::memcpy(reinterpret_cast<uint8_t *>(&record) + c.row->offset, &c.word, sizeof c.word);
        char buf[32];
        ASSERT_EQ(dsl_remote_mgmt_params_format_value(c.row, &record, sizeof record, buf, sizeof buf, nullptr),
                  DSL_REMOTE_MGMT_PARAMS_OK);
        EXPECT_STREQ(buf, c.value);
    }
}

}  // namespace
}  // namespace paramstest
