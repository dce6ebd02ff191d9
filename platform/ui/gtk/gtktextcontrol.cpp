// The text controls' widgets on GTK: an entry, a combo box with an entry or
// a scrolled text view on the control layer of the host window; the
// widgets' signals become the control's input.
#include "platform/base/convert.h"
#include "platform/base/log.h"
#include "platform/ui/gtk/gtktoolkit.h"
#include "platform/ui/textcontrol.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <new>

namespace QelTextControlImpl {

// Bar controls are lower than the toolkit's default entries: the class
// below takes the theme's padding and minimum height away.
constexpr char kCompactCss[] = ".qel-frame-control, .qel-frame-control entry, .qel-frame-control button "
                               "{ min-height: 0; padding-top: 0; padding-bottom: 0; }";

void AddCompactStyle(GtkWidget* widget)
{
    // The lambda runs once per process: the provider belongs to the whole screen, and adding it
    // for each control would pile up copies. Its reference is kept on purpose. What marks a single
    // widget is the class added below.
    static GtkCssProvider* provider = [] {
        GtkCssProvider* made = gtk_css_provider_new();
        gtk_css_provider_load_from_data(made, kCompactCss, -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(made),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return made;
    }();
    (void)provider;
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), "qel-frame-control");
}

// Runs a signal handler; a failed allocation never gets back into GTK.
template <class Body>
void Guarded(Body&& body)
{
    // A C++ exception must not unwind through GTK's C frames. Just bad_alloc is caught here; a
    // handler that returns a result gives back whatever it had set before the throw.
    try {
        body();
    } catch (const std::bad_alloc&) {
        // Out of memory in a signal of the toolkit: the input is dropped.
        QelLogWarning("text control: out of memory");
    }
}

// A small arrow button of the spin column: the theme's arrow icon, no focus
// of its own (the box keeps the keyboard).
GtkWidget* MakeArrowButton(const char* icon)
{
    // Half the box's height each: the theme's arrow at 8 pixels.
    GtkWidget* image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(image), 8);
    GtkWidget* button = gtk_button_new();
    gtk_button_set_image(GTK_BUTTON(button), image);
    // Desktop settings can hide the images of buttons, which would leave these buttons blank.
    gtk_button_set_always_show_image(GTK_BUTTON(button), TRUE);
    gtk_widget_set_can_focus(button, FALSE);
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NORMAL);
    gtk_style_context_add_class(gtk_widget_get_style_context(button), "qel-spin-arrow");
    return button;
}

// The arrows are half the box's height each: the theme's padding goes.
constexpr char kSpinCss[] = ".qel-spin-arrow { min-height: 0; min-width: 0; padding: 0; border-radius: 0; }"
                            ".qel-unit-button { min-height: 0; min-width: 0; padding: 0 2px; }";

void AddSpinStyle()
{
    // Added once for the screen, like the compact style; the one sheet serves both the arrow
    // buttons and the unit button.
    static GtkCssProvider* provider = [] {
        GtkCssProvider* made = gtk_css_provider_new();
        gtk_css_provider_load_from_data(made, kSpinCss, -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(made),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return made;
    }();
    (void)provider;
}

} // namespace QelTextControlImpl

