#include "platform/ui/textcontrol.h"

#include "platform/base/convert.h"
#include "platform/base/log.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <langinfo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <new>

namespace QelTextControlImpl {

// Bar controls are lower than the toolkit's default entries: the class
// below takes the theme's padding and minimum height away.
constexpr char kCompactCss[] = ".qel-frame-control, .qel-frame-control entry, .qel-frame-control button "
                               "{ min-height: 0; padding-top: 0; padding-bottom: 0; }";

void AddCompactStyle(GtkWidget* widget)
{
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

std::u16string Lower(const std::u16string& text)
{
    std::u16string out = text;
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return out;
}

// Runs a signal handler; a failed allocation never gets back into GTK.
template <class Body>
void Guarded(Body&& body)
{
    try {
        body();
    } catch (const std::bad_alloc&) {
        // Out of memory in a signal of the toolkit: the input is dropped.
        QelLogWarning("text control: out of memory");
    }
}

} // namespace QelTextControlImpl

// The widget's signal handlers, friends of the control.
struct CQelTextControl::Signals
{
    static void OnChanged(GtkEditable* editable, gpointer data)
    {
        auto* control = static_cast<CQelTextControl*>(data);
        if (control->m_pushing) return;
        QelTextControlImpl::Guarded([&] {
            gchar* text = gtk_editable_get_chars(editable, 0, -1);
            control->m_fromWidget = true;
            control->Type(QelUtf8ToUtf16(text ? text : ""));
            control->m_fromWidget = false;
            g_free(text);
        });
    }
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
    static void OnActivate(GtkEntry*, gpointer data)
    {
        QelTextControlImpl::Guarded([&] { static_cast<CQelTextControl*>(data)->Key(VK_RETURN); });
    }
    static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data)
    {
        auto* control = static_cast<CQelTextControl*>(data);
        bool taken = false;
        QelTextControlImpl::Guarded([&] {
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
                return;
            }
            // Alt+Down opens a combo box's list, as the toolkit does it.
            if (event->state & GDK_MOD1_MASK) return;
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
            if (!control->m_focus) return;
            int delta = 0;
            if (event->direction == GDK_SCROLL_UP) delta = 1;
            if (event->direction == GDK_SCROLL_DOWN) delta = -1;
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
            if (index >= 0) control->ChooseEntry(index);
        });
    }
    static gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer data)
    {
        QelTextControlImpl::Guarded([&] { static_cast<CQelTextControl*>(data)->Focus(true); });
        return FALSE;
    }
    static gboolean OnFocusOut(GtkWidget*, GdkEvent*, gpointer data)
    {
        QelTextControlImpl::Guarded([&] { static_cast<CQelTextControl*>(data)->Focus(false); });
        return FALSE;
    }
};

CQelTextControl::CQelTextControl(QelTextControlKind kind, IQelTextControlSink* sink)
    : m_kind(kind), m_sink(sink)
{}

CQelTextControl::~CQelTextControl()
{
    DropWidget();
}

void CQelTextControl::MakeWidget()
{
    if (m_widget || !m_host || QelUiIsHeadless()) return;
    GtkWidget* layer = QelGetWindowControlLayer(m_host);
    if (!layer) return;
    GtkWidget* outer = nullptr;
    GtkWidget* text = nullptr;
    switch (m_kind) {
    case QelTextControlKind::Edit:
        outer = text = gtk_entry_new();
        gtk_entry_set_width_chars(GTK_ENTRY(text), 1);
        gtk_entry_set_has_frame(GTK_ENTRY(text), TRUE);
        break;
    case QelTextControlKind::Combo:
        outer = gtk_combo_box_text_new_with_entry();
        text = gtk_bin_get_child(GTK_BIN(outer));
        gtk_entry_set_width_chars(GTK_ENTRY(text), 1);
        g_signal_connect(outer, "changed", G_CALLBACK(Signals::OnComboChanged), this);
        break;
    case QelTextControlKind::Multiline:
        outer = gtk_scrolled_window_new(nullptr, nullptr);
        // A scroll bar that shows while the text does not fit, not only
        // while the pointer is over it.
        gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(outer), FALSE);
        text = gtk_text_view_new();
        gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(text), GTK_WRAP_WORD_CHAR);
        gtk_container_add(GTK_CONTAINER(outer), text);
        gtk_widget_show(text);
        g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text)), "changed",
                         G_CALLBACK(Signals::OnBufferChanged), this);
        break;
    }
    g_object_ref_sink(outer);
    m_widget = outer;
    m_textWidget = text;
    if (m_kind != QelTextControlKind::Multiline) {
        QelTextControlImpl::AddCompactStyle(outer);
        g_signal_connect(text, "changed", G_CALLBACK(Signals::OnChanged), this);
        g_signal_connect(text, "activate", G_CALLBACK(Signals::OnActivate), this);
        g_signal_connect(text, "scroll-event", G_CALLBACK(Signals::OnScroll), this);
        gtk_widget_add_events(text, GDK_SCROLL_MASK);
    }
    g_signal_connect(text, "key-press-event", G_CALLBACK(Signals::OnKey), this);
    g_signal_connect(text, "focus-in-event", G_CALLBACK(Signals::OnFocusIn), this);
    g_signal_connect(text, "focus-out-event", G_CALLBACK(Signals::OnFocusOut), this);
    gtk_fixed_put(GTK_FIXED(layer), outer, int(m_rect.left), int(m_rect.top));
    PushList();
    PushText();
    SetReadOnly(m_readOnly);
    SetScrollBar(m_scrollBar);
    SetBackground(m_background);
    gtk_widget_set_sensitive(outer, m_enabled ? TRUE : FALSE);
    PlaceWidget();
}

