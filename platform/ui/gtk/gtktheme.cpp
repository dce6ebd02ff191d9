// The desktop theme's colours and font on GTK.
#include "platform/ui/gtk/gtktoolkit.h"

#include <algorithm>

namespace QelThemeGtk {

// The out value is written only when the theme defines the name; on false it keeps what the caller
// had in it.
bool Lookup(GtkStyleContext* context, const char* name, COLORREF& out)
{
    GdkRGBA c{};
    if (!gtk_style_context_lookup_color(context, name, &c)) return false;
    // The clamp keeps each channel within a byte, and adding 0.5 makes the cast round: a channel
    // of 0.5 gives 127.5 + 0.5 = 128.
    out = RGB(BYTE(std::clamp(c.red, 0.0, 1.0) * 255 + 0.5), BYTE(std::clamp(c.green, 0.0, 1.0) * 255 + 0.5),
              BYTE(std::clamp(c.blue, 0.0, 1.0) * 255 + 0.5));
    return true;
}

} // namespace QelThemeGtk

bool CQelGtkToolkit::ReadThemeColors(QelThemeColors& colors)
{
    using QelThemeGtk::Lookup;
    // Read through the style context of a tool bar (its named theme colours).
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen) return false;
    GtkStyleContext* context = gtk_style_context_new();
    GtkWidgetPath* path = gtk_widget_path_new();
    gtk_widget_path_append_type(path, GTK_TYPE_WINDOW);
    gtk_widget_path_append_type(path, GTK_TYPE_TOOLBAR);
    gtk_style_context_set_path(context, path);
    gtk_widget_path_unref(path);
    gtk_style_context_set_screen(context, screen);
    // A name the theme lacks leaves its field as the caller set it, so the fields need usable
    // values beforehand. Only the insensitive and border colours record whether they were found.
    Lookup(context, "theme_bg_color", colors.background);
    Lookup(context, "theme_fg_color", colors.foreground);
    Lookup(context, "theme_selected_bg_color", colors.selected);
    Lookup(context, "theme_selected_fg_color", colors.selectedText);
    colors.hasInsensitive = Lookup(context, "insensitive_fg_color", colors.insensitive);
    colors.hasBorders = Lookup(context, "borders", colors.borders);
    Lookup(context, "theme_base_color", colors.base);
    g_object_unref(context);
    return true;
}

std::string CQelGtkToolkit::GetUiFontName()
{
    if (!gdk_display_get_default()) return std::string();
    GtkSettings* settings = gtk_settings_get_default();
    gchar* value = nullptr;
    if (settings) g_object_get(settings, "gtk-font-name", &value, nullptr);
    std::string font = value ? value : "";
    // g_object_get hands over a copy of the string, which must be freed; g_free accepts the null
    // left when there are no settings.
    g_free(value);
    return font;
}
