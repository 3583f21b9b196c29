// Weeks of a device in one run: the DSL manager (dslmgr-sim, a daemon of
// its own) steps its clock ten simulated minutes at a time, rolling the
// hour index and the day ring over again and again, and sends a KPI
// notification as each simulated hour begins; meanwhile this process, the
// agent, calls every getter for both ports without pause and answers every
// notification through the library's KPI channel.
//
// The manager holds its lines still from each notification until the
// document for it has come back, and records the history it held then
// (hourly_kpi.h): the document, built without a lock, is compared with that
// history exactly. Checked all the time: every record by the rules every
// state of a simulated block keeps (soak_oracle.h); week records against the
// recorded history in storage order; the current day so far against the
// hours of the week record read between two current-day records; counters
// that only go forward (the current day within a day, the showtime
// counters between retrains); every refresh within four 500 ms polls; the
// agent's descriptors and resident memory flat. At the end: every
// notification sent was handled and its document received, and the stopped
// manager left no shared memory, socket or file behind.
//
//   soak_tests [--days N] [--seed N] [gtest flags]
//
// --days: simulated days the manager runs (default 16; the test command
// runs the build's DSL_SOAK_DAYS); --seed: the lines' events.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device.h"
#include "dsl_shm_interface.h"
#include "dslhost.h"
#include "frame/frame.h"
#include "history.h"
#include "hourly_kpi.h"
#include "reliability/reliability_support.h"
#include "soak/soak_oracle.h"
#include "tool_process.h"

namespace {

using reliability::figure;
using reliability::now_ms;

struct Settings {
    unsigned days = 16;
    uint64_t seed = 1;
};
Settings g_settings;

// The manager's pace: ten simulated minutes per update, an update every
// 5 ms of real time, so a simulated hour takes some 30 ms plus the
// notification's round trip, however loaded the machine (a slower machine
// takes longer, it never skips an hour).
constexpr int kClockStepSecs = 600;
constexpr const char *kUpdatePeriod = "0.005";

// Every so many getter rounds the agent ages the manager's update stamp,
// so that the next getter's refresh asks the manager for fresh data.
constexpr unsigned kAgeEvery = 50;
// Rounds between samples of the agent's descriptors and resident memory.
constexpr unsigned kSampleEvery = 64;
// The agent is measured from the end of the first simulated day it is
// attached for: by then every path has run (documents, refreshes, a day
// rolled over).
constexpr unsigned kWarmUpHours = 24;
// Resident memory may grow this much over the baseline: the library
// allocates nothing and yajl's generator lives for one document; the rest
// is the allocator settling. AddressSanitizer keeps freed memory in
// quarantine, so resident memory grows by design there; LeakSanitizer
// checks for leaks at the process's exit instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRssBounded = false;
#else
constexpr bool kRssBounded = true;
#endif
#if defined(__SANITIZE_THREAD__)
constexpr size_t kRssSlackKiB = 1024;
#else
constexpr size_t kRssSlackKiB = 128;
#endif
// A getter whose refresh waits its four polls returns well within this,
// even on a loaded machine.
constexpr uint64_t kGetterBoundMs = 10000;
constexpr int kPollTimeoutMs = 500;
constexpr unsigned kPollAttempts = 4;
// No hour reported for this long: the manager or the agent is stuck.
constexpr uint64_t kStallMs = 60000;

// Resident memory of this process.
size_t resident_kib() {
    std::ifstream statm("/proc/self/statm");
    size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

std::vector<std::string> entries(const std::string &dir) {
    std::vector<std::string> out;
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) out.push_back(e->d_name);
        closedir(d);
    }
    return out;
}

using tooltest::read_file;

