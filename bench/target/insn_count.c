/*
 * A QEMU TCG plugin that counts the guest instructions of marked windows,
 * per object, for the target's call driver (bench/calls_main.cpp built for
 * mips). The marks are described in insn_marks.h.
 *
 *   qemu-mips -plugin libinsn_count.so[,out=FILE][,api=report] PROGRAM ...
 *
 * At exit one line per window that was opened goes to FILE (default
 * stderr):
 *
 *   window calls calls=100 opened=1 harness=812 harness_c=0 library=5402 library_c=310 ...
 *
 * NAME=N counts the instructions of an object's own code, NAME_c those of
 * code that no object claims (the C library and the like) run on its
 * behalf. Only the thread that opened a window is counted: the driver's
 * other threads (the simulated DSL manager, the KPI receiver) are not.
 * api=report prints the plugin API versions and counts nothing.
 * profile=FILE also writes, for every block that ran in the calls window,
 * "OBJECT OFFSET INSNS": its address from the start of its object's code
 * (an address for code that no object claims, OBJECT "-") and the
 * instructions it ran there; nm on the object names the functions.
 *
 * Counting is per translation block: each block's instructions are added
 * when it starts, which is exact because a block runs to its end unless an
 * exception leaves it, and a mark (a system call) always ends its block.
 */
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <qemu-plugin.h>

#include "insn_marks.h"

QEMU_PLUGIN_EXPORT int qemu_plugin_version = QEMU_PLUGIN_VERSION;

#define MAX_RANGES 32
#define NO_OBJECT (-1)
#define NO_VCPU (-1)

static const char *const kObjectNames[DSLRM_OBJ_COUNT] = {
    [DSLRM_OBJ_HARNESS] = "harness",     [DSLRM_OBJ_LIBRARY] = "library",
    [DSLRM_OBJ_YAJL] = "yajl",           [DSLRM_OBJ_PLATFORM] = "platform",
    [DSLRM_OBJ_BASELINES] = "baselines",
};
static const char *const kWindowNames[DSLRM_WIN_COUNT] = {
    [DSLRM_WIN_CALLS] = "calls",
    [DSLRM_WIN_HOLDS] = "holds",
};

struct range {
    uint64_t begin, end;
    int object;
};

/* One translated block; classified again whenever the ranges change. */
struct block {
    uint64_t vaddr;
    uint64_t insns;
    unsigned generation;
    int object;
    uint64_t offset;     /* from the start of its object's range */
    uint64_t profiled;   /* instructions run in the calls window */
    struct block *next;  /* all blocks, for the profile */
};

struct window {
    int open;
    uint64_t calls;
    uint64_t opened;
    uint64_t own[DSLRM_OBJ_COUNT];
    uint64_t support[DSLRM_OBJ_COUNT];
};

/* All of this is written by the marking thread only. */
static struct range g_ranges[MAX_RANGES];
static int g_range_count;
static unsigned g_generation = 1;
static int g_vcpu = NO_VCPU;
static int g_owner = DSLRM_OBJ_HARNESS;
static struct window g_windows[DSLRM_WIN_COUNT];
static FILE *g_out;
static int g_out_owned;
static FILE *g_profile;
static struct block *g_blocks;

static int classify(uint64_t vaddr, uint64_t *offset) {
    for (int i = 0; i < g_range_count; ++i) {
        if (vaddr >= g_ranges[i].begin && vaddr < g_ranges[i].end) {
            *offset = vaddr - g_ranges[i].begin;
            return g_ranges[i].object;
        }
    }
    *offset = vaddr;
    return NO_OBJECT;
}

static void block_exec(unsigned int vcpu_index, void *udata) {
    if ((int)vcpu_index != __atomic_load_n(&g_vcpu, __ATOMIC_RELAXED)) return;
    struct block *b = udata;
    if (b->generation != g_generation) {
        b->object = classify(b->vaddr, &b->offset);
        b->generation = g_generation;
    }
    if (b->object != NO_OBJECT) g_owner = b->object;
    for (int w = 0; w < DSLRM_WIN_COUNT; ++w) {
        if (!g_windows[w].open) continue;
        if (b->object != NO_OBJECT)
            g_windows[w].own[g_owner] += b->insns;
        else
            g_windows[w].support[g_owner] += b->insns;
    }
    if (g_windows[DSLRM_WIN_CALLS].open) b->profiled += b->insns;
}

static void block_trans(qemu_plugin_id_t id, struct qemu_plugin_tb *tb) {
    (void)id;
    struct block *b = calloc(1, sizeof *b);
    if (!b) abort();
    b->vaddr = qemu_plugin_tb_vaddr(tb);
    b->insns = qemu_plugin_tb_n_insns(tb);
    b->generation = 0;
    if (g_profile) {
        /* Translation runs on any thread; the list is only read at exit. */
        b->next = __atomic_load_n(&g_blocks, __ATOMIC_RELAXED);
        while (!__atomic_compare_exchange_n(&g_blocks, &b->next, b, 0, __ATOMIC_RELEASE,
                                            __ATOMIC_RELAXED)) {
        }
    }
    qemu_plugin_register_vcpu_tb_exec_cb(tb, block_exec, QEMU_PLUGIN_CB_NO_REGS, b);
}

