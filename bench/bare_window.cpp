// What the application's start and memory are measured against: a sandboxed web view of the same size, whose
// page is nothing but a colour.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), true);
  GtkWidget* view = webkit_web_view_new();
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<body style='background: #ff5b36'>", nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  gtk_main();
}
