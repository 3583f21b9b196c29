// What a user reads about the tools: --version, the exit statuses in the
// help, the man pages made from the help, and the bash completion that the
// programs generate from their own parsers.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "files.h"
#include "tool_fixture.h"
#include "tool_process.h"

namespace {

using tooltest::RunResult;

// Runs both command-line programs as a user would and compares what they print, and the pages and
// completion scripts built from them, with fixed text. The tests on --version and the shared exit
// statuses loop over tools(); the page tests read the built files as raw roff source, so their
// expected strings carry its escapes and macros. Examples taken from a page are turned back into
// argument lists and run in a temporary runtime directory. The completion test sources the built
// script in a real bash and calls its function the way the shell would.
struct Tool {
    const char *name;
    const char *path;
};

// The paths are kept as plain pointers, so the strings the path functions point to have to outlive
// the vector.
std::vector<Tool> tools() { return {{"dslrmgmt", tooltest::dslrmgmt_path()}, {"dslmgr-sim", tooltest::dslmgr_sim_path()}}; }

TEST(ToolDocs, BothAnswerVersionWithTheLibrarysVersion) {
    for (const Tool &t : tools()) {
        SCOPED_TRACE(t.name);
        RunResult r = tooltest::run({t.path, "--version"});
        EXPECT_EQ(r.status, 0);
        // The output is compared whole, newline included. DSL_VERSION has to be a string literal,
        // as it is joined to its neighbours by the compiler.
        EXPECT_EQ(r.out, std::string(t.name) + " (libdslremotemgmt) " DSL_VERSION "\n");
    }
}

// The statuses both tools share, as the help and the man page must list them.
const char *const kStatusLines[] = {"  0  success", "  1  an operation failed", "  2  the command line is wrong",
                                    "  3  the simulated device is unreachable or gone", "  4  the environment"};

TEST(ToolDocs, TheHelpListsTheExitStatusesOfBoth) {
    for (const Tool &t : tools()) {
        SCOPED_TRACE(t.name);
        RunResult r = tooltest::run({t.path, "--help"});
        EXPECT_EQ(r.status, 0);
        // The newline in front ties the heading to the start of a line, so the same words inside a
        // sentence do not count.
        EXPECT_NE(r.out.find("\nExit status:\n"), std::string::npos) << r.out;
        // These are substring searches, so a status line may go on after the words listed, but its
        // indentation and the two blanks after the number must match.
        for (const char *line : kStatusLines) EXPECT_NE(r.out.find(line), std::string::npos) << line;
    }
}

TEST(ToolDocs, ManPagesComeFromTheHelpWithEveryCommandAndTheExitStatuses) {
    if (!DSL_MANPAGES) GTEST_SKIP() << "built without man pages (DSL_BUILD_MANPAGES=OFF)";
    // The fragments are roff source: a hyphen of an option is written as an escaped one, and bold
    // text starts with a font escape. A plain "--daemon" would not be found.
    struct Page {
        const char *tool;
        std::vector<std::string> has;
    } pages[] = {
        {"dslrmgmt", {".TH DSLRMGMT \"1\"", "isp set NAME=VALUE", "stats KIND", "watch \\fB\\-\\-interval", "plot \\fB\\-o",
                      "metrics \\fB\\-\\-textfile"}},
        {"dslmgr-sim", {".TH DSLMGR-SIM \"1\"", "\\-\\-daemon", "stop", "profiles"}},
    };
    for (const Page &p : pages) {
        SCOPED_TRACE(p.tool);
        std::string page, why;
        ASSERT_TRUE(dsltools::read_file(std::string(DSL_TOOLS_BUILD_DIR "/man/") + p.tool + ".1", &page, &why)) << why;
        EXPECT_NE(page.find("\"libdslremotemgmt " DSL_VERSION "\""), std::string::npos);
        EXPECT_NE(page.find("Exit status:"), std::string::npos);
        for (const char *line : kStatusLines) {
            std::string status(line + 2, 1);  // "0" .. "4", each a tagged paragraph of its own
            // In roff, .TP takes the next line as the tag of an indented paragraph. Asking for the
            // number alone on that line shows that the statuses became a list: for "  3  the
            // simulated device..." the search is for .TP, then 3, then a line end.
            EXPECT_NE(page.find(".TP\n" + status + "\n"), std::string::npos) << status;
        }
        for (const std::string &h : p.has) EXPECT_NE(page.find(h), std::string::npos) << h;
    }
}

// The page's own sections: examples of each model that run as shown, the
// runtime files, and where to read on.
TEST(ToolDocs, TheManPageHasExamplesOfBothModelsThatRunTheRuntimeFilesAndSeeAlso) {
    if (!DSL_MANPAGES) GTEST_SKIP() << "built without man pages (DSL_BUILD_MANPAGES=OFF)";
    std::string page, why;
    ASSERT_TRUE(dsltools::read_file(DSL_TOOLS_BUILD_DIR "/man/dslrmgmt.1", &page, &why)) << why;
    for (const char *s : {".SH EXAMPLES", ".SH FILES", ".SH \"SEE ALSO\"", "dslmgr\\-sim (1)", "dslrmgmt.log",
                          "bus.sock", "area.name", "/proc/<pid>/fd/<n>", ".I lock"})
        EXPECT_NE(page.find(s), std::string::npos) << s;
    // If the heading is missing, from is npos and from + 1 wraps to 0, so this search is still
    // defined and the assertion below ends the test before substr uses from. If no section
    // follows, to is npos, and substr cuts the oversized length at the end of the page.
    const size_t from = page.find(".SH EXAMPLES"), to = page.find("\n.SH ", from + 1);
    ASSERT_NE(from, std::string::npos);
    std::vector<std::vector<std::string>> runnable;
    bool tr098 = false, tr181 = false;
    for (const std::string &line : tooltest::lines(page.substr(from, to - from))) {
        // Only lines set in bold with .B are taken as commands; the prose between the examples is
        // passed over.
        if (line.rfind(".B ", 0) != 0) continue;
        std::string command = line.substr(3);
        // Each pass removes one backslash and leaves the hyphen, so an escaped "--model" becomes
        // the option as typed. The loop ends because each pass leaves one escape fewer.
        for (size_t p; (p = command.find("\\-")) != std::string::npos;) command.erase(p, 1);
        std::vector<std::string> words;
        std::istringstream in(command);
        // Words are split at white space with no shell quoting, so an example that quotes an
        // argument with blanks in it would reach the program in pieces, quotes included.
        for (std::string w; in >> w;) words.push_back(w);
        // An example counts for TR-181 when it names that model in exactly this spelling, and for
        // TR-098 otherwise.
        const bool tr181_here = command.find("--model tr181") != std::string::npos;
        (tr181_here ? tr181 : tr098) = true;
        // Those that need a simulator of their own are run by the tools' own tests.
        if (words[0] == "dslrmgmt" && command.find("--attach") == std::string::npos) runnable.push_back(words);
    }
    EXPECT_TRUE(tr098 && tr181) << "examples of both models";
    // Keeps the loop below from passing with few or no examples to run, as it would if the page's
    // markup changed and no .B line were recognised.
    EXPECT_GE(runnable.size(), 5u);
    tooltest::TempRuntimeDir dir;
    // Taken by copy, because the program's path and the runtime directory are put into the words
    // before they run.
    for (std::vector<std::string> words : runnable) {
        SCOPED_TRACE(words.size() > 1 ? words[1] : words[0]);
        words[0] = tooltest::dslrmgmt_path();
        // The option goes directly after the program, ahead of the command, where the global
        // options stand: "dslrmgmt stats total" runs as the built program with --runtime-dir, the
        // directory, then stats total. The examples share one directory.
        words.insert(words.begin() + 1, {"--runtime-dir", dir.path()});
        RunResult r = tooltest::run(words);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(r.out.empty());
    }
}

// The simulator's page has sections of its own too, with the files it
// really keeps; an example that needs no daemon of its own runs as shown.
TEST(ToolDocs, TheSimulatorsPageHasExamplesFilesAndSeeAlso) {
    if (!DSL_MANPAGES) GTEST_SKIP() << "built without man pages (DSL_BUILD_MANPAGES=OFF)";
    std::string page, why;
    ASSERT_TRUE(dsltools::read_file(DSL_TOOLS_BUILD_DIR "/man/dslmgr-sim.1", &page, &why)) << why;
    for (const char *s : {".SH EXAMPLES", ".SH FILES", ".SH \"SEE ALSO\"", "dslrmgmt (1)", ".I lock", "area.name",
                          "dslmgr\\-sim.pid", "config\\-store.json", "kpi\\-messages.log", "bus.sock"})
        EXPECT_NE(page.find(s), std::string::npos) << s;
    EXPECT_EQ(page.find("/dev/shm"), std::string::npos);
    RunResult r = tooltest::run({tooltest::dslmgr_sim_path(), "profiles"});
    EXPECT_EQ(r.status, 0) << r.err;
}

// The help says what the tools do: the G.fast line's object wherever the
// models' objects are named, and defaults that lie inside their ranges.
TEST(ToolDocs, TheHelpNamesTheFastLineAndItsDefaultsAreInRange) {
    // The first list is spelled out as a vector because the loop takes its element type from it; a
    // nested brace list alone gives the compiler no type to deduce.
    for (std::vector<std::string> args : {std::vector<std::string>{"--help"}, {"get", "--help"}, {"help", "get"}}) {
        SCOPED_TRACE(args[0] + " " + args.back());
        args.insert(args.begin(), tooltest::dslrmgmt_path());
        RunResult r = tooltest::run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("Device.FAST.Line.{i}."), std::string::npos) << r.out;
    }
    if (DSL_MANPAGES) {
        std::string page, why;
        ASSERT_TRUE(dsltools::read_file(DSL_TOOLS_BUILD_DIR "/man/dslrmgmt.1", &page, &why)) << why;
        EXPECT_NE(page.find("Device.FAST.Line.{i}."), std::string::npos);
    }
    RunResult r = tooltest::run({tooltest::dslmgr_sim_path(), "--help"});
    const size_t at = r.out.find("--uptime");
    ASSERT_NE(at, std::string::npos);
    // Cuts out the one option's text, up to the next line that starts with two blanks and a dash,
    // so that the checks below do not match another option's default. For the last option find
    // gives npos and the rest of the help is taken.
    const std::string uptime = r.out.substr(at, r.out.find("\n  -", at) - at);
    EXPECT_EQ(uptime.find("=-1"), std::string::npos) << uptime;
    EXPECT_EQ(uptime.find("a full week"), std::string::npos) << uptime;
    // A full week is 168 hours, beyond the 164 this range ends at, which is why those words must
    // not appear as the default.
    EXPECT_NE(uptime.find("140 to 164 hours"), std::string::npos) << uptime;
}

