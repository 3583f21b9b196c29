// The DSL shared-memory interface as the library uses it: registration,
// the reader lock and the elapsed-seconds helper.
//
// A registration maps the header pages read-write (the rwlock lives there)
// and the port pages read-only, with an inaccessible guard page right before
// and right after them, so the library can neither write the DSL manager's
// data nor read past its blocks unnoticed.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "dsl_shm_interface.h"
#include "host_internal.h"

namespace {

struct Registration {
    dslhost::AreaHeader *hdr = nullptr;
    size_t header_size = 0;
    uint8_t *reserve = nullptr;  // guard page, port pages, guard page
    size_t reserve_size = 0;
    size_t page = 0;
    size_t region_size = 0;
    size_t total = 0;       // the object's size when mapped
    int fd = -1;            // kept open: an unsealed object's size is checked on every lock
    bool lost = false;      // it shrank: zeros are mapped in its place
    bool sealed = false;    // it cannot shrink: no size checks
    unsigned char *area = nullptr;
};

std::mutex g_mu;
Registration g_reg;

// A header mapped on demand for the control calls of a process that has not
// registered. Replaced when the area is recreated; the old mapping is kept,
// since a caller may still hold a pointer into it (the global configuration).
struct OnDemand {
    dslhost::AreaHeader *hdr = nullptr;
    dev_t dev = 0;
    ino_t ino = 0;
};
OnDemand g_on_demand;

// Reader lock depth of this thread: an unlock without a lock is refused
// instead of unlocking another holder's lock. The slot it holds.
thread_local int t_read_depth;
thread_local int t_read_slot = -1;
// Threads of this process that hold a reader slot or wait for one, under
// g_mu: the registration's header is not replaced under them.
unsigned g_readers_inside;

// Under g_mu. Whether the registration's object still has its size. When
// it has shrunk, the next touch of a page past its end would raise SIGBUS:
// zeros are mapped over the header and the port pages at the same places
// (the guard pages stay), so pointers that the library holds stay harmless,
// and the registration counts as lost.
void lose_locked() {
    mmap(g_reg.hdr, g_reg.header_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    mmap(g_reg.reserve + g_reg.page, g_reg.region_size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    g_reg.lost = true;
}

bool intact_locked() {
    if (!g_reg.area) return false;
    if (g_reg.sealed) return true;
    if (g_reg.lost) return false;
    struct stat st {};
    if (fstat(g_reg.fd, &st) == 0 && st.st_size >= static_cast<off_t>(g_reg.total)) return true;
    lose_locked();
    return false;
}

int register_locked(unsigned char **area) {
    if (g_reg.area) {
        *area = g_reg.area;
        return 0;
    }
    int fd = dslhost::open_area(O_RDWR);
    if (fd < 0) return -1;
    size_t size = 0;
    dslhost::AreaHeader *h = dslhost::map_header(fd, &size);
    if (!h) {
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    dslhost::AreaLayout lay = dslhost::area_layout(h->ports);
    size_t reserve_size = lay.region_size + 2 * lay.page;
    void *reserve = mmap(nullptr, reserve_size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    void *ports = MAP_FAILED;
    if (reserve != MAP_FAILED)
        ports = mmap(static_cast<uint8_t *>(reserve) + lay.page, lay.region_size, PROT_READ,
                     MAP_SHARED | MAP_FIXED, fd, static_cast<off_t>(lay.header_size));
    if (ports == MAP_FAILED) {
        int e = errno;
        close(fd);
        if (reserve != MAP_FAILED) munmap(reserve, reserve_size);
        munmap(h, lay.header_size);
        errno = e;
        return -1;
    }
    g_reg.fd = fd;
    g_reg.sealed = dslhost::area_sealed(fd);
    g_reg.page = lay.page;
    g_reg.region_size = lay.region_size;
    g_reg.total = size;
    g_reg.hdr = h;
    g_reg.header_size = lay.header_size;
    g_reg.reserve = static_cast<uint8_t *>(reserve);
    g_reg.reserve_size = reserve_size;
    g_reg.area = static_cast<unsigned char *>(ports) + lay.slack;
    *area = g_reg.area;
    return 0;
}

// Under g_mu. A DSL manager that started again publishes an area of its
// own, while the registration still maps the one its predecessor left. When
// the published area is another object of the same layout, and no reader of
// this process is inside the lock, its header and port pages are mapped
// over the registration's at the same addresses: the pointer the library
// was given shows the live area from then on. Nothing changes otherwise.
void follow_live_area_locked() {
    if (!g_reg.area || g_readers_inside > 0) return;
    int fd = dslhost::open_area(O_RDWR);
    if (fd < 0) return;
    struct stat live {}, held {};
    size_t size = 0;
    dslhost::AreaHeader *probe = nullptr;
    if (fstat(fd, &live) != 0 || fstat(g_reg.fd, &held) != 0 ||
        (live.st_dev == held.st_dev && live.st_ino == held.st_ino) ||
        !(probe = dslhost::map_header(fd, &size))) {
        close(fd);
        return;
    }
    dslhost::AreaLayout lay = dslhost::area_layout(probe->ports);
    munmap(probe, lay.header_size);
    uint8_t *ports = g_reg.reserve + g_reg.page;
    if (lay.header_size != g_reg.header_size || lay.region_size != g_reg.region_size ||
        g_reg.area != ports + lay.slack) {
        close(fd);
        return;
    }
    bool mapped = mmap(g_reg.hdr, lay.header_size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, 0) != MAP_FAILED &&
                  mmap(ports, lay.region_size, PROT_READ, MAP_SHARED | MAP_FIXED, fd,
                       static_cast<off_t>(lay.header_size)) != MAP_FAILED;
    close(g_reg.fd);
    g_reg.fd = fd;
    g_reg.total = size;
    g_reg.sealed = dslhost::area_sealed(fd);
    g_reg.lost = false;
    if (!mapped) {
        // Part of the old mapping may be gone: zeros in its place, as for an
        // object that shrank, and every later lock fails.
        g_reg.sealed = false;
        lose_locked();
    }
}

}  // namespace

namespace dslhost {

void follow_live_area() {
    std::lock_guard<std::mutex> lock(g_mu);
    follow_live_area_locked();
}

AreaHeader *platform_header() {
    std::lock_guard<std::mutex> lock(g_mu);
    if (g_reg.hdr) return intact_locked() ? g_reg.hdr : nullptr;
    int fd = open_area(O_RDWR);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return nullptr;
    }
    if (!g_on_demand.hdr || g_on_demand.dev != st.st_dev || g_on_demand.ino != st.st_ino) {
        AreaHeader *h = map_header(fd, nullptr);
        if (h) g_on_demand = OnDemand{h, st.st_dev, st.st_ino};
    }
    close(fd);
    return g_on_demand.hdr;
}

}  // namespace dslhost

extern "C" int dsl_shared_memory_interface_register(unsigned char **area) {
    int rc;
    if (!area) {
        errno = EINVAL;
        rc = -1;
    } else {
        std::lock_guard<std::mutex> lock(g_mu);
        rc = register_locked(area);
    }
    dslhost::journal(DSLHOST_CALL_SHM_REGISTER, nullptr, 0, 0, 0, rc);
    return rc;
}

extern "C" int dsl_shared_memory_interface_unregister(void) {
    {
        std::lock_guard<std::mutex> lock(g_mu);
        if (g_reg.area) {
            munmap(g_reg.reserve, g_reg.reserve_size);
            munmap(g_reg.hdr, g_reg.header_size);
            close(g_reg.fd);
            g_reg = Registration{};
        }
    }
    dslhost::journal(DSLHOST_CALL_SHM_UNREGISTER, nullptr, 0, 0, 0, 0);
    return 0;
}

extern "C" int dsl_shared_memory_interface_reader_lock(const char *tag) {
    int rc = -1;
    if (t_read_depth > 0) {
        ++t_read_depth;  // the slot is held already
        rc = 0;
    } else {
        dslhost::AreaHeader *h = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_mu);
            if (intact_locked()) {
                h = g_reg.hdr;
                ++g_readers_inside;
            } else {
                errno = g_reg.area ? ENXIO : ENOENT;
            }
        }
        // A registration is not undone while its process reads: the header
        // stays mapped through the wait.
        int slot = h ? dslhost::reader_enter(h) : -1;
        if (slot >= 0) {
            t_read_slot = slot;
            t_read_depth = 1;
            rc = 0;
        } else if (h) {
            int e = errno;
            std::lock_guard<std::mutex> lock(g_mu);
            --g_readers_inside;
            errno = e;
        }
    }
    dslhost::journal(DSLHOST_CALL_READER_LOCK, tag, 0, 0, 0, rc);
    return rc;
}

extern "C" int dsl_shared_memory_interface_reader_unlock(const char *tag) {
    int rc = -1;
    if (t_read_depth > 0) {
        if (--t_read_depth == 0) {
            std::lock_guard<std::mutex> lock(g_mu);
            if (g_reg.hdr) dslhost::reader_leave(g_reg.hdr, t_read_slot);
            if (g_readers_inside > 0) --g_readers_inside;
            t_read_slot = -1;
        }
        rc = 0;
    }
    dslhost::journal(DSLHOST_CALL_READER_UNLOCK, tag, 0, 0, 0, rc);
    return rc;
}

extern "C" uint32_t dsl_shared_memory_interface_utils_get_ElapsedSecs(const void *stamp, int mode) {
    uint32_t then = 0;
    uint32_t elapsed = 0;
    if (stamp) {
        std::memcpy(&then, stamp, sizeof then);
        elapsed = dslhost_now_secs() - then;
    }
    dslhost::journal(DSLHOST_CALL_ELAPSED_SECS, nullptr, then, mode, 0, elapsed);
    return elapsed;
}
