// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into a command under test: notes every sync it asks of the kernel, one line each, in the
// file LUMETRA_SYNC_TRACE names ("fsync DEV INO" for a descriptor's file, "syncfs" or "sync" for a
// whole file system), then does the call.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static void note(const char* what, int fd)
{
    const char* path = getenv("LUMETRA_SYNC_TRACE");
    if (!path)
        return;
    char line[128];
    int n;
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0)
        n = snprintf(line, sizeof line, "%s %llu %llu\n", what, (unsigned long long)st.st_dev,
            (unsigned long long)st.st_ino);
    else
        n = snprintf(line, sizeof line, "%s\n", what);
    const int out = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (out < 0)
        return;
    if (write(out, line, (size_t)n) != n)
        abort();
    close(out);
}

int fsync(int fd)
{
    note("fsync", fd);
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    return real(fd);
}

int fdatasync(int fd)
{
    note("fdatasync", fd);
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    return real(fd);
}

int syncfs(int fd)
{
    note("syncfs", -1);
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "syncfs");
    return real(fd);
}

void sync(void)
{
    note("sync", -1);
    void (*real)(void) = (void (*)(void))dlsym(RTLD_NEXT, "sync");
    real();
}
