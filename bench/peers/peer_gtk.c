/* GTK 4's builder: a window described in GtkBuilder XML, read at run time,
 * realized and presented up to its first frame (the frame clock's
 * after-paint).
 *   peer_gtk FORM.gtk.ui */
#include "measure.h"

#include <gtk/gtk.h>

/* Written by after_paint and read by main's wait loop; the handler runs inside that loop's
   iterations, on the same thread, so a plain flag is enough. */
static gboolean painted;

static void after_paint(GdkFrameClock* clock, gpointer data)
{
    (void)clock;
    (void)data;
    painted = TRUE;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: peer_gtk FORM.gtk.ui\n");
        return 2;
    }
    gtk_init();
    GtkSettings* settings = gtk_settings_get_default();
    /* Set before the first mark, so the font change stays out of the build figures. */
    g_object_set(settings, "gtk-font-name", "Liberation Sans 8", NULL);

    const PeerMark a = peer_mark();
    GtkBuilder* builder = gtk_builder_new();
    GError* error = NULL;
    if (!gtk_builder_add_from_file(builder, argv[1], &error)) {
        fprintf(stderr, "peer_gtk: %s\n", error->message);
        return 1;
    }
    GtkWidget* window = GTK_WIDGET(gtk_builder_get_object(builder, "window"));
    const PeerMark b = peer_mark();
    /* Realizing makes the native surface without showing it, and the widget has a frame clock only
       from here on. */
    gtk_widget_realize(window);
    const PeerMark c = peer_mark();
    GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
    /* Connected before presenting, so the first frame cannot pass unnoticed and leave the loop
       below waiting. */
    g_signal_connect(clock, "after-paint", G_CALLBACK(after_paint), NULL);
    gtk_window_present(GTK_WINDOW(window));
    while (!painted)
        g_main_context_iteration(NULL, TRUE);
    /* Runs whatever is already pending without blocking; this time counts towards paint. */
    while (g_main_context_iteration(NULL, FALSE)) {
    }
    const PeerMark d = peer_mark();
    peer_report(a, b, c, d);
    gtk_window_destroy(GTK_WINDOW(window));
    g_object_unref(builder);
    return 0;
}
