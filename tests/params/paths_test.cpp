// Paths as an agent hands them over: every bad input gets its own result
// and reads nothing, the names walk follows GetParameterNames, the agent's
// own instance numbers, one getter call per record for a partial path, and
// the caller's buffer and visitor.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dsl_shm_interface.h"
#include "frame/frame.h"
#include "params/params_fixture.h"

namespace paramstest {
namespace {

using std::string;


// Checks how the layer takes a path apart and walks what it names, over the two trained lines that
// TwoLines loads. A table of refused paths goes through get, the values and names walks, resolve
// and a request of several paths, and each must give the same result for the same path. The other
// tests cover arguments, buffer sizes, walk order, instance numbers, visitors and a library
// without its shared memory. The platform journal shows what a call read, so a test that counts
// holds clears it right before the call it measures.
struct BadPath {
    // Also becomes the suffix of the test's name, so it has to be unique and made of letters,
    // digits or underscores, as GoogleTest requires.
    const char *name;
    // A std::string and not a char pointer, because two of the rows hold a NUL byte that must
    // count as part of the path.
    string path;
    int result;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadPath.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const BadPath &c, std::ostream *os) { *os << c.name; }

// The character comes first here and the count second, the reverse of the std::string constructor
// it calls.
string repeat(char c, size_t n) { return string(n, c); }

// The rows also fix which refusal wins when several apply. Length comes before syntax: a thousand
// dots are too long, not malformed. "Device.DSL.Line.1." has 18 characters, so 256 - 18 letters
// make a path of exactly 256, which is parsed and found unknown, while one more letter is refused
// for its length. 4294967297 is 2^32 + 1 and would become instance 1 if cut to 32 bits. The rows
// with a NUL give their length (22 + 1 + 17 = 40, and 18 + 1 = 19), since the plain constructor
// would stop at the NUL.
const BadPath kBadPaths[] = {
    {"Empty", "", DSL_REMOTE_MGMT_PARAMS_E_EMPTY},
    {"OnlyADot", ".", DSL_REMOTE_MGMT_PARAMS_E_SYNTAX},
    {"NoRoot", "WANDSLInterfaceConfig.DownstreamNoiseMargin", DSL_REMOTE_MGMT_PARAMS_E_NO_ROOT},
    {"ShortFormWithoutRoot", "DownstreamNoiseMargin", DSL_REMOTE_MGMT_PARAMS_E_NO_ROOT},
    {"RootInOtherCase", "device.DSL.Line.1.", DSL_REMOTE_MGMT_PARAMS_E_NO_ROOT},
    {"LeadingDot", ".Device.DSL.Line.1.", DSL_REMOTE_MGMT_PARAMS_E_SYNTAX},
    {"DoubledDot", "Device.DSL..Line.1.", DSL_REMOTE_MGMT_PARAMS_E_SYNTAX},
    {"DoubledDotAtTheEnd", "Device.DSL.Line.1..", DSL_REMOTE_MGMT_PARAMS_E_SYNTAX},
    {"MissingDotAfterInstance", "Device.DSL.Line.1DownstreamNoiseMargin", DSL_REMOTE_MGMT_PARAMS_E_SYNTAX},
    {"ObjectWithoutItsDot", "Device.DSL.Line.1.Stats", DSL_REMOTE_MGMT_PARAMS_E_SYNTAX},
    {"InstanceWithoutItsDot", "Device.DSL.Line.1", DSL_REMOTE_MGMT_PARAMS_E_SYNTAX},
    {"TableWithoutItsDot", "Device.DSL.Line", DSL_REMOTE_MGMT_PARAMS_E_SYNTAX},
    {"Tr098ObjectWithoutItsDot", "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig",
     DSL_REMOTE_MGMT_PARAMS_E_SYNTAX},
    {"ParameterWithADot", string(W1) + "DownstreamNoiseMargin.", DSL_REMOTE_MGMT_PARAMS_E_SYNTAX},
    {"LettersForInstance", "Device.DSL.Line.one.DownstreamNoiseMargin", DSL_REMOTE_MGMT_PARAMS_E_SYNTAX},
    {"MissingInstance", "Device.DSL.Line.DownstreamNoiseMargin", DSL_REMOTE_MGMT_PARAMS_E_SYNTAX},
    {"Space", "Device.DSL.Line.1.Downstream NoiseMargin", DSL_REMOTE_MGMT_PARAMS_E_SYNTAX},
    {"Slash", "Device/DSL/Line/1/", DSL_REMOTE_MGMT_PARAMS_E_SYNTAX},
    {"EmbeddedNul", string("Device.DSL.Line.1.Down\0streamNoiseMargin", 40), DSL_REMOTE_MGMT_PARAMS_E_SYNTAX},
    {"TrailingNul", string("Device.DSL.Line.1.\0", 19), DSL_REMOTE_MGMT_PARAMS_E_SYNTAX},
    {"HighBitByte", "Device.DSL.Line.1.Downstream\xc3\xa9", DSL_REMOTE_MGMT_PARAMS_E_SYNTAX},
    {"InstanceZero", "Device.DSL.Line.0.DownstreamNoiseMargin", DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE},
    {"InstanceWithLeadingZero", "Device.DSL.Line.01.DownstreamNoiseMargin", DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE},
    {"InstanceBeyondThePorts", "Device.DSL.Channel.3.", DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE},
    {"InstanceAt32Bits", "Device.DSL.Line.4294967295.", DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE},
    {"InstanceOverflowing32Bits", "Device.DSL.Line.4294967297.", DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE},
    {"InstanceOverflowing64Bits", "Device.DSL.Line.184467440737095516170.", DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE},
    // 2^64 + 1: wraps onto instance 1 in 64-bit arithmetic.
    {"InstanceWrappingOnto1", "Device.DSL.Line.18446744073709551617.", DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE},
    {"CountWithADot", "Device.DSL.LineNumberOfEntries.", DSL_REMOTE_MGMT_PARAMS_E_SYNTAX},
    {"CountOfTheAgents", "Device.DSL.BondingGroupNumberOfEntries", DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED},
    {"FastLineWithoutItsDot", "Device.FAST.Line", DSL_REMOTE_MGMT_PARAMS_E_SYNTAX},
    {"DslNameUnderFastLine", "Device.FAST.Line.1.StandardUsed", DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN},
    {"UnknownParameter", "Device.DSL.Line.1.DownstreamNoiseMarginal", DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN},
    {"MisspeltParameter", "Device.DSL.Line.1.DownstreamNoiseMargn", DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN},
    {"ParameterInOtherCase", "Device.DSL.Line.1.downstreamNoiseMargin", DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN},
    {"LineParameterUnderChannel", "Device.DSL.Channel.1.DownstreamNoiseMargin", DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN},
    {"Tr098NameInTr181", "Device.DSL.Line.1.DownstreamMaxRate", DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN},
    {"AgentsParameter", "Device.DSL.Line.1.Status", DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED},
    {"ParameterNotCarried", "Device.DSL.Line.1.TestParams.SNRGus", DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED},
    {"ObjectNotCarriedWithoutItsDot", "Device.DSL.Line.1.Stats.QuarterHour", DSL_REMOTE_MGMT_PARAMS_E_SYNTAX},
    {"AgentsNameAfterATypo", "Device.DSL.Line.1.Statuss", DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN},
    {"IntervalNotCarried", "Device.DSL.Line.1.Stats.QuarterHour.", DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED},
    {"ShowtimeRetrainNotServed", string(W1) + "Stats.Showtime.LinkRetrain", DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED},
    {"UnknownObject", "Device.DSL.BondingGroup.1.", DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN},
    {"OtherWanObject", "InternetGatewayDevice.WANDevice.1.WANConnectionDevice.", DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN},
    {"PartOfAName", "Device.DS", DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN},
    {"LongestAccepted", "Device.DSL.Line.1." + repeat('A', 256 - 18), DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN},
    {"Overlong", "Device.DSL.Line.1." + repeat('A', 257 - 18), DSL_REMOTE_MGMT_PARAMS_E_TOO_LONG},
    {"OverlongAndBroken", repeat('.', 1000), DSL_REMOTE_MGMT_PARAMS_E_TOO_LONG},
};

class Paths : public TwoLines {};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the one the fixture already has.
class BadPaths : public Paths, public ::testing::WithParamInterface<BadPath> {};

// Fills each output with a marker before the call, so that a refusal which still wrote something
// shows up as a changed marker.
TEST_P(BadPaths, GetTheirOwnResultAndReadNothing) {
    const BadPath &c = GetParam();
    // Drops what setting up the two lines logged, so that the check at the end sees the calls of
    // this test alone.
    dslhost_journal_clear();
    string value = "untouched";
    char buf[64] = "untouched";
    size_t needed = 12345;
    // Passes data and size rather than a C string, which is how the bytes after an embedded NUL
    // reach the parser.
    EXPECT_EQ(dsl_remote_mgmt_params_get(ws_, c.path.data(), c.path.size(), buf, sizeof buf, &needed), c.result);
    EXPECT_STREQ(buf, "untouched");
    EXPECT_EQ(needed, 12345u);
    std::vector<Visit> visits;
    EXPECT_EQ(get_values(c.path, &visits), c.result);
    EXPECT_TRUE(visits.empty());
    // The next-level flag must not change the result: the path is judged before the kind of walk
    // matters.
    for (bool next : {false, true}) {
        EXPECT_EQ(get_names(c.path, next, &visits), c.result);
        EXPECT_TRUE(visits.empty());
    }
    // 77 is no port of this device, so finding it again after the call shows that resolve left the
    // structure alone.
    DslRemoteMgmtParamsResolved where{};
    where.port = 77;
    EXPECT_EQ(dsl_remote_mgmt_params_resolve(ws_, c.path.data(), c.path.size(), &where), c.result);
    EXPECT_EQ(where.port, 77u);
    // Among good paths it fails the whole request, which names it.
    size_t failed = 99;
    // The bad path stands between two good ones, so its index is 1. That no visit happens, not
    // even for the good path before it, means the whole list is checked before the first visitor
    // call.
    EXPECT_EQ(get_request({"Device.DSL.Line.1.Stats.Total.", c.path, string(W1) + "TestParams."}, &visits, &failed),
              c.result);
    EXPECT_EQ(failed, 1u);
    EXPECT_TRUE(visits.empty());
    // Covers all the calls since the clear, so a single lock taken by one of the entry points
    // would fail here.
    EXPECT_TRUE(journal().empty()) << "a refused path made platform calls";
}

// Names each instance after its row, so a failing path can be picked out with a test filter
// instead of by its index.
INSTANTIATE_TEST_SUITE_P(Table, BadPaths, ::testing::ValuesIn(kBadPaths),
                         [](const ::testing::TestParamInfo<BadPath> &p) { return p.param.name; });

// Replaces one argument at a time and keeps the others good, so each refusal can be put down to
// the argument under test.
TEST_F(Paths, NullArgumentsAndAnUnpreparedWorkspaceAreRefused) {
    const string p = string(W1) + "DownstreamNoiseMargin";
    std::vector<Visit> v;
    char buf[32];
    // A length of 5 with no pointer: the length alone must not lead the parser to read through
    // null.
    EXPECT_EQ(dsl_remote_mgmt_params_get(ws_, nullptr, 5, buf, sizeof buf, nullptr), DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT);
    EXPECT_EQ(dsl_remote_mgmt_params_get(nullptr, p.data(), p.size(), buf, sizeof buf, nullptr),
              DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT);
    EXPECT_EQ(dsl_remote_mgmt_params_get_values(ws_, p.data(), p.size(), nullptr, nullptr),
              DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT);
    EXPECT_EQ(dsl_remote_mgmt_params_get_names(ws_, p.data(), p.size(), 0, nullptr, nullptr),
              DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT);
    EXPECT_EQ(dsl_remote_mgmt_params_init(nullptr, nullptr), DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT);
    // Memory that init never saw.
    auto *raw = new DslRemoteMgmtParamsWorkspace{};
    // EXPECT and not ASSERT: a failing ASSERT would return at once and skip the delete below.
    EXPECT_EQ(dsl_remote_mgmt_params_get(raw, p.data(), p.size(), buf, sizeof buf, nullptr),
              DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT);
    delete raw;
}

// Separates two misuses of good paths. get on a partial path is refused as no parameter, and a
// next-level walk on a full parameter path as no object, because nothing lies below a parameter.
TEST_F(Paths, GetNeedsAParameterAndNamesAtTheNextLevelAnObject) {
    string v;
    EXPECT_EQ(get(W1, &v), DSL_REMOTE_MGMT_PARAMS_E_NOT_PARAMETER);
    EXPECT_EQ(get("Device.DSL.", &v), DSL_REMOTE_MGMT_PARAMS_E_NOT_PARAMETER);
    std::vector<Visit> visits;
    EXPECT_EQ(get_names(string(W1) + "DownstreamNoiseMargin", true, &visits), DSL_REMOTE_MGMT_PARAMS_E_NOT_OBJECT);
    // Without the next-level flag the same parameter path is accepted, and the walk gives that one
    // name with its type but no value.
    EXPECT_EQ(get_names(string(W1) + "DownstreamNoiseMargin", false, &visits), DSL_REMOTE_MGMT_PARAMS_OK);
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].name, string(W1) + "DownstreamNoiseMargin");
    EXPECT_FALSE(visits[0].hasValue);
    EXPECT_EQ(visits[0].typeName, "int");
}

