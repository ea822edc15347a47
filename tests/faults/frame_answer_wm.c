/* frame_answer_wm MODE: a window manager that only answers requests for
 * frame extents, in one of three ways, and reports what the programs ask of
 * it. It draws no frame and moves nothing on its own: each window is mapped
 * and configured exactly as its program asks, so where a window is at its
 * map request is where the program put it.
 *
 *   prompt  the frame (left 3, right 5, top 20, bottom 7) is set as soon as
 *           a window asks for it
 *   late    the answer is kept until the next map request of any window,
 *           and set just before that window is mapped
 *   slow    the frame is set half a second after the request, and nothing
 *           else is done meanwhile (a window manager busy elsewhere: the
 *           program has shown long before the answer)
 *   never   the request is announced as supported and never answered
 *
 * The frame it answers, and sets on each window it maps (as window managers
 * do), is left 3, right 5, top 20 and a bottom of 7 with a sizing border or
 * 3 without: a window gets no sizing border when its hints offer no resizing
 * or fix its size, as a window manager draws it.
 *
 * Prints "ready" once it manages the screen, then one line per map request
 * and per configure request of a top-level window, after it has carried it
 * out: "map WINDOW X Y WIDTH HEIGHT" and "configure WINDOW X Y WIDTH HEIGHT".
 */
#include <xcb/xcb.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static xcb_connection_t* c;

static xcb_atom_t atom(const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    if (!r) {
        fprintf(stderr, "frame_answer_wm: no atom %s\n", name);
        exit(2);
    }
    xcb_atom_t a = r->atom;
    free(r);
    return a;
}

static xcb_atom_t extents, motifHints;

static uint32_t* property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type, uint32_t count, xcb_get_property_reply_t** reply)
{
    *reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, count), NULL);
    if (!*reply || (*reply)->format != 32 || xcb_get_property_value_length(*reply) < (int)(4 * count))
        return NULL;
    return (uint32_t*)xcb_get_property_value(*reply);
}

/* Whether the user may change the window's size, read from its hints as a
 * window manager reads them. */
static int resizable(xcb_window_t w)
{
    int result = 1;
    xcb_get_property_reply_t* r;
    const uint32_t* mwm = property(w, motifHints, motifHints, 5, &r);
    /* Functions given (flag 1), neither all (1) nor resize (2) among them. */
    if (mwm && (mwm[0] & 1) && !(mwm[1] & 3))
        result = 0;
    free(r);
    const uint32_t* size = property(w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 9, &r);
    /* Minimum and maximum size given (flags 16 and 32), and equal. */
    if (size && (size[0] & 48) == 48 && size[5] == size[7] && size[6] == size[8])
        result = 0;
    free(r);
    return result;
}

static void set_frame(xcb_window_t w)
{
    const uint32_t frame[4] = {3, 5, 20, resizable(w) ? 7 : 3}; /* left, right, top, bottom */
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, extents, XCB_ATOM_CARDINAL, 32, 4, frame);
}

static void report(const char* what, xcb_window_t w)
{
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), NULL);
    if (!g)
        return;
    printf("%s %u %d %d %u %u\n", what, (unsigned)w, g->x, g->y, g->width, g->height);
    fflush(stdout);
    free(g);
}

int main(int argc, char** argv)
{
    if (argc != 2 || (strcmp(argv[1], "prompt") && strcmp(argv[1], "late") && strcmp(argv[1], "slow") &&
                       strcmp(argv[1], "never"))) {
        fprintf(stderr, "usage: frame_answer_wm prompt|late|slow|never\n");
        return 2;
    }
    const char* mode = argv[1];
    c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "frame_answer_wm: no X server\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t* e = xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &redirect));
    if (e) {
        fprintf(stderr, "frame_answer_wm: another window manager runs\n");
        return 2;
    }
    const xcb_atom_t request = atom("_NET_REQUEST_FRAME_EXTENTS");
    extents = atom("_NET_FRAME_EXTENTS");
    motifHints = atom("_MOTIF_WM_HINTS");
    // A stacking manager with a taskbar: it leaves a window out of the
    // taskbar on request.
    const xcb_atom_t supported[3] = {request, extents, atom("_NET_WM_STATE_SKIP_TASKBAR")};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 3, supported);
    const xcb_window_t check = xcb_generate_id(c);
    xcb_create_window(c, 0, check, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, NULL);
    const xcb_atom_t checkAtom = atom("_NET_SUPPORTING_WM_CHECK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, checkAtom, XCB_ATOM_WINDOW, 32, 1, &check);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, checkAtom, XCB_ATOM_WINDOW, 32, 1, &check);
    xcb_flush(c);
    printf("ready\n");
    fflush(stdout);

    xcb_window_t asked[64];
    int nAsked = 0;
    xcb_generic_event_t* ev;
    while ((ev = xcb_wait_for_event(c))) {
        switch (ev->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const xcb_client_message_event_t* m = (const xcb_client_message_event_t*)ev;
            if (m->type != request)
                break;
            if (!strcmp(mode, "slow"))
                usleep(500000);
            if (!strcmp(mode, "prompt") || !strcmp(mode, "slow"))
                set_frame(m->window);
            else if (!strcmp(mode, "late") && nAsked < 64)
                asked[nAsked++] = m->window;
            break;
        }
        case XCB_MAP_REQUEST: {
            const xcb_map_request_event_t* m = (const xcb_map_request_event_t*)ev;
            for (int i = 0; i < nAsked; ++i)
                set_frame(asked[i]);
            nAsked = 0;
            if (strcmp(mode, "never"))
                set_frame(m->window);
            report("map", m->window);
            xcb_map_window(c, m->window);
            break;
        }
        case XCB_CONFIGURE_REQUEST: {
            const xcb_configure_request_event_t* r = (const xcb_configure_request_event_t*)ev;
            uint32_t values[7];
            int n = 0;
            const uint16_t mask = r->value_mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                                   XCB_CONFIG_WINDOW_HEIGHT);
            if (mask & XCB_CONFIG_WINDOW_X)
                values[n++] = (uint32_t)r->x;
            if (mask & XCB_CONFIG_WINDOW_Y)
                values[n++] = (uint32_t)r->y;
            if (mask & XCB_CONFIG_WINDOW_WIDTH)
                values[n++] = r->width;
            if (mask & XCB_CONFIG_WINDOW_HEIGHT)
                values[n++] = r->height;
            xcb_configure_window(c, r->window, mask, values);
            report("configure", r->window);
            break;
        }
        default:
            break;
        }
        free(ev);
        xcb_flush(c);
    }
    return 0;
}