// A file that another process appends to, read on from where the last
// read stopped.
class AppendedFile {
public:
    ~AppendedFile() { close(); }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Up to cap bytes of what was added; 0 when nothing was (or the file is
    // not there yet).
    size_t read(const std::string &path, void *buf, size_t cap) {
        if (fd_ < 0) fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return 0;
        const ssize_t n = ::read(fd_, buf, cap);
        return n > 0 ? static_cast<size_t>(n) : 0;
    }

private:
    int fd_ = -1;
};

// The hour and day index of a port, under the reader lock.
struct Position {
    uint16_t hour;
    uint16_t day;
    bool operator==(const Position &o) const { return hour == o.hour && day == o.day; }
};

Position position(unsigned port) {
    dsl_shared_memory_interface_reader_lock("soak");
    const uint8_t *block = gpDslShmData + port * DSL_SHM_PORT_BLOCK_SIZE;
    const Position p{dslrm::load<uint16_t>(block + DSL_SHM_OFF_HOUR_INDEX),
                     dslrm::load<uint16_t>(block + DSL_SHM_OFF_DAY_INDEX)};
    dsl_shared_memory_interface_reader_unlock("soak");
    return p;
}

// The getters one view of the agent calls: the per-port forms for a port,
// or the port-0 forms.
struct View {
    const char *name;
    uint32_t port;
    bool port0_forms;
};
constexpr View kViews[] = {
    {.name = "port 0", .port = 0, .port0_forms = false},
    {.name = "port 1", .port = 1, .port0_forms = false},
    {.name = "port-0 getters", .port = 0, .port0_forms = true},
};
constexpr unsigned kViewCount = sizeof kViews / sizeof kViews[0];

// Types without a map: an all-zero record.
constexpr uint32_t kNoMapTypes[] = {3, 7, 0xFFFFFFFFu};

// What a view saw in its last round, for the rules that span rounds.
struct ViewState {
    bool seen = false;
    Position begin{};
    DslTr69StatsRecord total{}, showtime{}, day{};
    uint32_t trainings = 0;
};

class SoakTest : public ::testing::Test {
protected:
    void SetUp() override {
        tooltest::become_subreaper();
        char tmpl[] = "/tmp/dslrm-soak-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        scratch_ = tmpl;
        run_dir_ = scratch_ + "/run";
        hours_path_ = scratch_ + "/hours.bin";
        kpi_path_ = scratch_ + "/kpi-messages.log";
        sim_log_ = scratch_ + "/dslmgr-sim.log";
        isp_ = linemodel::default_isp_parameters();
        // Touched once, so that documents piling up while the agent lags
        // do not show as resident memory that grew.
        kpi_bytes_.assign(256 * 1024, ' ');
        kpi_bytes_.clear();
    }

    void TearDown() override {
        if (initialized_) qelDslRemoteMgmtIf_Exit();
        if (g_LoggingFD) std::fclose(g_LoggingFD);
        g_LoggingFD = nullptr;
        if (daemon_ > 0) {
            kill(daemon_, SIGKILL);
            tooltest::wait_pid(daemon_, 10000);
            dslhost_area_remove();
        }
        if (HasFailure()) std::printf("---- %s ----\n%s", sim_log_.c_str(), read_file(sim_log_).c_str());
        const std::string cmd = "rm -rf '" + scratch_ + "'";
        if (!scratch_.empty() && std::system(cmd.c_str()) != 0) ADD_FAILURE() << "could not remove " << scratch_;
    }

    void start_manager() {
        const unsigned hours = g_settings.days * 24;
        std::vector<std::string> argv = {
            tooltest::dslmgr_sim_path(), "--runtime-dir", run_dir_, "--daemon", "--quiet",
            "--profile", "vdsl2-17a", "--port1-profile", "down", "--seed", std::to_string(g_settings.seed),
            "--clock-step", std::to_string(kClockStepSecs), "--update-period", kUpdatePeriod,
            "--run-for", std::to_string(hours), "--kpi-hourly", hours_path_, "--kpi-log", kpi_path_,
            "--store", scratch_ + "/config-store.json", "--log-file", sim_log_};
        tooltest::RunResult r = tooltest::run(argv);
        ASSERT_EQ(r.status, 0) << r.err;
        std::ifstream pid(run_dir_ + "/dslmgr-sim.pid");
        ASSERT_TRUE(pid >> daemon_);
        end_hours_ = static_cast<int64_t>(hours);
    }

    void attach_agent() {
        ASSERT_EQ(dslhost_set_runtime_dir(run_dir_.c_str()), 0);
        fds_before_init_ = reliability::open_fds();
        g_LoggingFD = std::fopen((scratch_ + "/agent.log").c_str(), "ae");
        ASSERT_NE(g_LoggingFD, nullptr);
        ASSERT_EQ(qelDslRemoteMgmtIf_Init(1), 0);
        initialized_ = true;
    }