void CQelTextControl::DropWidget()
{
    if (!m_widget) return;
    auto* outer = static_cast<GtkWidget*>(m_widget);
    auto* text = static_cast<GtkWidget*>(m_textWidget);
    g_signal_handlers_disconnect_by_data(outer, this);
    if (text != outer) g_signal_handlers_disconnect_by_data(text, this);
    if (m_kind == QelTextControlKind::Multiline)
        g_signal_handlers_disconnect_by_data(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text)), this);
    // The host's layer may be gone with its window already; the widget is
    // still ours (its reference) and goes now.
    gtk_widget_destroy(outer);
    g_object_unref(outer);
    m_widget = nullptr;
    m_textWidget = nullptr;
}

void CQelTextControl::PlaceWidget()
{
    if (!m_widget) return;
    auto* outer = static_cast<GtkWidget*>(m_widget);
    const int width = int(m_rect.right - m_rect.left);
    const int height = int(m_rect.bottom - m_rect.top);
    const bool visible = m_shown && width > 0 && height > 0;
    if (GtkWidget* parent = gtk_widget_get_parent(outer); parent && GTK_IS_FIXED(parent))
        gtk_fixed_move(GTK_FIXED(parent), outer, int(m_rect.left), int(m_rect.top));
    if (visible) gtk_widget_set_size_request(outer, width, height);
    gtk_widget_set_visible(outer, visible ? TRUE : FALSE);
}

void CQelTextControl::PushText()
{
    if (!m_textWidget) return;
    ++m_pushing;
    const std::string text = QelUtf16ToUtf8(m_text);
    if (m_kind == QelTextControlKind::Multiline) {
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(m_textWidget)), text.c_str(), -1);
    } else {
        gtk_entry_set_text(GTK_ENTRY(m_textWidget), text.c_str());
    }
    --m_pushing;
}

void CQelTextControl::PushList()
{
    if (m_kind != QelTextControlKind::Combo || !m_widget) return;
    ++m_pushing;
    auto* combo = GTK_COMBO_BOX_TEXT(m_widget);
    gtk_combo_box_text_remove_all(combo);
    for (const std::u16string& entry : m_entries)
        gtk_combo_box_text_append_text(combo, QelUtf16ToUtf8(entry).c_str());
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), m_curSel);
    --m_pushing;
    PushText();
}

void CQelTextControl::SetHost(HWND host)
{
    if (host == m_host) return;
    DropWidget();
    if (m_focus) Focus(false);
    m_host = host;
    MakeWidget();
}

void CQelTextControl::SetRect(const RECT& rect)
{
    m_rect = rect;
    PlaceWidget();
}

void CQelTextControl::Show(bool show)
{
    if (m_shown == show) return;
    m_shown = show;
    if (!show && m_focus) KillFocus();
    PlaceWidget();
}

void CQelTextControl::Enable(bool enable)
{
    m_enabled = enable;
    if (!enable && m_focus) KillFocus();
    if (m_widget) gtk_widget_set_sensitive(static_cast<GtkWidget*>(m_widget), enable ? TRUE : FALSE);
}

void CQelTextControl::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (!m_textWidget) return;
    if (m_kind == QelTextControlKind::Multiline) {
        gtk_text_view_set_editable(GTK_TEXT_VIEW(m_textWidget), readOnly ? FALSE : TRUE);
        gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(m_textWidget), readOnly ? FALSE : TRUE);
    } else {
        gtk_editable_set_editable(GTK_EDITABLE(m_textWidget), readOnly ? FALSE : TRUE);
    }
}