// Pins the size contract: the needed size includes the closing NUL. A value of 1200 characters
// needs 1201 bytes, so a buffer of 1200 is refused and one of 1201 is filled.
TEST_F(Paths, ABufferTooSmallSaysTheSizeNeeded) {
    const string p = string(W1) + "TestParams.HLOGpsds";
    string full;
    ASSERT_EQ(get(p, &full), DSL_REMOTE_MGMT_PARAMS_OK);
    // The case is meant for a long list value, so the test stops here if the line yields a short
    // one.
    ASSERT_GT(full.size(), 1000u);
    // One byte more than the text, all set to 'x', so that a value written in part would show in
    // the first byte.
    std::vector<char> buf(full.size() + 1, 'x');
    size_t needed = 0;
    // Gives the buffer's size as one less than it is. The text itself would fit, but its NUL would
    // not.
    EXPECT_EQ(dsl_remote_mgmt_params_get(ws_, p.data(), p.size(), buf.data(), full.size(), &needed),
              DSL_REMOTE_MGMT_PARAMS_E_BUFFER);
    EXPECT_EQ(needed, full.size() + 1);
    EXPECT_EQ(buf[0], 'x') << "a value that does not fit is not written in part";
    EXPECT_EQ(dsl_remote_mgmt_params_get(ws_, p.data(), p.size(), buf.data(), buf.size(), &needed),
              DSL_REMOTE_MGMT_PARAMS_OK);
    EXPECT_EQ(string(buf.data()), full);
    // A null buffer of size 0 is a size query and not a bad argument: it gets the buffer result
    // and the needed size.
    EXPECT_EQ(dsl_remote_mgmt_params_get(ws_, p.data(), p.size(), nullptr, 0, &needed), DSL_REMOTE_MGMT_PARAMS_E_BUFFER);
    EXPECT_EQ(needed, full.size() + 1);
}

