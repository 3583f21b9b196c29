#include "target/marks.h"

#include <elf.h>
#include <link.h>

#include <cstring>

namespace bench::target {

void mark(unsigned op, uintptr_t x, uintptr_t y) {
    // The o32 system call convention, written out so that no C library
    // code runs around the mark: the number in v0, arguments in a0 to a3;
    // the kernel may change v1, a3, the temporaries, hi and lo.
    register unsigned long v0 __asm__("$2") = DSLRM_MARK_SYSCALL;
    register unsigned long a0 __asm__("$4") = DSLRM_MARK_MAGIC;
    register unsigned long a1 __asm__("$5") = op;
    register unsigned long a2 __asm__("$6") = x;
    register unsigned long a3 __asm__("$7") = y;
    __asm__ volatile("syscall"
                     : "+r"(v0), "+r"(a3)
                     : "r"(a0), "r"(a1), "r"(a2)
                     : "$1", "$3", "$8", "$9", "$10", "$11", "$12", "$13", "$14", "$15", "$24",
                       "$25", "hi", "lo", "memory");
}

namespace {

// The object an ELF object's file name stands for; -1: none (its code is
// counted for whichever object called it).
int object_of(const char *path) {
    if (path == nullptr || path[0] == '\0') return DSLRM_OBJ_HARNESS;  // this program
    const char *name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    static const struct {
        const char *prefix;
        int object;
    } kObjects[] = {
        {"libdslremotemgmt.so", DSLRM_OBJ_LIBRARY},
        {"libdslremotemgmt-params.so", DSLRM_OBJ_LIBRARY},
        {"libyajl.so", DSLRM_OBJ_YAJL},
        {"libdslhostplatform.so", DSLRM_OBJ_PLATFORM},
        {"libdslbench_baselines.so", DSLRM_OBJ_BASELINES},
    };
    for (const auto &o : kObjects)
        if (std::strncmp(name, o.prefix, std::strlen(o.prefix)) == 0) return o.object;
    return -1;
}

int mark_object(struct dl_phdr_info *info, size_t, void *) {
    const int object = object_of(info->dlpi_name);
    if (object < 0) return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
        const uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
        mark(DSLRM_MARK_OBJECT(static_cast<unsigned>(object)), begin, begin + ph.p_memsz);
    }
    return 0;
}

}  // namespace

void mark_objects() { dl_iterate_phdr(mark_object, nullptr); }

}  // namespace bench::target