    // A rule broken: the failure, and the run stops.
    bool fail(const std::string &message) {
        ADD_FAILURE() << message;
        failed_ = true;
        return false;
    }
    bool check(const ::testing::AssertionResult &ok, const std::string &what) {
        return ok || fail(what + ": " + ok.message());
    }
    bool check(bool ok, const std::string &what) { return ok || fail(what); }
    // The same for the rules of every round, whose text is only made when
    // one fails.
    bool check(const ::testing::AssertionResult &ok, const View &v, const char *what) {
        return ok || fail(std::string(v.name) + " " + what + ": " + ok.message());
    }
    bool check(bool ok, const View &v, const char *what) { return ok || fail(std::string(v.name) + " " + what); }

    // ---- the manager's hours and the documents ------------------------------

    // What the manager recorded and received since the last look. Both are
    // read into storage of a fixed size, so that the agent's memory does
    // not depend on how far behind it is.
    void take_hours() {
        auto *bytes = reinterpret_cast<uint8_t *>(incoming_.get());
        size_t n;
        while (!failed_ &&
               (n = hours_.read(hours_path_, bytes + incoming_fill_, sizeof *incoming_ - incoming_fill_)) > 0) {
            incoming_fill_ += n;
            if (incoming_fill_ < sizeof *incoming_) continue;
            incoming_fill_ = 0;
            on_hour(*incoming_);
            last_progress_ = now_ms();
        }
    }

    void on_hour(const linemodel::HourRecord &r) {
        const int64_t hour = linemodel::hour_number(r.local_time);
        const std::string what = "hour record " + std::to_string(r.sequence);
        if (!have_latest_) {
            // The first update moved the clock one step from the start.
            last_hour_ = linemodel::hour_number(r.local_time - kClockStepSecs + end_hours_ * linemodel::kHour);
        } else {
            if (!check(r.sequence == latest_->sequence + 1,
                       what + " follows hour record " + std::to_string(latest_->sequence)))
                return;
            if (!check(hour == linemodel::hour_number(latest_->local_time) + 1,
                       what + ": an hour went by without its notification"))
                return;
        }
        if (!check(r.hour_index == linemodel::hour_of_day(r.local_time) && r.day_index == linemodel::day_slot(r.local_time),
                   what + ": the indices do not follow the clock"))
            return;
        if (!check(hour <= last_hour_, what + ": an hour after the run's end")) return;
        // Until the agent is attached the notifications reach nobody; from
        // then on, the agent alone.
        if (!check(r.clients == 1 || (r.clients == 0 && hours_attached_ == 0),
                   what + " went to " + std::to_string(r.clients) + " clients"))
            return;
        if (r.clients == 1) {
            if (hours_attached_ > 0) {
                ++hour_rollovers_;
                if (latest_->hour_index == 23 && r.hour_index == 0) ++midnights_;
                if (latest_->day_index == DSL_SHM_HISTORY_DAYS - 1 && r.day_index == 0) ++day_ring_wraps_;
            }
            ++hours_attached_;
            ++sent_;
            pending_.push_back(soak::expected_week(r));
        }
        end_seen_ = hour == last_hour_;
        *latest_ = r;
        have_latest_ = true;
    }

    void take_documents() {
        char buf[16384];
        size_t n;
        while ((n = documents_file_.read(kpi_path_, buf, sizeof buf)) > 0) kpi_bytes_.append(buf, n);
        // A document may come in before the record of its notification is
        // written; it waits for it.
        size_t nl;
        while (!pending_.empty() && (nl = kpi_bytes_.find('\n')) != std::string::npos && !failed_) {
            const std::string message = kpi_bytes_.substr(0, nl);
            kpi_bytes_.erase(0, nl + 1);
            ++received_;
            const soak::ExpectedWeek &week = pending_.front();
            ::testing::AssertionResult ok = soak::document_matches(message, week, isp_, &misc_);
            if (!ok && pending_.size() > 1 && soak::document_matches(message, pending_[1], isp_, &misc_))
                ok = ::testing::AssertionFailure() << "no document came for it; the next one did";
            check(ok, "document for hour record " + std::to_string(week.sequence));
            pending_.pop_front();
        }
    }

    // ---- one round of getters --------------------------------------------------

