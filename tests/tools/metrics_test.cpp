// dslrmgmt metrics: its textfile's rules, and the metrics against the real
// parts: dslrmgmt metrics --textfile keeps
// dsl.prom for Debian's prometheus-node-exporter (its textfile collector),
// and Debian's prometheus, scraping that exporter, answers PromQL with the
// values dslrmgmt get serves. Each part on a free port of the loopback, with
// its own directories, stopped by pid; every wait bounded.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "json.h"
#include "tool_fixture.h"
#include "tool_process.h"

namespace tooltest {
namespace {

using Clock = std::chrono::steady_clock;

// A program's path from PATH, or "".
std::string in_path(const char *name) {
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (const std::string &d : split(dirs, ':')) {
        const std::string p = d + "/" + name;
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return "";
}

// A loopback port that nothing listens on now.
int free_port() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    close(fd);
    return ntohs(a.sin_port);
}

// The body of an HTTP GET on the loopback, or "" when nothing answers.
std::string http_get(int port, const std::string &target) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return "";
    timeval tv{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    std::string response;
    if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
        const std::string request = "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char buf[8192];
            for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) response.append(buf, static_cast<size_t>(n));
        }
    }
    close(fd);
    const size_t body = response.find("\r\n\r\n");
    return body == std::string::npos ? "" : response.substr(body + 4);
}

std::string url_encoded(const std::string &s) {
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '_' || c == '.' || c == '-') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// The value of an instant query's first series, or "" for none yet.
std::string query(int port, const std::string &promql) {
    const std::string body = http_get(port, "/api/v1/query?query=" + url_encoded(promql));
    std::string error;
    dsltools::json::Tree doc = dsltools::json::parse(body, &error);
    if (!doc) return "";
    yajl_val data = dsltools::json::member(doc.get(), "data");
    yajl_val result = data ? dsltools::json::member(data, "result") : nullptr;
    if (!result || !YAJL_IS_ARRAY(result) || result->u.array.len == 0) return "";
    yajl_val value = dsltools::json::member(result->u.array.values[0], "value");
    if (!value || !YAJL_IS_ARRAY(value) || value->u.array.len != 2 || !YAJL_IS_STRING(value->u.array.values[1]))
        return "";
    return YAJL_GET_STRING(value->u.array.values[1]);
}