// The widget's signal handlers, friends of the control.
struct CQelTextControl::Signals
{
    // Hands the entry's whole text to Type after each edit. m_pushing is above zero while
    // GtkPushText or GtkPushList writes to the widgets; without that test the control's own text
    // would come back as if it had been typed.
    static void OnChanged(GtkEditable* editable, gpointer data)
    {
        auto* control = static_cast<CQelTextControl*>(data);
        if (control->m_pushing) return;
        QelTextControlImpl::Guarded([&] {
            gchar* text = gtk_editable_get_chars(editable, 0, -1);
            // Set just around Type, so code reached from there can tell that the widget already
            // shows this text.
            control->m_fromWidget = true;
            control->Type(QelUtf8ToUtf16(text ? text : ""));
            control->m_fromWidget = false;
            g_free(text);
        });
    }
    // The counterpart of OnChanged for the text view, whose buffer, not the widget, reports
    // changes. The returned text is a copy and has to be freed here.
    static void OnBufferChanged(GtkTextBuffer* buffer, gpointer data)
    {
        auto* control = static_cast<CQelTextControl*>(data);
        if (control->m_pushing) return;
        QelTextControlImpl::Guarded([&] {
            GtkTextIter start, end;
            gtk_text_buffer_get_bounds(buffer, &start, &end);
            gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
            control->m_fromWidget = true;
            control->Type(QelUtf8ToUtf16(text ? text : ""));
            control->m_fromWidget = false;
            g_free(text);
        });
    }
    // Enter in a single-line box arrives through this signal. OnKey has no case for it, so one
    // press is reported once; in a text view Enter simply breaks the line.
    static void OnActivate(GtkEntry*, gpointer data)
    {
        QelTextControlImpl::Guarded([&] { static_cast<CQelTextControl*>(data)->Key(VK_RETURN); });
    }
    // Runs before the widget's own key handling: TRUE swallows the key, FALSE lets the widget act
    // on it. taken therefore starts as false and changes just where the control has used the key.
    static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data)
    {
        auto* control = static_cast<CQelTextControl*>(data);
        bool taken = false;
        QelTextControlImpl::Guarded([&] {
            // The toolkit's text view keeps no history: a multi-line
            // control's own undo and redo take Ctrl+Z, Ctrl+Y and
            // Ctrl+Shift+Z.
            if (control->m_kind == QelTextControlKind::Multiline && (event->state & GDK_CONTROL_MASK) &&
                !(event->state & GDK_MOD1_MASK)) {
                // Shift or Caps Lock delivers a capital Z or Y, so the key is compared in lower
                // case and Shift is read from the state instead.
                const guint lower = gdk_keyval_to_lower(event->keyval);
                const bool shift = (event->state & GDK_SHIFT_MASK) != 0;
                if (lower == GDK_KEY_z && !shift) {
                    control->Undo();
                    // Taken even when there was nothing to undo, so the key does not travel on to
                    // the widget.
                    taken = true;
                } else if (lower == GDK_KEY_y || (lower == GDK_KEY_z && shift)) {
                    control->Redo();
                    taken = true;
                }
                if (taken) return;
            }
            // Tab moves between the boxes of a bar when the sink says so.
            if ((event->keyval == GDK_KEY_Tab || event->keyval == GDK_KEY_ISO_Left_Tab ||
                 event->keyval == GDK_KEY_KP_Tab) &&
                !(event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) {
                // In a multi-line text Tab belongs to the text view, which inserts it.
                if (control->m_kind == QelTextControlKind::Multiline) return;
                // Shift+Tab often arrives as a key of its own, ISO_Left_Tab, so either sign means
                // backwards. When Tab returns false, GTK moves the focus in its usual way.
                taken =
                    control->Tab(event->keyval == GDK_KEY_ISO_Left_Tab || (event->state & GDK_SHIFT_MASK));
                return;
            }
            int key = 0;
            switch (event->keyval) {
            case GDK_KEY_Escape:
                key = VK_ESCAPE;
                break;
            case GDK_KEY_Up:
            case GDK_KEY_KP_Up:
                key = VK_UP;
                break;
            case GDK_KEY_Down:
            case GDK_KEY_KP_Down:
                key = VK_DOWN;
                break;
            case GDK_KEY_Page_Up:
                key = VK_PRIOR;
                break;
            case GDK_KEY_Page_Down:
                key = VK_NEXT;
                break;
            default:
                // Other keys, letters among them, go to the widget and come back as a change of
                // the text.
                return;
            }
            // Alt+Down opens a combo box's list, as the toolkit does it.
            if (event->state & GDK_MOD1_MASK) return;
            // Arrows and page keys move the caret in a multi-line text, so of the keys above just
            // Escape is reported there.
            if (control->m_kind == QelTextControlKind::Multiline && key != VK_ESCAPE) return;
            taken = control->Key(key);
        });
        return taken ? TRUE : FALSE;
    }
    static gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data)
    {
        auto* control = static_cast<CQelTextControl*>(data);
        bool taken = false;
        QelTextControlImpl::Guarded([&] {
            // The wheel steps a value just in the box that has the focus. Over another box the
            // event is not taken and goes on to the widgets around it, so scrolling past does not
            // change values.
            if (!control->m_focus) return;
            int delta = 0;
            if (event->direction == GDK_SCROLL_UP) delta = 1;
            if (event->direction == GDK_SCROLL_DOWN) delta = -1;
            // Touchpads and fine wheels send fractions, of which just the sign counts: -0.3 gives
            // one step up, and so does -2.0. A movement that is purely sideways has a delta_y of 0
            // and gives no step.
            if (event->direction == GDK_SCROLL_SMOOTH && event->delta_y != 0.0)
                delta = event->delta_y < 0 ? 1 : -1;
            if (delta && control->m_sink) taken = control->m_sink->OnTextStep(delta);
        });
        return taken ? TRUE : FALSE;
    }
    static void OnComboChanged(GtkComboBox* combo, gpointer data)
    {
        auto* control = static_cast<CQelTextControl*>(data);
        if (control->m_pushing) return;
        QelTextControlImpl::Guarded([&] {
            const int index = gtk_combo_box_get_active(combo);
            // Typing into the entry takes away the active row, and the combo box then reports a
            // change with index -1. That text already goes through OnChanged, so just a real row
            // counts as a choice.
            if (index >= 0) control->ChooseEntry(index);
        });
    }
    // The arrows use the same signs as the wheel: 1 is up, -1 is down.
    static void OnSpinUp(GtkButton*, gpointer data)
    {
        QelTextControlImpl::Guarded([&] { static_cast<CQelTextControl*>(data)->PressSpin(1); });
    }
    static void OnSpinDown(GtkButton*, gpointer data)
    {
        QelTextControlImpl::Guarded([&] { static_cast<CQelTextControl*>(data)->PressSpin(-1); });
    }
    static void OnUnit(GtkButton*, gpointer data)
    {
        QelTextControlImpl::Guarded([&] { static_cast<CQelTextControl*>(data)->PressUnitButton(); });
    }
    static void OnPopupShown(GObject* combo, GParamSpec*, gpointer data)
    {
        // The notification comes both when the list opens and when it closes, and it carries no
        // value, so the state is read from the property.
        gboolean shown = FALSE;
        g_object_get(combo, "popup-shown", &shown, nullptr);
        QelTextControlImpl::Guarded([&] { static_cast<CQelTextControl*>(data)->DropDown(shown != FALSE); });
    }
    static gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer data)
    {
        QelTextControlImpl::Guarded([&] { static_cast<CQelTextControl*>(data)->Focus(true); });
        // FALSE lets the widget go on with its own focus handling, such as showing the caret.
        return FALSE;
    }
    static gboolean OnFocusOut(GtkWidget*, GdkEvent*, gpointer data)
    {
        QelTextControlImpl::Guarded([&] { static_cast<CQelTextControl*>(data)->Focus(false); });
        return FALSE;
    }
};

