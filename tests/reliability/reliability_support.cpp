// See reliability_support.h.
#include "reliability/reliability_support.h"

#include <dirent.h>
#include <dlfcn.h>
#include <poll.h>
#include <time.h>

#include <gtest/gtest.h>
#include <yajl/yajl_tree.h>

#include <atomic>
#include <climits>
#include <cstdio>

#include "dslhost.h"

namespace {

std::atomic<unsigned> g_polls{0};
std::atomic<int> g_longest{0};
std::atomic<int> g_shortest{INT_MAX};

using poll_fn = int (*)(struct pollfd *, nfds_t, int);

poll_fn real_poll() {
    static poll_fn fn = reinterpret_cast<poll_fn>(dlsym(RTLD_NEXT, "poll"));
    return fn;
}

}  // namespace

// glibc declares poll's entries write-only when fortifying, so reading the
// caller's descriptor looks like a read of uninitialized memory to gcc
// (clang has no such warning).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
extern "C" int poll(struct pollfd *fds, nfds_t n, int timeout) {
    if (n == 1 && fds && dslhost_is_event_fd(fds[0].fd)) {
        ++g_polls;
        int seen = g_longest;
        while (timeout > seen && !g_longest.compare_exchange_weak(seen, timeout)) {
        }
        seen = g_shortest;
        while (timeout < seen && !g_shortest.compare_exchange_weak(seen, timeout)) {
        }
    }
    return real_poll()(fds, n, timeout);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace reliability {

size_t open_fds() {
    DIR *d = opendir("/proc/self/fd");
    if (!d) return 0;
    size_t n = 0;
    while (const dirent *e = readdir(d))
        if (e->d_name[0] != '.') ++n;
    closedir(d);
    return n - 1;  // the directory's own descriptor
}

uint64_t now_ms() {
    struct timespec ts {};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void reset_refresh_polls() {
    g_polls = 0;
    g_longest = 0;
    g_shortest = INT_MAX;
}

RefreshPolls refresh_polls() { return {g_polls, g_longest, g_polls ? g_shortest.load() : 0}; }

void figure(const char *name, uint64_t value) {
    ::testing::Test::RecordProperty(name, std::to_string(value));
    std::printf("[ figure   ] %s = %llu\n", name, static_cast<unsigned long long>(value));
}

void ManagerWriter::start() {
    thread_ = std::thread([this] {
        for (uint32_t g = 1; !stop_; ++g) {
            dslhost_write_lock();
            for (unsigned p = 0; p < dslhost_area_ports(); ++p) fill_(dslhost_port(p), g);
            dslhost_write_unlock();
            written_ = g;
            // Let a reader waiting for the lock in: the writer would take it
            // back at once otherwise, and the getters would starve.
            if (pauseUs_)
                std::this_thread::sleep_for(std::chrono::microseconds(pauseUs_));
            else
                std::this_thread::yield();
        }
    });
}

void ManagerWriter::stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

bool parses(const std::string &text) {
    char err[256] = "";
    yajl_val doc = yajl_tree_parse(text.c_str(), err, sizeof err);
    if (!doc) return false;
    yajl_tree_free(doc);
    return true;
}

}  // namespace reliability
