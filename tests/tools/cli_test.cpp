// The tools end to end, each in a process of its own: dslmgr-sim as the DSL
// manager, dslrmgmt as the agent, the test's own process as a second agent
// that checks what the tool printed against the getters.
#include <gtest/gtest.h>

#include <signal.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dslhost.h"
#include "dslremotemgmt_params.h"
#include "files.h"
#include "fields.h"
#include "tool_fixture.h"
#include "tool_process.h"

namespace {

using dslrmgmt::Field;
using dsltools::json::member;
using dsltools::json::to_text;
using tooltest::count_of;
using tooltest::RunOptions;
using tooltest::RunResult;

// The helper's own result is dropped, so a failed read is not reported here. Callers that poll a
// log or the store just see text that does not match yet and try again.
std::string read_file(const std::string &path) {
    std::string text;
    dsltools::read_file(path, &text);
    return text;
}

// lstat looks at the name itself, so a dangling symbolic link still counts as existing. Each lstat
// failure counts as absent, not just a missing file.
bool exists(const std::string &path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Waits for a condition that another process makes true; the bound only
// keeps a broken run from hanging.
template <class F>
bool eventually(F done, int timeout_ms = 15000) {
    // The steady clock keeps the bound right when the wall clock is set during the run.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // One last look after the deadline counts a condition that came true during the final sleep,
    // and gives a zero timeout one check. The predicate can run many times, so it must be
    // repeatable.
    return done();
}

// Fixture for a test that has its own runtime directory, which the manager, the tools and the
// getters in this process all share. Tests without start_daemon leave daemon_pid_ at -1, and the
// tool then has to bring up a device itself. When used together, the order is start_daemon, then
// attach_library or start_agent.
class CliTest : public ::testing::Test {
protected:
    // A daemon's starter exits and leaves it an orphan, which init would collect. As a subreaper
    // this process becomes the new parent instead, so wait_pid can read the daemon's exit status.
    void SetUp() override { tooltest::become_subreaper(); }

    void TearDown() override {
        // The library goes first, while the manager it reads from still runs.
        lib_.reset();
        // The guard matters: kill with pid -1 would signal every process this user may signal, and
        // with pid 0 the whole process group of the test.
        if (daemon_pid_ > 0) {
            kill(daemon_pid_, SIGTERM);
            // A negative result means the manager was not collected within ten seconds. SIGKILL
            // then ends it, and the second wait reaps it so that no process is left for the next
            // test.
            if (tooltest::wait_pid(daemon_pid_, 10000) < 0) {
                kill(daemon_pid_, SIGKILL);
                tooltest::wait_pid(daemon_pid_, 10000);
            }
        }
    }

    const std::string &dir() const { return dir_.path(); }

    // A frozen line that updates only when asked: what the tool shows and
    // what the test reads afterwards are the same data.
    void start_daemon(std::vector<std::string> extra = {}) {
        // The extra options go after the fixed ones, so a test adds its profile, delay or period
        // without repeating these.
        std::vector<std::string> argv = {tooltest::dslmgr_sim_path(), "--runtime-dir", dir(), "--daemon",
                                         "--time-scale", "0", "--update-period", "0", "--quiet"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        // With --daemon the started command returns while the manager goes on in the background,
        // so its status and its message tell that the manager is up before a test uses it.
        RunResult r = tooltest::run(argv);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_NE(r.out.find("serving in the background"), std::string::npos) << r.out;
        // The pid is the first thing in the file. The extraction stops at the line break after it,
        // so what follows the number does not matter here.
        std::ifstream pid(dir() + "/dslmgr-sim.pid");
        ASSERT_TRUE(pid >> daemon_pid_);
    }

    // Asks for an orderly end and gives back what wait_pid reports; callers expect 0. The pid is
    // then forgotten, since a collected pid may be given to another process and TearDown must not
    // signal that one.
    int stop_daemon() {
        kill(daemon_pid_, SIGTERM);
        int status = tooltest::wait_pid(daemon_pid_, 15000);
        daemon_pid_ = -1;
        return status;
    }

    // Adds no --attach of its own. A test that means the running daemon has to pass it; without it
    // and with no daemon, the tool works on an in-process device.
    RunResult tool(std::vector<std::string> args, const RunOptions &o = {}) {
        std::vector<std::string> argv = {tooltest::dslrmgmt_path(), "--runtime-dir", dir()};
        argv.insert(argv.end(), args.begin(), args.end());
        return tooltest::run(argv, o);
    }

    // An agent that stays attached (watch), once it has shown its first reading.
    void start_agent(tooltest::Child &agent, const char *interval) {
        ASSERT_TRUE(agent.start({tooltest::dslrmgmt_path(), "--runtime-dir", dir(), "--attach", "watch", "--interval", interval}));
        std::string line;
        // The first line is the signal that the agent is connected. A notification sent after this
        // point finds a client, which the tests that count messages rely on.
        ASSERT_TRUE(agent.read_line(&line, 15000));
    }

    // Gives this process its own view of the manager's data through the library's getters. Tests
    // call it after start_daemon, and those that stop the manager themselves release lib_ first.
    void attach_library() {
        lib_ = std::make_unique<tooltest::Library>(dir());
        ASSERT_TRUE(lib_->ok());
    }

    // Declared first and so destroyed last, after the library object that was built on its path.
    tooltest::TempRuntimeDir dir_;
    pid_t daemon_pid_ = -1;
    std::unique_ptr<tooltest::Library> lib_;
};

// Compares a JSON object with a raw record by walking the field table: the name finds the JSON
// member, the table entry finds the bytes. The record arrives as void, so the compiler cannot
// check that the table describes its type; the caller must pair them. Names in skip are left out
// because their values move between two readings.
void expect_record(yajl_val json, const void *record, std::span<const Field> fields,
                   const std::vector<std::string> &skip = {}) {
    ASSERT_NE(json, nullptr);
    const auto *bytes = static_cast<const uint8_t *>(record);
    for (const Field &f : fields) {
        if (std::find(skip.begin(), skip.end(), f.name) != skip.end()) continue;
        SCOPED_TRACE(f.name);
        yajl_val v = member(json, f.name);
        ASSERT_NE(v, nullptr);
        if (f.kind == dslrmgmt::Kind::Text) {
            ASSERT_TRUE(YAJL_IS_STRING(v));
            EXPECT_EQ(std::string(v->u.string), dslrmgmt::field_text(bytes, f));
        } else {
            // A number has to be a JSON integer. A quoted or fractional value fails here even when
            // its digits agree with the record.
            ASSERT_TRUE(YAJL_IS_INTEGER(v));
            EXPECT_EQ(YAJL_GET_INTEGER(v), dslrmgmt::field_number(bytes, f));
        }
    }
}

// Uses EXPECT and not ASSERT because gtest's fatal macros need a function that returns void. A
// failed parse is recorded and an empty tree comes back, so callers that look deeper check it
// themselves.
dsltools::json::Tree parse_or_fail(const std::string &text) {
    std::string why;
    auto t = dsltools::json::parse(text, &why);
    EXPECT_TRUE(t) << why << "\n" << text;
    return t;
}

TEST_F(CliTest, WithNoSetUpTheDefaultViewShowsEveryRecordAndAKpiDocument) {
    RunResult r = tool({});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The headings in the order they must appear. The line break that ends the config heading
    // keeps it from matching the longer Stats headings, which begin with the same words.
    const char *sections[] = {
        "simulated in-process: vdsl2-17a",
        "\nInternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig\n",
        "\nInternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.Stats.Total\n",
        "\nInternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.Stats.Showtime\n",
        "\nInternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.Stats.CurrentDay\n",
        "\nStatistics over the week's 168 hours\n",
        "\nWeek statistics, summed by day slot",
        "\nInternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.TestParams",
        "\nKPI document: built; shown here and not sent",
        "  text (",
    };
    // Each search starts where the last heading was found, so a heading in the wrong place is
    // reported like a missing one. After a miss pos stays put, and the remaining headings are
    // still checked from the last good place.
    size_t pos = 0;
    for (const char *s : sections) {
        size_t at = r.out.find(s, pos);
        EXPECT_NE(at, std::string::npos) << "missing or out of order: " << s;
        if (at != std::string::npos) pos = at;
    }
    EXPECT_NE(r.out.find("  ModulationType  "), std::string::npos);
    EXPECT_NE(r.out.find(" VDSL\n"), std::string::npos);
    EXPECT_NE(r.out.find("{\"sv\":\"gen/v1\",\"kpi\":{\"crc_us\":["), std::string::npos);
    // The in-process device is gone with the command.
    ASSERT_EQ(dslhost_set_runtime_dir(dir().c_str()), 0);
    // Asked from this process, which has just been pointed at the same directory: the shared area
    // and the socket went with the command, while the tool's log stays behind.
    EXPECT_FALSE(dslhost_area_exists());
    EXPECT_FALSE(exists(dir() + "/bus.sock"));
    EXPECT_TRUE(exists(dir() + "/dslrmgmt.log"));
}

// --attach means a running dslmgr-sim: beside another command's in-process
// device it reads nothing and says what to start instead.
TEST_F(CliTest, AttachNeverUsesAnotherCommandsInProcessDevice) {
    tooltest::Child watch;
    // Started without --attach, so this watch brings up its own in-process device. That gives the
    // directory something that serves but is not a dslmgr-sim.
    ASSERT_TRUE(watch.start({tooltest::dslrmgmt_path(), "--runtime-dir", dir(), "watch", "--interval", "0.1"}));
    std::string line;
    ASSERT_TRUE(watch.read_line(&line, 15000));  // its device serves
    RunResult r = tool({"--attach", "config", "ModulationType"});
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_EQ(r.out, "");
    // The message has to name the process that owns the device, so the pid is compared with that
    // of the watch started above.
    EXPECT_NE(r.err.find("another dslrmgmt's in-process device (process " + std::to_string(watch.pid()) + ")"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("dslmgr-sim --runtime-dir " + dir() + " --daemon"), std::string::npos) << r.err;
    // The watch has to run until the refusal has been checked; ending it earlier would take the
    // device away and change the error.
    watch.signal(SIGTERM);
    EXPECT_EQ(watch.wait(15000), 0);
}

TEST_F(CliTest, JsonMatchesTheGettersOfTheSameLine) {
    start_daemon();
    attach_library();
    // Read before the tool runs and again after it, so that the tool's values can be held between
    // the two readings.
    DslTr69ConfigRecord before = lib_->config();
    // The records by their own fields (--raw), each against its getter.
    RunResult r = tool({"--attach", "--json", "--raw"});
    ASSERT_EQ(r.status, 0) << r.err;
    DslTr69ConfigRecord after = lib_->config();
    auto doc = parse_or_fail(r.out);
    ASSERT_TRUE(doc);
    yajl_val root = doc.get();
    // False shows that the tool read from the daemon. With a device of its own, the comparison
    // with this process's getters would mean nothing.
    EXPECT_EQ(to_text(member(member(root, "simulator"), "embedded")), "false");

    // Elapsed times run on between the readings; everything else is still.
    yajl_val cfg = member(root, "config");
    // The two elapsed times left out here are checked by range below; CurrentDayStart is left out
    // of both checks.
    expect_record(cfg, &before, dslrmgmt::config_fields(), {"CurrentDayStart", "TotalTime", "DslMgrUptime"});
    for (const char *name : {"TotalTime", "DslMgrUptime"}) {
        SCOPED_TRACE(name);
        long long v = YAJL_GET_INTEGER(member(cfg, name));
        const Field *f = dslrmgmt::find_field(dslrmgmt::config_fields(), name);
        // With a TotalTime of 100 before and 102 after, the tool may show 100, 101 or 102. A value
        // outside that range did not come from the same line.
        EXPECT_GE(v, dslrmgmt::field_number(reinterpret_cast<const uint8_t *>(&before), *f));
        EXPECT_LE(v, dslrmgmt::field_number(reinterpret_cast<const uint8_t *>(&after), *f));
    }

    struct Kind {
        const char *name;
        uint32_t type;
    };
    // Pairs the key under "stats" with the library's type constant, so a kind shown under another
    // kind's key fails on its counters.
    for (Kind k : {Kind{"total", DSL_STATS_TYPE_TOTAL}, Kind{"showtime", DSL_STATS_TYPE_SHOWTIME},
                   Kind{"currentday", DSL_STATS_TYPE_CURRENT_DAY}, Kind{"week", DSL_STATS_TYPE_WEEK}}) {
        SCOPED_TRACE(k.name);
        DslTr69StatsRecord s = lib_->stats(k.type);
        expect_record(member(member(root, "stats"), k.name), &s, dslrmgmt::stats_fields());
    }

    auto tp = lib_->test_params();
    expect_record(member(root, "testparams"), tp.get(), dslrmgmt::test_params_fields());

    auto week = lib_->week();
    // The expected sums are formed from the 168 hours that the getter returns, so the tool's seven
    // days are checked against hourly data and not against a day record of the library.
    std::vector<dslrmgmt::DaySums> days = dslrmgmt::week_by_day(*week);
    yajl_val jdays = member(member(root, "weekstats"), "days");
    ASSERT_TRUE(jdays && YAJL_IS_ARRAY(jdays));
    ASSERT_EQ(jdays->u.array.len, 7u);
    // A stats record is treated as a row of four-byte counters, so offset / 4 is the counter's
    // index: a field at offset 8 is slot[2]. A field of another width in the table would break
    // this indexing.
    for (unsigned d = 0; d < 7; ++d)
        for (const Field &f : dslrmgmt::stats_fields())
            EXPECT_EQ(YAJL_GET_INTEGER(member(jdays->u.array.values[d], f.name)),
                      static_cast<long long>(days[d].slot[f.offset / 4]))
                << d << " " << f.name;

    // Without --send no channel is opened, so the expected outcome is a document that was built
    // and a code that says it went nowhere.
    yajl_val kpi = member(root, "kpi");
    EXPECT_EQ(to_text(member(kpi, "code")), "64");  // built, and not sent
    EXPECT_EQ(to_text(member(kpi, "reason")), "no KPI channel is open, so the document was built and not sent");
    EXPECT_EQ(to_text(member(kpi, "built")), "true");
    EXPECT_EQ(to_text(member(kpi, "sent")), "false");
    // Compares whole texts, which works because the line is frozen: on a moving line the two
    // documents could differ in a counter.
    EXPECT_EQ(to_text(member(kpi, "text")), lib_->kpi_document());
}

TEST_F(CliTest, EachSubcommandGivesItsRecordForThePortAsked) {
    // Port 1 gets another profile than port 0. A tool that ignored --port would show port 0's line
    // and fail, for example, on the ADSL_2plus below.
    start_daemon({"--port1-profile", "adsl2plus-a"});
    attach_library();
    RunResult r = tool({"--attach", "--json", "--raw", "--port", "1", "config"});
    ASSERT_EQ(r.status, 0) << r.err;
    DslTr69ConfigRecord c = lib_->config(1);
    // The parsed tree is a temporary that lives until the end of this statement. That covers the
    // call, but a yajl_val kept from it would dangle on the next line.
    expect_record(parse_or_fail(r.out).get(), &c, dslrmgmt::config_fields(), {"CurrentDayStart", "TotalTime", "DslMgrUptime"});

    r = tool({"--attach", "--json", "--raw", "--port", "1", "stats", "showtime"});
    ASSERT_EQ(r.status, 0) << r.err;
    DslTr69StatsRecord s = lib_->stats(DSL_STATS_TYPE_SHOWTIME, 1);
    expect_record(parse_or_fail(r.out).get(), &s, dslrmgmt::stats_fields());

    r = tool({"--attach", "--json", "--raw", "weekstats"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto week = lib_->week();
    auto week_doc = parse_or_fail(r.out);
    yajl_val hours = member(week_doc.get(), "hours");
    ASSERT_TRUE(hours && YAJL_IS_ARRAY(hours));
    ASSERT_EQ(hours->u.array.len, 168u);
    // Samples the first hour, the last one, and hour 25, which lies past the first 24 and so
    // catches an index that stays within one day.
    for (unsigned i : {0u, 25u, 167u}) expect_record(hours->u.array.values[i], &week->hours[i], dslrmgmt::stats_fields());

    // One field alone: its value, for scripts.
    r = tool({"--attach", "--port", "1", "config", "ModulationType"});
    EXPECT_EQ(r.out, "ADSL_2plus\n");
    r = tool({"--attach", "--raw", "testparams", "LATNds"});
    auto tp = lib_->test_params();
    EXPECT_EQ(r.out, std::string(tp->LATNds) + "\n");
}

TEST_F(CliTest, ANotificationBringsTheDocumentToTheReceiver) {
    start_daemon();
    tooltest::Child agent;
    // Started by hand and not through start_agent, because the test examines the first line
    // itself.
    ASSERT_TRUE(agent.start({tooltest::dslrmgmt_path(), "--runtime-dir", dir(), "--attach", "watch", "--interval", "0.2"}));
    std::string line;
    ASSERT_TRUE(agent.read_line(&line, 15000));
    // The line by the layer's rule: trained, in the standard the models serve.
    EXPECT_NE(line.find("port 0 G.993.2_Annex_B, profile 17a "), std::string::npos) << line;

    ASSERT_EQ(dslhost_set_runtime_dir(dir().c_str()), 0);
    // Opened before the notification, so the receiver is already there when the agent sends its
    // document.
    dslhost_receiver *receiver = dslhost_receiver_open("KPI");
    ASSERT_NE(receiver, nullptr);
    // The return value counts the clients reached. The agent is the one that is attached, so a 1
    // also shows that it is listening.
    EXPECT_EQ(dslhost_notify("KPI_PRE_INFORM_NOTIFY"), 1);
    std::vector<char> buf(8192);
    int n = dslhost_receiver_next(receiver, buf.data(), buf.size(), 15000);
    dslhost_receiver_close(receiver);
    // Checked before buf is read as text. The vector starts out zeroed, and the string below ends
    // at the first zero byte.
    ASSERT_GT(n, 0);
    std::string message(buf.data());
    // rfind with position 0 can match at the very start and nowhere else, so it tests for a prefix
    // without searching the rest. The same idiom is used throughout these tests. "DSL 1 " is six
    // characters long, so substr(6) below starts at the brace.
    ASSERT_EQ(message.rfind("DSL 1 {", 0), 0u) << message;
    auto doc = parse_or_fail(message.substr(6));
    ASSERT_TRUE(doc);
    EXPECT_EQ(to_text(member(doc.get(), "sv")), "gen/v1");
    yajl_val kpi = member(doc.get(), "kpi");
    EXPECT_EQ(to_text(member(kpi, "err")), "0");
    // Each of these arrays has one entry per day of the week, so seven.
    for (const char *key : {"crc_us", "crc_ds", "ses_us", "ses_ds", "es_us", "es_ds", "resync", "datarate_ds_min",
                            "datarate_us_min"}) {
        yajl_val a = member(kpi, key);
        ASSERT_TRUE(a && YAJL_IS_ARRAY(a)) << key;
        EXPECT_EQ(a->u.array.len, 7u) << key;
    }
    // The manager records what reached the receiver KPI.
    EXPECT_TRUE(eventually([&] { return read_file(dir() + "/kpi-messages.log").find(message) != std::string::npos; }));

    agent.signal(SIGTERM);
    std::string err;
    EXPECT_EQ(agent.wait(15000, &err), 0) << err;
}

// The manager's log holds one message per line, so the number of lines is the number of messages.
size_t message_count(const std::string &log) { return tooltest::lines(log).size(); }

TEST_F(CliTest, TheManagerNotifiesOnAPeriod) {
    start_daemon({"--kpi-period", "0.3"});
    tooltest::Child agent;
    start_agent(agent, "1");
    // Waiting for two messages and not one shows that the period repeats. At 0.3 seconds this
    // takes far less than the bound.
    EXPECT_TRUE(eventually([&] { return message_count(read_file(dir() + "/kpi-messages.log")) >= 2; }));
    for (const std::string &m : tooltest::lines(read_file(dir() + "/kpi-messages.log")))
        EXPECT_EQ(m.rfind("DSL 1 {\"sv\":\"gen/v1\"", 0), 0u) << m;
    agent.signal(SIGTERM);
    EXPECT_EQ(agent.wait(15000), 0);
}

TEST_F(CliTest, TheManagerNotifiesOnRequest) {
    start_daemon();
    tooltest::Child agent;
    start_agent(agent, "1");
    RunResult r = tooltest::run({tooltest::dslmgr_sim_path(), "--runtime-dir", dir(), "notify"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "KPI_PRE_INFORM_NOTIFY sent to 1 client(s)\n");
    // Waiting for the first message before the signal is sent keeps the two requests apart: the
    // count of 1 belongs to the notify command, the step to 2 to SIGUSR1.
    EXPECT_TRUE(eventually([&] { return message_count(read_file(dir() + "/kpi-messages.log")) == 1; }));
    kill(daemon_pid_, SIGUSR1);
    EXPECT_TRUE(eventually([&] { return message_count(read_file(dir() + "/kpi-messages.log")) == 2; }));
    agent.signal(SIGTERM);
    EXPECT_EQ(agent.wait(15000), 0);
    // Without a manager the request has nowhere to go.
    EXPECT_EQ(stop_daemon(), 0);
    r = tooltest::run({tooltest::dslmgr_sim_path(), "--runtime-dir", dir(), "notify"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(tooltest::lines(r.err).size(), 1u) << r.err;
}

// The week views mark today's day slot and count the days back from it as
// the KPI document does: day k of a KPI array is the slot k days back.
TEST_F(CliTest, TheWeekViewsAndTheKpiDaysLineUp) {
    start_daemon();
    RunResult week = tool({"--attach", "--json", "--raw", "weekstats"});
    ASSERT_EQ(week.status, 0) << week.err;
    RunResult kpi = tool({"--attach", "--json", "kpi"});
    ASSERT_EQ(kpi.status, 0) << kpi.err;
    auto wdoc = parse_or_fail(week.out);
    auto kdoc = parse_or_fail(kpi.out);
    ASSERT_TRUE(wdoc && kdoc);
    // The slot that stands for today depends on when the test runs, so it is read from the output
    // and the expectations below are computed from it.
    const long long today = YAJL_GET_INTEGER(member(wdoc.get(), "today_slot"));
    yajl_val days = member(wdoc.get(), "days");
    ASSERT_TRUE(days && YAJL_IS_ARRAY(days) && days->u.array.len == 7);
    yajl_val arrays = member(member(kdoc.get(), "document"), "kpi");
    for (const char *counter : {"crc_us", "crc_ds", "es_ds", "resync"}) {
        SCOPED_TRACE(counter);
        yajl_val by_day = member(arrays, counter);
        ASSERT_TRUE(by_day && YAJL_IS_ARRAY(by_day) && by_day->u.array.len == 7);
        for (size_t slot = 0; slot < 7; ++slot) {
            yajl_val d = days->u.array.values[slot];
            const long long back = YAJL_GET_INTEGER(member(d, "days_back"));
            // Adding 7 keeps the difference from going negative before the remainder is taken.
            // With today in slot 2, slot 2 gives 0, slot 1 gives 1, and slot 5 gives (2 - 5 + 7) %
            // 7 = 4 days back.
            EXPECT_EQ(back, (today - static_cast<long long>(slot) + 7) % 7) << slot;
            // The two documents order the days differently: the week view by slot, the KPI array
            // by distance from today. The days_back value of a slot is therefore the index into
            // the KPI array.
            EXPECT_EQ(YAJL_GET_INTEGER(member(d, counter)), YAJL_GET_INTEGER(by_day->u.array.values[back])) << slot;
        }
    }
    // In text: the slot marked today, and the KPI view's days by their slots.
    RunResult text = tool({"--attach", "weekstats"});
    // The row begins with the slot number, so this ties the mark to the right slot; the count of
    // one then rules out a second marked row.
    const std::string row = "\n  " + std::to_string(today) + "            today ";
    EXPECT_NE(text.out.find(row), std::string::npos) << text.out;
    EXPECT_EQ(count_of(text.out, " today "), 1u) << text.out;
    text = tool({"--attach", "kpi"});
    std::string slots;
    // Runs the mapping the other way, from days back to slot. With today in slot 2 the list is 2,
    // 1, 0, 6, 5, 4, 3.
    for (long long back = 0; back < 7; ++back) slots += (back ? ", " : "") + std::to_string((today - back + 7) % 7);
    EXPECT_NE(text.out.find("today, 1 back, 2 back, 3 back, 4 back, 5 back, 6 back (weekstats day slots " + slots + ")"),
              std::string::npos)
        << text.out;
}

// A port that runs G.fast is Device.FAST.Line in TR-181, as the layer
// serves it: the record views head and label it so, and their values are
// the layer's.
TEST_F(CliTest, TheRecordViewsShowAGfastLineAsTheLayerServesIt) {
    // Only port 1 runs G.fast. Port 0 keeps the default profile and serves as the DSL line for
    // comparison further down.
    start_daemon({"--port1-profile", "gfast-106a"});
    attach_library();
    DslRemoteMgmtParamsWorkspace ws;
    ASSERT_EQ(dsl_remote_mgmt_params_init(&ws, nullptr), DSL_REMOTE_MGMT_PARAMS_OK);
    // Asks the parameter library directly from this process, so the tool's output is compared with
    // the layer's answer and not with a value fixed in the test. The lambda borrows ws, which must
    // outlive its calls.
    auto layer = [&](const std::string &path) {
        char buf[256];
        size_t needed = 0;
        EXPECT_EQ(dsl_remote_mgmt_params_get(&ws, path.data(), path.size(), buf, sizeof buf, &needed), 0) << path;
        return std::string(buf);
    };
    RunResult r = tool({"--attach", "--port", "1", "--model", "tr181", "config"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Instances count from 1 and ports from 0, so port 1 is Line.2. The head must be the very
    // first line of the output.
    EXPECT_EQ(r.out.rfind("Device.FAST.Line.2 (port 1)\n", 0), 0u) << r.out;
    // A G.fast line is one object here, so a Channel label would mean that the view used the DSL
    // layout.
    EXPECT_EQ(r.out.find("Channel."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  Line.DownstreamNoiseMargin "), std::string::npos) << r.out;
    r = tool({"--attach", "--port", "1", "--model", "tr181", "config", "DownstreamNoiseMargin"});
    EXPECT_EQ(r.out, layer("Device.FAST.Line.2.DownstreamNoiseMargin") + "\n") << r.err;
    r = tool({"--attach", "--port", "1", "--model", "tr181", "stats", "total"});
    EXPECT_EQ(r.out.rfind("Device.FAST.Line.2.Stats.Total (port 1)\n", 0), 0u) << r.out;
    // The counters, trainings and far end its model lacks, by their vendor
    // names and with the layer's values, in the views and in watch.
    auto cell = [](const std::string &view, const std::string &label) {
        const size_t at = view.find("\n  " + label + " ");
        if (at == std::string::npos) return std::string("(no " + label + ")");
        const size_t from = view.find_first_not_of(' ', at + 3 + label.size());
        return view.substr(from, view.find('\n', from) - from);
    };
    // The pieces are joined by the compiler, so the vendor macro has to be a string literal.
    const std::string x = "X_" DSL_TEST_PARAMS_VENDOR "_";
    // Read once and then compared with three outputs: the stats view, the script form and the
    // watch line.
    const std::string crc = layer("Device.FAST.Line.2.Stats.Total." + x + "XTURCRCErrors");
    EXPECT_EQ(cell(r.out, "Line." + x + "XTURCRCErrors"), crc) << r.out;
    EXPECT_EQ(cell(r.out, "Line." + x + "XTUCFECErrors"), layer("Device.FAST.Line.2.Stats.Total." + x + "XTUCFECErrors"));
    // The script form takes a G.fast line's own names too, and refuses them
    // on a DSL line.
    r = tool({"--attach", "--port", "1", "--model", "tr181", "stats", "total", x + "XTURCRCErrors"});
    EXPECT_EQ(r.out, crc + "\n") << r.err;
    r = tool({"--attach", "--port", "1", "--model", "tr181", "config", x + "XTUCVendor"});
    EXPECT_EQ(r.out, layer("Device.FAST.Line.2." + x + "XTUCVendor") + "\n") << r.err;
    // The same name on port 0, which runs VDSL, is a usage error: the accepted names depend on the
    // line's technology and not just on the model chosen.
    r = tool({"--attach", "--port", "0", "--model", "tr181", "stats", "total", x + "XTURCRCErrors"});
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.err.find("unknown field"), std::string::npos) << r.err;
    r = tool({"--attach", "--port", "1", "--model", "tr181", "config"});
    for (const char *name : {"XTUCVendor", "XTUCSerial", "Trainings"})
        EXPECT_EQ(cell(r.out, "Line." + x + name), layer("Device.FAST.Line.2." + x + name)) << r.out;
    r = tool({"--attach", "--port", "1", "--model", "tr181", "watch", "--count", "1"});
    // The space after the value makes the match cover the whole number: a counter of 12 would not
    // be found in a line that shows 123.
    EXPECT_NE(r.out.find(" Line." + x + "XTURCRCErrors " + crc + " "), std::string::npos) << r.out;
    // A DSL line beside it keeps its two objects; TR-098 has one for both.
    r = tool({"--attach", "--model", "tr181", "config"});
    EXPECT_EQ(r.out.rfind("Device.DSL.Line.1 and Device.DSL.Channel.1 (port 0)\n", 0), 0u) << r.out;
    r = tool({"--attach", "--port", "1", "config"});
    // Under TR-098 the G.fast port gets the usual interface object, with instance 2 for port 1.
    EXPECT_EQ(r.out.rfind("InternetGatewayDevice.WANDevice.2.WANDSLInterfaceConfig (port 1)\n", 0), 0u) << r.out;
}

TEST_F(CliTest, KpiSendGoesThroughTheChannelToTheManager) {
    start_daemon();
    RunResult r = tool({"--attach", "--json", "kpi", "--send"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto doc = parse_or_fail(r.out);
    EXPECT_EQ(to_text(member(doc.get(), "code")), "0");
    EXPECT_EQ(to_text(member(doc.get(), "sent")), "true");
    std::string sent = "DSL 1 " + to_text(member(doc.get(), "text"));
    // Equality with the whole file, not a search, so one command leaves exactly one message in the
    // log.
    EXPECT_TRUE(eventually([&] { return read_file(dir() + "/kpi-messages.log") == sent + "\n"; }));
}

TEST_F(CliTest, KpiSendReachesTheInProcessManagerToo) {
    RunResult r = tool({"--json", "kpi", "--send"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto doc = parse_or_fail(r.out);
    // With no daemon the output itself carries what the in-process manager received. It must be
    // the document with the same "DSL 1 " prefix that the daemon's log holds.
    EXPECT_EQ(to_text(member(doc.get(), "delivered")), "DSL 1 " + to_text(member(doc.get(), "text")));
}

TEST_F(CliTest, KillingTheManagerMidRunEndsTheToolWithOneLineAndAnError) {
    start_daemon();
    tooltest::Child agent;
    ASSERT_TRUE(agent.start({tooltest::dslrmgmt_path(), "--runtime-dir", dir(), "--attach", "watch", "--interval", "0.2"}));
    std::string line;
    ASSERT_TRUE(agent.read_line(&line, 15000));
    // The second line shows that the agent is past its first reading and inside its loop, so the
    // kill below hits it in mid-run and not during start-up.
    ASSERT_TRUE(agent.read_line(&line, 15000));
    // SIGKILL leaves the manager no chance to tell its clients or tidy up, so the agent has to
    // find out by itself.
    ASSERT_EQ(kill(daemon_pid_, SIGKILL), 0);
    // Reaped here and then forgotten, so that TearDown does not signal a pid that no longer
    // belongs to the manager.
    tooltest::wait_pid(daemon_pid_, 15000);
    daemon_pid_ = -1;
    std::string err;
    // A longer bound than elsewhere, because the agent ends only after it has found that its
    // request gets no answer.
    int status = agent.wait(30000, &err);
    EXPECT_EQ(status, 3);
    std::vector<std::string> lines = tooltest::lines(err);
    ASSERT_EQ(lines.size(), 1u) << err;
    EXPECT_EQ(lines[0].rfind("dslrmgmt: ", 0), 0u);
    EXPECT_NE(lines[0].find("did not answer"), std::string::npos) << lines[0];
}

TEST_F(CliTest, AManagerTooSlowForTheRefreshIsNamedSlowNotStopped) {
    // Each answer comes after the library has stopped waiting for it. Every
    // command that reads records says so, and shows no data: a record read
    // by a getter, a layer request, and a names walk (which reads the
    // lines' config records).
    start_daemon({"--answer-delay-ms", "3000"});
    const std::vector<std::vector<std::string>> commands = {
        {"get", "Device.DSL.Line.1."}, {"names", "Device.DSL."}, {"config", "ModulationType"}};
    for (const std::vector<std::string> &command : commands) {
        SCOPED_TRACE(command[0]);
        std::vector<std::string> argv = {"--attach"};
        argv.insert(argv.end(), command.begin(), command.end());
        RunResult r = tool(argv);
        // The status is the same as for a manager that was killed, so the wording is what tells a
        // slow manager from a dead one. That is why the text is checked both for "slow" and for
        // the absence of "stopped".
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.out, "");
        std::vector<std::string> lines = tooltest::lines(r.err);
        ASSERT_EQ(lines.size(), 1u) << r.err;
        EXPECT_NE(lines[0].find("the DSL manager in " + dir() + " is slow"), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find("stopped"), std::string::npos) << lines[0];
    }
}

TEST_F(CliTest, SigtermStopsTheManagerAndRemovesWhatItMade) {
    start_daemon();
    // The question about the shared area is answered for the directory set in this process, so it
    // has to be set before the first check.
    ASSERT_EQ(dslhost_set_runtime_dir(dir().c_str()), 0);
    EXPECT_TRUE(dslhost_area_exists());
    EXPECT_TRUE(exists(dir() + "/bus.sock"));
    // The exit status is collected before the files are looked at, so the manager has finished its
    // clean-up by then.
    EXPECT_EQ(stop_daemon(), 0);
    EXPECT_FALSE(dslhost_area_exists());
    for (const char *f : {"/bus.sock", "/event.sock", "/dslmgr-sim.pid"}) EXPECT_FALSE(exists(dir() + f)) << f;
}

TEST_F(CliTest, ASecondManagerForTheSameDirectoryIsRefusedAndTheFirstServesOn) {
    start_daemon();
    RunResult second = tooltest::run({tooltest::dslmgr_sim_path(), "--runtime-dir", dir(), "--daemon", "--quiet"});
    EXPECT_EQ(second.status, 3);
    EXPECT_NE(second.err.find("another DSL manager already serves"), std::string::npos) << second.err;
    // A refused start must not have replaced the first manager's socket or shared area; a normal
    // answer shows that they still work.
    RunResult r = tool({"--attach", "config", "ModulationType"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "VDSL\n");
}

TEST_F(CliTest, IspChangesReachTheLineTheStoreAndTheNextStart) {
    start_daemon({"--profile", "adsl2plus-a"});
    attach_library();
    // The count before the change. The line may already have trained, so the test looks for one
    // more and not for a fixed number.
    uint32_t resyncs = lib_->stats(DSL_STATS_TYPE_TOTAL).resync;
    RunResult r = tool({"--attach", "--json", "isp", "set", "ds_margin_offset=30", "rfi_mode=0"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto doc = parse_or_fail(r.out);
    EXPECT_EQ(to_text(member(doc.get(), "result")), "0");
    EXPECT_EQ(to_text(member(member(doc.get(), "parameters"), "ds_margin_offset")), "30");

    DslIspParameters p;
    dsl_remote_mgmt_isp_get_parameters(&p);
    EXPECT_EQ(p.ds_margin_offset, 30u);
    EXPECT_EQ(p.rfi_mode, 0u);
    // The manager applies the driver configuration: the line retrains.
    EXPECT_TRUE(eventually([&] { return lib_->stats(DSL_STATS_TYPE_TOTAL).resync == resyncs + 1; }));
    // ... and keeps the store's calls and the configuration.
    std::string store_path = dir() + "/config-store.json";
    // The text searched for includes the space after the colon, so it depends on how the store is
    // laid out. It also makes sure that the file has its new content before it is parsed.
    ASSERT_TRUE(eventually([&] { return read_file(store_path).find("\"ds_margin_offset\": 30") != std::string::npos; }));
    auto store = parse_or_fail(read_file(store_path));
    yajl_val calls = member(store.get(), "calls");
    ASSERT_TRUE(calls && YAJL_IS_ARRAY(calls));
    ASSERT_EQ(calls->u.array.len, 2u);  // ds_margin_offset 0 -> 30, rfi_mode 1 -> 0
    // previous and next link the calls into a chain, 0 to 1 and then 1 to 2. They are not the
    // parameter values, which went from 0 to 30 and from 1 to 0.
    EXPECT_EQ(to_text(member(calls->u.array.values[0], "previous")), "0");
    EXPECT_EQ(to_text(member(calls->u.array.values[0], "next")), "1");
    EXPECT_EQ(to_text(member(calls->u.array.values[1], "previous")), "1");
    EXPECT_EQ(to_text(member(calls->u.array.values[1], "next")), "2");

    lib_.reset();
    EXPECT_EQ(stop_daemon(), 0);
    // The same directory as before, so the new manager finds the store that the first one left.
    // The isp get below then shows values that nobody has set since this start.
    start_daemon({"--profile", "adsl2plus-a"});
    r = tool({"--attach", "--json", "isp", "get"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto again = parse_or_fail(r.out);
    EXPECT_EQ(to_text(member(again.get(), "ds_margin_offset")), "30");
    EXPECT_EQ(to_text(member(again.get(), "rfi_mode")), "0");
}

// The parameter says whether the tool's output goes to a terminal (true) or a pipe (false).
class WaitNotice : public CliTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WaitNotice, ATerminalSeesTheWaitAndAPipeStaysQuiet) {
    const bool terminal = GetParam();
    // The delay has to sit between two limits: long enough for the notice to appear, short enough
    // for the command still to succeed. Compare the 3000 ms that make it fail in the test for a
    // slow manager.
    start_daemon({"--answer-delay-ms", "1000"});
    RunResult r = tool({"--attach", "config", "Value8"}, {.env = {}, .pty = terminal});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    bool shown = r.out.find("waiting for the DSL manager") != std::string::npos;
    EXPECT_EQ(shown, terminal) << r.out;
    // In a pipe the one line on stdout is the value, so a script that reads it gets nothing else,
    // and stderr stays empty as well.
    if (!terminal) {
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(tooltest::lines(r.out).size(), 1u) << r.out;
    }
}

// The generator names the two runs Terminal and Pipe, where gtest would otherwise number them 0
// and 1.
INSTANTIATE_TEST_SUITE_P(Output, WaitNotice, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &p) { return p.param ? "Terminal" : "Pipe"; });

TEST_F(CliTest, ErrorsAreOneLineOnStderrAndANonZeroStatus) {
    // The number cases mark the edges of what is accepted: 4294967296 is 2^32, one above the
    // largest unsigned word, and -2147483649 is one below the smallest signed one. Status 2 stands
    // for a command line that cannot be used, 3 for a simulator that does not answer. The last
    // case gets its 3 because this test starts no daemon.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char *says;
    } cases[] = {
        {{"frobnicate"}, 2, "unknown subcommand 'frobnicate'"},
        {{"config", "NoSuchField"}, 2, "unknown field 'NoSuchField'"},
        {{"stats", "total", "crc"}, 2, "unknown field 'crc'"},
        {{"stats", "hourly"}, 2, "hourly"},
        {{"isp", "set", "rfi_mode=12x"}, 2, "'12x' is not a 32-bit number"},
        {{"isp", "set", "rfi_mode=4294967296"}, 2, "is not a 32-bit number"},
        {{"isp", "set", "ds_inp=-2147483649"}, 2, "is not a 32-bit number"},
        {{"isp", "set", "bogus=1"}, 2, "unknown field 'bogus'"},
        {{"isp", "set", "rfi_mode"}, 2, "is not NAME=VALUE"},
        {{"isp", "set", "ds_inp=1", "rfi_mode=0", "ds_inp=2"}, 2, "ds_inp is given twice"},
        {{"isp", "set", "ds_inp=0x"}, 2, "'0x' is not a 32-bit number (ds_inp)"},
        {{"isp"}, 2, "isp needs a subcommand"},
        {{"stats"}, 2, "stats needs a kind"},
        {{"--port", "2"}, 2, "--port"},
        {{"--profile", "sdsl"}, 2, "unknown profile 'sdsl'"},
        {{"--attach"}, 3, "no DSL manager simulator answers"},
    };
    for (const Case &c : cases) {
        // Takes the first argument without a check, so a case needs at least one.
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        RunResult r = tool(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        std::vector<std::string> lines = tooltest::lines(r.err);
        ASSERT_EQ(lines.size(), 1u) << r.err;
        EXPECT_EQ(lines[0].rfind("dslrmgmt: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    }
}

TEST_F(CliTest, PlotWritesOneSvgFile) {
    std::string path = dir() + "/line.svg";
    RunResult r = tool({"--json", "plot", "-o", path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(to_text(member(parse_or_fail(r.out).get(), "file")), path);
    std::string svg = read_file(path);
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_NE(svg.find("<title>crc_us, day 0 (today): "), std::string::npos);
    EXPECT_NE(svg.find("captured 20"), std::string::npos);
    // The phrase would mean a chart drawn without data; the file could be well-formed and still
    // show nothing.
    EXPECT_EQ(svg.find("no valid values"), std::string::npos);
}

// The agent runs as its own user: the tool hands the library a log of its
// own, so Init never tries the device's log file.
TEST_F(CliTest, AUserWhoIsNotRootRunsItWithARuntimeDirectoryOfItsOwn) {
    // Stays empty when the test does not run as root. The program is then started directly, since
    // the current user already is an ordinary one.
    std::vector<std::string> prefix;
    std::string home = dir() + "/home";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    std::string program = tooltest::dslrmgmt_path();
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=", "HOME=" + home};
    // Root has to step down to another user to test anything here. setpriv changes the ids and
    // then runs the program, and without it the test is skipped and not failed.
    if (geteuid() == 0) {
        if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to run as nobody";
        prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
        // The directory was made by root, so the unprivileged user could not create its runtime
        // directory inside it without this change of owner.
        ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chmod(dir().c_str(), 0755), 0);  // so nobody reaches its own directory
        // The build tree may be out of the other user's reach (a clone in a
        // home directory of mode 0700): it runs a copy of the program and the
        // libraries it loads, from a directory it can reach.
        std::string bin = dir() + "/bin";
        ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
        // The libraries are copied under their sonames, because those are the names the loader
        // looks for in LD_LIBRARY_PATH. A copy under the build tree's file name would not be
        // found.
        struct Copy {
            const char *from;
            std::string to;
        } copies[] = {{DSLRMGMT_PATH, bin + "/dslrmgmt"},
                      {DSL_LIBRARY_PATH, bin + "/" DSL_LIBRARY_SONAME},
                      {DSL_HOST_PLATFORM_PATH, bin + "/" DSL_HOST_PLATFORM_SONAME},
                      {DSL_PARAMS_LIBRARY_PATH, bin + "/" DSL_PARAMS_LIBRARY_SONAME}};
        for (const Copy &c : copies) {
            std::string bytes;
            ASSERT_TRUE(dsltools::read_file(c.from, &bytes));
            ASSERT_TRUE(dsltools::write_file(c.to, bytes, nullptr));
            // Read and execute for everyone: the files belong to root, and the program runs as
            // another user.
            ASSERT_EQ(chmod(c.to.c_str(), 0755), 0);
        }
        program = bin + "/dslrmgmt";
        env.push_back("LD_LIBRARY_PATH=" + bin);
    }
    // The state of the device's log before the run. It may exist already on the machine, so the
    // test compares before and after and does not demand that it is absent.
    struct stat device_log {};
    bool had_device_log = stat("/var/log/dsl_libremotemgmt.txt", &device_log) == 0;
    std::string runtime = home + "/rt";
    // Names the runtime directory through the environment, as no --runtime-dir is passed. The
    // directory does not exist yet, so the tool has to create it.
    env.push_back("DSLSIM_DIR=" + runtime);
    std::vector<std::string> argv = prefix;
    argv.insert(argv.end(), {program, "--json"});
    RunResult r = tooltest::run(argv, {.env = env});
    ASSERT_EQ(r.status, 0) << r.err;
    auto doc = parse_or_fail(r.out);
    // Without --raw a config field is an object with its text under "value", unlike the plain
    // members that the raw comparisons above read.
    EXPECT_EQ(to_text(member(member(member(doc.get(), "config"), "ModulationType"), "value")), "VDSL");
    EXPECT_EQ(to_text(member(member(doc.get(), "kpi"), "built")), "true");
    struct stat log {};
    ASSERT_EQ(stat((runtime + "/dslrmgmt.log").c_str(), &log), 0);
    // The owner shows which user wrote the log: 65534 when the test stepped down from root,
    // otherwise the test's own user.
    EXPECT_EQ(log.st_uid, geteuid() == 0 ? 65534u : geteuid());
    struct stat now {};
    bool has_device_log = stat("/var/log/dsl_libremotemgmt.txt", &now) == 0;
    EXPECT_EQ(has_device_log, had_device_log);
    if (had_device_log && has_device_log) {
        // A run that appended to an existing device log would change its size, which the check for
        // existence alone would miss.
        EXPECT_EQ(now.st_size, device_log.st_size);
    }
}

}  // namespace

// ---- errors a user can act on ----------------------------------------------------------

namespace lifecycle {

// Signal 0 delivers nothing and only tests whether the pid can be signalled. A process that has
// ended but was not yet reaped still counts as alive.
bool alive(pid_t pid) { return kill(pid, 0) == 0; }

}  // namespace lifecycle

TEST_F(CliTest, AnUnusableRuntimeDirectorySaysWhichWhoseAndWhatIsRequired) {
    // Each case builds one kind of bad directory and lists the parts its message needs. The
    // lambdas capture nothing, which lets them convert to the plain function pointer, so
    // everything they use comes in through the path.
    struct Case {
        const char *name;
        void (*make)(const std::string &path);
        std::vector<std::string> says;
    } cases[] = {
        {"open to others", [](const std::string &p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); },
         {"has mode 0755", "it must be 0700, owner only (chmod 700 "}},
        {"a symbolic link",
         [](const std::string &p) {
             ASSERT_EQ(mkdir((p + "-real").c_str(), 0700), 0);
             ASSERT_EQ(symlink((p + "-real").c_str(), p.c_str()), 0);
         },
         {"is a symbolic link (to ", "-real)", "must be a real directory, owned by you, mode 0700"}},
        {"a file", [](const std::string &p) { ASSERT_TRUE(dsltools::write_file(p, "", nullptr)); }, {"is not a directory"}},
        {"another user's",
         [](const std::string &p) {
             ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
             if (geteuid() == 0) {
                 ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
             }
         },
         {"belongs to ", "(uid 65534), not to you", "use a directory of your own"}},
    };
    unsigned n = 0;
    for (const Case &c : cases) {
        // An unprivileged process cannot change a directory's owner, so without root this case
        // would leave a perfectly usable directory and the refusal would not come.
        if (std::string(c.name) == "another user's" && geteuid() != 0) continue;  // only root can give it away
        SCOPED_TRACE(c.name);
        // A fresh name for each case, so what one case leaves behind does not get in the way of
        // the next.
        std::string path = dir() + "/rt" + std::to_string(n++);
        c.make(path);
        // The tool, a starting manager and the stop command each have to refuse the directory with
        // the same status and one line, so the check cannot sit in just one of them.
        for (std::vector<std::string> argv :
             {std::vector<std::string>{tooltest::dslrmgmt_path(), "--runtime-dir", path, "config"},
              {tooltest::dslmgr_sim_path(), "--runtime-dir", path, "--daemon"},
              {tooltest::dslmgr_sim_path(), "--runtime-dir", path, "stop"}}) {
            SCOPED_TRACE(argv[0] + " " + argv.back());
            RunResult r = tooltest::run(argv);
            EXPECT_EQ(r.status, 4);
            std::vector<std::string> lines = tooltest::lines(r.err);
            ASSERT_EQ(lines.size(), 1u) << r.err;
            // The space after the path makes sure that the name in the message ends there and is
            // not the beginning of a longer one, such as the link's "-real" target.
            EXPECT_NE(lines[0].find("the runtime directory " + path + " "), std::string::npos) << lines[0];
            for (const std::string &s : c.says) EXPECT_NE(lines[0].find(s), std::string::npos) << lines[0];
        }
    }
}

TEST_F(CliTest, AttachAndTheCommandsForARunningSimulatorNeverCreateAMissingDirectory) {
    std::string missing = dir() + "/nothing-here";
    for (std::vector<std::string> argv :
         {std::vector<std::string>{tooltest::dslrmgmt_path(), "--runtime-dir", missing, "--attach", "config"},
          {tooltest::dslmgr_sim_path(), "--runtime-dir", missing, "stop"},
          {tooltest::dslmgr_sim_path(), "--runtime-dir", missing, "notify"}}) {
        SCOPED_TRACE(argv[0] + " " + argv.back());
        RunResult r = tooltest::run(argv);
        EXPECT_EQ(r.status, 3);
        EXPECT_NE(r.err.find("no DSL manager simulator runs in " + missing + ": the directory does not exist"),
                  std::string::npos)
            << r.err;
        // Checked after each command, so one that creates the directory is caught by name and does
        // not spoil the result of the next.
        EXPECT_FALSE(exists(missing));
    }
}

TEST_F(CliTest, WritesThatFailAreErrorsWithTheirReason) {
    // A plain file where the plot case expects a directory. No path below it can be created, not
    // even by root, whom a permission bit would not stop.
    ASSERT_TRUE(dsltools::write_file(dir() + "/a-file", "", nullptr));
    // /dev/full can be opened but fails each write with "No space left on device", so the errors
    // come from writing and not from opening. The last case runs the manager in the foreground,
    // where it would go on serving; the command returns because the failed write ends it.
    struct Case {
        std::vector<std::string> argv;
        bool stdout_full;
        const char *says;
    } cases[] = {
        {{tooltest::dslrmgmt_path(), "--runtime-dir", dir(), "--log", "/dev/full", "config"}, false,
         "dslrmgmt: cannot write the log /dev/full: No space left on device"},
        {{tooltest::dslrmgmt_path(), "--runtime-dir", dir(), "config"}, true,
         "dslrmgmt: cannot write the output: No space left on device"},
        {{tooltest::dslrmgmt_path(), "--runtime-dir", dir(), "plot", "-o", dir() + "/a-file/line.svg"}, false,
         "dslrmgmt: cannot write "},
        {{tooltest::dslmgr_sim_path(), "--runtime-dir", dir(), "--daemon", "--log-file", "/dev/full"}, false,
         "dslmgr-sim: cannot write the log /dev/full: No space left on device"},
        {{tooltest::dslmgr_sim_path(), "--runtime-dir", dir(), "--time-scale", "0"}, true,
         "dslmgr-sim: cannot write the output: No space left on device"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argv[0] + " " + c.argv.back());
        std::vector<std::string> argv = c.argv;
        // Sends the program's own stdout to /dev/full. The last "sh" becomes $0, so "$@" is
        // exactly the original command, and exec replaces the shell, so the status that comes back
        // is the program's.
        if (c.stdout_full) argv.insert(argv.begin(), {"/bin/sh", "-c", "exec \"$@\" >/dev/full", "sh"});
        RunResult r = tooltest::run(argv);
        EXPECT_EQ(r.status, 4);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // A start that failed must not leave a pid file, since a later stop would take it for a
        // running simulator.
        EXPECT_FALSE(exists(dir() + "/dslmgr-sim.pid"));
    }
    EXPECT_FALSE(exists(dir() + "/a-file/line.svg"));
}

TEST_F(CliTest, InProcessDeviceOptionsAreRefusedWhereASimulatorServes) {
    start_daemon();
    // These options would have no effect on a line that another process serves, so they are
    // refused with status 2 and not ignored. The second case gives two of them, and the message
    // must name both.
    struct Case {
        std::vector<std::string> args;
        const char *says;
    } cases[] = {
        {{"--profile", "adsl2plus-a", "config"}, "--profile shapes the in-process device, but a dslmgr-sim already serves"},
        {{"--loop-length", "900", "--time-scale", "5", "config"}, "--loop-length and --time-scale shape the in-process device"},
        {{"--attach", "--time-scale", "5", "config"}, "--time-scale shapes the in-process device, which --attach never starts"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0]);
        RunResult r = tool(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // The line stays the simulator's.
    EXPECT_EQ(tool({"--attach", "config", "ModulationType"}).out, "VDSL\n");
}

// ---- the simulator's lifecycle ------------------------------------------------------------

TEST_F(CliTest, StopStopsTheSimulatorOfItsDirectory) {
    start_daemon();
    RunResult r = tooltest::run({tooltest::dslmgr_sim_path(), "--runtime-dir", dir(), "stop"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("stopped the simulator serving " + dir()), std::string::npos) << r.out;
    // The stop command ended the manager, but this process is its parent as subreaper and still
    // has to collect it. The status of 0 shows an orderly exit.
    EXPECT_EQ(tooltest::wait_pid(daemon_pid_, 15000), 0);
    daemon_pid_ = -1;
    EXPECT_FALSE(exists(dir() + "/dslmgr-sim.pid"));
    EXPECT_FALSE(exists(dir() + "/bus.sock"));
}

TEST_F(CliTest, StopRemovesTheStalePidFileOfAKilledSimulatorAndSaysSo) {
    start_daemon();
    ASSERT_EQ(kill(daemon_pid_, SIGKILL), 0);
    // Reaped before stop is called, so the pid in the file belongs to no process, not even one
    // that has ended and waits to be collected.
    tooltest::wait_pid(daemon_pid_, 15000);
    daemon_pid_ = -1;
    ASSERT_TRUE(exists(dir() + "/dslmgr-sim.pid"));
    RunResult r = tooltest::run({tooltest::dslmgr_sim_path(), "--runtime-dir", dir(), "stop"});
    // Status 3 although the file was removed: there was no simulator to stop, and the message
    // reports the clean-up as well.
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("removed the stale pid file " + dir() + "/dslmgr-sim.pid"), std::string::npos) << r.err;
    EXPECT_FALSE(exists(dir() + "/dslmgr-sim.pid"));
    // The directory serves again.
    start_daemon();
}

TEST_F(CliTest, StopRefusesAPidFileThatNamesAnotherProcessOrAnotherSimulator) {
    const std::string pid_file = dir() + "/dslmgr-sim.pid";
    // Another process.
    tooltest::Child other;
    ASSERT_TRUE(other.start({"/bin/sleep", "60"}));
    // Forged in the form of a real pid file, with this directory in it, so the process behind the
    // pid is what gives it away.
    ASSERT_TRUE(dsltools::write_file(pid_file, std::to_string(other.pid()) + "\nruntime_dir " + dir() + "\n", nullptr));
    RunResult r = tooltest::run({tooltest::dslmgr_sim_path(), "--runtime-dir", dir(), "stop"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("names process " + std::to_string(other.pid()) + " (sleep), which is not a dslmgr-sim: not stopped"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(lifecycle::alive(other.pid()));
    EXPECT_TRUE(exists(pid_file));

    // Another simulator: the one of a second directory, named in this one's pid file.
    start_daemon();
    tooltest::TempRuntimeDir second;
    RunResult started = tooltest::run({tooltest::dslmgr_sim_path(), "--runtime-dir", second.path(), "--daemon", "--quiet"});
    ASSERT_EQ(started.status, 0) << started.err;
    std::string theirs = read_file(second.path() + "/dslmgr-sim.pid");
    // stol stops at the line break after the number, so the runtime_dir line does not disturb it.
    pid_t their_pid = static_cast<pid_t>(std::stol(theirs));
    // Two forgeries: the second simulator's file as it stands, which names its own directory, and
    // its pid joined with this directory's name. The second one shows that the file's claim is not
    // enough; the process itself has to serve this directory.
    for (const std::string &forged : {theirs, std::to_string(their_pid) + "\nruntime_dir " + dir() + "\n"}) {
        ASSERT_TRUE(dsltools::write_file(pid_file, forged, nullptr));
        r = tooltest::run({tooltest::dslmgr_sim_path(), "--runtime-dir", dir(), "stop"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("names the dslmgr-sim process " + std::to_string(their_pid)), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("not the one serving " + dir() + ": not stopped"), std::string::npos) << r.err;
        EXPECT_TRUE(lifecycle::alive(their_pid));
        // Neither simulator may be hit: not the one the file names, and not the one that really
        // serves here.
        EXPECT_TRUE(lifecycle::alive(daemon_pid_));
    }
    // The fixture knows nothing of this second manager, so the test has to end it. The first is
    // still stopped in TearDown, which uses the remembered pid and not the forged file.
    kill(their_pid, SIGTERM);
    EXPECT_EQ(tooltest::wait_pid(their_pid, 15000), 0);
}

TEST_F(CliTest, AFailedBackgroundStartLeavesNoLogAndNoPidFile) {
    // A store that is not JSON.
    ASSERT_TRUE(dsltools::write_file(dir() + "/config-store.json", "{not json", nullptr));
    RunResult r = tooltest::run({tooltest::dslmgr_sim_path(), "--runtime-dir", dir(), "--daemon"});
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("config-store.json is not JSON"), std::string::npos) << r.err;
    EXPECT_FALSE(exists(dir() + "/dslmgr-sim.log"));
    EXPECT_FALSE(exists(dir() + "/dslmgr-sim.pid"));
    // The broken store has to go, or the start below would fail for the same reason.
    unlink((dir() + "/config-store.json").c_str());

    // Another simulator serves: its files stay as they are.
    start_daemon();
    std::string pid_before = read_file(dir() + "/dslmgr-sim.pid");
    std::string log_before = read_file(dir() + "/dslmgr-sim.log");
    r = tooltest::run({tooltest::dslmgr_sim_path(), "--runtime-dir", dir(), "--daemon"});
    EXPECT_EQ(r.status, 3);
    // Comparing the contents catches a refused start that rewrote the pid file or emptied or
    // extended the log before it noticed the other manager.
    EXPECT_EQ(read_file(dir() + "/dslmgr-sim.pid"), pid_before);
    EXPECT_EQ(read_file(dir() + "/dslmgr-sim.log"), log_before);
}

// Every file the simulator and the tool keep in the runtime directory is
// named where the README lists them.
TEST_F(CliTest, TheReadmeListsEveryFileOfTheRuntimeDirectory) {
    std::string readme;
    ASSERT_TRUE(dsltools::read_file(DSL_SOURCE_DIR "/README.md", &readme));
    size_t at = readme.find("Files in the runtime directory");
    ASSERT_NE(at, std::string::npos);
    // The list ends at the first blank line after its heading, so a blank line inside it would cut
    // off the names that follow. Without any blank line the rest of the file is taken.
    std::string listed = readme.substr(at, readme.find("\n\n", at) - at);

    start_daemon();
    tooltest::Child agent;
    // The steps from here to the isp set make the files appear that exist only after some use: the
    // agent's log, the message log and the store.
    start_agent(agent, "0.2");
    RunResult r = tooltest::run({tooltest::dslmgr_sim_path(), "--runtime-dir", dir(), "notify"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(tool({"--attach", "isp", "set", "rfi_mode=0"}).status, 0);
    // Both files are written by the manager on its own time, so the directory is read only once
    // they are there.
    EXPECT_TRUE(eventually([&] { return exists(dir() + "/config-store.json") && exists(dir() + "/kpi-messages.log"); }));
    agent.signal(SIGTERM);
    EXPECT_EQ(agent.wait(15000), 0);

    // Read while the manager still runs, because its sockets and pid file disappear when it stops.
    DIR *d = opendir(dir().c_str());
    ASSERT_NE(d, nullptr);
    unsigned seen = 0;
    while (struct dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        ++seen;
        // The backquotes around the name make it match as a whole, so a name that is just part of
        // a longer one does not count as listed.
        EXPECT_NE(listed.find("`" + name + "`"), std::string::npos) << name << " is not in the README's list";
    }
    closedir(d);
    // Guards the loop itself: in a nearly empty directory each name could be listed and the test
    // would have shown little.
    EXPECT_GE(seen, 8u);
}

// ---- ISP parameters --------------------------------------------------------------------------

TEST_F(CliTest, IspSetShowsEachFieldBeforeAndAfterAndWritesNothingWhenNothingChanges) {
    start_daemon();
    attach_library();
    // The number of driver configurations applied so far. The checks below look at the difference,
    // so what the start itself applied does not matter.
    unsigned applies = dslhost_driver_applies();
    // Three ways to write a number: negative, hexadecimal, and with leading zeros, which stay
    // decimal. 002 is the 2 already in force, so this field is reported as unchanged beside two
    // that change.
    RunResult r = tool({"--attach", "isp", "set", "ds_margin_offset=-5", "rfi_mode=0x0", "ds_inp=002"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("so the line retrains"), std::string::npos) << r.out;
    // The field is an unsigned word, so -5 is stored as 2^32 - 5 = 4294967291, and both readings
    // are shown.
    EXPECT_NE(r.out.find("  ds_margin_offset  0 (0) -> 4294967291 (-5)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  rfi_mode          1 (1) -> 0 (0)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  ds_inp            2 (2) (unchanged)\n"), std::string::npos) << r.out;
    // One more for the whole command, not one for each of the two changed fields.
    EXPECT_EQ(dslhost_driver_applies(), applies + 1);
    DslIspParameters p;
    dsl_remote_mgmt_isp_get_parameters(&p);
    EXPECT_EQ(p.ds_margin_offset, 0xFFFFFFFBu);

    // The same values again, and ctl_bits without the bits the library always
    // sets: nothing to write, no driver configuration applied.
    for (std::vector<std::string> args : {std::vector<std::string>{"--attach", "isp", "set", "ds_margin_offset=4294967291", "rfi_mode=00"},
                                          {"--attach", "--json", "isp", "set", "ctl_bits=0"}}) {
        SCOPED_TRACE(args.back());
        r = tool(args);
        ASSERT_EQ(r.status, 0) << r.err;
        if (args[1] == "--json") {
            auto doc = parse_or_fail(r.out);
            EXPECT_EQ(to_text(member(doc.get(), "json_version")), "1");
            EXPECT_EQ(to_text(member(doc.get(), "changed")), "false");
            // Nothing was written, so there is no result of a write to report; a 0 here would
            // claim a write that succeeded.
            EXPECT_EQ(to_text(member(doc.get(), "result")), "null");
            yajl_val f = member(doc.get(), "fields");
            ASSERT_TRUE(f && YAJL_IS_ARRAY(f) && f->u.array.len == 1);
            // The value asked for was 0, but old and new are both the stored word, so the forced
            // bits do not look like a change.
            EXPECT_EQ(to_text(member(f->u.array.values[0], "old")), to_text(member(f->u.array.values[0], "new")));
        } else {
            EXPECT_NE(r.out.find("unchanged: each value given is the one in force"), std::string::npos) << r.out;
        }
    }
    EXPECT_EQ(dslhost_driver_applies(), applies + 1);

    // ctl_bits=0 is stored as the forced bits, which are in force: unchanged,
    // and said to be so because of those bits, not because 0 is in force.
    r = tool({"--attach", "isp", "set", "ctl_bits=0", "rfi_mode=0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("unchanged: each value given is the one in force"), std::string::npos) << r.out;
    // 0x3000 is 8192 + 4096 = 12288, the decimal value that the field's own line shows.
    EXPECT_NE(r.out.find("unchanged: the library always sets the bits 0x3000 of ctl_bits"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  ctl_bits  12288 (0x00003000) (unchanged: 0 (0x00000000) is stored as this)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  rfi_mode  0 (0) (unchanged)\n"), std::string::npos) << r.out;
    EXPECT_EQ(dslhost_driver_applies(), applies + 1);
}

TEST_F(CliTest, IspSetWithoutASimulatorRefusesAChangeTheDeviceWouldNotKeep) {
    // There is no daemon, so the change would go to an in-process device that ends with the
    // command. The tool refuses with status 3 and does not report a change that would be lost at
    // once.
    RunResult r = tool({"isp", "set", "ds_inp=5"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(tooltest::lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find("start one with 'dslmgr-sim --runtime-dir " + dir() + " --daemon'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
    // A value already in force writes nothing and loses nothing: shown as usual.
    r = tool({"isp", "set", "ds_inp=2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("unchanged"), std::string::npos) << r.out;
    // With a simulator the same change is made.
    start_daemon();
    r = tool({"--attach", "isp", "set", "ds_inp=5"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("  ds_inp  2 (2) -> 5 (5)\n"), std::string::npos) << r.out;
}

TEST_F(CliTest, IspGetSaysWhatEachValueMeans) {
    start_daemon();
    ASSERT_EQ(tool({"--attach", "isp", "set", "ds_margin_offset=30", "rfi_mode=0", "ds_inp=4"}).status, 0);
    RunResult r = tool({"--attach", "isp", "get"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The margin offset counts tenths of a decibel, so 30 reads as +3.0 dB. us_noise_bits is shown
    // as a bare number, and ctl_bits with its hexadecimal form.
    for (const char *line : {"  ds_margin_offset  30 (+3.0 dB on the downstream target noise margin)\n",
                             "  ds_inp            4 (downstream impulse-noise protection of 4 symbols)\n",
                             "  rfi_mode          0 (RFI notching off)\n", "  us_noise_bits     0\n",
                             "  ctl_bits          12288 (0x00003000)\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    // A negative offset is the word's two's complement.
    ASSERT_EQ(tool({"--attach", "isp", "set", "ds_margin_offset=-15"}).status, 0);
    EXPECT_NE(tool({"--attach", "isp", "get"}).out.find(" 4294967281 (-1.5 dB on the downstream target"),
              std::string::npos);
}

// A device whose configuration block is gone: isp get and isp set show no
// values (none was read) and end as for a device that is gone, and a set
// writes nothing.
TEST_F(CliTest, IspWithoutTheConfigurationBlockSaysItIsGoneAndShowsNoValues) {
    RunOptions o;
    // The shim goes into the environment of the tool's runs and nowhere else. The daemon and this
    // process keep a normal configuration block, so the count of applies can still be read at the
    // end.
    o.env = {std::string("LD_PRELOAD=") + NO_CONFIG_BLOCK_SHIM};
    // A sanitizer's runtime stays usable behind the preloaded shim.
    const char *asan = std::getenv("ASAN_OPTIONS");
    // AddressSanitizer refuses to start when another library is loaded ahead of its runtime, and
    // this option turns that check off. It is added after the options already set, so those stay
    // in force.
    o.env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0");
    start_daemon();
    const unsigned applies = dslhost_driver_applies();
    for (std::vector<std::string> args : {std::vector<std::string>{"--attach", "isp", "get"},
                                          {"--attach", "--json", "isp", "get"},
                                          {"--attach", "isp", "set", "ds_inp=5"}}) {
        SCOPED_TRACE(args.back());
        RunResult r = tool(args, o);
        EXPECT_EQ(r.status, 3) << r.out << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("has no configuration block"), std::string::npos) << r.err;
    }
    // The last command was a set. An unchanged count shows that it stopped before it reached the
    // driver.
    EXPECT_EQ(dslhost_driver_applies(), applies) << "nothing was written";
}

TEST_F(CliTest, IspSetHelpListsTheNamesTheNumbersAndTheRetrain) {
    RunResult r = tool({"isp", "set", "--help"});
    EXPECT_EQ(r.status, 0);
    for (const char *s : {"ds_margin_offset", "ds_inp", "rfi_mode", "us_noise_bits", "ctl_bits", "leading zeros are decimal",
                          "two's complement", "0x hexadecimal", "the line retrains"})
        EXPECT_NE(r.out.find(s), std::string::npos) << s;
}

// ---- JSON output ------------------------------------------------------------------------------

TEST_F(CliTest, EveryJsonOutputBeginsWithTheVersionOfItsShape) {
    std::string svg = dir() + "/line.svg";
    // No daemon runs, so each command works on its own in-process device. The isp set passes there
    // because ds_inp=2 is already in force; another value would be refused without a simulator.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--json"}, {"--json", "config"}, {"--json", "stats", "total"}, {"--json", "weekstats"},
          {"--json", "testparams", "LATNds"}, {"--json", "kpi"}, {"--json", "isp", "get"}, {"--json", "isp", "set", "ds_inp=2"},
          {"--json", "plot", "-o", svg}, {"--json", "watch", "--count", "2", "--interval", "0.05"}}) {
        SCOPED_TRACE(args.back());
        RunResult r = tool(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // watch prints one document per line and each must carry the version. For the other
        // commands the whole output is one document, which may span several lines.
        bool lines = args.size() > 1 && args[1] == "watch";
        std::vector<std::string> docs = lines ? tooltest::lines(r.out) : std::vector<std::string>{r.out};
        for (const std::string &text : docs) {
            auto doc = parse_or_fail(text);
            ASSERT_TRUE(doc && YAJL_IS_OBJECT(doc.get()) && doc->u.object.len > 0);
            // yajl keeps an object's members in the order of the text, so keys[0] is the member
            // that was written first.
            EXPECT_STREQ(doc->u.object.keys[0], "json_version");
            EXPECT_EQ(to_text(doc->u.object.values[0]), "1");
        }
    }
}

// ---- watch ----------------------------------------------------------------------------------

// 2024-05-01T14:03:27+02:00: digits where the pattern has 9, the rest as it is.
bool iso8601_with_zone(const std::string &s) {
    const std::string pattern = "9999-99-99T99:99:99+99:99";
    if (s.size() != pattern.size()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        // The cast matters: isdigit is undefined for a negative char other than EOF, and a byte
        // above 127 can be one.
        bool ok = pattern[i] == '9' ? std::isdigit(static_cast<unsigned char>(s[i])) != 0
                  : pattern[i] == '+' ? s[i] == '+' || s[i] == '-'
                                      : s[i] == pattern[i];
        if (!ok) return false;
    }
    return true;
}

TEST_F(CliTest, WatchStampsEachSampleShowsItsDeltasAndSaysWhenItAnsweredANotification) {
    start_daemon();
    tooltest::Child agent;
    ASSERT_TRUE(agent.start({tooltest::dslrmgmt_path(), "--runtime-dir", dir(), "--attach", "watch", "--interval", "0.2",
                             "--interval-deltas"}));
    std::string first, second;
    ASSERT_TRUE(agent.read_line(&first, 15000));
    ASSERT_TRUE(agent.read_line(&second, 15000));
    // The stamp is everything before the first space, so it must contain none itself.
    EXPECT_TRUE(iso8601_with_zone(first.substr(0, first.find(' ')))) << first;
    EXPECT_EQ(first.find("(+"), std::string::npos) << first;  // nothing to compare the first with
    EXPECT_NE(second.find(" CRCErrors "), std::string::npos) << second;
    // The deltas need an earlier sample, so they start on the second line. On a frozen line the
    // counters do not move, and each difference is +0.
    EXPECT_NE(second.find(" (+0)"), std::string::npos) << second;  // a frozen line

    ASSERT_EQ(dslhost_set_runtime_dir(dir().c_str()), 0);
    EXPECT_EQ(dslhost_notify("KPI_PRE_INFORM_NOTIFY"), 1);
    std::string line;
    bool answered = false;
    // Samples keep coming every 0.2 seconds and may stand before the answer, so lines are read
    // until it turns up. Fifty lines are about ten seconds of samples, and the loop also ends when
    // no line can be read.
    for (int i = 0; i < 50 && !answered && agent.read_line(&line, 15000); ++i)
        answered = line.find(" answered KPI_PRE_INFORM_NOTIFY: sent the KPI document to the receiver KPI (") !=
                   std::string::npos;
    EXPECT_TRUE(answered) << line;
    EXPECT_TRUE(iso8601_with_zone(line.substr(0, line.find(' ')))) << line;
    agent.signal(SIGTERM);
    EXPECT_EQ(agent.wait(15000), 0);

    // With --count the command ends by itself, so its output can be taken whole, where the agent
    // above had to be read line by line and then signalled.
    RunResult r = tool({"--attach", "--json", "watch", "--count", "2", "--interval", "0.05", "--interval-deltas"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> samples = tooltest::lines(r.out);
    ASSERT_EQ(samples.size(), 2u) << r.out;
    auto one = parse_or_fail(samples[0]);
    auto two = parse_or_fail(samples[1]);
    EXPECT_TRUE(iso8601_with_zone(to_text(member(one.get(), "time"))));
    // The first sample says null and not 0, so a reader can tell "nothing to compare with" from
    // "no change", which is the 0 in the second.
    EXPECT_EQ(to_text(member(one.get(), "delta")), "null");
    EXPECT_EQ(to_text(member(member(two.get(), "delta"), "CRCErrors")), "0");
}
