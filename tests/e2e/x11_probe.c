/* x11_probe: what the end-to-end suite does on the X server that the stock
 * tools (xdotool, xprop, xwininfo) do not: the close request a taskbar or a
 * pager sends, and fingerprints of parts of a window's picture, so that a
 * change on the screen is seen in milliseconds instead of a screenshot tool's
 * start-up time.
 *
 *   x11_probe windows PID
 *       The windows of process PID that the window manager manages, as a
 *       taskbar sees them, one line each:
 *         ID viewable=0|1 client=X,Y,W,H extents=L,R,T,B taskbar=0|1
 *            hidden=0|1 maximized=0|1 active=0|1 icon=WxH actions=A,B,...
 *            name=NAME
 *       client: the window's own area on the desktop; extents: its frame
 *       (_NET_FRAME_EXTENTS; "none" before the window manager frames it); taskbar: not asking to be left out of the
 *       taskbar; hidden: minimised (_NET_WM_STATE_HIDDEN); maximized: both
 *       maximised states set; active: the active
 *       window; icon: the size of its first icon (0x0: none); actions: what
 *       the window manager allows (_NET_WM_ALLOWED_ACTIONS, without the
 *       _NET_WM_ACTION_ prefix); name: _NET_WM_NAME, else WM_NAME.
 *   x11_probe close WINDOW
 *       Asks the window manager to close WINDOW (_NET_CLOSE_WINDOW, as a
 *       pager or a taskbar asks).
 *   x11_probe maximize WINDOW on|off
 *       Asks the window manager to maximise WINDOW both ways, or to take the
 *       maximised states back (_NET_WM_STATE, as a taskbar's menu asks).
 *   x11_probe window NAME listed|skipped
 *       Shows a plain 200 x 100 window titled NAME, of this process (its
 *       _NET_WM_PID), asking to be left out of the taskbar when "skipped",
 *       and keeps it until the process is ended: a window of another
 *       program to look at a window manager's own behaviour with.
 *   x11_probe hash WINDOW AREA...
 *       Prints one fingerprint per AREA, on one line: AREA is X,Y,W,H (a
 *       rectangle of the window, in its own coordinates) or all (the whole
 *       window) or all-X,Y,W,H (the whole window with that rectangle left
 *       out). Equal fingerprints mean equal pixels.
 *
 * Exit codes: 0 done; 1 the server or the window could not be reached;
 * 2 wrong usage.
 */
#include <xcb/xcb.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int usage(void)
{
    fputs("usage: x11_probe windows PID\n"
          "       x11_probe close WINDOW\n"
          "       x11_probe maximize WINDOW on|off\n"
          "       x11_probe window NAME listed|skipped\n"
          "       x11_probe hash WINDOW (X,Y,W,H | all | all-X,Y,W,H)...\n",
          stderr);
    return 2;
}

static xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

static int parse_window(const char* text, xcb_window_t* w)
{
    char* end = NULL;
    unsigned long v = strtoul(text, &end, 0);
    if (!*text || *end || v == 0 || v > 0xffffffffUL)
        return 0;
    *w = (xcb_window_t)v;
    return 1;
}

/* A request to the window manager about `w`, as a client message to the
 * root window. */
static int ask_manager(xcb_connection_t* c, xcb_screen_t* screen, xcb_client_message_event_t m)
{
    xcb_void_cookie_t ck = xcb_send_event_checked(
        c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        (const char*)&m);
    xcb_generic_error_t* e = xcb_request_check(c, ck);
    if (e) {
        free(e);
        return 1;
    }
    return 0;
}

static xcb_client_message_event_t request(xcb_window_t w, xcb_atom_t type)
{
    xcb_client_message_event_t m;
    memset(&m, 0, sizeof m);
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = w;
    m.type = type;
    return m;
}