// What bash offers after `words`, with the completion the build installs.
std::string complete(const char *tool, const std::string &words) {
    std::string script = std::string(DSL_TOOLS_BUILD_DIR "/completions/") + tool;
    // The script's function is named after the tool with underscores for hyphens: for dslmgr-sim
    // it is _dslmgr_sim.
    std::string fn = std::string("_") + tool;
    for (char &c : fn)
        if (c == '-') c = '_';
    // Rebuilds the variables bash sets for a completion function. read drops a trailing blank, so
    // an empty word is added for it: "dslrmgmt stats " gives three words and index 2, which asks
    // what may follow stats, while "dslrmgmt st" gives index 1 and completes st itself. The
    // function gets no arguments and has to work from these variables alone.
    std::string cmd = "source '" + script + "'; read -ra W <<< \"$1\"; [[ $1 == *' ' ]] && W+=(''); " +
                      "COMP_WORDS=(\"${W[@]}\"); COMP_CWORD=$((${#W[@]} - 1)); " + fn + "; echo \"${COMPREPLY[*]}\"";
    // After -c and its script, bash takes the next argument as $0 and the one after it as $1. The
    // typed line thus arrives as data and is not parsed as shell code.
    RunResult r = tooltest::run({"/bin/bash", "-c", cmd, "bash", std::string(tool) + " " + words});
    EXPECT_EQ(r.status, 0) << r.err;
    // Drops the newline that echo adds, so that no offers at all compare equal to an empty string.
    return r.out.empty() ? r.out : r.out.substr(0, r.out.size() - 1);
}