// Counts the reader-lock holds by getter. Reading a record again for another of its parameters
// would add a hold and make the multisets differ.
TEST_F(Paths, APartialPathReadsEachRecordOnceWithOneHold) {
    struct Case {
        string path;
        // A multiset, because the number of holds under one tag matters while their order does
        // not.
        std::multiset<string> holds;
    };
    const string &config = kConfig, &stats = kStats, &test = kTest;
    // One port costs five holds: the config record, the stats record for Total, Showtime and
    // CurrentDay, and the test parameters. A path over both ports therefore costs ten.
    const Case cases[] = {
        {W1, {config, stats, stats, stats, test}},
        {string(W1) + "Stats.", {stats, stats, stats}},
        {string(W1) + "Stats.Total.", {stats}},
        // The test parameters are measurements: the config record says
        // whether the line is up to have them.
        {string(W1) + "TestParams.", {config, test}},
        {string(W1) + "DownstreamNoiseMargin", {config}},
        {"Device.DSL.Line.2.", {config, stats, stats, stats, test}},
        {"Device.DSL.Channel.1.", {config, stats, stats, stats}},
        // Line and Channel of a port share its records: read once for both.
        {"Device.DSL.", {config, config, stats, stats, stats, stats, stats, stats, test, test}},
        {"InternetGatewayDevice.", {config, config, stats, stats, stats, stats, stats, stats, test, test}},
    };
    for (const Case &c : cases) {
        // Cleared for each case, since the holds of the case before would otherwise be counted
        // again.
        dslhost_journal_clear();
        std::vector<Visit> visits;
        ASSERT_EQ(get_values(c.path, &visits), DSL_REMOTE_MGMT_PARAMS_OK) << c.path;
        EXPECT_EQ(getter_holds(), c.holds) << c.path;
        // As many unlocks as locks: a getter that kept its hold would block the writer.
        EXPECT_EQ(journal_of(DSLHOST_CALL_READER_LOCK).size(), journal_of(DSLHOST_CALL_READER_UNLOCK).size());
    }
}

