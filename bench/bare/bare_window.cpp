// The engine's floor: a GTK3 window with one WebKitGTK view, every WebKit setting at its default,
// loading one page. When the page's load script posts to the "bench" message handler, one line
// "loaded" goes to standard output; the window then stays on the page until it is closed or the
// process is ended (SIGTERM).
//
// Usage: tavrin-bare-window <URL> [width height]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Main thread: the page's load script has run.
void on_loaded(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer)
{
    std::fputs("loaded\n", stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <URL> [width height]\n", argv[0]);
        return 2;
    }
    gtk_init(&argc, &argv);
    const int width = argc > 3 ? std::atoi(argv[2]) : 800;
    const int height = argc > 3 ? std::atoi(argv[3]) : 600;

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GtkWidget* view = webkit_web_view_new();
    WebKitUserContentManager* scripts = webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view));
    g_signal_connect(scripts, "script-message-received::bench", G_CALLBACK(on_loaded), nullptr);
    webkit_user_content_manager_register_script_message_handler(scripts, "bench");

    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