TEST(ToolDocs, BashCompletesCommandsOptionsAndTheirValues) {
    struct Case {
        const char *tool;
        const char *words;
        const char *offered;
    } cases[] = {
        {"dslrmgmt", "", "get names config stats weekstats testparams kpi isp plot watch metrics"},
        {"dslrmgmt", "st", "stats"},
        {"dslrmgmt", "stats ", "total showtime currentday week"},
        // Fields and short paths by the model chosen, and the records' own with --raw.
        {"dslrmgmt", "--raw stats total crc", "crc_us crc_ds"},
        {"dslrmgmt", "stats total crc", ""},
        {"dslrmgmt", "stats total CRC", "CRCErrors"},
        {"dslrmgmt", "--model tr181 stats currentday XTURC", "XTURCRCErrors"},
        {"dslrmgmt", "config Modu", "ModulationType"},
        {"dslrmgmt", "config Value1", ""},
        {"dslrmgmt", "--port 1 --raw config Value8", "Value88x10 Value8 Value8x1000"},
        {"dslrmgmt", "config DownstreamM", "DownstreamMaxRate"},
        {"dslrmgmt", "--model tr181 config DownstreamM", "DownstreamMaxBitRate"},
        {"dslrmgmt", "--model=tr181 config Line.DownstreamM", "Line.DownstreamMaxBitRate"},
        {"dslrmgmt", "--raw --model tr181 testparams SNRps", "SNRpsds"},
        {"dslrmgmt", "get DownstreamM", "DownstreamMaxRate"},
        {"dslrmgmt", "--model tr181 get DownstreamM", "DownstreamMaxBitRate"},
        {"dslrmgmt", "--model tr181 get Stats.Total.CRC", ""},
        {"dslrmgmt", "get InternetGatewayDevice.", "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig."},
        {"dslrmgmt", "isp ", "get set"},
        {"dslrmgmt", "isp set rfi", "rfi_mode="},
        {"dslrmgmt", "--profile ", "vdsl2-17a adsl2plus-a down gfast-106a"},
        {"dslrmgmt", "--port ", "0 1"},
        {"dslrmgmt", "--runtime-dir /pro", "/proc"},
        {"dslrmgmt", "--ver", "--version"},
        {"dslrmgmt", "watch --c", "--count"},
        {"dslmgr-sim", "", "notify stop profiles"},
        {"dslmgr-sim", "--port1-profile a", "adsl2plus-a"},
        {"dslmgr-sim", "--da", "--daemon"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.words);
        // The offers are joined by blanks and compared as one string, so their order counts as
        // well as their number. A command added to a parser changes the expected list here.
        EXPECT_EQ(complete(c.tool, c.words), c.offered);
    }
}

}  // namespace
