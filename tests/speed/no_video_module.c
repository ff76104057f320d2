// SPDX-License-Identifier: GPL-3.0-or-later
// dlopen as on an installation that lacks the video module: that one module is not found, every
// other library loads as usual.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <string.h>

void* dlopen(const char* file, int mode)
{
    static void* (*real)(const char*, int);
    if (!real)
        real = (void* (*)(const char*, int))dlsym(RTLD_NEXT, "dlopen");
    if (file && strstr(file, "lumetra-video"))
        return NULL;
    return real(file, mode);
}