TEST_F(Paths, NamesWalkGivesTheNextLevel) {
    std::vector<Visit> v;
    // Captures v by reference, so each call lists the names of whichever walk ran last.
    auto names = [&] {
        std::vector<string> out;
        for (const Visit &x : v) out.push_back(x.name);
        return out;
    };
    ASSERT_EQ(get_names("Device.DSL.", true, &v), DSL_REMOTE_MGMT_PARAMS_OK);
    // Compared as vectors, so the order counts too: the parameters of the object come before its
    // child objects.
    EXPECT_EQ(names(), (std::vector<string>{"Device.DSL.LineNumberOfEntries", "Device.DSL.ChannelNumberOfEntries",
                                            "Device.DSL.Line.", "Device.DSL.Channel."}));
    ASSERT_EQ(get_names("Device.DSL.Line.", true, &v), DSL_REMOTE_MGMT_PARAMS_OK);
    EXPECT_EQ(names(), (std::vector<string>{"Device.DSL.Line.1.", "Device.DSL.Line.2."}));
    ASSERT_EQ(get_names("InternetGatewayDevice.WANDevice.2.", true, &v), DSL_REMOTE_MGMT_PARAMS_OK);
    EXPECT_EQ(names(), (std::vector<string>{"InternetGatewayDevice.WANDevice.2.WANDSLInterfaceConfig."}));
    ASSERT_EQ(get_names(string(W1) + "Stats.", true, &v), DSL_REMOTE_MGMT_PARAMS_OK);
    EXPECT_EQ(names(), (std::vector<string>{string(W1) + "Stats.Total.", string(W1) + "Stats.Showtime.",
                                            string(W1) + "Stats.CurrentDay."}));

    // One level below an object instance: its parameters and its objects,
    // nothing deeper.
    ASSERT_EQ(get_names("Device.DSL.Line.1.", true, &v), DSL_REMOTE_MGMT_PARAMS_OK);
    std::set<string> objects;
    for (const Visit &x : v) {
        const string below = x.name.substr(string("Device.DSL.Line.1.").size());
        // An empty rest would slip through the object check below. find gives npos, and size() - 1
        // wraps round to the same value, so the two would compare equal.
        ASSERT_FALSE(below.empty());
        // A visit with a row is a parameter and must have no dot left after the prefix. One
        // without a row is an object, whose single dot is its last character, as in "Stats." with
        // the dot at 5 and size 6.
        if (x.row) {
            EXPECT_EQ(below.find('.'), string::npos) << x.name;
        } else {
            EXPECT_EQ(below.find('.'), below.size() - 1) << x.name;
            objects.insert(below);
        }
    }
    EXPECT_EQ(objects, (std::set<string>{"Stats.", "TestParams."}));
}