void CQelTextControl::SetScrollBar(bool shown)
{
    m_scrollBar = shown;
    if (m_kind != QelTextControlKind::Multiline || !m_widget) return;
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(m_widget), GTK_POLICY_NEVER,
                                   shown ? GTK_POLICY_AUTOMATIC : GTK_POLICY_NEVER);
}

void CQelTextControl::SetBackground(COLORREF color)
{
    m_background = color;
    if (m_kind != QelTextControlKind::Multiline || !m_textWidget) return;
    // The text view draws its own background; a class-free provider on the
    // one widget gives it the colour.
    char css[96];
    g_snprintf(css, sizeof css, "textview, textview text { background-color: #%02x%02x%02x; }",
               unsigned(color & 0xFF), unsigned((color >> 8) & 0xFF), unsigned((color >> 16) & 0xFF));
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(static_cast<GtkWidget*>(m_textWidget)),
                                   GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

void CQelTextControl::SetText(const std::u16string& text)
{
    m_committed = text;
    ReplaceText(text);
}

void CQelTextControl::ReplaceText(const std::u16string& text)
{
    m_text = text;
    m_selStart = m_selEnd = int(m_text.size());
    PushText();
}

void CQelTextControl::SetSel(int start, int end)
{
    const int length = int(m_text.size());
    if (end < 0 || end > length) end = length;
    start = std::clamp(start, 0, end);
    m_selStart = start;
    m_selEnd = end;
    if (!m_textWidget) return;
    // The widget counts characters; the texts of the bars are of the basic
    // plane, where the two counts agree.
    if (m_kind == QelTextControlKind::Multiline) {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(m_textWidget));
        GtkTextIter a, b;
        gtk_text_buffer_get_iter_at_offset(buffer, &a, start);
        gtk_text_buffer_get_iter_at_offset(buffer, &b, end);
        gtk_text_buffer_select_range(buffer, &a, &b);
    } else {
        gtk_editable_select_region(GTK_EDITABLE(m_textWidget), start, end);
    }
}

void CQelTextControl::GetSel(int* start, int* end) const
{
    if (start) *start = m_selStart;
    if (end) *end = m_selEnd;
    if (!m_textWidget || m_kind == QelTextControlKind::Multiline) return;
    gint a = 0, b = 0;
    if (gtk_editable_get_selection_bounds(GTK_EDITABLE(m_textWidget), &a, &b)) {
        if (start) *start = a;
        if (end) *end = b;
    } else {
        const gint caret = gtk_editable_get_position(GTK_EDITABLE(m_textWidget));
        if (start) *start = caret;
        if (end) *end = caret;
    }
}

int CQelTextControl::InsertString(int index, const std::u16string& text)
{
    if (index < 0 || index > int(m_entries.size())) index = int(m_entries.size());
    m_entries.insert(m_entries.begin() + index, text);
    if (m_curSel >= index) ++m_curSel;
    if (m_widget && m_kind == QelTextControlKind::Combo) {
        ++m_pushing;
        gtk_combo_box_text_insert_text(GTK_COMBO_BOX_TEXT(m_widget), index, QelUtf16ToUtf8(text).c_str());
        --m_pushing;
    }
    return index;
}

bool CQelTextControl::DeleteString(int index)
{
    if (index < 0 || index >= int(m_entries.size())) return false;
    m_entries.erase(m_entries.begin() + index);
    if (m_curSel == index)
        m_curSel = -1;
    else if (m_curSel > index)
        --m_curSel;
    if (m_widget && m_kind == QelTextControlKind::Combo) {
        ++m_pushing;
        gtk_combo_box_text_remove(GTK_COMBO_BOX_TEXT(m_widget), index);
        --m_pushing;
        PushText();
    }
    return true;
}

void CQelTextControl::ResetContent()
{
    m_entries.clear();
    m_curSel = -1;
    PushList();
}

std::u16string CQelTextControl::GetString(int index) const
{
    if (index < 0 || index >= int(m_entries.size())) return {};
    return m_entries[size_t(index)];
}

int CQelTextControl::FindStringExact(int start, const std::u16string& text) const
{
    const std::u16string wanted = QelTextControlImpl::Lower(text);
    const int count = int(m_entries.size());
    for (int i = std::max(start + 1, 0); i < count; ++i)
        if (QelTextControlImpl::Lower(m_entries[size_t(i)]) == wanted) return i;
    return -1;
}

