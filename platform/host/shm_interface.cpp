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
// instead of unlocking another holder's lock.
thread_local int t_read_depth;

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
    int e = errno;
    close(fd);
    if (ports == MAP_FAILED) {
        if (reserve != MAP_FAILED) munmap(reserve, reserve_size);
        munmap(h, lay.header_size);
        errno = e;
        return -1;
    }
    g_reg.hdr = h;
    g_reg.header_size = lay.header_size;
    g_reg.reserve = static_cast<uint8_t *>(reserve);
    g_reg.reserve_size = reserve_size;
    g_reg.area = static_cast<unsigned char *>(ports) + lay.slack;
    *area = g_reg.area;
    return 0;
}

}  // namespace

namespace dslhost {

AreaHeader *platform_header() {
    std::lock_guard<std::mutex> lock(g_mu);
    if (g_reg.hdr) return g_reg.hdr;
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
            g_reg = Registration{};
        }
    }
    dslhost::journal(DSLHOST_CALL_SHM_UNREGISTER, nullptr, 0, 0, 0, 0);
    return 0;
}

extern "C" int dsl_shared_memory_interface_reader_lock(const char *tag) {
    dslhost::AreaHeader *h;
    {
        std::lock_guard<std::mutex> lock(g_mu);
        h = g_reg.hdr;
    }
    int rc = -1;
    if (h && pthread_rwlock_rdlock(&h->lock) == 0) {
        ++t_read_depth;
        rc = 0;
    }
    dslhost::journal(DSLHOST_CALL_READER_LOCK, tag, 0, 0, 0, rc);
    return rc;
}

extern "C" int dsl_shared_memory_interface_reader_unlock(const char *tag) {
    dslhost::AreaHeader *h;
    {
        std::lock_guard<std::mutex> lock(g_mu);
        h = g_reg.hdr;
    }
    int rc = -1;
    if (h && t_read_depth > 0 && pthread_rwlock_unlock(&h->lock) == 0) {
        --t_read_depth;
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
