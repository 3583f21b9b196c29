/*
 * The marks by which the target's call driver tells the instruction-count
 * plugin (insn_count.c) what to count; shared by both, plain C.
 *
 * A mark is the o32 system call DSLRM_MARK_SYSCALL with DSLRM_MARK_MAGIC
 * in a0, the operation in a1 and two arguments in a2 and a3. The number is
 * one that Linux leaves unimplemented (afs_syscall), so a mark costs a
 * kernel entry that fails with ENOSYS and nothing else; under qemu-user
 * the plugin sees it before it fails.
 *
 *   DSLRM_MARK_OBJECT(obj), begin, end   an object's code is [begin, end)
 *   DSLRM_MARK_BEGIN(win), calls         a window opens, for `calls` calls
 *   DSLRM_MARK_END(win)                  the window closes
 *
 * Every instruction that the marking thread executes while a window is
 * open is counted for the object whose code it is; code that no object
 * claims (the C library, the dynamic loader, the C++ runtime) is counted
 * for the object that ran last before it, in a column of its own, so that
 * "the library and the C library calls it makes" is one figure.
 */
#ifndef DSLRM_BENCH_INSN_MARKS_H
#define DSLRM_BENCH_INSN_MARKS_H

#define DSLRM_MARK_SYSCALL 4137 /* __NR_afs_syscall, o32 */
#define DSLRM_MARK_MAGIC 0x44534c4d /* "DSLM" */

#define DSLRM_MARK_KIND_OBJECT 0x100
#define DSLRM_MARK_KIND_BEGIN 0x200
#define DSLRM_MARK_KIND_END 0x300
#define DSLRM_MARK_OBJECT(obj) (DSLRM_MARK_KIND_OBJECT | (obj))
#define DSLRM_MARK_BEGIN(win) (DSLRM_MARK_KIND_BEGIN | (win))
#define DSLRM_MARK_END(win) (DSLRM_MARK_KIND_END | (win))

/* Objects whose instructions are told apart. */
enum {
    DSLRM_OBJ_HARNESS,   /* the call driver itself (loop, lock probe, marks) */
    DSLRM_OBJ_LIBRARY,   /* libdslremotemgmt.so and libdslremotemgmt-params.so */
    DSLRM_OBJ_YAJL,      /* libyajl.so */
    DSLRM_OBJ_PLATFORM,  /* the host platform (the simulated device) */
    DSLRM_OBJ_BASELINES, /* the baselines the library is measured against */
    DSLRM_OBJ_COUNT
};

/* Windows. */
enum {
    DSLRM_WIN_CALLS, /* the measured calls, whole */
    DSLRM_WIN_HOLDS, /* the reader-lock holds of a getter */
    DSLRM_WIN_COUNT
};

#endif
