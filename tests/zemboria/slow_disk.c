/* Loaded into the editor with LD_PRELOAD: while the file named by ZB_SLOW_DISK_WHILE exists, each
 * fsync and fdatasync first waits ZB_SLOW_DISK_MS milliseconds (default 400), as on a busy disk.
 * Lets a journey type while the editor is still busy with a file. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static void WaitWhileSlow(void) {
    const char* flag = getenv("ZB_SLOW_DISK_WHILE");
    if (flag == NULL || access(flag, F_OK) != 0) return;
    const char* ms = getenv("ZB_SLOW_DISK_MS");
    const long wait = ms != NULL ? atol(ms) : 400;
    struct timespec pause = {wait / 1000, (wait % 1000) * 1000000L};
    nanosleep(&pause, NULL);
}

int fsync(int fd) {
    static int (*next)(int);
    if (next == NULL) next = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    WaitWhileSlow();
    return next(fd);
}

int fdatasync(int fd) {
    static int (*next)(int);
    if (next == NULL) next = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    WaitWhileSlow();
    return next(fd);
}
