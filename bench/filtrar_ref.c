// SPDX-License-Identifier: GPL-3.0-or-later
// The reference of "lumetra-cli filtrar --texto": a small reader that does the same work in plain C.
// It reads a catalogue whole, keeps the photo and video records outside "X_" folders, tests each
// name (its last 4 characters dropped, upper-cased) for the comma-separated terms, looks the kept
// files up (stat), sorts them by their present date (ties in file order) and prints them in the
// catalogue's three-line form. ASCII names only: a reference for speed, not for every name.
//   filtrar_ref CATALOGUE TERMS and|or|nor
#define _GNU_SOURCE
#include <ctype.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

struct kept {
    const char* path;
    size_t len;
    time_t mtime;
    long long size;
    size_t order;
};

static int by_date(const void* a, const void* b)
{
    const struct kept* x = a;
    const struct kept* y = b;
    if (x->mtime != y->mtime)
        return x->mtime < y->mtime ? -1 : 1;
    return x->order < y->order ? -1 : x->order > y->order;
}

static int listed(const char* name, size_t n)
{
    static const char* kinds[] = {"JPG", "MPG", "AVI", "WMV", "3GP", "FLV", "MOV", "MP4"};
    const char* dot = memrchr(name, '.', n);
    if (!dot || (size_t)(name + n - dot - 1) != 3)
        return 0;
    for (size_t i = 0; i < sizeof kinds / sizeof *kinds; ++i)
        if (strncasecmp(dot + 1, kinds[i], 3) == 0)
            return 1;
    return 0;
}

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const int mode = strcmp(argv[3], "and") == 0 ? 0 : strcmp(argv[3], "or") == 0 ? 1 : 2;
    char* terms[256];
    int nterms = 0;
    for (char* t = strtok(argv[2], ","); t && nterms < 256; t = strtok(NULL, ",")) {
        for (char* c = t; *c; ++c)
            *c = (char)toupper((unsigned char)*c);
        terms[nterms++] = t;
    }
    const int fd = open(argv[1], O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        return 2;
    char* data = malloc((size_t)st.st_size + 1);
    size_t got = 0;
    while (got < (size_t)st.st_size) {
        const ssize_t n = read(fd, data + got, (size_t)st.st_size - got);
        if (n <= 0)
            return 2;
        got += (size_t)n;
    }
    close(fd);
    size_t cap = 1024, nkept = 0;
    struct kept* k = malloc(cap * sizeof *k);
    char upper[4096];
    char* p = data;
    char* end = data + got;
    size_t order = 0;
    while (p < end) {
        char* lines[3];
        size_t lens[3];
        int i = 0;
        for (; i < 3 && p < end; ++i) {
            char* nl = memchr(p, '\n', (size_t)(end - p));
            char* stop = nl ? nl : end;
            lens[i] = (size_t)(stop - p) - (stop > p && stop[-1] == '\r');
            lines[i] = p;
            p = nl ? nl + 1 : end;
        }
        if (i < 3)
            break;
        const char* path = lines[0];
        const size_t n = lens[0];
        if (n >= sizeof upper || !listed(path, n))
            continue;
        for (size_t j = 0; j < n; ++j)
            upper[j] = (char)toupper((unsigned char)path[j]);
        upper[n] = 0;
        if (strstr(upper, "/X_"))
            continue;
        const char* slash = memrchr(upper, '/', n);
        char* name = slash ? (char*)slash + 1 : upper;
        const size_t nn = (size_t)(upper + n - name);
        if (nn <= 4)
            continue;
        name[nn - 4] = 0;
        int any = 0, pass = 1;
        for (int t = 0; t < nterms && pass; ++t) {
            const int in = strstr(name, terms[t]) != NULL;
            if (mode == 0 && !in)
                pass = 0;
            if (mode == 2 && in)
                pass = 0;
            any |= in;
        }
        if (mode == 1)
            pass = any;
        if (!pass)
            continue;
        char full[4096];
        memcpy(full, path, n);
        full[n] = 0;
        struct stat fs;
        if (stat(full, &fs) != 0 || !S_ISREG(fs.st_mode))
            continue;
        if (nkept == cap)
            k = realloc(k, (cap *= 2) * sizeof *k);
        k[nkept++] = (struct kept) {path, n, fs.st_mtime, (long long)fs.st_size, order++};
    }
    qsort(k, nkept, sizeof *k, by_date);
    char* out = malloc(nkept * 4200 + 1);
    size_t o = 0;
    for (size_t i = 0; i < nkept; ++i) {
        memcpy(out + o, k[i].path, k[i].len);
        o += k[i].len;
        struct tm tm;
        localtime_r(&k[i].mtime, &tm);
        o += (size_t)sprintf(out + o, "\r\n%04d/%02d/%02d %02d:%02d:%02d\r\n %lld \r\n", tm.tm_year + 1900,
            tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, k[i].size);
    }
    fwrite(out, 1, o, stdout);
    return nkept ? 0 : 1;
}