    // Runs a getter and checks its refresh: at most four polls of 500 ms,
    // and a bounded time in all.
    template <class Getter>
    void call(const View &v, const char *what, Getter getter) {
        reliability::reset_refresh_polls();
        const uint64_t start = now_ms();
        const int rc = getter();
        const uint64_t took = now_ms() - start;
        const reliability::RefreshPolls polls = reliability::refresh_polls();
        ++records_read_;
        longest_getter_ms_ = std::max(longest_getter_ms_, took);
        if (polls.count) {
            ++refreshes_;
            most_polls_ = std::max(most_polls_, polls.count);
            if (polls.count > kPollAttempts || polls.longestTimeoutMs != kPollTimeoutMs ||
                polls.shortestTimeoutMs != kPollTimeoutMs)
                fail(std::string(v.name) + " " + what + ": the refresh polled " + std::to_string(polls.count) +
                     " times, for " + std::to_string(polls.shortestTimeoutMs) + " to " +
                     std::to_string(polls.longestTimeoutMs) + " ms");
        }
        if (took >= kGetterBoundMs) fail(std::string(v.name) + " " + what + " took " + std::to_string(took) + " ms");
        if (rc != 0) fail(std::string(v.name) + " " + what + " returned " + std::to_string(rc));
    }

    void stats(const View &v, uint32_t type, DslTr69StatsRecord *out) {
        call(v, "statistics", [&] {
            return v.port0_forms ? getQelDslRemoteMgmtIfTR69WANDSLStats(out, type)
                                 : getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(v.port, out, type);
        });
    }
    void week(const View &v, DslTr69WeekStatsRecord *out) {
        call(v, "week statistics", [&] {
            return v.port0_forms ? getQelDslRemoteMgmtIfTR69WANDSLWeekStats(out)
                                 : getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(v.port, out);
        });
    }
    void config(const View &v, DslTr69ConfigRecord *out) {
        call(v, "config", [&] {
            return v.port0_forms ? getQelDslRemoteMgmtIfTR69WANDSLConfig(out)
                                 : getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(v.port, out);
        });
    }
    void test_params(const View &v, DslTr69TestParamsRecord *out) {
        call(v, "test parameters", [&] {
            return v.port0_forms ? getQelDslRemoteMgmtIfTR69WANDSLTestParams(out)
                                 : getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(v.port, out);
        });
    }

    // A config record: whole, and the same line as every other record of
    // the port's training (the trainings only go forward, so the port's
    // latest training is the one to compare with).
    void check_config(const View &v, const DslTr69ConfigRecord &r) {
        check(soak::config_whole(r), v, "config");
        Training &t = trainings_[v.port];
        const DslTr69ConfigRecord line = soak::config_line(r);
        if (!t.seen || r.Value172 > t.number) {
            t.trainings_seen += t.seen ? r.Value172 - t.number : 1;
            t.seen = true;
            t.number = r.Value172;
            t.line = line;
            t.have_params = false;
        } else if (r.Value172 == t.number) {
            check(std::memcmp(&t.line, &line, sizeof line) == 0, v, "config: the line changed without a retrain");
        }
    }

