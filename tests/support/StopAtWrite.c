/* A test shim, loaded into the game's process with LD_PRELOAD: it stops the process (SIGSTOP) right after a
 * write() or writev() whose bytes contain SLOWSHOT_STOP_AT and not SLOWSHOT_STOP_UNLESS, once. The event log
 * writes one line per call, so a test can halt a real run of the game right after a chosen line (the save
 * line comes after the store's commit) and then kill it with SIGKILL, as a phone kills a game in the
 * background. Without SLOWSHOT_STOP_AT it only forwards. A C file, so the test globs (*.cpp) leave it out. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static int stopped = 0;

static int Contains(const char* data, size_t n, const char* needle) {
    const size_t k = strlen(needle);
    if (k == 0 || k > n) return 0;
    for (size_t i = 0; i + k <= n; ++i)
        if (memcmp(data + i, needle, k) == 0) return 1;
    return 0;
}

static void Check(const void* data, size_t n) {
    const char* at = getenv("SLOWSHOT_STOP_AT");
    if (stopped || !at || !*at || !data) return;
    const char* unless = getenv("SLOWSHOT_STOP_UNLESS");
    if (!Contains((const char*)data, n, at)) return;
    if (unless && *unless && Contains((const char*)data, n, unless)) return;
    stopped = 1;
    raise(SIGSTOP);
}

ssize_t write(int fd, const void* buf, size_t count) {
    static ssize_t (*real)(int, const void*, size_t) = NULL;
    if (!real) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    const ssize_t written = real(fd, buf, count);
    if (written > 0) Check(buf, (size_t)written);
    return written;
}

ssize_t writev(int fd, const struct iovec* iov, int iovcnt) {
    static ssize_t (*real)(int, const struct iovec*, int) = NULL;
    if (!real) real = (ssize_t(*)(int, const struct iovec*, int))dlsym(RTLD_NEXT, "writev");
    const ssize_t written = real(fd, iov, iovcnt);
    for (int i = 0; written > 0 && i < iovcnt; ++i) Check(iov[i].iov_base, iov[i].iov_len);
    return written;
}
