/* firstframe: starts a program on an X server and watches, through the
 * server, for its main window's first frame on screen. The same watcher
 * serves every program measured, so panel and reference are observed the
 * same way.
 *
 *   firstframe calibrate PROBES -- PROGRAM [ARGS...]
 *       Runs the program once, lets it settle, reads its main window back
 *       and writes PROBES: the window's size and a set of pixels of its
 *       dominant colour (its face), each well inside an area of that colour
 *       so that a focus mark or a caption never lands on one.
 *
 *   firstframe measure PROBES [--hold MS] [--idle SECONDS] -- PROGRAM [ARGS...]
 *       Takes the clock, starts the program, waits for its main window to be
 *       mapped and then polls the probe pixels until all of them show their
 *       colour: that is the first frame (a frame reaches the server in one
 *       piece, so one area of the face stands for the whole). Then waits MS
 *       milliseconds, reads the process's memory figures, optionally counts
 *       its context switches over SECONDS of idle, ends it with SIGTERM and
 *       prints one line of key=value pairs.
 *
 * The main window is the first window mapped on the root that belongs to the
 * started process (_NET_WM_PID) and is at least 32 x 32 (a panel's
 * application window is 1 x 1); under a window manager, which maps a frame
 * of its own on the root with the program's window reparented into it, the
 * window of that kind inside the frame.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "../proc_fields.h"

extern char** environ;

enum { maxProbes = 32 };

typedef struct {
    int width, height, count;
    int x[maxProbes], y[maxProbes];
    uint32_t rgb[maxProbes];
} Probes;

static double now_us(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

static void sleep_us(long us)
{
    struct timespec t = {us / 1000000, (us % 1000000) * 1000};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

static void die(const char* what)
{
    fprintf(stderr, "firstframe: %s\n", what);
    exit(2);
}

static xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

static long window_pid(xcb_connection_t* c, xcb_window_t w, xcb_atom_t pidAtom)
{
    long pid = -1;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), NULL);
    if (r && r->format == 32 && xcb_get_property_value_length(r) == 4)
        pid = *(uint32_t*)xcb_get_property_value(r);
    free(r);
    return pid;
}

/* Waits for the next event, at most until `deadline` (µs); NULL on timeout. */
static xcb_generic_event_t* next_event(xcb_connection_t* c, double deadline)
{
    for (;;) {
        xcb_generic_event_t* e = xcb_poll_for_event(c);
        if (e)
            return e;
        if (xcb_connection_has_error(c))
            die("lost the X connection");
        const double left = deadline - now_us();
        if (left <= 0)
            return NULL;
        struct pollfd p = {xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&p, 1, (int)(left / 1000) + 1);
    }
}

/* The window in `top`'s tree (itself, or a child of a window manager's
 * frame) that belongs to `pid` and is at least 32 x 32; XCB_NONE if none. */
static xcb_window_t find_client(xcb_connection_t* c, xcb_window_t top, pid_t pid, xcb_atom_t pidAtom, int depth,
                                int* w, int* h)
{
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, top), NULL);
    const int ok = g && g->width >= 32 && g->height >= 32 && window_pid(c, top, pidAtom) == pid;
    if (ok) {
        *w = g->width;
        *h = g->height;
    }
    free(g);
    if (ok)
        return top;
    if (depth == 0)
        return XCB_NONE;
    xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, xcb_query_tree(c, top), NULL);
    xcb_window_t found = XCB_NONE;
    if (t) {
        const xcb_window_t* kids = xcb_query_tree_children(t);
        for (int i = 0; i < xcb_query_tree_children_length(t) && found == XCB_NONE; ++i)
            found = find_client(c, kids[i], pid, pidAtom, depth - 1, w, h);
        free(t);
    }
    return found;
}

/* Waits for the started process's main window to be mapped: a child of the
 * root, or, under a window manager, the client inside the frame that the
 * manager maps on the root. `top` is given the root's child (the window
 * itself, or its frame), whose unmapping ends the window's life on screen. */
static xcb_window_t wait_for_main_window(xcb_connection_t* c, pid_t pid, xcb_atom_t pidAtom, int* w, int* h,
                                         xcb_window_t* top)
{
    const double deadline = now_us() + 20e6;
    for (;;) {
        xcb_generic_event_t* e = next_event(c, deadline);
        if (!e)
            return XCB_NONE;
        if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const xcb_window_t mapped = ((xcb_map_notify_event_t*)e)->window;
            const xcb_window_t client = find_client(c, mapped, pid, pidAtom, 3, w, h);
            if (client != XCB_NONE) {
                *top = mapped;
                free(e);
                return client;
            }
        }
        free(e);
    }
}

static int wait_for_unmap(xcb_connection_t* c, xcb_window_t win)
{
    const double deadline = now_us() + 5e6;
    for (;;) {
        xcb_generic_event_t* e = next_event(c, deadline);
        if (!e)
            return 0;
        const int type = e->response_type & 0x7f;
        const int gone = (type == XCB_UNMAP_NOTIFY && ((xcb_unmap_notify_event_t*)e)->window == win) ||
                         (type == XCB_DESTROY_NOTIFY && ((xcb_destroy_notify_event_t*)e)->window == win);
        free(e);
        if (gone)
            return 1;
    }
}