    void round(const View &v, ViewState &s) {
        const Position begin = position(v.port);

        // The current day so far, the week, the current day again.
        stats(v, DSL_STATS_TYPE_CURRENT_DAY, &day_before_);
        week(v, &week_);
        stats(v, DSL_STATS_TYPE_CURRENT_DAY, &day_after_);
        stats(v, DSL_STATS_TYPE_TOTAL, &total_);
        stats(v, DSL_STATS_TYPE_SHOWTIME, &showtime_);
        stats(v, DSL_STATS_TYPE_WEEK, &week_sum_);
        for (uint32_t type : kNoMapTypes) {
            stats(v, type, &no_map_);
            check(soak::slots_eq(no_map_, DslTr69StatsRecord{}), v, "statistics of a type without a map");
        }
        // The test parameters between two config records.
        config(v, &config_before_);
        test_params(v, test_params_.get());
        config(v, &config_after_);
        const Position end = position(v.port);

        // Every record whole.
        check(soak::stats_whole(day_before_), v, "current day");
        check(soak::stats_whole(day_after_), v, "current day");
        check(soak::stats_whole(total_), v, "totals");
        check(soak::stats_whole(showtime_, /*showtime=*/true), v, "showtime");
        check(soak::stats_whole(week_sum_), v, "week aggregate");
        check(soak::week_whole(week_), v, "week record");
        check_config(v, config_before_);
        check_config(v, config_after_);

        // The current day so far is the hours of its day slot: the week
        // record lies between the two current-day records, equal to both
        // when nothing moved meanwhile.
        if (begin.day == end.day) {
            const DslTr69StatsRecord hours = soak::day_sum(week_, begin.day);
            const char *what = "current day against the hours of its day slot in the week record";
            if (check(soak::slots_le(day_before_, hours), v, what) && check(soak::slots_le(hours, day_after_), v, what))
                ++(soak::slots_eq(day_before_, day_after_) ? current_day_exact_ : current_day_bounded_);
        }
        // Port 0's week record read in the hour that the latest record
        // starts: as that record holds the history, in storage order.
        if (v.port == 0 && have_latest_ && begin == end && begin == Position{latest_->hour_index, latest_->day_index}) {
            if (check(soak::week_matches(week_, *latest_), v, "week record")) ++weeks_matched_;
        }

        // The test parameters stay those of the training.
        Training &t = trainings_[v.port];
        if (config_before_.Value172 == t.number && config_after_.Value172 == t.number) {
            if (!t.have_params) *t.params = *test_params_;
            t.have_params = true;
            check(std::memcmp(t.params.get(), test_params_.get(), sizeof *test_params_) == 0, v,
                  "test parameters changed without a retrain");
        }

        // Counters only go forward: trainings and totals always, showtime
        // until a retrain, the current day within its day.
        check(config_before_.Value172 <= config_after_.Value172, v, "config: the trainings went back");
        if (s.seen) {
            check(s.trainings <= config_before_.Value172, v, "config: the trainings went back");
            check(soak::counters_forward(s.total, total_), v, "totals");
            if (s.showtime.resync == showtime_.resync)
                check(soak::counters_forward(s.showtime, showtime_), v, "showtime without a retrain");
            // Both current-day records lie between the last round's start
            // and this round's end: one day if the index is the same at both.
            if (s.begin.day == end.day)
                check(soak::slots_le(s.day, day_before_), v, "current day: went back within the day");
        }
        s = ViewState{.seen = true,
                      .begin = begin,
                      .total = total_,
                      .showtime = showtime_,
                      .day = day_after_,
                      .trainings = config_after_.Value172};
    }

    void isp_round() {
        DslIspParameters p;
        dsl_remote_mgmt_isp_get_parameters(&p);
        ++records_read_;
        if (std::memcmp(&p, &isp_, sizeof p) != 0) fail("the ISP parameters changed");
    }

    void sample() {
        const size_t fds = reliability::open_fds();
        const size_t rss = resident_kib();
        if (hours_attached_ < kWarmUpHours) return;
        if (!baseline_taken_) {
            baseline_taken_ = true;
            fds_baseline_ = fds;
            rss_baseline_ = rss;
        }
        fds_max_ = std::max(fds_max_, fds);
        rss_max_ = std::max(rss_max_, rss);
        if (fds != fds_baseline_)
            fail(std::to_string(fds) + " descriptors open, " + std::to_string(fds_baseline_) + " after the first day");
        if (kRssBounded && rss > rss_baseline_ + kRssSlackKiB)
            fail("resident memory grew from " + std::to_string(rss_baseline_) + " KiB to " + std::to_string(rss) + " KiB");
    }

