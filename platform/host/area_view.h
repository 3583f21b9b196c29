// Internal to the area's files: the DSL manager side's view of the area, the
// mapping that its writes, the writer lock and the area's creation share.
#ifndef DSLHOST_AREA_VIEW_H
#define DSLHOST_AREA_VIEW_H

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <shared_mutex>
#include <string>

#include "host_internal.h"

namespace dslhost {

struct View {
    uint8_t *base = nullptr;
    size_t size = 0;
    dslhost::AreaHeader *hdr = nullptr;
    uint8_t *blocks = nullptr;
    unsigned ports = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    int fd = -1;  // kept open: an unsealed object's size is checked before each write
    bool lost = false;  // it shrank; zeros are mapped in its place
    bool sealed = false;  // it cannot shrink: no size checks
    bool created = false; // this process made it
    std::string name;   // the object's name when it was mapped
};

// The manager side's mapping: the whole object, read-write. Held shared while
// the view is used for longer than a look-up (a refresh), exclusive while it
// changes (create, attach, remove).
extern std::shared_mutex g_view_mu;
extern View g_view;

void unmap_view_locked();
bool view_intact();
int attach_locked(bool keep_fd);
// Makes sure the manager's view exists, attaching to an existing area when
// there is none yet. Whether there is a view now.
bool ensure_view();
dslhost::AreaHeader *view_header();

}  // namespace dslhost

#endif
