/*
 * Keeps the simulator's configuration across runs and follows the log of store calls. At the
 * start, Store::load() restores the ISP values and past calls, and StoreLog::skip_existing() moves
 * past what the log already holds. While serving, take_new() returns the newly logged calls, which
 * the serving loop appends to Store::calls before save() writes the whole store again. A previous
 * value of -1 stands for "none given" in memory, null in the JSON file and "-" in the log.
 */
#include "config_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "device.h"
#include "files.h"
#include "isp_fields.h"
#include "json.h"
#include "numbers.h"

namespace dslmgr_sim {

using dsltools::json::Writer;

namespace {

// A store call's key is the platform's int; its values are 32-bit words.
bool fits_key(long long v) { return v >= INT32_MIN && v <= INT32_MAX; }
bool fits_value(long long v) { return v >= 0 && v <= UINT32_MAX; }

// A decimal number of the log within [lo, hi], nothing else.
bool parse_within(const std::string &text, long long lo, long long hi, long long *out) {
    // Eleven characters are enough for "-2147483648", and so few digits cannot overflow the long
    // long below.
    if (text.empty() || text.size() > 11) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    // A lone "-" has no digits.
    if (i == text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    if (text[0] == '-') v = -v;
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

}  // namespace

// Fills the members as it reads and appends to calls, so it expects a fresh Store. After a false
// return some members may already be set, and the caller must give the store up.
bool Store::load(std::string *error) {
    std::string text;
    if (!dsltools::read_file_in(place.dir(), place.leaf(), place.shown(), kMaxStoreBytes, &text, error)) {
        if (errno == ENOENT) return true;  // a first run
        *error = "cannot read the store " + *error;
        return false;
    }
    const std::string &path = place.shown();
    std::string why;
    auto tree = dsltools::json::parse(text, &why);
    if (!tree) {
        *error = path + " is not JSON: " + why;
        return false;
    }
    if (yajl_val isp_v = dsltools::json::member(tree.get(), "isp")) {
        // Starts from the defaults, so a field missing in the file keeps its default.
        isp = linemodel::default_isp_parameters();
        for (const linemodel::IspField &f : linemodel::kIspFields) {
            yajl_val v = dsltools::json::member(isp_v, f.name);
            if (!v) continue;
            uint32_t n;
            // Going through parse_u32 admits negative numbers as their two's complement: -1 loads
            // as 4294967295, while 4294967296 is refused.
            if (!YAJL_IS_INTEGER(v) || !dsltools::parse_u32(std::to_string(YAJL_GET_INTEGER(v)), &n)) {
                *error = path + ": " + f.name + " is not a 32-bit number";
                return false;
            }
            isp.*f.member = n;
        }
        have_isp = true;
    }
    if (yajl_val c = dsltools::json::member(tree.get(), "calls"); c && YAJL_IS_ARRAY(c)) {
        for (size_t i = 0; i < c->u.array.len; ++i) {
            yajl_val e = c->u.array.values[i];
            yajl_val k = dsltools::json::member(e, "key");
            yajl_val p = dsltools::json::member(e, "previous");
            yajl_val n = dsltools::json::member(e, "next");
            // An entry without an integer key and next is skipped, while one whose numbers are out
            // of range fails the whole load.
            if (!k || !n || !YAJL_IS_INTEGER(k) || !YAJL_IS_INTEGER(n)) continue;
            // The numbers of the store call: kept as the call had them, or
            // the store refused, never cut to fit.
            long long key = YAJL_GET_INTEGER(k), next = YAJL_GET_INTEGER(n);
            // A previous that is null, absent or not an integer counts as none given.
            long long previous = p && YAJL_IS_INTEGER(p) ? YAJL_GET_INTEGER(p) : -1;
            auto refuse = [&](const char *what, long long v) {
                *error = path + ": calls[" + std::to_string(i) + "]: " + what + " " + std::to_string(v) +
                         " is out of its range";
                return false;
            };
            if (!fits_key(key)) return refuse("key", key);
            if (!fits_value(next)) return refuse("next", next);
            if (previous != -1 && !fits_value(previous)) return refuse("previous", previous);
            calls.push_back({key, previous, static_cast<uint32_t>(next)});
        }
    }
    return true;
}

bool Store::save(std::string *error) const {
    Writer w(true);
    w.open_map();
    // With no configuration yet the member is left out, so the next load() leaves have_isp false
    // and the device starts without stored values.
    if (have_isp) {
        w.key("isp").open_map();
        for (const linemodel::IspField &f : linemodel::kIspFields) w.key(f.name).integer(isp.*f.member);
        w.close_map();
    }
    w.key("calls").open_array();
    for (const StoreCall &c : calls) {
        w.open_map().key("key").integer(c.key);
        if (c.previous >= 0)
            w.key("previous").integer(c.previous);
        else
            w.key("previous").null();
        w.key("next").integer(c.next).close_map();
    }
    w.close_array().close_map();
    return dsltools::replace_file_in(place.dir(), place.leaf(), place.shown(), w.text() + "\n", error);
}

void StoreLog::skip_existing() {
    struct stat st {};
    // With no log yet the offset is 0, so a log created later is read from its first line.
    offset = fstatat(place.dir(), place.leaf().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? st.st_size : 0;
}

std::vector<StoreCall> StoreLog::take_new() {
    std::vector<StoreCall> out;
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from waiting on a FIFO,
    // which the check for a regular file then turns away.
    int fd = openat(place.dir(), place.leaf().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return out;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return out;
    }
    // A log shorter than the offset cannot be the one read before, so reading starts again at its
    // beginning.
    if (st.st_size < offset) offset = 0;  // replaced
    // A bounded bite at a time: the rest waits for the next call.
    std::string text(1u << 20, '\0');
    ssize_t n = pread(fd, text.data(), text.size(), offset);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    close(fd);
    // Only whole lines are consumed. If "A\nB" was read, the offset moves by 2 and "B" is read
    // again once its newline has arrived.
    size_t last_nl = text.rfind('\n');
    if (last_nl == std::string::npos) return out;
    offset += static_cast<off_t>(last_nl + 1);
    std::istringstream lines(text.substr(0, last_nl + 1));
    // A line whose numbers are out of their range is no call of the
    // platform's: skipped as a line of another form is, never cut to fit.
    for (std::string line; std::getline(lines, line);) {
        char key[16] = {}, previous[16] = {}, next[16] = {};
        int end = 0;
        // Each width leaves room for the terminator in its 16 bytes. %n is not counted in the
        // result, and comparing it with the line's length refuses trailing text. "SetInt key=5
        // previous=- next=7" gives 3 with end at 30, and becomes {5, -1, 7}.
        if (std::sscanf(line.c_str(), "SetInt key=%15s previous=%15s next=%15s%n", key, previous, next, &end) != 3 ||
            static_cast<size_t>(end) != line.size())
            continue;
        long long k = 0, p = -1, v = 0;
        // For "-" the parse of previous is skipped and p stays -1. A written "-1" is below the
        // range, so that line is dropped.
        if (!parse_within(key, INT32_MIN, INT32_MAX, &k) || !parse_within(next, 0, UINT32_MAX, &v) ||
            (std::strcmp(previous, "-") != 0 && !parse_within(previous, 0, UINT32_MAX, &p)))
            continue;
        out.push_back({k, p, static_cast<uint32_t>(v)});
    }
    return out;
}

}  // namespace dslmgr_sim