    // A run that stops reporting hours is stuck (a lock held for good, a
    // manager that hangs): the test cannot go on, so the watchdog stops the
    // manager, removes what it made and ends the process with a failure.
    class Watchdog {
    public:
        explicit Watchdog(SoakTest *t)
            : thread_([this, t] {
                  std::unique_lock<std::mutex> lock(mu_);
                  while (!cv_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_; })) {
                      if (now_ms() - t->last_progress_ <= kStallMs) continue;
                      std::fprintf(stderr, "soak: no hour reported for %llu s; stopping\n",
                                   static_cast<unsigned long long>(kStallMs / 1000));
                      kill(t->daemon_, SIGKILL);
                      char name[256];
                      if (dslhost_area_name(name, sizeof name) == 0) shm_unlink(name);
                      const std::string cmd = "rm -rf '" + t->scratch_ + "'";
                      if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "soak: cannot remove %s\n", t->scratch_.c_str());
                      std::_Exit(1);
                  }
              }) {}
        ~Watchdog() { stop(); }
        void stop() {
            {
                std::lock_guard<std::mutex> lock(mu_);
                stop_ = true;
            }
            cv_.notify_all();
            if (thread_.joinable()) thread_.join();
        }

    private:
        std::mutex mu_;
        std::condition_variable cv_;
        bool stop_ = false;
        std::thread thread_;
    };

    // ---- state ---------------------------------------------------------------------

    std::string scratch_, run_dir_, hours_path_, kpi_path_, sim_log_;
    pid_t daemon_ = -1;
    bool initialized_ = false;
    bool failed_ = false;
    size_t fds_before_init_ = 0;
    DslIspParameters isp_{};

    AppendedFile hours_, documents_file_;
    std::unique_ptr<linemodel::HourRecord> incoming_ = std::make_unique<linemodel::HourRecord>();
    size_t incoming_fill_ = 0;
    std::string kpi_bytes_;
    int64_t end_hours_ = 0;
    int64_t last_hour_ = 0;
    bool end_seen_ = false;
    std::atomic<uint64_t> last_progress_{0};
    std::unique_ptr<linemodel::HourRecord> latest_ = std::make_unique<linemodel::HourRecord>();
    bool have_latest_ = false;
    std::deque<soak::ExpectedWeek> pending_;  // notifications whose document has not been read yet
    soak::Misc misc_;

    DslTr69StatsRecord day_before_{}, day_after_{}, total_{}, showtime_{}, week_sum_{}, no_map_{};
    DslTr69WeekStatsRecord week_{};
    DslTr69ConfigRecord config_before_{}, config_after_{};
    std::unique_ptr<DslTr69TestParamsRecord> test_params_ = std::make_unique<DslTr69TestParamsRecord>();
    // A port's latest training, as the first records of it showed it.
    struct Training {
        bool seen = false;
        uint32_t number = 0;  // Value172, trainings since the manager started
        uint64_t trainings_seen = 0;
        DslTr69ConfigRecord line{};
        bool have_params = false;
        std::unique_ptr<DslTr69TestParamsRecord> params = std::make_unique<DslTr69TestParamsRecord>();
    };
    Training trainings_[DSL_REMOTE_MGMT_MAX_PORTS];

    // Figures.
    uint64_t hours_attached_ = 0, hour_rollovers_ = 0, midnights_ = 0, day_ring_wraps_ = 0;
    uint64_t sent_ = 0, received_ = 0;
    uint64_t rounds_ = 0, records_read_ = 0, refreshes_ = 0, aged_ = 0;
    uint64_t current_day_exact_ = 0, current_day_bounded_ = 0, weeks_matched_ = 0;
    uint64_t longest_getter_ms_ = 0;
    unsigned most_polls_ = 0;
    bool baseline_taken_ = false;
    size_t fds_baseline_ = 0, fds_max_ = 0, rss_baseline_ = 0, rss_max_ = 0;
};