// Polls `probe` until it gives a non-empty answer or the bound passes.
template <class Probe>
std::string wait_for(Probe probe, std::chrono::seconds bound) {
    const auto until = Clock::now() + bound;
    for (;;) {
        std::string v = probe();
        if (!v.empty() || Clock::now() >= until) return v;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

void stop(Child &c) {
    if (c.pid() <= 0) return;
    c.signal(SIGTERM);
    if (c.wait(10000) < 0) {
        c.signal(SIGKILL);
        c.wait(5000);
    }
}

TEST(MetricsTextfile, IsRefusedWithoutADirectoryAndWithdrawnWhenAReadingFails) {
    TempRuntimeDir rt;
    RunResult every = run({dslrmgmt_path(), "--runtime-dir", rt.path(), "metrics", "--every", "5"});
    EXPECT_EQ(every.status, 2) << "--every without --textfile";
    RunResult file = run({dslrmgmt_path(), "--runtime-dir", rt.path(), "metrics", "--textfile", rt.path() + "/none"});
    EXPECT_EQ(file.status, 2) << "a directory that is not there";

    // No DSL manager serves the directory: the last text goes, so that the
    // collector serves no line as current.
    const std::string textfiles = rt.path() + "/textfile";
    ASSERT_EQ(mkdir(textfiles.c_str(), 0700), 0);
    std::ofstream(textfiles + "/dsl.prom") << "dsl_up{line=\"1\",detail=\"Up\"} 1\n";
    RunResult gone = run({dslrmgmt_path(), "--attach", "--runtime-dir", rt.path(), "metrics", "--textfile", textfiles});
    EXPECT_EQ(gone.status, 3) << gone.err;
    EXPECT_NE(access((textfiles + "/dsl.prom").c_str(), F_OK), 0) << "the old text is still served";

    // With a device: the whole text, and no temporary file left beside it.
    RunResult once = run({dslrmgmt_path(), "--runtime-dir", rt.path(), "metrics", "--textfile", textfiles});
    ASSERT_EQ(once.status, 0) << once.err;
    EXPECT_TRUE(once.out.empty());
    std::ifstream in(textfiles + "/dsl.prom");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().rfind("# HELP dsl_info ", 0), 0u);
    EXPECT_NE(text.str().find("\ndsl_up{line=\"1\",detail=\"Up\"} 1\n"), std::string::npos);
    EXPECT_NE(access((textfiles + "/.dsl.prom.tmp").c_str(), F_OK), 0);
}

TEST(MetricsWithPrometheus, TheServerGraphsTheLinesAsGetServesThem) {
    const std::string prometheus = in_path("prometheus");
    const std::string exporter = in_path("prometheus-node-exporter");
    if (prometheus.empty() || exporter.empty())
        GTEST_SKIP() << "Debian's prometheus and prometheus-node-exporter are not installed "
                        "(bash scripts/deps.sh --prometheus installs them)";
    TempRuntimeDir rt;
    const std::string textfiles = rt.path() + "/textfile";
    const std::string data = rt.path() + "/prometheus-data";
    ASSERT_EQ(mkdir(textfiles.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);

    // A line with errors: FEC corrections count up by the hundreds each
    // simulated minute, ten minutes to the second.
    RunResult sim = run({dslmgr_sim_path(), "--runtime-dir", rt.path(), "--daemon", "-q", "-p", "adsl2plus-a",
                         "--seed", "3", "-t", "600"});
    ASSERT_EQ(sim.status, 0) << sim.err;
    struct SimStop {
        std::string dir;
        ~SimStop() { run({dslmgr_sim_path(), "--runtime-dir", dir, "stop"}); }
    } simStop{rt.path()};

    Child writer, node, server;
    ASSERT_TRUE(writer.start({dslrmgmt_path(), "--attach", "--runtime-dir", rt.path(), "metrics", "--textfile",
                              textfiles, "--every", "1"}));
    const int nodePort = free_port();
    ASSERT_GT(nodePort, 0);
    ASSERT_TRUE(node.start({exporter, "--web.listen-address=127.0.0.1:" + std::to_string(nodePort),
                            "--collector.disable-defaults", "--collector.textfile",
                            "--collector.textfile.directory=" + textfiles}));
    const std::string config = rt.path() + "/prometheus.yml";
    std::ofstream(config) << "global:\n  scrape_interval: 1s\n  evaluation_interval: 1s\n"
                             "scrape_configs:\n  - job_name: dsl\n    static_configs:\n"
                             "      - targets: ['127.0.0.1:" << nodePort << "']\n";
    const int serverPort = free_port();
    ASSERT_GT(serverPort, 0);
    ASSERT_TRUE(server.start({prometheus, "--config.file=" + config, "--storage.tsdb.path=" + data,
                              "--web.listen-address=127.0.0.1:" + std::to_string(serverPort)}));
    struct Stopper {
        Child &a, &b, &c;
        ~Stopper() {
            stop(c);
            stop(b);
            stop(a);
        }
    } stopper{writer, node, server};

    // The exporter serves every family of the text (the file's mode 0644).
    const std::string served = wait_for(
        [&] {
            const std::string m = http_get(nodePort, "/metrics");
            return m.find("dsl_signal_to_noise_margin_db{") != std::string::npos ? m : "";
        },
        std::chrono::seconds(20));
    ASSERT_FALSE(served.empty()) << "the node exporter never served dsl.prom";
    struct stat st {};
    ASSERT_EQ(stat((textfiles + "/dsl.prom").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    RunResult text = run({dslrmgmt_path(), "--attach", "--runtime-dir", rt.path(), "metrics"});
    ASSERT_EQ(text.status, 0) << text.err;
    for (const std::string &line : lines(text.out)) {
        if (line.rfind("# TYPE ", 0) == 0) {
            EXPECT_NE(served.find(line), std::string::npos) << line;
        }
    }
    EXPECT_NE(served.find("\nnode_textfile_scrape_error 0\n"), std::string::npos) << "the collector refused the file";

    // The noise margin in dB, as get serves it in 0.1 dB. A retrain between
    // the query and the get moves both on: ask again.
    std::string margin, tenths;
    for (int attempt = 0; attempt < 3; ++attempt) {
        margin = wait_for([&] { return query(serverPort, R"(dsl_signal_to_noise_margin_db{direction="down",line="1"})"); },
                          std::chrono::seconds(30));
        RunResult get = run({dslrmgmt_path(), "--attach", "--runtime-dir", rt.path(), "get", "DownstreamNoiseMargin"});
        ASSERT_EQ(get.status, 0) << get.err;
        tenths = get.out.substr(get.out.rfind(' ') + 1);
        if (!margin.empty() && std::strtod(margin.c_str(), nullptr) * 10 == std::strtod(tenths.c_str(), nullptr)) break;
    }
    ASSERT_FALSE(margin.empty()) << "prometheus never answered for the noise margin";
    EXPECT_DOUBLE_EQ(std::strtod(margin.c_str(), nullptr), std::strtod(tenths.c_str(), nullptr) / 10) << tenths;

    // The line's errors, as a rate over the scrapes so far.
    const std::string rate = wait_for(
        [&] {
            const std::string v =
                query(serverPort, R"(rate(dsl_errors_total{err="forward error correction",loc="near",line="1"}[1m]))");
            return std::strtod(v.c_str(), nullptr) > 0 ? v : "";
        },
        std::chrono::seconds(30));
    EXPECT_GT(std::strtod(rate.c_str(), nullptr), 0) << "no rate of dsl_errors_total";
}

}  // namespace
}  // namespace tooltest