// Walks names and values from the same roots and compares them, so that an agent can pair the two
// answers by position.
TEST_F(Paths, FullNamesWalkNamesEachObjectOnceBeforeItsContents) {
    for (const char *root : {"InternetGatewayDevice.", "Device.", "Device.DSL.Channel.2.", W1}) {
        SCOPED_TRACE(root);
        std::vector<Visit> names, values;
        ASSERT_EQ(get_names(root, false, &names), DSL_REMOTE_MGMT_PARAMS_OK);
        ASSERT_EQ(get_values(root, &values), DSL_REMOTE_MGMT_PARAMS_OK);
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names[0].name, root) << "the path's own object comes first";
        std::set<string> objects, params;
        for (const Visit &n : names) {
            EXPECT_FALSE(n.hasValue);
            // rfind from position 0 can match only at the very start, so this tests that the name
            // begins with the root.
            EXPECT_EQ(n.name.rfind(root, 0), 0u) << n.name;
            if (!n.row) {
                EXPECT_TRUE(objects.insert(n.name).second) << n.name << " named twice";
                continue;
            }
            params.insert(n.name);
            // Every object above a parameter was named before it.
            for (size_t dot = n.name.find('.'); dot != string::npos; dot = n.name.find('.', dot + 1)) {
                const string object = n.name.substr(0, dot + 1);
                // A prefix shorter than the root lies above the walk and is not named by it. With
                // the root "Device.DSL.Channel.2.", "Device.DSL." is passed over.
                if (object.size() >= string(root).size()) {
                    // The set is filled as the names go by, so finding the object here means it
                    // was named earlier in the walk, not merely somewhere in it.
                    EXPECT_TRUE(objects.count(object)) << object;
                }
            }
        }
        std::vector<string> valueNames, paramNames;
        for (const Visit &x : values) valueNames.push_back(x.name);
        for (const Visit &n : names)
            if (n.row) paramNames.push_back(n.name);
        EXPECT_EQ(paramNames, valueNames) << "names and values walk the same parameters in the same order";
    }
}

