/*
 * Preloaded into the test programs of the arm64 build while they run under
 * qemu-user (see qnzel_add_test); never part of a product program.
 *
 * qemu-aarch64 7.2 passes waitid(P_PIDFD, ...) through to the host kernel,
 * which knows it, but refuses clone(CLONE_PIDFD). Qt's process launcher
 * probes the first, trusts it and then takes the failed clone for a started
 * child with pid -1: the program never runs, and QProcess::kill() becomes
 * kill(-1, SIGKILL), every process the test may signal (as root, every
 * process of the machine; hence also the PID namespace of the emulated run).
 * Answering the probe with ENOSYS sends Qt down its classic fork path, which
 * the emulator runs.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

typedef long (*SyscallFunction)(long, ...);

long syscall(long number, ...)
{
    long arguments[6];
    va_list list;
    va_start(list, number);
    for (int i = 0; i < 6; ++i)
        arguments[i] = va_arg(list, long);
    va_end(list);

    if (number == SYS_waitid && arguments[0] == P_PIDFD) {
        errno = ENOSYS;
        return -1;
    }
    static SyscallFunction next;
    if (!next) {
        void *found = dlsym(RTLD_NEXT, "syscall");
        memcpy(&next, &found, sizeof next);
    }
    return next(
        number, arguments[0], arguments[1], arguments[2], arguments[3], arguments[4], arguments[5]);
}

/* The host programs a test starts (cupsd, lpadmin, ping) inherit the
 * environment; an arm64 library in their LD_PRELOAD would make their loader
 * complain on standard error. */
__attribute__((constructor)) static void forgetPreload(void)
{
    unsetenv("LD_PRELOAD");
}