bool CQelTextControl::SetCurSel(int index)
{
    if (index < -1 || index >= int(m_entries.size())) return false;
    m_curSel = index;
    if (index >= 0) {
        m_committed = m_entries[size_t(index)];
        m_text = m_committed;
    }
    if (m_widget && m_kind == QelTextControlKind::Combo) {
        ++m_pushing;
        gtk_combo_box_set_active(GTK_COMBO_BOX(m_widget), index);
        --m_pushing;
    }
    PushText();
    return true;
}

bool CQelTextControl::IsDroppedDown() const
{
    if (!m_widget || m_kind != QelTextControlKind::Combo) return false;
    gboolean shown = FALSE;
    g_object_get(m_widget, "popup-shown", &shown, nullptr);
    return shown != FALSE;
}

void CQelTextControl::SetFocus()
{
    if (!m_enabled) return;
    if (m_textWidget && m_shown) {
        gtk_widget_grab_focus(static_cast<GtkWidget*>(m_textWidget));
        // A window that is not the active one reports no focus-in: the
        // control counts as focused anyway.
        if (!m_focus) Focus(true);
        return;
    }
    Focus(true);
}

void CQelTextControl::KillFocus()
{
    if (m_host && m_textWidget) QelFocusWindowArea(m_host);
    if (m_focus) Focus(false);
}

void CQelTextControl::Type(const std::u16string& text)
{
    if (m_readOnly) return;
    m_text = text;
    m_selStart = m_selEnd = int(m_text.size());
    // Text typed by a caller (not by the widget) shows in the widget too.
    if (!m_fromWidget) PushText();
    // Typing leaves the list's selection.
    if (m_curSel >= 0 && (m_curSel >= int(m_entries.size()) || m_entries[size_t(m_curSel)] != m_text))
        m_curSel = -1;
    if (m_sink) m_sink->OnTextEdited();
}

bool CQelTextControl::Key(int virtualKey)
{
    switch (virtualKey) {
    case VK_RETURN:
        if (m_kind == QelTextControlKind::Multiline) return false;
        m_committed = m_text;
        KillFocus();
        if (m_sink) m_sink->OnTextCommit();
        return true;
    case VK_ESCAPE:
        if (m_kind == QelTextControlKind::Multiline) {
            // The sink may destroy the control: nothing of it is touched
            // after.
            if (m_sink) m_sink->OnTextEscape();
            return true;
        }
        ReplaceText(m_committed);
        KillFocus();
        if (m_sink) m_sink->OnTextRevert();
        return true;
    case VK_UP:
        if (m_kind == QelTextControlKind::Multiline) return false;
        return m_sink && m_sink->OnTextStep(1);
    case VK_DOWN:
        return m_sink && m_sink->OnTextStep(-1);
    case VK_PRIOR:
        return m_sink && m_sink->OnTextStep(10);
    case VK_NEXT:
        return m_sink && m_sink->OnTextStep(-10);
    default:
        return false;
    }
}

void CQelTextControl::ChooseEntry(int index)
{
    if (index < 0 || index >= int(m_entries.size())) return;
    m_curSel = index;
    m_committed = m_entries[size_t(index)];
    m_text = m_committed;
    PushText();
    if (m_sink) m_sink->OnTextCommit();
}

void CQelTextControl::Focus(bool focus)
{
    if (m_focus == focus) return;
    m_focus = focus;
    if (m_sink) m_sink->OnTextFocus(focus);
}

std::vector<std::u16string> QelListFontFamilies()
{
    std::vector<std::u16string> names;
    PangoFontMap* map = pango_cairo_font_map_get_default();
    if (!map) return names;
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(map, &families, &count);
    for (int i = 0; i < count; ++i)
        if (const char* name = pango_font_family_get_name(families[i])) names.push_back(QelUtf8ToUtf16(name));
    g_free(families);
    std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
        return QelTextControlImpl::Lower(a) < QelTextControlImpl::Lower(b);
    });
    names.erase(std::unique(names.begin(), names.end(),
                            [](const std::u16string& a, const std::u16string& b) {
                                return QelTextControlImpl::Lower(a) == QelTextControlImpl::Lower(b);
                            }),
                names.end());
    return names;
}

double QelGetScreenDpi()
{
    if (QelUiIsHeadless()) return 96.0;
    GdkScreen* screen = gdk_screen_get_default();
    const double dpi = screen ? gdk_screen_get_resolution(screen) : -1.0;
    return dpi > 0.0 ? dpi : 96.0;
}

bool QelLocaleMeasuresInInches()
{
    // glibc's measurement item: its first byte is 1 for metric, 2 for US.
    const char* measurement = nl_langinfo(_NL_MEASUREMENT_MEASUREMENT);
    return measurement && measurement[0] == 2;
}
