/*
 * Keeps the store calls and the ISP parameters across runs, and picks up new calls from an
 * append-only text log. Store reads and writes the whole JSON document at once, while StoreLog
 * remembers a byte offset and hands out only the lines beyond it. The caller loads once, skips
 * what the log already holds, then adds each batch from take_new() to Store::calls before saving.
 */
#include "config_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

bool Store::load(std::string *error) {
    std::string text;
    if (!dsltools::read_file_in(place.dir(), place.leaf(), place.shown(), kMaxStoreBytes, &text, error)) {
        // Relies on errno as read_file_in left it, so no other call may come between.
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
        // A field absent from the file keeps its default instead of zero.
        isp = linemodel::default_isp_parameters();
        for (const linemodel::IspField &f : linemodel::kIspFields) {
            yajl_val v = dsltools::json::member(isp_v, f.name);
            if (!v) continue;
            uint32_t n;
            // Goes through decimal text so that parse_u32 judges the range; a plain cast would
            // turn 4294967296 into 0.
            if (!YAJL_IS_INTEGER(v) || !dsltools::parse_u32(std::to_string(YAJL_GET_INTEGER(v)), &n)) {
                *error = path + ": " + f.name + " is not a 32-bit number";
                return false;
            }
            isp.*f.member = n;
        }
        // Set only after every field passed: a failed load may leave isp half filled, but not
        // marked as present.
        have_isp = true;
    }
    if (yajl_val c = dsltools::json::member(tree.get(), "calls"); c && YAJL_IS_ARRAY(c)) {
        for (size_t i = 0; i < c->u.array.len; ++i) {
            yajl_val e = c->u.array.values[i];
            yajl_val k = dsltools::json::member(e, "key");
            yajl_val p = dsltools::json::member(e, "previous");
            yajl_val n = dsltools::json::member(e, "next");
            // Unlike a bad ISP field, an incomplete call is dropped and the load goes on.
            if (!k || !n || !YAJL_IS_INTEGER(k) || !YAJL_IS_INTEGER(n)) continue;
            calls.push_back({YAJL_GET_INTEGER(k), p && YAJL_IS_INTEGER(p) ? YAJL_GET_INTEGER(p) : -1,
                             static_cast<uint32_t>(YAJL_GET_INTEGER(n))});
        }
    }
    return true;
}

bool Store::save(std::string *error) const {
    Writer w(true);
    w.open_map();
    if (have_isp) {
        w.key("isp").open_map();
        for (const linemodel::IspField &f : linemodel::kIspFields) w.key(f.name).integer(isp.*f.member);
        w.close_map();
    }
    w.key("calls").open_array();
    for (const StoreCall &c : calls) {
        w.open_map().key("key").integer(c.key);
        // The -1 for "none given" is written as null, which load() turns back into -1.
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
    // With no log yet the offset is 0, so one created later is read from its start.
    offset = fstatat(place.dir(), place.leaf().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? st.st_size : 0;
}

std::vector<StoreCall> StoreLog::take_new() {
    std::vector<StoreCall> out;
    // Opened afresh on each call, so a replaced log is found; O_NONBLOCK keeps a FIFO of that name
    // from blocking the open.
    int fd = openat(place.dir(), place.leaf().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return out;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return out;
    }
    if (st.st_size < offset) offset = 0;  // replaced
    // A bounded bite at a time: the rest waits for the next call.
    std::string text(1u << 20, '\0');
    ssize_t n = pread(fd, text.data(), text.size(), offset);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    close(fd);
    size_t last_nl = text.rfind('\n');
    if (last_nl == std::string::npos) return out;
    // Stops after the last newline: from offset 100, 50 bytes with the last newline at index 39
    // give 140, and the unfinished 10 bytes are read again next time.
    offset += static_cast<off_t>(last_nl + 1);
    std::istringstream lines(text.substr(0, last_nl + 1));
    for (std::string line; std::getline(lines, line);) {
        int key = 0;
        unsigned next = 0;
        char previous[32] = {};
        // previous is read as text since it may be "-"; 31 characters leave room for the
        // terminator.
        if (std::sscanf(line.c_str(), "SetInt key=%d previous=%31s next=%u", &key, previous, &next) != 3) continue;
        uint32_t prev = 0;
        bool known = dsltools::parse_u32(previous, &prev);
        out.push_back({key, known ? static_cast<long long>(prev) : -1, next});
    }
    return out;
}

}  // namespace dslmgr_sim
