// SPDX-License-Identifier: GPL-3.0-or-later
/* Preloaded into lumetra-cli by the tests: a file system without renameat2's flags, as some network and
   FUSE file systems are, so the link-and-unlink way of renaming without replacing runs on a real disk. */
#define _GNU_SOURCE
#include <errno.h>
#include <stdio.h>

int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, unsigned int flags)
{
    (void)olddirfd;
    (void)oldpath;
    (void)newdirfd;
    (void)newpath;
    (void)flags;
    errno = EINVAL;
    return -1;
}