static void mark(qemu_plugin_id_t id, unsigned int vcpu_index, int64_t num, uint64_t a1,
                 uint64_t a2, uint64_t a3, uint64_t a4, uint64_t a5, uint64_t a6, uint64_t a7,
                 uint64_t a8) {
    (void)id, (void)a5, (void)a6, (void)a7, (void)a8;
    if (num != DSLRM_MARK_SYSCALL || (a1 & 0xffffffffu) != DSLRM_MARK_MAGIC) return;
    const unsigned op = (unsigned)(a2 & 0xffffffffu);
    const unsigned arg = op & 0xffu;
    const uint64_t x = a3 & 0xffffffffu, y = a4 & 0xffffffffu;
    switch (op & ~0xffu) {
    case DSLRM_MARK_KIND_OBJECT:
        if (arg < DSLRM_OBJ_COUNT && g_range_count < MAX_RANGES && x < y) {
            g_ranges[g_range_count++] = (struct range){.begin = x, .end = y, .object = (int)arg};
            ++g_generation;
        }
        break;
    case DSLRM_MARK_KIND_BEGIN:
        if (arg < DSLRM_WIN_COUNT) {
            __atomic_store_n(&g_vcpu, (int)vcpu_index, __ATOMIC_RELAXED);
            g_windows[arg].open = 1;
            g_windows[arg].opened += 1;
            g_windows[arg].calls += x;
        }
        break;
    case DSLRM_MARK_KIND_END:
        if (arg < DSLRM_WIN_COUNT) g_windows[arg].open = 0;
        break;
    default:
        break;
    }
}

static void report(qemu_plugin_id_t id, void *p) {
    (void)id, (void)p;
    for (int w = 0; w < DSLRM_WIN_COUNT; ++w) {
        const struct window *win = &g_windows[w];
        if (win->opened == 0) continue;
        fprintf(g_out, "window %s calls=%" PRIu64 " opened=%" PRIu64, kWindowNames[w], win->calls,
                win->opened);
        for (int o = 0; o < DSLRM_OBJ_COUNT; ++o)
            fprintf(g_out, " %s=%" PRIu64 " %s_c=%" PRIu64, kObjectNames[o], win->own[o],
                    kObjectNames[o], win->support[o]);
        fputc('\n', g_out);
    }
    fflush(g_out);
    if (g_out_owned) fclose(g_out);
    if (g_profile) {
        for (const struct block *b = g_blocks; b; b = b->next) {
            if (b->profiled == 0) continue;
            if (b->object == NO_OBJECT)
                fprintf(g_profile, "- %" PRIx64 " %" PRIu64 "\n", b->offset, b->profiled);
            else
                fprintf(g_profile, "%s %" PRIx64 " %" PRIu64 "\n", kObjectNames[b->object],
                        b->offset, b->profiled);
        }
        fclose(g_profile);
    }
}

QEMU_PLUGIN_EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t *info,
                                           int argc, char **argv) {
    const char *out = NULL, *profile = NULL;
    int api_report = 0;
    for (int i = 0; i < argc; ++i) {
        if (strncmp(argv[i], "out=", 4) == 0) {
            out = argv[i] + 4;
        } else if (strncmp(argv[i], "profile=", 8) == 0) {
            profile = argv[i] + 8;
        } else if (strcmp(argv[i], "api=report") == 0) {
            api_report = 1;
        } else {
            fprintf(stderr, "insn_count: unknown argument %s\n", argv[i]);
            return -1;
        }
    }
    if (api_report) {
        fprintf(stderr, "insn_count: plugin API %d, qemu accepts %d to %d, target %s\n",
                QEMU_PLUGIN_VERSION, info->version.min, info->version.cur, info->target_name);
        return 0;
    }
    if (info->system_emulation) {
        fprintf(stderr, "insn_count: for user-mode emulation only\n");
        return -1;
    }
    g_out = stderr;
    if (out) {
        g_out = fopen(out, "w");
        if (!g_out) {
            fprintf(stderr, "insn_count: cannot write %s\n", out);
            return -1;
        }
        g_out_owned = 1;
    }
    if (profile) {
        g_profile = fopen(profile, "w");
        if (!g_profile) {
            fprintf(stderr, "insn_count: cannot write %s\n", profile);
            return -1;
        }
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, block_trans);
    qemu_plugin_register_vcpu_syscall_cb(id, mark);
    qemu_plugin_register_atexit_cb(id, report, NULL);
    return 0;
}