static uint32_t pixel_of(const xcb_get_image_reply_t* r, int bytesPerLine, int x, int y)
{
    const uint8_t* d = xcb_get_image_data((xcb_get_image_reply_t*)r) + y * bytesPerLine + x * 4;
    return (uint32_t)d[0] | (uint32_t)d[1] << 8 | (uint32_t)d[2] << 16;
}

static int probes_shown(xcb_connection_t* c, xcb_window_t win, const Probes* p)
{
    xcb_get_image_cookie_t cookies[maxProbes];
    for (int i = 0; i < p->count; ++i)
        cookies[i] = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, win, (int16_t)p->x[i], (int16_t)p->y[i], 1, 1, ~0u);
    int shown = 0;
    for (int i = 0; i < p->count; ++i) {
        xcb_get_image_reply_t* r = xcb_get_image_reply(c, cookies[i], NULL);
        if (r && xcb_get_image_data_length(r) >= 4 && pixel_of(r, 4, 0, 0) == p->rgb[i])
            ++shown;
        free(r);
    }
    return shown == p->count;
}

static void select_root_events(xcb_connection_t* c, xcb_window_t root)
{
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), NULL)); /* in force before the start */
}

static pid_t start(char** argv)
{
    pid_t pid;
    if (posix_spawn(&pid, argv[0], NULL, NULL, argv, environ) != 0)
        die("cannot start the program");
    return pid;
}

static void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    const double deadline = now_us() + 5e6;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (now_us() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        sleep_us(1000);
    }
}

/* --- process figures from /proc ---------------------------------------- */

/* Context switches of all the process's threads, and how many there are. */
static long switches(pid_t pid, int* threads)
{
    char dir[40];
    snprintf(dir, sizeof dir, "/proc/%d/task", (int)pid);
    DIR* d = opendir(dir);
    if (!d)
        return -1;
    long total = 0;
    *threads = 0;
    struct dirent* e;
    while ((e = readdir(d))) {
        if (e->d_name[0] == '.')
            continue;
        char file[sizeof dir + sizeof e->d_name + 16];
        snprintf(file, sizeof file, "%s/%s/status", dir, e->d_name);
        const long v = proc_field_kib(file, "voluntary_ctxt_switches");
        const long n = proc_field_kib(file, "nonvoluntary_ctxt_switches");
        if (v >= 0 && n >= 0) {
            total += v + n;
            ++*threads;
        }
    }
    closedir(d);
    return total;
}

/* CPU time (ns) that all the process's threads have run so far. */
static double cpu_ns(pid_t pid)
{
    char dir[40];
    snprintf(dir, sizeof dir, "/proc/%d/task", (int)pid);
    DIR* d = opendir(dir);
    if (!d)
        return -1;
    double total = 0;
    struct dirent* e;
    while ((e = readdir(d))) {
        if (e->d_name[0] == '.')
            continue;
        char file[sizeof dir + sizeof e->d_name + 16];
        snprintf(file, sizeof file, "%s/%s/schedstat", dir, e->d_name);
        FILE* f = fopen(file, "r");
        double run = 0;
        if (f) {
            if (fscanf(f, "%lf", &run) == 1)
                total += run;
            fclose(f);
        }
    }
    closedir(d);
    return total;
}

/* --- calibration --------------------------------------------------------- */

static int calibrate(xcb_connection_t* c, xcb_window_t root, const char* out, char** argv)
{
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    select_root_events(c, root);
    const pid_t pid = start(argv);
    int w = 0, h = 0;
    xcb_window_t top = XCB_NONE;
    const xcb_window_t win = wait_for_main_window(c, pid, pidAtom, &w, &h, &top);
    if (win == XCB_NONE) {
        stop(pid);
        die("no main window appeared");
    }
    sleep_us(1500000);
    xcb_get_image_reply_t* img =
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, win, 0, 0, (uint16_t)w, (uint16_t)h, ~0u), NULL);
    stop(pid);
    wait_for_unmap(c, top);
    if (!img || xcb_get_image_data_length(img) < w * h * 4)
        die("cannot read the window back (a 24- or 32-bit screen is needed)");
    const int bpl = xcb_get_image_data_length(img) / h;

    /* The dominant colour. */
    enum { slots = 4096 };
    static uint32_t colour[slots];
    static int count[slots];
    int used = 0;
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
            const uint32_t v = pixel_of(img, bpl, x, y);
            int i = 0;
            while (i < used && colour[i] != v)
                ++i;
            if (i == used && used < slots) {
                colour[used] = v;
                count[used++] = 0;
            }
            if (i < used)
                ++count[i];
        }
    int best = 0;
    for (int i = 1; i < used; ++i)
        if (count[i] > count[best])
            best = i;
    const uint32_t face = colour[best];

    /* Candidates: grid points whose 17 x 17 surroundings are all face. */
    int cx[4096], cy[4096], n = 0;
    const int margin = 8;
    for (int y = margin; y < h - margin; y += 12)
        for (int x = margin; x < w - margin; x += 12) {
            int clean = 1;
            for (int dy = -margin; dy <= margin && clean; ++dy)
                for (int dx = -margin; dx <= margin && clean; ++dx)
                    clean = pixel_of(img, bpl, x + dx, y + dy) == face;
            if (clean && n < 4096) {
                cx[n] = x;
                cy[n] = y;
                ++n;
            }
        }
    if (n == 0 || face == 0)
        die("the window shows no area of a face colour to probe");
    Probes p = {w, h, 0, {0}, {0}, {0}};
    const int want = n < 16 ? n : 16;
    for (int i = 0; i < want; ++i) {
        const int k = (int)((long)i * n / want);
        p.x[p.count] = cx[k];
        p.y[p.count] = cy[k];
        p.rgb[p.count++] = face;
    }
    free(img);
    FILE* f = fopen(out, "w");
    if (!f)
        die("cannot write the probe file");
    fprintf(f, "%d %d %d\n", p.width, p.height, p.count);
    for (int i = 0; i < p.count; ++i)
        fprintf(f, "%d %d %06x\n", p.x[i], p.y[i], p.rgb[i]);
    fclose(f);
    printf("window=%dx%d face=%06x probes=%d\n", w, h, face, p.count);
    return 0;
}

