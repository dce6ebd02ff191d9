// The window system's touch gestures as the layer's gesture messages
// (platform/ui/gesture.h): a one-finger drag on a touch screen is a pan,
// two fingers moving apart or together a zoom. Mouse drags stay mouse
// messages: the gestures listen to touches only.
#include "platform/ui/gesture.h"
#include "platform/ui/gtk/gtktoolkit.h"

#include <cmath>
#include <memory>

namespace QelGtkGestureImpl {

// Handed as user data to the pan and the zoom handlers of one widget, so the zoom can silence the
// pan through zooming. Either window is set, or deliver with its context; Send looks at window
// first.
struct Receiver
{
    QelGestureReceiver deliver = nullptr;
    void* context = nullptr;
    HWND window = nullptr;
    // Where the pan began (the drag's start), in the widget's coordinates.
    double startX = 0;
    double startY = 0;
    bool zooming = false;
};

// A message for a window that QelWindowLayer no longer finds is dropped. Without a window the
// message goes straight to the callback.
void Send(Receiver* r, QelGestureInfo& info)
{
    QelWindowLayer::Guarded("gesture", [&] {
        if (r->window) {
            if (QelWindowLayer::Find(r->window)) QelDeliverGesture(r->window, info);
        } else {
            QelDeliverGestureTo(r->deliver, r->context, info);
        }
    });
}

POINT Point(double x, double y)
{
    return POINT{LONG(std::lround(x)), LONG(std::lround(y))};
}

void OnPanBegin(GtkGestureDrag*, gdouble x, gdouble y, gpointer data)
{
    auto* r = static_cast<Receiver*>(data);
    // The start is kept even while a zoom runs, because drag-update and drag-end hand over only
    // offsets from it. A start of (100, 50) and an offset of (12.4, -3) give the location (112,
    // 47) and the offset (12, -3).
    r->startX = x;
    r->startY = y;
    if (r->zooming) return;
    QelGestureInfo info;
    info.id = QEL_GID_PAN;
    info.flags = QEL_GF_BEGIN;
    info.location = Point(x, y);
    Send(r, info);
}

void OnPanUpdate(GtkGestureDrag*, gdouble dx, gdouble dy, gpointer data)
{
    auto* r = static_cast<Receiver*>(data);
    if (r->zooming) return;
    QelGestureInfo info;
    info.id = QEL_GID_PAN;
    info.location = Point(r->startX + dx, r->startY + dy);
    info.offset = Point(dx, dy);
    Send(r, info);
}

void OnPanEnd(GtkGestureDrag*, gdouble dx, gdouble dy, gpointer data)
{
    auto* r = static_cast<Receiver*>(data);
    if (r->zooming) return;
    QelGestureInfo info;
    info.id = QEL_GID_PAN;
    info.flags = QEL_GF_END;
    info.location = Point(r->startX + dx, r->startY + dy);
    info.offset = Point(dx, dy);
    Send(r, info);
}

// The scale travels as whole thousandths: 1.0 becomes 1000, 1.25 becomes 1250. Where GTK gives no
// centre for the touches, the location keeps its default.
QelGestureInfo ZoomInfo(GtkGesture* gesture, double scale, DWORD flags)
{
    QelGestureInfo info;
    info.id = QEL_GID_ZOOM;
    info.flags = flags;
    double x = 0, y = 0;
    if (gtk_gesture_get_bounding_box_center(gesture, &x, &y)) info.location = Point(x, y);
    info.scale = LONG(std::lround(scale * 1000));
    return info;
}

void OnZoomBegin(GtkGesture* gesture, GdkEventSequence*, gpointer data)
{
    auto* r = static_cast<Receiver*>(data);
    // From here until OnZoomEnd the drag handlers send nothing, so the receiver doesn't get pan
    // messages mixed into a zoom.
    r->zooming = true;
    QelGestureInfo info = ZoomInfo(gesture, 1.0, QEL_GF_BEGIN);
    Send(r, info);
}

void OnZoomScale(GtkGestureZoom* gesture, gdouble scale, gpointer data)
{
    QelGestureInfo info = ZoomInfo(GTK_GESTURE(gesture), scale, 0);
    Send(static_cast<Receiver*>(data), info);
}

void OnZoomEnd(GtkGesture* gesture, GdkEventSequence*, gpointer data)
{
    auto* r = static_cast<Receiver*>(data);
    QelGestureInfo info =
        ZoomInfo(gesture, gtk_gesture_zoom_get_scale_delta(GTK_GESTURE_ZOOM(gesture)), QEL_GF_END);
    r->zooming = false;
    Send(r, info);
}

void Attach(GtkWidget* widget, Receiver* receiver)
{
    // GDK delivers touch events only to widgets whose event mask asks for them.
    gtk_widget_add_events(widget, GDK_TOUCH_MASK);
    GtkGesture* pan = gtk_gesture_drag_new(widget);
    // A drag gesture would otherwise follow the mouse button too. The zoom needs two points, so a
    // mouse can't start it.
    gtk_gesture_single_set_touch_only(GTK_GESTURE_SINGLE(pan), TRUE);
    // In the bubble phase a child widget sees the touch before this widget does.
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(pan), GTK_PHASE_BUBBLE);
    g_signal_connect(pan, "drag-begin", G_CALLBACK(OnPanBegin), receiver);
    g_signal_connect(pan, "drag-update", G_CALLBACK(OnPanUpdate), receiver);
    g_signal_connect(pan, "drag-end", G_CALLBACK(OnPanEnd), receiver);
    GtkGesture* zoom = gtk_gesture_zoom_new(widget);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(zoom), GTK_PHASE_BUBBLE);
    g_signal_connect(zoom, "begin", G_CALLBACK(OnZoomBegin), receiver);
    g_signal_connect(zoom, "scale-changed", G_CALLBACK(OnZoomScale), receiver);
    g_signal_connect(zoom, "end", G_CALLBACK(OnZoomEnd), receiver);
    // The gestures and their receiver go with the widget.
    g_object_set_data_full(G_OBJECT(widget), "qel-gesture-pan", pan, g_object_unref);
    // The caller owns a new gesture's reference, and the widget's data takes it over. Attaching
    // again to the same widget replaces the entries and so frees the old ones, the gestures before
    // the receiver they point to.
    g_object_set_data_full(G_OBJECT(widget), "qel-gesture-zoom", zoom, g_object_unref);
    g_object_set_data_full(G_OBJECT(widget), "qel-gesture-receiver", receiver,
                           [](gpointer p) { std::unique_ptr<Receiver> owned(static_cast<Receiver*>(p)); });
}

} // namespace QelGtkGestureImpl

void QelAttachWindowGestures(GtkWidget* area, HWND window)
{
    auto receiver = std::make_unique<QelGtkGestureImpl::Receiver>();
    receiver->window = window;
    QelGtkGestureImpl::Attach(area, receiver.release());
}

// The context isn't owned, and nothing checks it before a delivery, so it has to live as long as
// the widget's gestures.
void QelAttachGestures(GtkWidget* widget, QelGestureReceiver deliver, void* context)
{
    auto receiver = std::make_unique<QelGtkGestureImpl::Receiver>();
    receiver->deliver = deliver;
    receiver->context = context;
    QelGtkGestureImpl::Attach(widget, receiver.release());
}
