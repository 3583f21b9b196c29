// The DSL manager side's view of the area: its mapping of the whole object,
// read-write, how it attaches to an existing area and notices one that
// shrank, and the area's header and port blocks as that view shows them.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "area_view.h"

namespace dslhost {

std::shared_mutex g_view_mu;
View g_view;

void unmap_view_locked() {
    if (g_view.base) munmap(g_view.base, g_view.size);
    if (g_view.fd >= 0) close(g_view.fd);
    g_view = View{};
}

// Whether the object still has the size of the mapping. One that shrank
// (truncated by someone) would fault on the next touch of a page past its
// end: the mapping is replaced by zeros at the same place, so pointers into
// it stay harmless, and the view counts as lost.
bool view_intact() {
    std::shared_lock<std::shared_mutex> lock(g_view_mu);
    if (!g_view.base) return false;
    if (g_view.sealed) return true;
    if (__atomic_load_n(&g_view.lost, __ATOMIC_ACQUIRE)) return false;
    struct stat st {};
    bool sized;
    if (g_view.fd >= 0) {
        sized = fstat(g_view.fd, &st) == 0 && st.st_size >= static_cast<off_t>(g_view.size);
    } else {
        // A view made on demand keeps no descriptor (a process that only
        // looks keeps nothing open): the object is looked up again.
        int fd = dslhost::open_area(O_RDONLY);
        sized = fd < 0 || fstat(fd, &st) != 0 || st.st_dev != g_view.dev || st.st_ino != g_view.ino ||
                st.st_size >= static_cast<off_t>(g_view.size);
        if (fd >= 0) close(fd);
    }
    if (sized) return true;
    mmap(g_view.base, g_view.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    __atomic_store_n(&g_view.lost, true, __ATOMIC_RELEASE);
    return false;
}

int attach_locked(bool keep_fd) {
    std::string name;
    int fd = dslhost::open_area(O_RDWR, &name);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    if (g_view.base && g_view.dev == st.st_dev && g_view.ino == st.st_ino) {
        if (keep_fd && g_view.fd < 0)
            g_view.fd = fd;
        else
            close(fd);
        return 0;
    }
    size_t size = 0;
    dslhost::AreaHeader *probe = dslhost::map_header(fd, &size);
    if (!probe) {
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    dslhost::AreaLayout lay = dslhost::area_layout(probe->ports);
    munmap(probe, lay.header_size);
    void *base = mmap(nullptr, lay.total, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) {
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    bool sealed = dslhost::area_sealed(fd);
    unmap_view_locked();
    if (keep_fd)
        g_view.fd = fd;
    else
        close(fd);
    g_view.base = static_cast<uint8_t *>(base);
    g_view.size = lay.total;
    g_view.hdr = static_cast<dslhost::AreaHeader *>(base);
    g_view.ports = g_view.hdr->ports;
    g_view.blocks = g_view.base + lay.header_size + lay.slack;
    g_view.dev = st.st_dev;
    g_view.ino = st.st_ino;
    g_view.name = name;
    g_view.sealed = sealed;
    return 0;
}

bool ensure_view() {
    {
        std::shared_lock<std::shared_mutex> lock(g_view_mu);
        if (g_view.base) return true;
    }
    std::unique_lock<std::shared_mutex> lock(g_view_mu);
    return g_view.base || attach_locked(false) == 0;
}

dslhost::AreaHeader *view_header() {
    if (!ensure_view()) return nullptr;
    std::shared_lock<std::shared_mutex> lock(g_view_mu);
    return g_view.hdr;
}

}  // namespace dslhost

using dslhost::AreaHeader;
using dslhost::ensure_view;
using dslhost::g_view;
using dslhost::g_view_mu;
using dslhost::view_header;

extern "C" unsigned dslhost_area_ports(void) {
    if (!ensure_view()) return 0;
    std::shared_lock<std::shared_mutex> lock(g_view_mu);
    return g_view.ports;
}

extern "C" uint8_t *dslhost_port(unsigned port) {
    if (!ensure_view()) return nullptr;
    std::shared_lock<std::shared_mutex> lock(g_view_mu);
    if (port >= g_view.ports) return nullptr;
    return g_view.blocks + size_t{port} * DSL_SHM_PORT_BLOCK_SIZE;
}

extern "C" DslIspParameters *dslhost_global_config(void) {
    AreaHeader *h = view_header();
    return h ? &h->global : nullptr;
}

extern "C" void dslhost_set_ata_mode(int on) {
    AreaHeader *h = view_header();
    if (h) dslhost::atomic_store(&h->ata_mode, on ? 1u : 0u);
}

extern "C" unsigned dslhost_driver_applies(void) {
    AreaHeader *h = view_header();
    return h ? dslhost::atomic_load(&h->driver_applies) : 0;
}

// The write's outcome first, then what it tried: a reader that loads
// `tried` first sees the outcome of that write or of a later one.
extern "C" void dslhost_set_store_state(const dslhost_store_state *st) {
    AreaHeader *h = view_header();
    if (!h || !st) return;
    dslhost::atomic_store(&h->store_held, st->held);
    dslhost::atomic_store(&h->store_error, static_cast<uint32_t>(st->error));
    dslhost::atomic_store(&h->store_tried, st->tried);
}

extern "C" int dslhost_get_store_state(dslhost_store_state *st) {
    AreaHeader *h = view_header();
    if (!h || !st) {
        errno = ENOENT;
        return -1;
    }
    st->tried = dslhost::atomic_load(&h->store_tried);
    st->held = dslhost::atomic_load(&h->store_held);
    st->error = static_cast<int>(dslhost::atomic_load(&h->store_error));
    return 0;
}
