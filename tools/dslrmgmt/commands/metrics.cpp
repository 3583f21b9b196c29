// metrics: the lines as Prometheus metrics, from the layer's one snapshot,
// on stdout or as a file for node_exporter's textfile collector.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

#include "command.h"
#include "dslremotemgmt_params.h"

namespace dslrmgmt {
namespace {

std::string g_textfile_dir;  // metrics --textfile DIR
double g_every = 0;          // metrics --every SECONDS (0: once)

// The collector reads DIR/*.prom: the file, and its temporary twin whose
// name the collector passes over.
constexpr const char *kTextfile = "dsl.prom";
constexpr const char *kTemporary = ".dsl.prom.tmp";

volatile sig_atomic_t g_stop = 0;
void on_stop_signal(int) { g_stop = 1; }

// The metrics text, read as any record is (fresh, or the read fails).
std::string read_metrics(Session &s) {
    static DslRemoteMgmtParamsWorkspace ws;  // 32 KiB: not on the stack
    dsl_remote_mgmt_params_init(&ws, nullptr);
    std::string text(16384, '\0');
    int r = 0;
    s.read([&] {
        size_t needed = 0;
        r = dsl_remote_mgmt_params_get_metrics(&ws, text.data(), text.size(), &needed);
        if (r == DSL_REMOTE_MGMT_PARAMS_E_BUFFER) {
            text.assign(needed, '\0');
            r = dsl_remote_mgmt_params_get_metrics(&ws, text.data(), text.size(), &needed);
        }
        if (r == 0) text.resize(needed - 1);
    });
    if (r != 0)
        throw Failure{kExitUnreachable, std::string("no metrics: ") + dsl_remote_mgmt_params_result_text(r)};
    return text;
}

std::string system_error(const std::string &what) { return what + ": " + std::strerror(errno); }

// DIR/dsl.prom replaced whole: the text written to the temporary file in
// DIR, made readable by its owner and by the collector's user, then renamed
// over the file, so that a scrape sees the old text or the new one.
void write_textfile(const std::string &dir, const std::string &text) {
    const std::string tmp = dir + "/" + kTemporary;
    const std::string path = dir + "/" + kTextfile;
    unlink(tmp.c_str());
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) throw Failure{kExitEnvironment, system_error("cannot create " + tmp)};
    const char *p = text.data();
    size_t left = text.size();
    bool ok = fchmod(fd, 0644) == 0;
    while (ok && left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) {
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    const std::string why = ok ? "" : system_error("cannot write " + tmp);
    if (close(fd) != 0 && ok) ok = false;
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
        const std::string message = why.empty() ? system_error("cannot replace " + path) : why;
        unlink(tmp.c_str());
        throw Failure{kExitEnvironment, message};
    }
}

// A reading that failed leaves no file: the collector then serves no DSL
// line at all rather than the last one as if it were current.
void withdraw_textfile(const std::string &dir) { unlink((dir + "/" + kTextfile).c_str()); }

// Whether this run wrote the file; a run that ends before it did (the
// device unreachable before the first reading) withdraws the old one.
bool g_written = false;
void withdraw_unless_written() {
    if (!g_written) withdraw_textfile(g_textfile_dir);
}

int cmd_metrics(Session &s, const Args &) {
    if (g_textfile_dir.empty()) {
        std::cout << read_metrics(s);
        return 0;
    }
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    int status = 0;
    while (!g_stop) {
        auto start = std::chrono::steady_clock::now();
        try {
            write_textfile(g_textfile_dir, read_metrics(s));
            g_written = true;
            status = 0;
        } catch (const Failure &f) {
            withdraw_textfile(g_textfile_dir);
            g_written = false;
            if (g_every <= 0) throw;
            std::cerr << "dslrmgmt: " << f.message << std::endl;
            status = f.status;
        }
        if (g_every <= 0) break;
        auto until = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(g_every));
        while (!g_stop && std::chrono::steady_clock::now() < until) {
            if (s.embedded()) s.device()->apply_driver_config();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    return status;
}

void check_metrics(const Args &) {
    if (g_every > 0 && g_textfile_dir.empty()) throw Failure{kExitUsage, "--every needs --textfile DIR"};
    if (g_textfile_dir.empty()) return;
    struct stat st {};
    if (stat(g_textfile_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw Failure{kExitUsage, "--textfile " + g_textfile_dir + " is not a directory"};
    std::atexit(withdraw_unless_written);
}

}  // namespace

CommandGroup metrics_commands() {
    return {.rows = {{.path = "metrics",
                      .help = "Every served line as Prometheus metrics (text exposition format) from one reading of "
                              "the records: the OpenWrt collectors' dsl_* names, labels and base units, each sample "
                              "with line=\"N\" (the port's WANDevice number); a line that is not up has dsl_up 0 and "
                              "no measurement",
                      .options =
                          [](CLI::App *c) {
                              c->add_option("--textfile", g_textfile_dir,
                                            "Write DIR/dsl.prom for node_exporter's textfile collector instead: "
                                            "atomically (a temporary file in DIR, then a rename), mode 0644; "
                                            "removed when a reading fails")
                                  ->type_name("DIR");
                              c->add_option("--every", g_every,
                                            "With --textfile: write it again every SECONDS until SIGINT or SIGTERM "
                                            "(0: once)")
                                  ->check(dsltools::cli::finite_number(0, 86400.0))
                                  ->type_name("SECONDS");
                          },
                      .check = check_metrics,
                      .run = cmd_metrics}}};
}

}  // namespace dslrmgmt
