/* What every peer program reports, the same way: wall and CPU time (all the
 * process's threads) of each phase, and the process's memory after the
 * first paint. One line on standard output:
 *   build_us=.. build_cpu_us=.. window_us=.. window_cpu_us=.. paint_us=..
 *   paint_cpu_us=.. peak_rss_kib=.. private_dirty_kib=..
 * Phases: build = reading the file and making the window's objects;
 * window = the native top-level window created (not yet shown);
 * paint = shown, up to the end of the first frame drawn. Under callgrind
 * the counts so far are dumped there too (the first dump file), so that a
 * peer's instructions to its first frame leave its teardown out. */
#ifndef PEERS_MEASURE_H
#define PEERS_MEASURE_H

#include "../proc_fields.h"

#include <stdio.h>
#include <time.h>

#if defined(__has_include)
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif
#endif
#ifndef CALLGRIND_DUMP_STATS
#define CALLGRIND_DUMP_STATS
#endif

typedef struct {
    double wall, cpu;
} PeerMark;

static inline PeerMark peer_mark(void)
{
    struct timespec w, c;
    clock_gettime(CLOCK_MONOTONIC, &w);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c);
    PeerMark m = {(double)w.tv_sec * 1e6 + (double)w.tv_nsec / 1e3, (double)c.tv_sec * 1e6 + (double)c.tv_nsec / 1e3};
    return m;
}

/* marks: before reading, objects made, native window made, first frame. */
static inline void peer_report(PeerMark a, PeerMark b, PeerMark c, PeerMark d)
{
    printf("build_us=%.0f build_cpu_us=%.0f window_us=%.0f window_cpu_us=%.0f paint_us=%.0f paint_cpu_us=%.0f",
           b.wall - a.wall, b.cpu - a.cpu, c.wall - b.wall, c.cpu - b.cpu, d.wall - c.wall, d.cpu - c.cpu);
    printf(" peak_rss_kib=%ld private_dirty_kib=%ld\n", proc_field_kib("/proc/self/status", "VmHWM"),
           proc_field_kib("/proc/self/smaps_rollup", "Private_Dirty"));
    fflush(stdout);
    CALLGRIND_DUMP_STATS;
}

#endif