TEST_F(Paths, TheAgentsInstanceNumbersStandForThePorts) {
    // Starts with all numbers at zero, and zero leaves a port out. wanDevice[1] and both G.fast
    // numbers are not set below and stay that way.
    DslRemoteMgmtParamsInstances numbers = {};
    numbers.wanDevice[0] = 7;  // port 0 is WANDevice 7, port 1 is not served
    numbers.line[0] = 2;       // the lines swapped
    numbers.line[1] = 1;
    numbers.channel[0] = 1;
    // The largest 32-bit number is a valid instance. The table above refuses it because no port
    // has it there, not because of its size.
    numbers.channel[1] = 4294967295u;
    // Prepares the same workspace again, and the new numbers replace the old ones whole: WANDevice
    // 1 and 2 no longer exist after this.
    ASSERT_EQ(dsl_remote_mgmt_params_init(ws_, &numbers), DSL_REMOTE_MGMT_PARAMS_OK);

    string port0, port1, v;
    ASSERT_EQ(get("InternetGatewayDevice.WANDevice.7.WANDSLInterfaceConfig.StandardUsed", &port0),
              DSL_REMOTE_MGMT_PARAMS_OK);
    EXPECT_EQ(port0, "G.993.2_Annex_B");
    EXPECT_EQ(get("InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.StandardUsed", &v),
              DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE);
    EXPECT_EQ(get("InternetGatewayDevice.WANDevice.2.WANDSLInterfaceConfig.StandardUsed", &v),
              DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE);
    ASSERT_EQ(get("Device.DSL.Line.1.StandardUsed", &port1), DSL_REMOTE_MGMT_PARAMS_OK);
    EXPECT_EQ(port1, "G.992.5_Annex_A");
    ASSERT_EQ(get("Device.DSL.Line.2.StandardUsed", &v), DSL_REMOTE_MGMT_PARAMS_OK);
    EXPECT_EQ(v, port0);
    ASSERT_EQ(get("Device.DSL.Channel.4294967295.DownstreamCurrRate", &v), DSL_REMOTE_MGMT_PARAMS_OK);

    std::vector<Visit> visits;
    ASSERT_EQ(get_names("Device.DSL.Line.", true, &visits), DSL_REMOTE_MGMT_PARAMS_OK);
    ASSERT_EQ(visits.size(), 2u);
    // Walking in port order would give 2 before 1 here, so the swapped numbers tell the two orders
    // apart.
    EXPECT_EQ(visits[0].name, "Device.DSL.Line.1.") << "instances in the order of their numbers";
    EXPECT_EQ(visits[1].name, "Device.DSL.Line.2.");
    ASSERT_EQ(get_names("InternetGatewayDevice.WANDevice.", true, &visits), DSL_REMOTE_MGMT_PARAMS_OK);
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].name, "InternetGatewayDevice.WANDevice.7.");

    // Two ports under one number is refused, and the workspace keeps its numbers.
    DslRemoteMgmtParamsInstances clash = numbers;
    clash.channel[0] = clash.channel[1] = 3;
    EXPECT_EQ(dsl_remote_mgmt_params_init(ws_, &clash), DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT);
    EXPECT_EQ(get("Device.DSL.Line.2.StandardUsed", &v), DSL_REMOTE_MGMT_PARAMS_OK);
}