TEST_F(SoakTest, WeeksOfRolloversWithEveryGetterAndEveryNotification) {
    ASSERT_NO_FATAL_FAILURE(start_manager());
    ASSERT_NO_FATAL_FAILURE(attach_agent());
    const uint64_t start = now_ms();
    last_progress_ = start;
    const unsigned handlers_before = dslhost_ipc_handler_calls();
    ViewState views[kViewCount];
    Watchdog watchdog(this);

    for (;;) {
        take_hours();
        take_documents();
        if (failed_) break;
        const unsigned handled = dslhost_ipc_handler_calls() - handlers_before;
        if (end_seen_ && received_ == sent_ && handled == sent_) break;
        if (++rounds_ % kAgeEvery == 0) {
            dslhost_set_last_update_ms(dslhost_now_ms() - 4000);
            ++aged_;
        }
        for (unsigned i = 0; i < kViewCount && !failed_; ++i) round(kViews[i], views[i]);
        isp_round();
        if (rounds_ % kSampleEvery == 0) sample();
    }
    watchdog.stop();
    const uint64_t seconds = (now_ms() - start + 500) / 1000;
    ASSERT_FALSE(failed_);

    // Nothing comes after the run's end: the clock stands still.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    take_hours();
    take_documents();
    const unsigned handled = dslhost_ipc_handler_calls() - handlers_before;
    EXPECT_EQ(handled, sent_) << "a notification the manager sent was not handled, or handled twice";
    EXPECT_EQ(received_, handled) << "a handled notification's document did not arrive";
    EXPECT_TRUE(pending_.empty()) << pending_.size() << " notifications without a document";
    EXPECT_TRUE(kpi_bytes_.empty()) << "documents without a notification: " << kpi_bytes_;
    EXPECT_EQ(incoming_fill_, 0u) << "a part of an hour record";
    hours_.close();
    documents_file_.close();
    EXPECT_TRUE(baseline_taken_) << "the run ended before the agent was measured";

    qelDslRemoteMgmtIf_Exit();
    initialized_ = false;
    EXPECT_EQ(g_LoggingFD, nullptr);
    EXPECT_TRUE(reliability::wait_until([&] { return reliability::open_fds() == fds_before_init_; }, 10000))
        << reliability::open_fds() << " descriptors open after Exit, " << fds_before_init_ << " before Init";
    const std::string agent_log = read_file(scratch_ + "/agent.log");
    EXPECT_EQ(agent_log.find("[ERR]"), std::string::npos) << agent_log;

    // The manager stops and leaves nothing behind.
    ASSERT_EQ(kill(daemon_, SIGTERM), 0);
    EXPECT_EQ(tooltest::wait_pid(daemon_, 30000), 0);
    daemon_ = -1;
    EXPECT_FALSE(dslhost_area_exists()) << "the shared memory is still there";
    EXPECT_EQ(dslhost_area_remove(), -1);  // this process's own view goes; nothing is left to unlink
    EXPECT_TRUE(entries(run_dir_).empty()) << "left in the runtime directory: " << ::testing::PrintToString(entries(run_dir_));
    const std::string sim_log = read_file(sim_log_);
    for (const char *report : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(sim_log.find(report), std::string::npos) << sim_log;

    // Two simulated weeks cross the hour index over at least 336 times, 23
    // to 0 at least 14 times, the day ring 6 to 0 at least twice; a run of
    // N days, at least (N - 1) days of each (the agent attaches a few
    // simulated hours in).
    const uint64_t full_days = g_settings.days - 1;
    EXPECT_GE(hour_rollovers_, full_days * 24);
    EXPECT_GE(midnights_, full_days);
    EXPECT_GE(day_ring_wraps_, full_days / DSL_SHM_HISTORY_DAYS);
    EXPECT_GT(refreshes_, 0u) << "no getter refreshed: the refresh path did not run";
    EXPECT_GT(current_day_exact_, 0u);
    EXPECT_GT(weeks_matched_, 0u);

    figure("simulated_days", g_settings.days);
    figure("real_seconds", seconds);
    figure("hours_attached", hours_attached_);
    figure("hour_rollovers", hour_rollovers_);
    figure("hour_23_to_0", midnights_);
    figure("day_ring_6_to_0", day_ring_wraps_);
    figure("getter_rounds", rounds_);
    figure("records_read", records_read_);
    figure("current_day_checks_exact", current_day_exact_);
    figure("current_day_checks_bounded", current_day_bounded_);
    figure("week_records_matched_to_history", weeks_matched_);
    figure("trainings_port0", trainings_[0].trainings_seen);
    figure("notifications_sent", sent_);
    figure("handlers_run", handled);
    figure("documents_received", received_);
    figure("stamps_aged", aged_);
    figure("refreshes", refreshes_);
    figure("most_polls_in_a_refresh", most_polls_);
    figure("longest_getter_ms", longest_getter_ms_);
    figure("descriptors_baseline", fds_baseline_);
    figure("descriptors_max", fds_max_);
    figure("resident_kib_baseline", rss_baseline_);
    figure("resident_kib_max", rss_max_);
    if (kRssBounded) figure("resident_kib_bound", rss_baseline_ + kRssSlackKiB);
}

// A whole number of at most 9 digits.
bool parse_count(const char *text, uint64_t *out) {
    char *end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno || end == text || *end || *text == '-' || v > 999999999ull) return false;
    *out = v;
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        uint64_t v = 0;
        const bool has_value = i + 1 < argc;
        if (arg == "--days" && has_value && parse_count(argv[i + 1], &v) && v >= 2 && v <= 365) {
            g_settings.days = static_cast<unsigned>(v);
            ++i;
        } else if (arg == "--seed" && has_value && parse_count(argv[i + 1], &v)) {
            g_settings.seed = v;
            ++i;
        } else {
            std::fprintf(stderr, "usage: %s [--days N (2 to 365)] [--seed N] [gtest flags]\n", argv[0]);
            return 2;
        }
    }
    return RUN_ALL_TESTS();
}
