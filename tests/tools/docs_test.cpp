// What a user reads about the tools: --version, the exit statuses in the
// help, the man pages made from the help, and the bash completion that the
// programs generate from their own parsers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files.h"
#include "tool_process.h"

namespace {

using tooltest::RunResult;

// The name is both what the program prints ahead of the library's name and the label of the
// failure trace; the path is the executable that gets run.
struct Tool {
    const char *name;
    const char *path;
};

std::vector<Tool> tools() { return {{"dslrmgmt", tooltest::dslrmgmt_path()}, {"dslmgr-sim", tooltest::dslmgr_sim_path()}}; }

TEST(ToolDocs, BothAnswerVersionWithTheLibrarysVersion) {
    for (const Tool &t : tools()) {
        SCOPED_TRACE(t.name);
        RunResult r = tooltest::run({t.path, "--version"});
        EXPECT_EQ(r.status, 0);
        // DSL_VERSION has to be a string literal, since it is joined to its neighbours at compile
        // time. The whole output is compared, so one extra line on stdout fails the test.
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
        // The leading newline makes the heading start a line of its own instead of matching inside
        // a sentence.
        EXPECT_NE(r.out.find("\nExit status:\n"), std::string::npos) << r.out;
        // A substring search lets the help go on after the listed words, and the order of the
        // statuses is not checked.
        for (const char *line : kStatusLines) EXPECT_NE(r.out.find(line), std::string::npos) << line;
    }
}

TEST(ToolDocs, ManPagesComeFromTheHelpWithEveryCommandAndTheExitStatuses) {
    // The macro is read as a value, so the build must define it in both configurations; the code
    // below is compiled even when it is skipped.
    if (!DSL_MANPAGES) GTEST_SKIP() << "built without man pages (DSL_BUILD_MANPAGES=OFF)";
    struct Page {
        const char *tool;
        std::vector<std::string> has;
    } pages[] = {
        {"dslrmgmt", {".TH DSLRMGMT \"1\"", "isp set NAME=VALUE", "stats KIND", "watch \\fB\\-\\-interval", "plot \\fB\\-o"}},
        {"dslmgr-sim", {".TH DSLMGR-SIM \"1\"", "\\-\\-daemon", "stop", "profiles"}},
    };
    for (const Page &p : pages) {
        SCOPED_TRACE(p.tool);
        std::string page, why;
        // ASSERT stops here when the page cannot be read, since the searches below would then only
        // add noise to the reason in `why`.
        ASSERT_TRUE(dsltools::read_file(std::string(DSL_TOOLS_BUILD_DIR "/man/") + p.tool + ".1", &page, &why)) << why;
        EXPECT_NE(page.find("\"libdslremotemgmt " DSL_VERSION "\""), std::string::npos);
        EXPECT_NE(page.find("Exit status:"), std::string::npos);
        for (const char *line : kStatusLines) {
            std::string status(line + 2, 1);  // "0" .. "4", each a tagged paragraph of its own
            EXPECT_NE(page.find(".TP\n" + status + "\n"), std::string::npos) << status;
        }
        // These strings are roff source, not rendered text: "\\-\\-daemon" in C++ is \-\-daemon in
        // the page.
        for (const std::string &h : p.has) EXPECT_NE(page.find(h), std::string::npos) << h;
    }
}

// What bash offers after `words`, with the completion the build installs.
std::string complete(const char *tool, const std::string &words) {
    std::string script = std::string(DSL_TOOLS_BUILD_DIR "/completions/") + tool;
    // The function's name is the tool's with a leading underscore and no hyphens: dslmgr-sim gives
    // _dslmgr_sim.
    std::string fn = std::string("_") + tool;
    for (char &c : fn)
        if (c == '-') c = '_';
    // Stands in for an interactive shell by filling the COMP_ variables by hand. `read` drops a
    // trailing blank, so an empty word is added for it: "dslrmgmt stats " becomes three words with
    // COMP_CWORD 2, and the completion sees a new word being started.
    std::string cmd = "source '" + script + "'; read -ra W <<< \"$1\"; [[ $1 == *' ' ]] && W+=(''); " +
                      "COMP_WORDS=(\"${W[@]}\"); COMP_CWORD=$((${#W[@]} - 1)); " + fn + "; echo \"${COMPREPLY[*]}\"";
    // After -c and its script, "bash" becomes $0 and the typed line $1, so the line needs no
    // quoting inside the script.
    RunResult r = tooltest::run({"/bin/bash", "-c", cmd, "bash", std::string(tool) + " " + words});
    EXPECT_EQ(r.status, 0) << r.err;
    // Drops the newline that echo adds; with no offers the result is an empty string.
    return r.out.empty() ? r.out : r.out.substr(0, r.out.size() - 1);
}

TEST(ToolDocs, BashCompletesCommandsOptionsAndTheirValues) {
    struct Case {
        const char *tool;
        const char *words;
        const char *offered;
    } cases[] = {
        {"dslrmgmt", "", "get names config stats weekstats testparams kpi isp plot watch"},
        {"dslrmgmt", "st", "stats"},
        {"dslrmgmt", "stats ", "total showtime currentday week"},
        {"dslrmgmt", "stats total crc", "crc_us crc_ds"},
        {"dslrmgmt", "config Modu", "ModulationType"},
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
    // Offers are compared as one string, so their order counts. A trailing space in `words`
    // matters too: "st" finishes a command, while "stats " asks for its argument.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.words);
        EXPECT_EQ(complete(c.tool, c.words), c.offered);
    }
}

}  // namespace
