// The shared-memory area's object, as the DSL manager side creates, checks
// and removes it.
//
// One object of mode 0600: a memory file sealed against shrinking and
// growing, where the system can seal one, else a POSIX shared-memory object
// of a fresh name (the runtime directory's hash and a random part), created
// exclusively. Its users find it by the name published in the runtime
// directory's file "area.name":
//
//   [header pages: AreaHeader (rwlock, bookkeeping, global configuration)]
//   [port pages:   slack | ports * DSL_SHM_PORT_BLOCK_SIZE]
//
// The port blocks end exactly on a page boundary and the port pages are a
// page-aligned range of the object of their own, so a reader can map them
// apart from the header, read-only, between inaccessible guard pages: a read
// past the last block faults at once instead of returning other data.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "area_view.h"

using dslhost::attach_locked;
using dslhost::g_view;
using dslhost::g_view_mu;
using dslhost::unmap_view_locked;

namespace {

// Memory files this process made for a runtime directory it has since
// left: kept open, since a memory file ends with the last descriptor, until
// the area is removed. Under g_view_mu.
struct Retired {
    int fd;
    dev_t dev;
    ino_t ino;
};
std::vector<Retired> g_retired;

// Under g_view_mu, exclusive. Lets go of the view of another runtime
// directory's area, which lives on.
void leave_view_locked() {
    if (g_view.created && g_view.fd >= 0 && dslhost::is_memory_file_name(g_view.name)) {
        g_retired.push_back({g_view.fd, g_view.dev, g_view.ino});
        g_view.fd = -1;
    }
    unmap_view_locked();
}

void forget_retired(dev_t dev, ino_t ino) {
    for (auto it = g_retired.begin(); it != g_retired.end();) {
        if (it->dev == dev && it->ino == ino) {
            close(it->fd);
            it = g_retired.erase(it);
        } else {
            ++it;
        }
    }
}

// Under g_view_mu, exclusive. Unmaps the view, and removes its object while
// its name still leads to that very object (even when the directory that
// published it is gone), and the published name while it is that name.
int remove_view_locked() {
    std::string name = g_view.name;
    dev_t dev = g_view.dev;
    ino_t ino = g_view.ino;
    bool mapped = g_view.base != nullptr;
    bool created = g_view.created;
    unmap_view_locked();
    if (!mapped || name.empty()) {
        errno = ENOENT;
        return -1;
    }
    bool memory_file = dslhost::is_memory_file_name(name);
    if (memory_file && created) {
        dslhost::unpublish_area_name(name);
        return 0;
    }
    int fd = memory_file ? open(name.c_str(), O_RDONLY | O_CLOEXEC) : shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    struct stat st {};
    bool ours = fd >= 0 && fstat(fd, &st) == 0 && st.st_dev == dev && st.st_ino == ino && st.st_uid == geteuid();
    if (fd >= 0) close(fd);
    if (!ours) {
        errno = ENOENT;
        return -1;
    }
    forget_retired(dev, ino);
    dslhost::unpublish_area_name(name);
    // A memory file has no name to remove: it ends with the last process
    // that holds it, its creator having let go above.
    return memory_file ? 0 : shm_unlink(name.c_str());
}

// Set by dslhost_area_seals(0): areas are made as where the system seals
// none, so that the named object and its size checks are tested too.
bool g_no_seals;

// Removes an object made by create_object that is not to be used.
void discard_object(const std::string &name) {
    if (!dslhost::is_memory_file_name(name)) shm_unlink(name.c_str());
}

// A new object of `size` bytes, mode 0600, its name in *name. A memory
// file sealed against shrinking and growing, where the system can seal
// one: it can never be cut short under its users, and it has no name
// anyone else can take, only its place among this process's descriptors.
// Else a POSIX shared-memory object of a fresh name, created exclusively.
// The descriptor, or -1 with errno.
int create_object(size_t size, std::string *name, bool *sealed) {
    int fd = g_no_seals ? -1 : memfd_create("dslsim-area", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd >= 0) {
        if (fchmod(fd, 0600) == 0 && ftruncate(fd, static_cast<off_t>(size)) == 0 &&
            fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) == 0 && dslhost::area_sealed(fd)) {
            *name = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd);
            *sealed = true;
            return fd;
        }
        close(fd);  // no seals here (a kernel before 3.17): a named object instead
    }
    *sealed = false;
    fd = -1;
    for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
        *name = dslhost::new_area_name();
        if (name->empty()) return -1;
        fd = shm_open(name->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return -1;
    }
    if (fd < 0) return -1;
    // fchmod: the creation mode is filtered by the umask; make it exactly 0600.
    if (fchmod(fd, 0600) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
        int e = errno;
        close(fd);
        shm_unlink(name->c_str());
        errno = e;
        return -1;
    }
    return fd;
}

}  // namespace

