/* One figure of a /proc status-like file ("Key:   value kB"), in the file's
 * own unit; -1 when the file or the key is missing. Shared by the first-frame
 * driver and the loader peers, so both read memory the same way. */
#ifndef BENCH_PROC_FIELDS_H
#define BENCH_PROC_FIELDS_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static inline long proc_field_kib(const char* file, const char* key)
{
    FILE* f = fopen(file, "r");
    if (!f)
        return -1;
    char line[512];
    long v = -1;
    const size_t n = strlen(key);
    while (fgets(line, sizeof line, f))
        if (strncmp(line, key, n) == 0 && line[n] == ':') {
            v = strtol(line + n + 1, NULL, 10);
            break;
        }
    fclose(f);
    return v;
}

#endif