// Builds the widgets for m_kind, connects the signals and then applies the state the control
// already holds. outer is what gets placed and shown, text is what takes keys and focus; for a
// plain entry they are the same widget, otherwise text is inside outer. Without a control layer it
// returns with the widget members untouched.
void CQelTextControl::GtkMake()
{
    GtkWidget* layer = QelGetWindowControlLayer(m_host);
    if (!layer) return;
    GtkWidget* outer = nullptr;
    GtkWidget* text = nullptr;
    switch (m_kind) {
    case QelTextControlKind::Edit:
        outer = text = gtk_entry_new();
        // An entry asks by default for room for many characters. With 1 it can shrink to the
        // rectangle that GtkPlace sets.
        gtk_entry_set_width_chars(GTK_ENTRY(text), 1);
        gtk_entry_set_has_frame(GTK_ENTRY(text), TRUE);
        break;
    case QelTextControlKind::Combo:
        outer = gtk_combo_box_text_new_with_entry();
        text = gtk_bin_get_child(GTK_BIN(outer));
        gtk_entry_set_width_chars(GTK_ENTRY(text), 1);
        g_signal_connect(outer, "changed", G_CALLBACK(Signals::OnComboChanged), this);
        g_signal_connect(outer, "notify::popup-shown", G_CALLBACK(Signals::OnPopupShown), this);
        break;
    case QelTextControlKind::Multiline:
        outer = gtk_scrolled_window_new(nullptr, nullptr);
        // A scroll bar that shows while the text does not fit, not only
        // while the pointer is over it.
        gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(outer), FALSE);
        text = gtk_text_view_new();
        gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(text), GTK_WRAP_WORD_CHAR);
        gtk_container_add(GTK_CONTAINER(outer), text);
        // The view needs a show of its own, because GtkPlace switches just the scrolled window
        // around it.
        gtk_widget_show(text);
        g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text)), "changed",
                         G_CALLBACK(Signals::OnBufferChanged), this);
        break;
    }
    // Turns the floating reference into one that the control owns. The layer takes another when
    // the widget is put on it, so the widget outlives the layer until GtkDrop lets go.
    g_object_ref_sink(outer);
    m_widget = outer;
    m_textWidget = text;
    if (m_kind != QelTextControlKind::Multiline) {
        QelTextControlImpl::AddCompactStyle(outer);
        g_signal_connect(text, "changed", G_CALLBACK(Signals::OnChanged), this);
        g_signal_connect(text, "activate", G_CALLBACK(Signals::OnActivate), this);
        g_signal_connect(text, "scroll-event", G_CALLBACK(Signals::OnScroll), this);
        // Without this mask the entry may not be sent wheel events, and OnScroll would not run.
        gtk_widget_add_events(text, GDK_SCROLL_MASK);
    }
    // Connected on the inner widget, since that is the one that has the keyboard, not the combo
    // box or scrolled window around it.
    g_signal_connect(text, "key-press-event", G_CALLBACK(Signals::OnKey), this);
    g_signal_connect(text, "focus-in-event", G_CALLBACK(Signals::OnFocusIn), this);
    g_signal_connect(text, "focus-out-event", G_CALLBACK(Signals::OnFocusOut), this);
    gtk_fixed_put(GTK_FIXED(layer), outer, int(m_rect.left), int(m_rect.top));
    // The buttons are a second widget on the layer beside the combo box, not a part of it.
    // Whatever moves, hides, disables or drops the box has to treat m_spinWidget as well.
    if (m_kind == QelTextControlKind::Combo && m_spin) {
        QelTextControlImpl::AddSpinStyle();
        GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        GtkWidget* arrows = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        // Splits the height evenly: a box of 24 pixels gives each arrow 12.
        gtk_box_set_homogeneous(GTK_BOX(arrows), TRUE);
        GtkWidget* up = QelTextControlImpl::MakeArrowButton("pan-up-symbolic");
        GtkWidget* down = QelTextControlImpl::MakeArrowButton("pan-down-symbolic");
        gtk_widget_set_tooltip_text(up, "Increase");
        gtk_widget_set_tooltip_text(down, "Decrease");
        gtk_box_pack_start(GTK_BOX(arrows), up, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(arrows), down, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(row), arrows, FALSE, FALSE, 0);
        g_signal_connect(up, "clicked", G_CALLBACK(Signals::OnSpinUp), this);
        g_signal_connect(down, "clicked", G_CALLBACK(Signals::OnSpinDown), this);
        GtkWidget* unit = nullptr;
        // The unit button is made just when a label exists at this point. GtkPushText later
        // renames an existing button but does not create one.
        if (!m_unitLabel.empty()) {
            unit = gtk_button_new_with_label(QelUtf16ToUtf8(m_unitLabel).c_str());
            gtk_widget_set_can_focus(unit, FALSE);
            gtk_widget_set_tooltip_text(unit, "Unit");
            gtk_style_context_add_class(gtk_widget_get_style_context(unit), "qel-unit-button");
            gtk_box_pack_start(GTK_BOX(row), unit, TRUE, TRUE, 0);
            g_signal_connect(unit, "clicked", G_CALLBACK(Signals::OnUnit), this);
        }
        gtk_widget_show_all(row);
        // The same ownership as for outer: one reference held by the control until GtkDrop.
        g_object_ref_sink(row);
        gtk_fixed_put(GTK_FIXED(layer), row, int(m_rect.left), int(m_rect.top));
        m_spinWidget = row;
        m_unitWidget = unit;
    }
    // Replays the state that was set before there was a widget. It comes after m_widget and
    // m_textWidget are assigned, because the calls write to them. The signals are already
    // connected, and m_pushing keeps the pushed list and text from coming back as input.
    PushList();
    PushText();
    SetReadOnly(m_readOnly);
    SetScrollBar(m_scrollBar);
    SetBackground(m_background);
    gtk_widget_set_sensitive(outer, m_enabled ? TRUE : FALSE);
    PlaceWidget();
}