TEST_F(Paths, AVisitorEndsTheWalkWithItsOwnResult) {
    unsigned calls = 0;
    // Captures nothing, so that it converts to the plain function pointer the layer takes. Its
    // count travels through the user pointer.
    auto stop_at_third = [](void *user, const DslRemoteMgmtParam *) {
        return ++*static_cast<unsigned *>(user) == 3 ? 42 : 0;
    };
    // A result of the visitor other than 0 comes back unchanged, and the count of 3 shows that no
    // visit followed it.
    EXPECT_EQ(dsl_remote_mgmt_params_get_values(ws_, "Device.", 7, stop_at_third, &calls), 42);
    EXPECT_EQ(calls, 3u);
    calls = 0;
    EXPECT_EQ(dsl_remote_mgmt_params_get_names(ws_, "Device.", 7, 0, stop_at_third, &calls), 42);
    EXPECT_EQ(calls, 3u);
}

TEST_F(Paths, ADetachedLibraryGivesNoValues) {
    // The workspace stays prepared, so what fails below is the reading of the record and not the
    // check of the arguments.
    dsl_shared_memory_interface_unregister();
    gpDslShmData = nullptr;
    std::vector<Visit> visits;
    string v;
    EXPECT_EQ(get_values(W1, &visits), DSL_REMOTE_MGMT_PARAMS_E_READ);
    EXPECT_TRUE(visits.empty()) << "no value is served from a record the getter refused";
    EXPECT_EQ(get(string(W1) + "DownstreamNoiseMargin", &v), DSL_REMOTE_MGMT_PARAMS_E_READ);
    // Names need no record.
    EXPECT_EQ(get_names(W1, false, &visits), DSL_REMOTE_MGMT_PARAMS_OK);
    EXPECT_FALSE(visits.empty());
}

TEST_F(Paths, ResultsHaveTheirOwnTexts) {
    std::set<string> texts;
    // Counts up from the read error to OK, so a new result code has to fall within this range to
    // be covered. A text used for two codes makes the insert fail.
    for (int r = DSL_REMOTE_MGMT_PARAMS_E_READ; r <= DSL_REMOTE_MGMT_PARAMS_OK; ++r)
        EXPECT_TRUE(texts.insert(dsl_remote_mgmt_params_result_text(r)).second) << r;
    // Numbers outside the layer's own codes must have a text as well, since a visitor's own result
    // can come back from a walk.
    EXPECT_NE(dsl_remote_mgmt_params_result_text(-100), nullptr);
    EXPECT_NE(dsl_remote_mgmt_params_result_text(7), nullptr);
}

}  // namespace
}  // namespace paramstest