static int do_close(xcb_connection_t* c, xcb_screen_t* screen, xcb_window_t w)
{
    xcb_client_message_event_t m = request(w, atom(c, "_NET_CLOSE_WINDOW"));
    m.data.data32[0] = XCB_CURRENT_TIME;
    m.data.data32[1] = 2; /* the request comes from a pager or a taskbar */
    return ask_manager(c, screen, m);
}

static int do_maximize(xcb_connection_t* c, xcb_screen_t* screen, xcb_window_t w, int on)
{
    xcb_client_message_event_t m = request(w, atom(c, "_NET_WM_STATE"));
    m.data.data32[0] = on ? 1 : 0; /* add, remove */
    m.data.data32[1] = atom(c, "_NET_WM_STATE_MAXIMIZED_VERT");
    m.data.data32[2] = atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
    m.data.data32[3] = 2; /* a pager or a taskbar */
    return ask_manager(c, screen, m);
}

static int do_window(xcb_connection_t* c, xcb_screen_t* screen, const char* name, int skipped)
{
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, (uint32_t)strlen(name),
                        name);
    const uint32_t pid = (uint32_t)getpid();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    if (skipped) {
        const xcb_atom_t skip = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &skip);
    }
    xcb_map_window(c, w);
    xcb_flush(c);
    xcb_generic_event_t* e;
    while ((e = xcb_wait_for_event(c)) != NULL)
        free(e);
    return 0;
}

struct rect {
    int x, y, w, h;
};

static int parse_rect(const char* text, struct rect* r)
{
    char tail;
    return sscanf(text, "%d,%d,%d,%d%c", &r->x, &r->y, &r->w, &r->h, &tail) == 4 && r->w >= 0 && r->h >= 0;
}

static int inside(const struct rect* r, int x, int y)
{
    return x >= r->x && x < r->x + r->w && y >= r->y && y < r->y + r->h;
}

/* FNV-1a over the pixels' colour values, with the rectangle's size first. */
static uint64_t fingerprint(const uint8_t* data, int stride, int width, int height, const struct rect* take,
                            const struct rect* leave)
{
    uint64_t h = 1469598103934665603ULL;
#define MIX(v) (h = (h ^ (uint64_t)(v)) * 1099511628211ULL)
    MIX(take->w);
    MIX(take->h);
    for (int y = take->y; y < take->y + take->h; ++y) {
        for (int x = take->x; x < take->x + take->w; ++x) {
            uint32_t pixel = 0;
            if (x >= 0 && y >= 0 && x < width && y < height && !(leave && inside(leave, x, y)))
                memcpy(&pixel, data + (size_t)y * (size_t)stride + (size_t)x * 4, 4);
            MIX(pixel & 0xffffffu);
        }
    }
#undef MIX
    return h;
}

static int do_hash(xcb_connection_t* c, xcb_window_t w, int count, char** areas)
{
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), NULL);
    if (!g) {
        fprintf(stderr, "x11_probe: no window 0x%x\n", (unsigned)w);
        return 1;
    }
    const int width = g->width, height = g->height, depth = g->depth;
    free(g);
    xcb_generic_error_t* err = NULL;
    xcb_get_image_reply_t* img = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, (uint16_t)width, (uint16_t)height, ~0u), &err);
    if (!img) {
        fprintf(stderr, "x11_probe: the picture of window 0x%x cannot be read (error %d)\n", (unsigned)w,
                err ? err->error_code : 0);
        free(err);
        return 1;
    }
    if (depth < 24 || height == 0 || xcb_get_image_data_length(img) / height < width * 4) {
        fprintf(stderr, "x11_probe: window 0x%x is not a 32-bit-per-pixel picture\n", (unsigned)w);
        free(img);
        return 1;
    }
    const uint8_t* data = xcb_get_image_data(img);
    const int stride = xcb_get_image_data_length(img) / height;
    const struct rect whole = {0, 0, width, height};
    int status = 0;
    for (int i = 0; i < count; ++i) {
        struct rect take = whole, leave;
        const struct rect* leaving = NULL;
        if (strcmp(areas[i], "all") == 0) {
        } else if (strncmp(areas[i], "all-", 4) == 0 && parse_rect(areas[i] + 4, &leave)) {
            leaving = &leave;
        } else if (!parse_rect(areas[i], &take)) {
            fprintf(stderr, "x11_probe: not a rectangle: %s\n", areas[i]);
            status = 2;
            break;
        }
        printf("%s%016llx", i ? " " : "", (unsigned long long)fingerprint(data, stride, width, height, &take, leaving));
    }
    printf("\n");
    free(img);
    return status;
}

