// The thread surface on X11 (platform/ui/threadsurface.h): a child window of
// the frame's top-level X window, made and painted through an XCB
// connection of its own. XCB connections are safe to use from any thread
// and the toolkit never draws into this window, so a worker thread paints it
// while the interface thread is busy; the X server clips the top level's
// own drawing around it.
#include "platform/ui/drawctx.h"
#include "platform/ui/gtk/gtktoolkit.h"

#include <cairo-xcb.h>
#include <cairo.h>
#include <gdk/gdkx.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace QelGtkThreadSurface {

// Owns the connection and the window and cairo surface made on it. The first Paint with a
// non-empty area creates the window, later ones move or resize it when the area changed, and Hide
// only unmaps it, so the next Paint can show it again. The lock keeps Paint and Hide from
// interleaving when they come from different threads.
class CXcbSurface final : public IQelThreadSurface
{
public:
    CXcbSurface(xcb_connection_t* connection, xcb_screen_t* screen, xcb_visualtype_t* visual, uint32_t parent,
                POINT origin, int scale)
        : m_connection(connection), m_screen(screen), m_visual(visual), m_parent(parent), m_origin(origin),
          m_scale(scale)
    {}

    // The cairo surface draws on the window and both need the connection, so they go in that
    // order. No lock is taken: no Paint or Hide may still be running.
    ~CXcbSurface() override
    {
        if (m_surface) cairo_surface_destroy(m_surface);
        if (m_window) xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
        xcb_disconnect(m_connection);
    }

    // Both images are laid at the client's left edge; left shows up to split, right from there on.
    // An empty area or a failed connection gives false before anything is touched.
    bool Paint(const RECT& client, const CHImageSurface& left, const CHImageSurface& right,
               int split) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const int width = int(client.right - client.left) * m_scale;
        const int height = int(client.bottom - client.top) * m_scale;
        if (width <= 0 || height <= 0 || xcb_connection_has_error(m_connection)) return false;
        // Device pixels within the parent window: with scale 2, an origin y of 80 and a client.top
        // of 10 this gives 100.
        const int16_t x = int16_t(m_origin.x + client.left * m_scale);
        const int16_t y = int16_t(m_origin.y + client.top * m_scale);
        if (!m_window) {
            m_window = xcb_generate_id(m_connection);
            // No background (nothing flashes before the first paint); the
            // screen's own visual and colour map, whatever the top level's.
            const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, m_screen->default_colormap};
            // The values must stand in the order of the mask's bits. Border and colour map are
            // given because the defaults are taken from the parent, which the server refuses when
            // depth or visual differ.
            xcb_create_window(m_connection, m_screen->root_depth, m_window, m_parent, x, y, uint16_t(width),
                              uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                              XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP, values);
            m_surface = cairo_xcb_surface_create(m_connection, m_window, m_visual, width, height);
        } else if (x != m_x || y != m_y || width != m_width || height != m_height) {
            const uint32_t values[] = {uint32_t(int32_t(x)), uint32_t(int32_t(y)), uint32_t(width),
                                       uint32_t(height)};
            // The values again follow the order of the mask's bits; a negative position keeps its
            // sign through int32_t.
            xcb_configure_window(m_connection, m_window,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                     XCB_CONFIG_WINDOW_HEIGHT,
                                 values);
            // cairo does not follow the window's size by itself and would go on drawing to the old
            // bounds.
            cairo_xcb_surface_set_size(m_surface, width, height);
        }
        m_x = x, m_y = y, m_width = width, m_height = height;
        if (!m_mapped) {
            xcb_map_window(m_connection, m_window);
            m_mapped = true;
        }
        cairo_t* cr = cairo_create(m_surface);
        // The coordinates below are in the left image's scale: with m_scale 2, image scale 1 and
        // split 300, cut is 300 and lands on device pixel 600. The right image gets the same
        // factor, so it must share the left's scale to line up.
        cairo_scale(cr, double(m_scale) / left.GetScale(), double(m_scale) / left.GetScale());
        // SOURCE replaces the window's pixels instead of blending with what they held.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        const double cut = double(split) * left.GetScale();
        cairo_rectangle(cr, 0, 0, cut, double(height) * left.GetScale());
        cairo_clip(cr);
        cairo_set_source_surface(cr, left.GetSurface(), 0, 0);
        cairo_paint(cr);
        // Clips intersect, so without the reset the right part would be clipped away entirely.
        cairo_reset_clip(cr);
        cairo_rectangle(cr, cut, 0, double(width) * left.GetScale(), double(height) * left.GetScale());
        cairo_clip(cr);
        cairo_set_source_surface(cr, right.GetSurface(), 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        // cairo's pending drawing must reach the connection before xcb_flush sends it to the
        // server.
        cairo_surface_flush(m_surface);
        xcb_flush(m_connection);
        return xcb_connection_has_error(m_connection) == 0;
    }

    void Hide() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_window || !m_mapped) return;
        xcb_unmap_window(m_connection, m_window);
        xcb_flush(m_connection);
        m_mapped = false;
    }

private:
    std::mutex m_lock;
    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen;
    xcb_visualtype_t* m_visual;
    uint32_t m_parent;
    POINT m_origin;
    int m_scale;
    uint32_t m_window = 0;
    cairo_surface_t* m_surface = nullptr;
    bool m_mapped = false;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
};

xcb_visualtype_t* FindVisual(xcb_screen_t* screen, xcb_visualid_t id)
{
    for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(screen); depth.rem;
         xcb_depth_next(&depth))
        for (xcb_visualtype_iterator_t visual = xcb_depth_visuals_iterator(depth.data); visual.rem;
             xcb_visualtype_next(&visual))
            if (visual.data->visual_id == id) return visual.data;
    return nullptr;
}

} // namespace QelGtkThreadSurface

std::unique_ptr<IQelThreadSurface> CQelGtkToolkit::OpenThreadSurface(HWND window)
{
    using namespace QelGtkThreadSurface;
    GtkWidget* area = QelGetWindowDrawingArea(window);
    GdkWindow* drawn = area && gtk_widget_get_realized(area) ? gtk_widget_get_window(area) : nullptr;
    // The area has a window only once realized, and the XCB calls below need an X11 display.
    if (!drawn || !GDK_IS_X11_DISPLAY(gdk_window_get_display(drawn))) return nullptr;
    GdkWindow* top = gdk_window_get_toplevel(drawn);
    // The drawing area's place in the top level's X window, in device
    // pixels.
    const int scale = std::max(gdk_window_get_scale_factor(drawn), 1);
    int ax = 0, ay = 0, tx = 0, ty = 0;
    gdk_window_get_origin(drawn, &ax, &ay);
    gdk_window_get_origin(top, &tx, &ty);
    // An area at (100, 140) in a top level at (100, 100) gives (0, 80) at scale 2.
    const POINT origin{LONG((ax - tx) * scale), LONG((ay - ty) * scale)};
    const uint32_t parent = uint32_t(gdk_x11_window_get_xid(top));
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(gdk_display_get_name(gdk_window_get_display(drawn)), &screenNumber);
    // xcb_connect reports failure through a connection in error state, which still has to be
    // disconnected.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    xcb_visualtype_t* visual = screens.rem ? FindVisual(screens.data, screens.data->root_visual) : nullptr;
    if (!visual) {
        xcb_disconnect(connection);
        return nullptr;
    }
    // The surface owns the connection from here on and disconnects it in its destructor.
    return std::make_unique<CXcbSurface>(connection, screens.data, visual, parent, origin, scale);
}