/* --- measurement --------------------------------------------------------- */

static void read_probes(const char* file, Probes* p)
{
    FILE* f = fopen(file, "r");
    if (!f || fscanf(f, "%d %d %d", &p->width, &p->height, &p->count) != 3 || p->count < 1 || p->count > maxProbes)
        die("cannot read the probe file");
    for (int i = 0; i < p->count; ++i)
        if (fscanf(f, "%d %d %x", &p->x[i], &p->y[i], &p->rgb[i]) != 3)
            die("bad probe file");
    fclose(f);
}

static int measure(xcb_connection_t* c, xcb_window_t root, const char* probeFile, long holdMs, long idleS,
                   char** argv)
{
    Probes p;
    read_probes(probeFile, &p);
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    select_root_events(c, root);

    const double t0 = now_us();
    const pid_t pid = start(argv);
    int w = 0, h = 0;
    xcb_window_t top = XCB_NONE;
    const xcb_window_t win = wait_for_main_window(c, pid, pidAtom, &w, &h, &top);
    if (win == XCB_NONE) {
        stop(pid);
        die("no main window appeared");
    }
    const double mapped = now_us();
    if (w != p.width || h != p.height) {
        stop(pid);
        die("the window's size differs from the calibration");
    }
    const double deadline = mapped + 20e6;
    while (!probes_shown(c, win, &p)) {
        if (now_us() > deadline) {
            stop(pid);
            die("the first frame never showed");
        }
        sleep_us(100);
    }
    const double frame = now_us();
    const double cpu = cpu_ns(pid);

    printf("startup_us=%.0f mapped_us=%.0f cpu_us=%.0f", frame - t0, mapped - t0, cpu / 1e3);
    if (holdMs > 0)
        sleep_us(holdMs * 1000);
    char file[64];
    snprintf(file, sizeof file, "/proc/%d/status", (int)pid);
    printf(" peak_rss_kib=%ld rss_kib=%ld", proc_field_kib(file, "VmHWM"), proc_field_kib(file, "VmRSS"));
    snprintf(file, sizeof file, "/proc/%d/smaps_rollup", (int)pid);
    printf(" private_dirty_kib=%ld private_clean_kib=%ld pss_kib=%ld", proc_field_kib(file, "Private_Dirty"),
           proc_field_kib(file, "Private_Clean"), proc_field_kib(file, "Pss"));
    int threads = 0;
    long before = switches(pid, &threads);
    printf(" threads=%d", threads);
    if (idleS > 0) {
        sleep_us(idleS * 1000000L);
        int threadsAfter = 0;
        const long after = switches(pid, &threadsAfter);
        printf(" idle_s=%ld wakeups=%ld threads_after=%d", idleS, after - before, threadsAfter);
    }
    printf("\n");
    fflush(stdout);
    stop(pid);
    wait_for_unmap(c, top);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 5)
        die("usage: firstframe calibrate PROBES -- PROGRAM... | measure PROBES [--hold MS] [--idle S] -- PROGRAM...");
    long holdMs = 0, idleS = 0;
    int i = 3;
    for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
        if (strcmp(argv[i], "--hold") == 0 && i + 1 < argc)
            holdMs = atol(argv[++i]);
        else if (strcmp(argv[i], "--idle") == 0 && i + 1 < argc)
            idleS = atol(argv[++i]);
        else
            die("unknown option");
    }
    if (i + 1 >= argc)
        die("no program given");
    char** program = argv + i + 1;

    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c))
        die("cannot open the display");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    signal(SIGPIPE, SIG_IGN);
    int rc;
    if (strcmp(argv[1], "calibrate") == 0)
        rc = calibrate(c, root, argv[2], program);
    else if (strcmp(argv[1], "measure") == 0)
        rc = measure(c, root, argv[2], holdMs, idleS, program);
    else
        die("unknown command");
    xcb_disconnect(c);
    return rc;
}