namespace dslhost {

uint32_t area_abi() {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    constexpr uint32_t order = 2;
#else
    constexpr uint32_t order = 1;
#endif
    return order << 24 | uint32_t{sizeof(void *)} << 16 | uint32_t{sizeof(AreaHeader)};
}

AreaLayout area_layout(unsigned ports) {
    AreaLayout l{};
    long pg = sysconf(_SC_PAGESIZE);
    l.page = pg > 0 ? static_cast<size_t>(pg) : 4096;
    l.header_size = (sizeof(AreaHeader) + l.page - 1) / l.page * l.page;
    size_t data = size_t{ports} * DSL_SHM_PORT_BLOCK_SIZE;
    l.region_size = (data + l.page - 1) / l.page * l.page;
    l.slack = l.region_size - data;
    l.total = l.header_size + l.region_size;
    return l;
}

int open_area(int flags, std::string *opened) {
    std::string name = area_name();
    if (name.empty()) return -1;
    if (opened) *opened = name;
    int fd = is_memory_file_name(name) ? open(name.c_str(), flags | O_CLOEXEC) : shm_open(name.c_str(), flags | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno == ENOENT || errno == EACCES) errno = ENOENT;  // its manager is gone
        return -1;
    }
    // Only an object of this user that nobody else may open.
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

bool header_sound(const AreaHeader *h, size_t object_size) {
    if (atomic_load(&h->magic) != kAreaMagic) return false;
    if (h->version != kAreaVersion || h->abi != area_abi()) return false;
    if (h->ports < DSL_REMOTE_MGMT_MAX_PORTS || h->ports > kMaxAreaPorts) return false;
    AreaLayout l = area_layout(h->ports);
    return h->page_size == l.page && h->header_size == l.header_size &&
           h->port_region_size == l.region_size && h->port_slack == l.slack &&
           object_size == l.total;
}

bool area_sealed(int fd) {
    int seals = fcntl(fd, F_GET_SEALS);
    return seals >= 0 && (seals & F_SEAL_SHRINK) && (seals & F_SEAL_GROW);
}

AreaHeader *map_header(int fd, size_t *object_size) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return nullptr;
    size_t hsize = area_layout(0).header_size;
    if (st.st_size < static_cast<off_t>(hsize)) {
        errno = ENOENT;  // being created, or not an area
        return nullptr;
    }
    void *p = mmap(nullptr, hsize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return nullptr;
    auto *h = static_cast<AreaHeader *>(p);
    if (!header_sound(h, static_cast<size_t>(st.st_size))) {
        munmap(p, hsize);
        errno = EPROTO;
        return nullptr;
    }
    if (object_size) *object_size = static_cast<size_t>(st.st_size);
    return h;
}

uint32_t atomic_load(const uint32_t *p) { return __atomic_load_n(p, __ATOMIC_ACQUIRE); }
void atomic_store(uint32_t *p, uint32_t v) { __atomic_store_n(p, v, __ATOMIC_RELEASE); }
uint32_t atomic_add(uint32_t *p, uint32_t v) { return __atomic_add_fetch(p, v, __ATOMIC_ACQ_REL); }

}  // namespace dslhost

using dslhost::AreaHeader;
using dslhost::AreaLayout;

extern "C" int dslhost_area_create(unsigned ports) {
    if (ports < DSL_REMOTE_MGMT_MAX_PORTS || ports > dslhost::kMaxAreaPorts) {
        errno = EINVAL;
        return -1;
    }
    std::unique_lock<std::shared_mutex> lock(g_view_mu);
    // Recreating: a process that still maps the old object keeps it until it
    // unregisters; new registrations see the new one. An area of another
    // runtime directory that this process mapped is only let go.
    if (g_view.base && dslhost::area_name() == g_view.name)
        remove_view_locked();
    else
        leave_view_locked();
    AreaLayout lay = dslhost::area_layout(ports);
    std::string name;
    bool sealed = false;
    int fd = create_object(lay.total, &name, &sealed);
    if (fd < 0) return -1;
    void *base = mmap(nullptr, lay.total, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    int e = errno;
    struct stat st {};
    fstat(fd, &st);
    if (base == MAP_FAILED) {
        close(fd);
        discard_object(name);
        errno = e;
        return -1;
    }
    auto *h = static_cast<AreaHeader *>(base);
    if (dslhost::publish_area_name(name) != 0) {
        e = errno;
        munmap(base, lay.total);
        close(fd);
        discard_object(name);
        errno = e;
        return -1;
    }
    h->version = dslhost::kAreaVersion;
    h->abi = dslhost::area_abi();
    h->page_size = static_cast<uint32_t>(lay.page);
    h->header_size = static_cast<uint32_t>(lay.header_size);
    h->ports = ports;
    h->port_region_size = static_cast<uint32_t>(lay.region_size);
    h->port_slack = static_cast<uint32_t>(lay.slack);
    // Published last: a header without the magic is not an area yet.
    dslhost::atomic_store(&h->magic, dslhost::kAreaMagic);
    g_view.base = static_cast<uint8_t *>(base);
    g_view.size = lay.total;
    g_view.hdr = h;
    g_view.ports = ports;
    g_view.blocks = g_view.base + lay.header_size + lay.slack;
    g_view.dev = st.st_dev;
    g_view.ino = st.st_ino;
    g_view.fd = fd;
    g_view.name = name;
    g_view.sealed = sealed;
    g_view.created = true;
    return 0;
}

extern "C" int dslhost_area_remove(void) {
    std::unique_lock<std::shared_mutex> lock(g_view_mu);
    if (!g_view.base) attach_locked(false);  // the published one, if this user's
    return remove_view_locked();
}

extern "C" int dslhost_area_name(char *buf, size_t cap) {
    std::string name = dslhost::area_name();
    if (name.empty() || !buf || name.size() >= cap) return -1;
    std::memcpy(buf, name.c_str(), name.size() + 1);
    return 0;
}

extern "C" void dslhost_area_seals(int on) {
    std::unique_lock<std::shared_mutex> lock(g_view_mu);
    g_no_seals = !on;
}

extern "C" int dslhost_area_open(int flags) { return dslhost::open_area(flags & O_ACCMODE); }

extern "C" int dslhost_area_exists(void) {
    int fd = dslhost::open_area(O_RDONLY);
    if (fd < 0) return 0;
    struct stat st {};
    int ok = fstat(fd, &st) == 0 && st.st_size > 0;
    close(fd);
    return ok;
}

extern "C" int dslhost_area_attach(void) {
    std::unique_lock<std::shared_mutex> lock(g_view_mu);
    return attach_locked(true);
}