void CQelTextControl::GtkDrop()
{
    auto* outer = static_cast<GtkWidget*>(m_widget);
    auto* text = static_cast<GtkWidget*>(m_textWidget);
    // Disconnected before anything is destroyed, since a widget can still emit signals while it
    // goes, a loss of focus for example, and those would reach a control that is being taken down.
    g_signal_handlers_disconnect_by_data(outer, this);
    if (text != outer) g_signal_handlers_disconnect_by_data(text, this);
    if (auto* spin = static_cast<GtkWidget*>(m_spinWidget)) {
        // The buttons' handlers go with the buttons.
        gtk_widget_destroy(spin);
        g_object_unref(spin);
        m_spinWidget = nullptr;
        m_unitWidget = nullptr;
    }
    // The buffer is an object of its own with its own handler. It must be reached while the view
    // still exists, so this comes before the destroy.
    if (m_kind == QelTextControlKind::Multiline)
        g_signal_handlers_disconnect_by_data(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text)), this);
    // The host's layer may be gone with its window already; the widget is
    // still ours (its reference) and goes now.
    gtk_widget_destroy(outer);
    g_object_unref(outer);
    m_widget = nullptr;
    m_textWidget = nullptr;
    // The renderer went with the combo box. Clearing the pointer makes GtkPushList build a new one
    // for the next widget.
    m_imageRenderer = nullptr;
}