/* A property's value, or NULL; the caller frees the reply. */
static xcb_get_property_reply_t* property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type,
                                          uint32_t longs)
{
    xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, longs), NULL);
    if (r && (r->type == XCB_ATOM_NONE || xcb_get_property_value_length(r) == 0)) {
        free(r);
        r = NULL;
    }
    return r;
}

static uint32_t cardinal_at(xcb_get_property_reply_t* r, int i)
{
    if (!r || r->format != 32 || xcb_get_property_value_length(r) < 4 * (i + 1))
        return 0;
    return ((const uint32_t*)xcb_get_property_value(r))[i];
}

static int has_atom(xcb_get_property_reply_t* r, xcb_atom_t a)
{
    if (!r || r->format != 32)
        return 0;
    const xcb_atom_t* list = xcb_get_property_value(r);
    for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
        if (list[i] == a)
            return 1;
    return 0;
}

static void print_text(xcb_get_property_reply_t* r)
{
    const char* text = xcb_get_property_value(r);
    for (int i = 0; i < xcb_get_property_value_length(r); ++i)
        putchar(text[i] == '\n' ? ' ' : text[i]);
}

static int do_windows(xcb_connection_t* c, xcb_screen_t* screen, unsigned long pid)
{
    const xcb_atom_t client_list = atom(c, "_NET_CLIENT_LIST"), wm_pid = atom(c, "_NET_WM_PID"),
                     state = atom(c, "_NET_WM_STATE"), skip = atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                     hidden = atom(c, "_NET_WM_STATE_HIDDEN"),
                     max_v = atom(c, "_NET_WM_STATE_MAXIMIZED_VERT"), max_h = atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ"),
                     extents = atom(c, "_NET_FRAME_EXTENTS"),
                     active = atom(c, "_NET_ACTIVE_WINDOW"), net_name = atom(c, "_NET_WM_NAME"),
                     utf8 = atom(c, "UTF8_STRING"), icon = atom(c, "_NET_WM_ICON"),
                     allowed = atom(c, "_NET_WM_ALLOWED_ACTIONS");
    xcb_get_property_reply_t* list = property(c, screen->root, client_list, XCB_ATOM_WINDOW, 4096);
    xcb_get_property_reply_t* act = property(c, screen->root, active, XCB_ATOM_WINDOW, 1);
    const xcb_window_t active_window = cardinal_at(act, 0);
    free(act);
    const int n = list ? xcb_get_property_value_length(list) / 4 : 0;
    for (int i = 0; i < n; ++i) {
        const xcb_window_t w = cardinal_at(list, i);
        xcb_get_property_reply_t* p = property(c, w, wm_pid, XCB_ATOM_CARDINAL, 1);
        const int mine = p && cardinal_at(p, 0) == pid;
        free(p);
        if (!mine)
            continue;
        xcb_get_window_attributes_reply_t* attr =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), NULL);
        xcb_get_geometry_reply_t* geo = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), NULL);
        xcb_translate_coordinates_reply_t* at =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, screen->root, 0, 0), NULL);
        if (!attr || !geo || !at) { /* gone meanwhile */
            free(attr);
            free(geo);
            free(at);
            continue;
        }
        xcb_get_property_reply_t* ext = property(c, w, extents, XCB_ATOM_CARDINAL, 4);
        xcb_get_property_reply_t* st = property(c, w, state, XCB_ATOM_ATOM, 64);
        xcb_get_property_reply_t* ic = property(c, w, icon, XCB_ATOM_CARDINAL, 2);
        xcb_get_property_reply_t* acts = property(c, w, allowed, XCB_ATOM_ATOM, 64);
        printf("0x%x viewable=%d client=%d,%d,%d,%d", (unsigned)w, attr->map_state == XCB_MAP_STATE_VIEWABLE,
               at->dst_x, at->dst_y, geo->width, geo->height);
        if (ext)
            printf(" extents=%u,%u,%u,%u", cardinal_at(ext, 0), cardinal_at(ext, 1), cardinal_at(ext, 2),
                   cardinal_at(ext, 3));
        else
            printf(" extents=none");
        printf(" taskbar=%d hidden=%d maximized=%d active=%d icon=%ux%u actions=", !has_atom(st, skip),
               has_atom(st, hidden), has_atom(st, max_v) && has_atom(st, max_h), w == active_window, cardinal_at(ic, 0),
               cardinal_at(ic, 1));
        const int na = acts && acts->format == 32 ? xcb_get_property_value_length(acts) / 4 : 0;
        for (int k = 0; k < na; ++k) {
            xcb_get_atom_name_reply_t* an = xcb_get_atom_name_reply(
                c, xcb_get_atom_name(c, ((const xcb_atom_t*)xcb_get_property_value(acts))[k]), NULL);
            if (!an)
                continue;
            const char* text = xcb_get_atom_name_name(an);
            int len = xcb_get_atom_name_name_length(an);
            const char prefix[] = "_NET_WM_ACTION_";
            if (len > (int)sizeof prefix - 1 && strncmp(text, prefix, sizeof prefix - 1) == 0) {
                text += sizeof prefix - 1;
                len -= (int)sizeof prefix - 1;
            }
            printf("%s%.*s", k ? "," : "", len, text);
            free(an);
        }
        printf(" name=");
        xcb_get_property_reply_t* name = property(c, w, net_name, utf8, 1024);
        if (!name)
            name = property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 1024);
        if (name)
            print_text(name);
        putchar('\n');
        free(name);
        free(acts);
        free(ic);
        free(st);
        free(ext);
        free(at);
        free(geo);
        free(attr);
    }
    free(list);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    xcb_window_t w = 0;
    if (strcmp(argv[1], "windows") != 0 && strcmp(argv[1], "window") != 0 && !parse_window(argv[2], &w))
        return usage();
    int screen_number = 0;
    xcb_connection_t* c = xcb_connect(NULL, &screen_number);
    if (xcb_connection_has_error(c)) {
        fputs("x11_probe: no X server\n", stderr);
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen_number && it.rem; ++i)
        xcb_screen_next(&it);
    int status;
    if (strcmp(argv[1], "windows") == 0 && argc == 3)
        status = do_windows(c, it.data, strtoul(argv[2], NULL, 10));
    else if (strcmp(argv[1], "close") == 0 && argc == 3)
        status = do_close(c, it.data, w);
    else if (strcmp(argv[1], "maximize") == 0 && argc == 4 &&
             (strcmp(argv[3], "on") == 0 || strcmp(argv[3], "off") == 0))
        status = do_maximize(c, it.data, w, strcmp(argv[3], "on") == 0);
    else if (strcmp(argv[1], "window") == 0 && argc == 4 &&
             (strcmp(argv[3], "listed") == 0 || strcmp(argv[3], "skipped") == 0))
        status = do_window(c, it.data, argv[2], strcmp(argv[3], "skipped") == 0);
    else if (strcmp(argv[1], "hash") == 0 && argc > 3)
        status = do_hash(c, w, argc - 3, argv + 3);
    else
        status = usage();
    xcb_flush(c);
    xcb_disconnect(c);
    return status;
}
