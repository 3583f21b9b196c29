// What dslrmgmt refuses and how it says so: each ISP value held to its
// range with the range in the error (and nothing written), a near name
// offered, and the rule that refused a path named (leading zeros, a port
// running G.fast, the object that has the name); --port and help.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <string>
#include <vector>

#include "dslremotemgmt.h"
#include "tool_fixture.h"
#include "tool_process.h"

namespace {

using tooltest::RunResult;

// Runs dslrmgmt against a simulator daemon started afresh for each test, with port 1 on G.fast and
// port 0 left on its default, so that paths can be refused for the kind of line a port runs.
// tool() adds --attach and hands the arguments to the base fixture, which runs the program in the
// daemon's directory. The first test walks a table of wrong command lines and then reads the ISP
// values back; the second sends values at the ends of the ranges, which must pass, and asks for
// help.
class Inputs : public tooltest::DaemonTest {
protected:
    void SetUp() override {
        DaemonTest::SetUp();
        // A fatal assertion in SetUp keeps the test body from running, so no test talks to a
        // daemon that did not start.
        ASSERT_GT(start_daemon(dir(), {"--port1-profile", "gfast-106a"}), 0);
    }
    RunResult tool(std::vector<std::string> args) {
        // Goes in front, before the command, with the other global options.
        args.insert(args.begin(), "--attach");
        // The qualified name is needed: this method hides the base one of the same name, and an
        // unqualified call would not find the version that takes a directory.
        return DaemonTest::tool(dir(), args);
    }
};

// One row of the table. The designated initialisers must follow the order of the fields, and a row
// that leaves out never gets a null pointer, which turns that check off.
struct Refusal {
    const char *name;
    std::vector<std::string> args;
    std::vector<const char *> says;  // each in the error
    const char *never = nullptr;     // not in the error
};

TEST_F(Inputs, EachRefusalSaysWhichRuleRefused) {
    // Ports count from 0 and the instances in paths from 1, so port 1 is Line.2 and port 0 is
    // Line.1. The row that forbids "1 to 2" makes sure that Line.2 is refused for what the port
    // runs, not as an instance outside a range.
    const Refusal cases[] = {
        {.name = "inp beyond its range", .args = {"isp", "set", "ds_inp=200"}, .says = {"ds_inp=200", "0 to 16"}},
        {.name = "rfi mode beyond its range", .args = {"isp", "set", "rfi_mode=7"}, .says = {"rfi_mode=7", "0 to 1"}},
        {.name = "margin offset below its range",
         .args = {"isp", "set", "ds_margin_offset=-61"},
         .says = {"-60 to 250"}},
        {.name = "a near name", .args = {"get", "DownstreamNoiseMargn"}, .says = {"did you mean DownstreamNoiseMargin?"}},
        {.name = "a near name in a full path",
         .args = {"get", "Device.DSL.Line.1.DownstreamNoiseMargn"},
         .says = {"did you mean Device.DSL.Line.1.DownstreamNoiseMargin?"}},
        {.name = "leading zeros", .args = {"get", "Device.DSL.Line.01."}, .says = {"leading zeros", "1, not 01"}},
        {.name = "the channel has the rate",
         .args = {"get", "Device.DSL.Line.1.DownstreamCurrRate"},
         .says = {"Device.DSL.Channel.1.DownstreamCurrRate has it"}},
        {.name = "a DSL path on a G.fast port",
         .args = {"get", "Device.DSL.Line.2.StandardUsed"},
         .says = {"port 1 runs G.fast", "Device.FAST.Line.2.", "--model tr098"},
         .never = "1 to 2"},
        {.name = "a DSL counter on a G.fast port",
         .args = {"--port", "1", "--model", "tr181", "get", "Stats.Total.XTURCRCErrors"},
         .says = {"port 1 runs G.fast", "serves it as Device.FAST.Line.2.Stats.Total.X_" DSL_TEST_PARAMS_VENDOR "_XTURCRCErrors",
                  "Stats.Total.CRCErrors", "--model tr098"}},
        {.name = "a DSL counter's full path on a G.fast port",
         .args = {"get", "Device.DSL.Line.2.Stats.Total.XTURCRCErrors"},
         .says = {"port 1 runs G.fast", "serves it as Device.FAST.Line.2.Stats.Total.X_" DSL_TEST_PARAMS_VENDOR "_XTURCRCErrors"}},
        {.name = "a FAST path on a DSL port",
         .args = {"get", "Device.FAST.Line.1."},
         .says = {"port 0 does not run G.fast", "Device.DSL.Line.1. and Device.DSL.Channel.1."}},
        {.name = "a port that is no number", .args = {"--port", "x"}, .says = {"'x'", "0 to 1"}, .never = "Value x"},
        {.name = "a port beyond the device's", .args = {"--port", "2"}, .says = {"'2'", "0 to 1"}},
        {.name = "help for no command", .args = {"help", "nope"}, .says = {"no command 'nope'"}},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = tool(c.args);
        // Status 2 is the one the help lists for a wrong command line; a failed operation would
        // give 1.
        EXPECT_EQ(r.status, 2) << r.out;
        // The reason is looked for in the error stream, and all the fragments of a row must be
        // there, in whatever order.
        for (const char *s : c.says) EXPECT_NE(r.err.find(s), std::string::npos) << r.err;
        if (c.never) {
            EXPECT_EQ(r.err.find(c.never), std::string::npos) << r.err;
        }
    }
    // A refused ISP value writes nothing.
    RunResult isp = tool({"isp", "get"});
    // The rows above ran against this same daemon, so a value written by one of them would show
    // here. The blank after the number matters: without it a stored 200 would also match "2".
    EXPECT_NE(isp.out.find("ds_inp            2 "), std::string::npos) << isp.out;
    EXPECT_NE(isp.out.find("rfi_mode          1 "), std::string::npos) << isp.out;
}

TEST_F(Inputs, RangeEndsAreAcceptedAndHelpIsACommand) {
    // 16 is the top of 0 to 16, -60 the bottom of -60 to 250, and 0 the bottom of 0 to 1. They go
    // in one command, so a single refused value fails the test.
    RunResult r = tool({"isp", "set", "ds_inp=16", "ds_margin_offset=-60", "rfi_mode=0"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = tool({"help"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Usage: dslrmgmt [OPTIONS]"), std::string::npos) << r.out;
    // Help is looked up for the nested command even with a global option in front of it.
    r = tool({"--port", "1", "help", "isp", "set"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Usage: dslrmgmt isp set"), std::string::npos) << r.out;
    // The help has to give the same range that the refusal of ds_inp=200 names.
    EXPECT_NE(r.out.find("ds_inp 0 to 16 symbols"), std::string::npos) << r.out;
}

}  // namespace