// Shares the rectangle between the box and its buttons. With left 100, right 300 and buttons 30
// wide, the box gets 170 pixels from 100 on and the buttons get 30 from 270 on. Without a button
// row spin is 0 and the box has the full width.
void CQelTextControl::GtkPlace()
{
    auto* outer = static_cast<GtkWidget*>(m_widget);
    const int width = int(m_rect.right - m_rect.left);
    const int height = int(m_rect.bottom - m_rect.top);
    // A rectangle without area hides the widget and leaves its last size request alone; GTK has no
    // use for a negative size.
    const bool visible = m_shown && width > 0 && height > 0;
    const int spin = m_spinWidget ? GetSpinButtonsWidth() : 0;
    // A widget can be moved just while it sits on a fixed container. Once the layer has gone there
    // is no parent, and the move is left out.
    if (GtkWidget* parent = gtk_widget_get_parent(outer); parent && GTK_IS_FIXED(parent))
        gtk_fixed_move(GTK_FIXED(parent), outer, int(m_rect.left), int(m_rect.top));
    if (visible) gtk_widget_set_size_request(outer, width - spin, height);
    gtk_widget_set_visible(outer, visible ? TRUE : FALSE);
    if (auto* row = static_cast<GtkWidget*>(m_spinWidget)) {
        if (GtkWidget* parent = gtk_widget_get_parent(row); parent && GTK_IS_FIXED(parent))
            gtk_fixed_move(GTK_FIXED(parent), row, int(m_rect.right) - spin, int(m_rect.top));
        if (visible) gtk_widget_set_size_request(row, spin, height);
        gtk_widget_set_visible(row, visible ? TRUE : FALSE);
    }
}

void CQelTextControl::GtkPushText()
{
    // Setting the text makes the widget emit "changed" at once, inside this call. The counter
    // tells the handlers to ignore it, and being a counter rather than a flag it also bears nested
    // pushes.
    ++m_pushing;
    const std::string text = QelUtf16ToUtf8(m_text);
    if (m_kind == QelTextControlKind::Multiline) {
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(m_textWidget)), text.c_str(), -1);
    } else {
        gtk_entry_set_text(GTK_ENTRY(m_textWidget), text.c_str());
    }
    // The unit's label travels with the text, so a change of unit needs no push of its own.
    if (auto* unit = static_cast<GtkWidget*>(m_unitWidget))
        gtk_button_set_label(GTK_BUTTON(unit), QelUtf16ToUtf8(m_unitLabel).c_str());
    --m_pushing;
}

