/* Faults of the file system for the end-to-end tests, preloaded into the
 * real program (LD_PRELOAD):
 *
 *   TIRZELYA_FAULT_FLOCK=ENOLCK     every flock fails with this error, as on
 *                                   shares without locks (ENOLCK, EOPNOTSUPP,
 *                                   ENOSYS, EINVAL or a number)
 *   TIRZELYA_FAULT_EIO_PATH=/a/b    every read of a descriptor open on this
 *                                   file (its resolved path) fails with EIO
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static int flockError(void)
{
    const char* name = getenv("TIRZELYA_FAULT_FLOCK");
    if (!name || !*name)
        return 0;
    static const struct {
        const char* name;
        int error;
    } known[] = {{"ENOLCK", ENOLCK}, {"EOPNOTSUPP", EOPNOTSUPP}, {"ENOSYS", ENOSYS}, {"EINVAL", EINVAL}};
    for (size_t i = 0; i < sizeof known / sizeof known[0]; ++i) {
        if (strcmp(name, known[i].name) == 0)
            return known[i].error;
    }
    return atoi(name);
}

/* Whether fd is open on the file whose reads must fail. */
static int readsFail(int fd)
{
    const char* path = getenv("TIRZELYA_FAULT_EIO_PATH");
    if (!path || !*path)
        return 0;
    char link[64];
    char target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length < 0)
        return 0;
    target[length] = '\0';
    return strcmp(target, path) == 0;
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

int flock(int fd, int operation)
{
    const int error = flockError();
    if (error) {
        errno = error;
        return -1;
    }
    return REAL(flock)(fd, operation);
}

ssize_t read(int fd, void* buffer, size_t count)
{
    if (readsFail(fd)) {
        errno = EIO;
        return -1;
    }
    return REAL(read)(fd, buffer, count);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    if (readsFail(fd)) {
        errno = EIO;
        return -1;
    }
    return REAL(pread)(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset)
{
    if (readsFail(fd)) {
        errno = EIO;
        return -1;
    }
    return REAL(pread64)(fd, buffer, count, offset);
}

ssize_t readv(int fd, const struct iovec* vectors, int count)
{
    if (readsFail(fd)) {
        errno = EIO;
        return -1;
    }
    return REAL(readv)(fd, vectors, count);
}

ssize_t preadv(int fd, const struct iovec* vectors, int count, off_t offset)
{
    if (readsFail(fd)) {
        errno = EIO;
        return -1;
    }
    return REAL(preadv)(fd, vectors, count, offset);
}