// The cell of an image strip (a new reference; null outside the strip).
static GdkPixbuf* QelTextControlImageCell(HBITMAP strip, int width, int index)
{
    // On this platform the bitmap handle is the address of a GdkPixbuf.
    auto* pixbuf = reinterpret_cast<GdkPixbuf*>(strip);
    if (!pixbuf || width <= 0 || index < 0) return nullptr;
    // The cells stand side by side: with a width of 16, index 2 starts at 32 and needs a strip at
    // least 48 wide. A cell that would be cut off at the right edge counts as outside.
    const int x = index * width;
    if (x + width > gdk_pixbuf_get_width(pixbuf)) return nullptr;
    // The cell shares the strip's pixels and keeps the strip alive, so nothing is copied.
    return gdk_pixbuf_new_subpixbuf(pixbuf, x, 0, width, gdk_pixbuf_get_height(pixbuf));
}

void CQelTextControl::GtkPushList()
{
    ++m_pushing;
    auto* combo = GTK_COMBO_BOX_TEXT(m_widget);
    // The renderer is added once per widget; a second one would draw each image twice. Later
    // pushes find m_imageRenderer set and just refill the list.
    if (m_imageStrip && !m_imageRenderer) {
        // The entries' images stand before their texts in the list.
        GtkCellRenderer* renderer = gtk_cell_renderer_pixbuf_new();
        gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo), renderer, FALSE);
        // The box already has its text renderer, and packing puts the new one after it; the move
        // to place 0 brings the image to the front.
        gtk_cell_layout_reorder(GTK_CELL_LAYOUT(combo), renderer, 0);
        gtk_cell_layout_set_cell_data_func(
            GTK_CELL_LAYOUT(combo), renderer,
            [](GtkCellLayout*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter, gpointer data) {
                auto* self = static_cast<CQelTextControl*>(data);
                GtkTreePath* path = gtk_tree_model_get_path(model, iter);
                // The list is flat, so the first number of the path is the row. Without a path the
                // row is -1.
                const int row = path ? gtk_tree_path_get_indices(path)[0] : -1;
                if (path) gtk_tree_path_free(path);
                GdkPixbuf* image =
                    QelTextControlImageCell(self->m_imageStrip, self->m_imageWidth, self->GetEntryImage(row));
                // The renderer takes its own reference, so the local one is dropped next. Null is
                // set as well, because one renderer draws all the rows and would otherwise repeat
                // the image of the row before.
                g_object_set(cell, "pixbuf", image, nullptr);
                if (image) g_object_unref(image);
            },
            this, nullptr);
        m_imageRenderer = renderer;
    }
    // The second test covers a strip that has been taken away: the cell is then null while the
    // entry still has its icon, and setting null removes it.
    if (m_kind == QelTextControlKind::Combo && m_textWidget &&
        (m_imageStrip || gtk_entry_get_icon_storage_type(GTK_ENTRY(m_textWidget), GTK_ENTRY_ICON_PRIMARY) !=
                             GTK_IMAGE_EMPTY)) {
        // (An entry given an icon, even none, keeps its icon's place: only
        // a box with images touches it.)
        GdkPixbuf* edit = QelTextControlImageCell(m_imageStrip, m_imageWidth, m_editImage);
        gtk_entry_set_icon_from_pixbuf(GTK_ENTRY(m_textWidget), GTK_ENTRY_ICON_PRIMARY, edit);
        if (edit) g_object_unref(edit);
    }
    gtk_combo_box_text_remove_all(combo);
    for (const std::u16string& entry : m_entries)
        gtk_combo_box_text_append_text(combo, QelUtf16ToUtf8(entry).c_str());
    // An index of -1 leaves no row chosen.
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), m_curSel);
    --m_pushing;
    // Choosing a row writes that row's text into the entry, and this puts the control's own text
    // back, which may differ from the rows. It has to come after set_active.
    PushText();
}

void CQelTextControl::GtkEnable()
{
    gtk_widget_set_sensitive(static_cast<GtkWidget*>(m_widget), m_enabled ? TRUE : FALSE);
    // The button row is no child of the box, so disabling the box does not reach it.
    if (m_spinWidget)
        gtk_widget_set_sensitive(static_cast<GtkWidget*>(m_spinWidget), m_enabled ? TRUE : FALSE);
}

void CQelTextControl::GtkSetReadOnly()
{
    const bool readOnly = m_readOnly;
    if (m_kind == QelTextControlKind::Multiline) {
        // Read-only is milder than disabled: the text can still be selected and copied. The text
        // view also hides its caret, as there is nothing to type.
        gtk_text_view_set_editable(GTK_TEXT_VIEW(m_textWidget), readOnly ? FALSE : TRUE);
        gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(m_textWidget), readOnly ? FALSE : TRUE);
    } else {
        gtk_editable_set_editable(GTK_EDITABLE(m_textWidget), readOnly ? FALSE : TRUE);
    }
}

void CQelTextControl::GtkSetScrollBar()
{
    // Sideways scrolling stays off because the view wraps its lines at words or, if need be, at
    // characters. Upright, the bar appears when the text needs it, or not at all.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(m_widget), GTK_POLICY_NEVER,
                                   m_scrollBar ? GTK_POLICY_AUTOMATIC : GTK_POLICY_NEVER);
}

void CQelTextControl::GtkSetBackground()
{
    const COLORREF color = m_background;
    // The text view draws its own background; a class-free provider on the
    // one widget gives it the colour.
    char css[96];
    // A COLORREF has red in its lowest byte, the reverse of the CSS order: 0x102030 has red 0x30,
    // green 0x20 and blue 0x10 and becomes #302010. The masks hold each part to two digits, so the
    // text fits the buffer.
    g_snprintf(css, sizeof css, "textview, textview text { background-color: #%02x%02x%02x; }",
               unsigned(color & 0xFF), unsigned((color >> 8) & 0xFF), unsigned((color >> 16) & 0xFF));
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(static_cast<GtkWidget*>(m_textWidget)),
                                   GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The style context holds its own reference, so the provider stays in force after this.
    g_object_unref(provider);
}

void CQelTextControl::GtkSetSel()
{
    const int start = m_selStart;
    const int end = m_selEnd;
    // The widget counts characters; the texts of the bars are of the basic
    // plane, where the two counts agree.
    if (m_kind == QelTextControlKind::Multiline) {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(m_textWidget));
        GtkTextIter a, b;
        gtk_text_buffer_get_iter_at_offset(buffer, &a, start);
        // An end of -1 means the end of the text, here as well as for the entry below, so 0 and -1
        // select everything.
        gtk_text_buffer_get_iter_at_offset(buffer, &b, end);
        gtk_text_buffer_select_range(buffer, &a, &b);
    } else {
        gtk_editable_select_region(GTK_EDITABLE(m_textWidget), start, end);
    }
}

void CQelTextControl::GtkGetSel(int* start, int* end) const
{
    gint a = 0, b = 0;
    // This interface is that of an entry; a text view does not have it, so the call is for
    // single-line controls. The bounds come in ascending order whichever way the user dragged.
    // Without a selection both results are the caret's place, and either pointer may be null.
    if (gtk_editable_get_selection_bounds(GTK_EDITABLE(m_textWidget), &a, &b)) {
        if (start) *start = a;
        if (end) *end = b;
    } else {
        const gint caret = gtk_editable_get_position(GTK_EDITABLE(m_textWidget));
        if (start) *start = caret;
        if (end) *end = caret;
    }
}

void CQelTextControl::GtkInsert(int index)
{
    // The text is read from m_entries, so the entry must already stand there at this index before
    // the call.
    gtk_combo_box_text_insert_text(GTK_COMBO_BOX_TEXT(m_widget), index,
                                   QelUtf16ToUtf8(m_entries[size_t(index)]).c_str());
}

void CQelTextControl::GtkRemove(int index)
{
    // The rows must keep step with m_entries, because OnComboChanged reports a choice by its row
    // number alone.
    gtk_combo_box_text_remove(GTK_COMBO_BOX_TEXT(m_widget), index);
}

void CQelTextControl::GtkSetActive()
{
    gtk_combo_box_set_active(GTK_COMBO_BOX(m_widget), m_curSel);
}

bool CQelTextControl::GtkIsDroppedDown() const
{
    gboolean shown = FALSE;
    // Read from the widget each time, so the answer holds even when GTK closed the list by itself.
    // The property belongs to combo boxes.
    g_object_get(m_widget, "popup-shown", &shown, nullptr);
    return shown != FALSE;
}

void CQelTextControl::GtkFocus()
{
    // The focus goes to the inner widget, whose focus-in signal then tells the control through
    // OnFocusIn.
    gtk_widget_grab_focus(static_cast<GtkWidget*>(m_textWidget));
}

void CQelTextControl::GtkClipboard(int kind)
{
    // Entries and text views share these signal names, so the kind of control does not matter
    // here. The index is the kind: 0 cuts, 1 copies, 2 pastes. Cut and pasted text comes back
    // through the change handlers like typing.
    static constexpr const char* kSignals[] = {"cut-clipboard", "copy-clipboard", "paste-clipboard"};
    if (kind < 0 || kind > 2) return;
    g_signal_emit_by_name(m_textWidget, kSignals[kind]);
}

// This and the calls that follow pass the toolkit's interface on to the control's own methods,
// which do the work because they can reach its members. They add no checks, so the conditions
// noted at those methods fall to the caller.
void CQelGtkToolkit::MakeTextControlWidget(CQelTextControl& c)
{
    c.GtkMake();
}

void CQelGtkToolkit::DropTextControlWidget(CQelTextControl& c)
{
    c.GtkDrop();
}

void CQelGtkToolkit::PlaceTextControlWidget(CQelTextControl& c)
{
    c.GtkPlace();
}

void CQelGtkToolkit::PushTextControlText(CQelTextControl& c)
{
    c.GtkPushText();
}

void CQelGtkToolkit::PushTextControlList(CQelTextControl& c)
{
    c.GtkPushList();
}

void CQelGtkToolkit::EnableTextControlWidget(CQelTextControl& c)
{
    c.GtkEnable();
}

void CQelGtkToolkit::SetTextControlReadOnly(CQelTextControl& c)
{
    c.GtkSetReadOnly();
}

void CQelGtkToolkit::SetTextControlScrollBar(CQelTextControl& c)
{
    c.GtkSetScrollBar();
}

void CQelGtkToolkit::SetTextControlBackground(CQelTextControl& c)
{
    c.GtkSetBackground();
}

void CQelGtkToolkit::SetTextControlSelection(CQelTextControl& c)
{
    c.GtkSetSel();
}

void CQelGtkToolkit::GetTextControlSelection(const CQelTextControl& c, int* start, int* end)
{
    c.GtkGetSel(start, end);
}

void CQelGtkToolkit::InsertTextControlEntry(CQelTextControl& c, int index)
{
    c.GtkInsert(index);
}

void CQelGtkToolkit::RemoveTextControlEntry(CQelTextControl& c, int index)
{
    c.GtkRemove(index);
}

void CQelGtkToolkit::SetTextControlActive(CQelTextControl& c)
{
    c.GtkSetActive();
}

bool CQelGtkToolkit::IsTextControlDroppedDown(const CQelTextControl& c)
{
    return c.GtkIsDroppedDown();
}

void CQelGtkToolkit::FocusTextControl(CQelTextControl& c)
{
    c.GtkFocus();
}

void CQelGtkToolkit::TextControlClipboard(CQelTextControl& c, int kind)
{
    c.GtkClipboard(kind);
}

double CQelGtkToolkit::GetScreenDpi()
{
    GdkScreen* screen = gdk_screen_get_default();
    // GDK also answers -1 when no resolution is set, so a negative result means unknown and must
    // not be used as a scale.
    return screen ? gdk_screen_get_resolution(screen) : -1.0;
}
