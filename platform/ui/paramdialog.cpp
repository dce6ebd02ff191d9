#include "platform/ui/paramdialog.h"

#include "platform/base/convert.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/ui.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace QelParamDialogImpl {

QelDialogRunHook& RunHook()
{
    static QelDialogRunHook hook;
    return hook;
}

QelDialogMessageBoxHook& BoxHook()
{
    static QelDialogMessageBoxHook hook;
    return hook;
}

QelSimpleInputHook& InputHook()
{
    static QelSimpleInputHook hook;
    return hook;
}

// "&Name" as GTK writes a mnemonic ("_Name"); "&&" is a plain ampersand.
std::string Mnemonic(const std::u16string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size() && text[i + 1] == u'&') {
            out += u'&';
            ++i;
        } else if (text[i] == u'&') {
            out += u'_';
        } else if (text[i] == u'_') {
            out += u"__";
        } else {
            out += text[i];
        }
    }
    return QelUtf16ToUtf8(out.c_str());
}

bool TakesFocus(QelDlgCtl kind)
{
    switch (kind) {
    case QelDlgCtl::Button:
    case QelDlgCtl::Check:
    case QelDlgCtl::Radio:
    case QelDlgCtl::Edit:
    case QelDlgCtl::Combo:
    case QelDlgCtl::CheckList:
    case QelDlgCtl::List:
    case QelDlgCtl::Tabs:
        return true;
    default:
        return false;
    }
}

bool HasRows(QelDlgCtl kind)
{
    return kind == QelDlgCtl::Combo || kind == QelDlgCtl::CheckList || kind == QelDlgCtl::List;
}

} // namespace QelParamDialogImpl

using namespace QelParamDialogImpl;

// ---------------------------------------------------------------------------
// The widgets

struct CQelParamDialogEx::View
{
    CQelParamDialogEx* owner = nullptr;
    GtkWidget* window = nullptr; // null for a page
    GtkWidget* fixed = nullptr;
    std::map<int, GtkWidget*> widgets;
    std::map<int, GtkListStore*> stores;
    std::map<int, std::vector<GtkWidget*>> tabPages;
    GMainLoop* loop = nullptr;

    static CQelParamDialogEx* Owner(gpointer data) { return static_cast<View*>(data)->owner; }
    static int IdOf(GtkWidget* widget)
    {
        return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "qel-id"));
    }

    static void OnClicked(GtkWidget* widget, gpointer data)
    {
        CQelParamDialogEx* dialog = Owner(data);
        if (!dialog->IsUpdating()) dialog->UserClick(IdOf(widget));
    }
    static void OnChanged(GtkWidget* widget, gpointer data)
    {
        CQelParamDialogEx* dialog = Owner(data);
        if (!dialog->IsUpdating())
            dialog->UserSetText(IdOf(widget), QelUtf8ToUtf16(gtk_entry_get_text(GTK_ENTRY(widget))));
    }
    static void OnComboChanged(GtkWidget* widget, gpointer data)
    {
        CQelParamDialogEx* dialog = Owner(data);
        if (!dialog->IsUpdating())
            dialog->UserSelectRow(IdOf(widget), gtk_combo_box_get_active(GTK_COMBO_BOX(widget)));
    }
    static void OnToggled(GtkCellRendererToggle* cell, gchar* path, gpointer data)
    {
        CQelParamDialogEx* dialog = Owner(data);
        if (!dialog->IsUpdating())
            dialog->UserToggleRow(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(cell), "qel-id")), atoi(path));
    }
    static void OnSelection(GtkTreeSelection* selection, gpointer data)
    {
        CQelParamDialogEx* dialog = Owner(data);
        if (dialog->IsUpdating()) return;
        const int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(selection), "qel-id"));
        std::vector<int> rows;
        GList* paths = gtk_tree_selection_get_selected_rows(selection, nullptr);
        for (GList* p = paths; p; p = p->next)
            rows.push_back(gtk_tree_path_get_indices(static_cast<GtkTreePath*>(p->data))[0]);
        g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
        std::sort(rows.begin(), rows.end());
        dialog->UserSelectRows(id, rows);
    }
    static void OnRowActivated(GtkTreeView* tree, GtkTreePath* path, GtkTreeViewColumn*, gpointer data)
    {
        Owner(data)->UserDoubleClick(IdOf(GTK_WIDGET(tree)), gtk_tree_path_get_indices(path)[0]);
    }
    static gboolean OnListPress(GtkWidget* widget, GdkEventButton* event, gpointer data)
    {
        if (event->type != GDK_BUTTON_PRESS || event->button != 1) return FALSE;
        GtkTreePath* path = nullptr;
        if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(widget), int(event->x), int(event->y), &path,
                                           nullptr, nullptr, nullptr))
            return FALSE;
        const int row = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
        CQelParamDialogEx* dialog = Owner(data);
        const int id = IdOf(widget);
        const Control* control = dialog->FindControl(id);
        if (!control || !(control->item.style & QEL_DLG_DRAGSOURCE)) return FALSE;
        // The press is the drag's: the row is selected and the drag runs
        // (it ends when the button is released).
        dialog->SetCurSel(id, row);
        dialog->UserBeginDrag(id, row);
        return TRUE;
    }
    static void OnSwitchPage(GtkNotebook* notebook, GtkWidget*, guint index, gpointer data)
    {
        CQelParamDialogEx* dialog = Owner(data);
        if (!dialog->IsUpdating()) dialog->UserSelectTab(IdOf(GTK_WIDGET(notebook)), int(index));
    }
    static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data)
    {
        RECT rect{0, 0, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)};
        CHDrawCtx ctx(cr, rect);
        Owner(data)->DrawItemFor(IdOf(widget), ctx, rect);
        return TRUE;
    }
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data)
    {
        Owner(data)->CloseFromWindow();
        return TRUE;
    }
    static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data)
    {
        UINT mods = 0;
        if (event->state & GDK_SHIFT_MASK) mods |= QEL_KEY_SHIFT;
        if (event->state & GDK_CONTROL_MASK) mods |= QEL_KEY_CTRL;
        if (event->state & GDK_MOD1_MASK) mods |= QEL_KEY_ALT;
        UINT vk = 0;
        const guint key = gdk_keyval_to_upper(event->keyval);
        if (key == GDK_KEY_Tab || key == GDK_KEY_ISO_Left_Tab)
            vk = 0x09;
        else if (key == GDK_KEY_Escape)
            vk = 0x1B;
        else if (key == GDK_KEY_Return || key == GDK_KEY_KP_Enter)
            vk = 0x0D;
        else if (key >= GDK_KEY_F1 && key <= GDK_KEY_F12)
            vk = 0x70 + (key - GDK_KEY_F1);
        else if ((key >= GDK_KEY_0 && key <= GDK_KEY_9) || (key >= GDK_KEY_A && key <= GDK_KEY_Z))
            vk = key;
        return vk && Owner(data)->KeyFromWindow(vk, mods) ? TRUE : FALSE;
    }

    GtkWidget* Make(const Control& c)
    {
        const int id = c.item.id;
        GtkWidget* w = nullptr;
        switch (c.item.kind) {
        case QelDlgCtl::Static:
            w = gtk_label_new_with_mnemonic(Mnemonic(c.text).c_str());
            gtk_label_set_xalign(GTK_LABEL(w), 0.0f);
            gtk_label_set_line_wrap(GTK_LABEL(w), TRUE);
            break;
        case QelDlgCtl::Button:
            w = gtk_button_new_with_mnemonic(Mnemonic(c.text).c_str());
            g_signal_connect(w, "clicked", G_CALLBACK(OnClicked), this);
            break;
        case QelDlgCtl::Check:
            w = gtk_check_button_new_with_mnemonic(Mnemonic(c.text).c_str());
            g_signal_connect(w, "clicked", G_CALLBACK(OnClicked), this);
            break;
        case QelDlgCtl::Radio:
            w = gtk_radio_button_new_with_mnemonic(nullptr, Mnemonic(c.text).c_str());
            g_signal_connect(w, "clicked", G_CALLBACK(OnClicked), this);
            break;
        case QelDlgCtl::Edit:
            w = gtk_entry_new();
            g_signal_connect(w, "changed", G_CALLBACK(OnChanged), this);
            break;
        case QelDlgCtl::Combo:
            w = gtk_combo_box_text_new_with_entry();
            gtk_editable_set_editable(GTK_EDITABLE(gtk_bin_get_child(GTK_BIN(w))), FALSE);
            g_signal_connect(w, "changed", G_CALLBACK(OnComboChanged), this);
            break;
        case QelDlgCtl::CheckList:
        case QelDlgCtl::List: {
            const bool checks = c.item.kind == QelDlgCtl::CheckList;
            GType types[6] = {G_TYPE_BOOLEAN, G_TYPE_STRING, G_TYPE_STRING,
                              G_TYPE_STRING,  G_TYPE_STRING, G_TYPE_STRING};
            GtkListStore* store = gtk_list_store_newv(6, types);
            stores[id] = store;
            GtkWidget* tree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
            g_object_unref(store);
            if (checks) {
                GtkCellRenderer* toggle = gtk_cell_renderer_toggle_new();
                g_object_set_data(G_OBJECT(toggle), "qel-id", GINT_TO_POINTER(id));
                g_signal_connect(toggle, "toggled", G_CALLBACK(OnToggled), this);
                gtk_tree_view_append_column(GTK_TREE_VIEW(tree), gtk_tree_view_column_new_with_attributes(
                                                                     "", toggle, "active", 0, nullptr));
                gtk_tree_view_append_column(GTK_TREE_VIEW(tree),
                                            gtk_tree_view_column_new_with_attributes(
                                                "", gtk_cell_renderer_text_new(), "text", 1, nullptr));
                gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(tree), FALSE);
            } else {
                gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(tree), !c.columns.empty());
            }
            GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(tree));
            gtk_tree_selection_set_mode(selection, (c.item.style & QEL_DLG_MULTISELECT)
                                                       ? GTK_SELECTION_MULTIPLE
                                                       : GTK_SELECTION_SINGLE);
            g_object_set_data(G_OBJECT(selection), "qel-id", GINT_TO_POINTER(id));
            g_signal_connect(selection, "changed", G_CALLBACK(OnSelection), this);
            g_signal_connect(tree, "row-activated", G_CALLBACK(OnRowActivated), this);
            g_signal_connect(tree, "button-press-event", G_CALLBACK(OnListPress), this);
            g_object_set_data(G_OBJECT(tree), "qel-id", GINT_TO_POINTER(id));
            widgets[id] = tree;
            w = gtk_scrolled_window_new(nullptr, nullptr);
            gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(w), GTK_SHADOW_IN);
            gtk_container_add(GTK_CONTAINER(w), tree);
            gtk_widget_set_size_request(w, c.item.cx, c.item.cy);
            gtk_fixed_put(GTK_FIXED(fixed), w, c.item.x, c.item.y);
            return w;
        }
        case QelDlgCtl::Group:
            w = gtk_frame_new(QelUtf16ToUtf8(c.text.c_str()).c_str());
            break;
        case QelDlgCtl::Preview:
            w = gtk_drawing_area_new();
            g_signal_connect(w, "draw", G_CALLBACK(OnDraw), this);
            break;
        case QelDlgCtl::Tabs:
            w = gtk_notebook_new();
            g_signal_connect(w, "switch-page", G_CALLBACK(OnSwitchPage), this);
            break;
        }
        g_object_set_data(G_OBJECT(w), "qel-id", GINT_TO_POINTER(id));
        gtk_widget_set_size_request(w, c.item.cx, c.item.cy);
        gtk_fixed_put(GTK_FIXED(fixed), w, c.item.x, c.item.y);
        widgets[id] = w;
        return w;
    }

    // The widget's state from the control's.
    void Show(const Control& c)
    {
        auto found = widgets.find(c.item.id);
        if (found == widgets.end()) return;
        GtkWidget* w = found->second;
        GtkWidget* outer = gtk_widget_get_parent(w);
        if (!GTK_IS_SCROLLED_WINDOW(outer)) outer = w;
        gtk_widget_set_sensitive(outer, c.enabled);
        gtk_widget_set_visible(outer, c.visible);
        switch (c.item.kind) {
        case QelDlgCtl::Static:
            gtk_label_set_text_with_mnemonic(GTK_LABEL(w), Mnemonic(c.text).c_str());
            break;
        case QelDlgCtl::Button:
            gtk_button_set_label(GTK_BUTTON(w), Mnemonic(c.text).c_str());
            break;
        case QelDlgCtl::Check:
        case QelDlgCtl::Radio:
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), c.checked);
            break;
        case QelDlgCtl::Edit:
            if (QelUtf8ToUtf16(gtk_entry_get_text(GTK_ENTRY(w))) != c.text)
                gtk_entry_set_text(GTK_ENTRY(w), QelUtf16ToUtf8(c.text.c_str()).c_str());
            gtk_entry_set_max_length(GTK_ENTRY(w), c.limit);
            break;
        case QelDlgCtl::Combo: {
            gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(w));
            int active = -1;
            for (size_t i = 0; i < c.rows.size(); ++i) {
                const std::u16string text = c.rows[i].cells.empty() ? std::u16string() : c.rows[i].cells[0];
                gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w), QelUtf16ToUtf8(text.c_str()).c_str());
                if (c.rows[i].selected && active < 0) active = int(i);
            }
            gtk_combo_box_set_active(GTK_COMBO_BOX(w), active);
            if (active < 0)
                gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(w))),
                                   QelUtf16ToUtf8(c.text.c_str()).c_str());
            break;
        }
        case QelDlgCtl::CheckList:
        case QelDlgCtl::List: {
            if (!c.redraw) break;
            GtkListStore* store = stores[c.item.id];
            gtk_list_store_clear(store);
            GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(w));
            for (size_t i = 0; i < c.rows.size(); ++i) {
                GtkTreeIter iter;
                gtk_list_store_append(store, &iter);
                gtk_list_store_set(store, &iter, 0, gboolean(c.rows[i].checked), -1);
                for (size_t k = 0; k < c.rows[i].cells.size() && k < 5; ++k)
                    gtk_list_store_set(store, &iter, int(k) + 1,
                                       QelUtf16ToUtf8(c.rows[i].cells[k].c_str()).c_str(), -1);
                if (c.rows[i].selected) gtk_tree_selection_select_iter(selection, &iter);
            }
            break;
        }
        case QelDlgCtl::Group:
            gtk_frame_set_label(GTK_FRAME(w), QelUtf16ToUtf8(c.text.c_str()).c_str());
            break;
        case QelDlgCtl::Preview:
            gtk_widget_queue_draw(w);
            break;
        case QelDlgCtl::Tabs:
            if (c.selectedTab >= 0) gtk_notebook_set_current_page(GTK_NOTEBOOK(w), c.selectedTab);
            break;
        }
    }

    void SetColumns(const Control& c)
    {
        auto found = widgets.find(c.item.id);
        if (found == widgets.end() || c.item.kind != QelDlgCtl::List) return;
        GtkTreeView* tree = GTK_TREE_VIEW(found->second);
        while (GtkTreeViewColumn* column = gtk_tree_view_get_column(tree, 0))
            gtk_tree_view_remove_column(tree, column);
        for (size_t k = 0; k < c.columns.size() && k < 5; ++k) {
            GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
                QelUtf16ToUtf8(c.columns[k].first.c_str()).c_str(), gtk_cell_renderer_text_new(), "text",
                int(k) + 1, nullptr);
            gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
            gtk_tree_view_column_set_fixed_width(column, std::max(8, c.columns[k].second));
            gtk_tree_view_column_set_resizable(column, TRUE);
            gtk_tree_view_append_column(tree, column);
        }
        gtk_tree_view_set_headers_visible(tree, !c.columns.empty());
    }

    GtkWidget* AddTabPage(int id, const std::u16string& title)
    {
        auto found = widgets.find(id);
        if (found == widgets.end()) return nullptr;
        GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_widget_show(page);
        GtkWidget* label = gtk_label_new_with_mnemonic(Mnemonic(title).c_str());
        gtk_notebook_append_page(GTK_NOTEBOOK(found->second), page, label);
        tabPages[id].push_back(page);
        return page;
    }
    void RemoveTabPage(int id, int index)
    {
        auto found = widgets.find(id);
        if (found == widgets.end() || index < 0 || index >= int(tabPages[id].size())) return;
        gtk_notebook_remove_page(GTK_NOTEBOOK(found->second), index);
        tabPages[id].erase(tabPages[id].begin() + index);
    }

    ~View()
    {
        if (window)
            gtk_widget_destroy(window);
        else if (fixed)
            gtk_widget_destroy(fixed);
    }
};

// ---------------------------------------------------------------------------
// The dialog

CQelParamDialogEx::CQelParamDialogEx(const QelDlgTemplate* dialogTemplate) : m_template(dialogTemplate)
{
    if (m_template && m_template->caption) m_caption = m_template->caption;
}

CQelParamDialogEx::~CQelParamDialogEx()
{
    DestroyWindow();
}

bool CQelParamDialogEx::Build(HWND owner)
{
    if (m_created || !m_template) return false;
    m_owner = owner;
    m_controls.clear();
    for (size_t i = 0; i < m_template->count; ++i) {
        Control c;
        c.item = m_template->items[i];
        c.text = c.item.text ? c.item.text : u"";
        c.visible = !(c.item.style & QEL_DLG_HIDDEN);
        c.enabled = !(c.item.style & QEL_DLG_DISABLED);
        m_controls.push_back(std::move(c));
    }
    m_created = true;
    m_ended = false;
    m_result = 0;
    m_focus = 0;
    for (int id : GetTabStopItems()) {
        m_focus = id;
        break;
    }
    return true;
}

bool CQelParamDialogEx::Create(HWND owner)
{
    if (!Build(owner)) return false;
    if (!QelUiIsHeadless()) {
        m_view = std::make_unique<View>();
        m_view->owner = this;
        m_view->window = gtk_dialog_new();
        gtk_window_set_title(GTK_WINDOW(m_view->window), QelUtf16ToUtf8(m_caption.c_str()).c_str());
        gtk_window_set_resizable(GTK_WINDOW(m_view->window), FALSE);
        m_view->fixed = gtk_fixed_new();
        gtk_widget_set_size_request(m_view->fixed, m_template->cx, m_template->cy);
        gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(m_view->window))), m_view->fixed,
                           TRUE, TRUE, 0);
        g_signal_connect(m_view->window, "delete-event", G_CALLBACK(View::OnDelete), m_view.get());
        g_signal_connect(m_view->window, "key-press-event", G_CALLBACK(View::OnKey), m_view.get());
        for (const Control& c : m_controls)
            m_view->Make(c);
        gtk_widget_show_all(m_view->fixed);
        for (const Control& c : m_controls)
            Refresh(c.item.id);
    }
    OnInitDialog();
    return true;
}

bool CQelParamDialogEx::CreatePage(CQelParamDialogEx& sheet, int tabsId, int tabIndex)
{
    if (!Build(sheet.GetOwner())) return false;
    View* sheetView = sheet.m_view.get();
    auto pages = sheetView ? sheetView->tabPages.find(tabsId) : decltype(sheetView->tabPages.end()){};
    if (sheetView && pages != sheetView->tabPages.end() && tabIndex >= 0 &&
        tabIndex < int(pages->second.size())) {
        m_view = std::make_unique<View>();
        m_view->owner = this;
        m_view->fixed = gtk_fixed_new();
        gtk_widget_set_size_request(m_view->fixed, m_template->cx, m_template->cy);
        gtk_box_pack_start(GTK_BOX(pages->second[size_t(tabIndex)]), m_view->fixed, TRUE, TRUE, 0);
        for (const Control& c : m_controls)
            m_view->Make(c);
        gtk_widget_show_all(m_view->fixed);
        for (const Control& c : m_controls)
            Refresh(c.item.id);
        // The page's widget belongs to the sheet's notebook from now on.
        g_object_ref(m_view->fixed);
    }
    m_visible = true;
    OnInitDialog();
    return true;
}

int CQelParamDialogEx::DoModal(HWND owner)
{
    if (RunHook()) {
        if (!Build(owner)) return -1;
        m_modal = true;
        OnInitDialog();
        const int result = RunHook()(*this);
        const int end = m_ended ? m_result : result;
        m_modal = false;
        DestroyWindow();
        return end;
    }
    if (QelUiIsHeadless()) return IDCANCEL;
    if (!Create(owner)) return -1;
    m_modal = true;
    gtk_window_set_modal(GTK_WINDOW(m_view->window), TRUE);
    gtk_window_set_position(GTK_WINDOW(m_view->window), GTK_WIN_POS_CENTER);
    ShowWindow(true);
    if (!m_ended) {
        m_view->loop = g_main_loop_new(nullptr, FALSE);
        g_main_loop_run(m_view->loop);
        g_main_loop_unref(m_view->loop);
        if (m_view) m_view->loop = nullptr;
    }
    m_modal = false;
    const int result = m_result;
    DestroyWindow();
    return result;
}

void CQelParamDialogEx::EndDialog(int result)
{
    m_result = result;
    m_ended = true;
    if (m_view && m_view->loop)
        g_main_loop_quit(m_view->loop);
    else if (!m_modal)
        ShowWindow(false);
}

void CQelParamDialogEx::DestroyWindow()
{
    if (!m_created) return;
    OnDestroyWindow();
    if (m_view && m_view->fixed && !m_view->window) {
        // A page: its widget goes with the tab, the reference is ours.
        GtkWidget* fixed = m_view->fixed;
        m_view->fixed = nullptr;
        if (GtkWidget* parent = gtk_widget_get_parent(fixed))
            gtk_container_remove(GTK_CONTAINER(parent), fixed);
        g_object_unref(fixed);
    }
    m_view.reset();
    m_created = false;
    m_visible = false;
}

void CQelParamDialogEx::ShowWindow(bool show)
{
    if (!m_created) return;
    m_visible = show;
    if (!m_view) return;
    GtkWidget* w = m_view->window ? m_view->window : m_view->fixed;
    if (show && m_view->window) {
        gtk_widget_show(w);
        gtk_window_present(GTK_WINDOW(w));
    } else {
        gtk_widget_set_visible(w, show);
    }
}

void CQelParamDialogEx::CenterWindowEx()
{
    if (m_view && m_view->window) gtk_window_set_position(GTK_WINDOW(m_view->window), GTK_WIN_POS_CENTER);
}

void CQelParamDialogEx::SetWindowText(const std::u16string& text)
{
    m_caption = text;
    if (m_view && m_view->window)
        gtk_window_set_title(GTK_WINDOW(m_view->window), QelUtf16ToUtf8(text.c_str()).c_str());
}

void CQelParamDialogEx::EnableWindow(bool enable)
{
    m_windowEnabled = enable;
    if (m_view) gtk_widget_set_sensitive(m_view->window ? m_view->window : m_view->fixed, enable);
}

// ---------------------------------------------------------------------------
// Controls

CQelParamDialogEx::Control* CQelParamDialogEx::FindControl(int id)
{
    for (Control& c : m_controls)
        if (c.item.id == id) return &c;
    return nullptr;
}

const CQelParamDialogEx::Control* CQelParamDialogEx::FindControl(int id) const
{
    for (const Control& c : m_controls)
        if (c.item.id == id) return &c;
    return nullptr;
}

void CQelParamDialogEx::Refresh(int id)
{
    if (!m_view) return;
    const Control* c = FindControl(id);
    if (!c) return;
    ++m_updating;
    m_view->Show(*c);
    --m_updating;
}

bool CQelParamDialogEx::HasItem(int id) const
{
    return FindControl(id) != nullptr;
}

QelDlgCtl CQelParamDialogEx::GetItemKind(int id) const
{
    const Control* c = FindControl(id);
    return c ? c->item.kind : QelDlgCtl::Static;
}

void CQelParamDialogEx::SetItemText(int id, const std::u16string& text)
{
    if (Control* c = FindControl(id)) {
        c->text = c->limit > 0 && int(text.size()) > c->limit ? text.substr(0, size_t(c->limit)) : text;
        Refresh(id);
    }
}

std::u16string CQelParamDialogEx::GetItemText(int id) const
{
    const Control* c = FindControl(id);
    if (!c) return {};
    if (c->item.kind == QelDlgCtl::Combo) {
        const int sel = GetCurSel(id);
        if (sel >= 0 && !c->rows[size_t(sel)].cells.empty()) return c->rows[size_t(sel)].cells[0];
    }
    return c->text;
}

void CQelParamDialogEx::EnableItem(int id, bool enable)
{
    if (Control* c = FindControl(id); c && c->enabled != enable) {
        c->enabled = enable;
        Refresh(id);
    }
}

bool CQelParamDialogEx::IsItemEnabled(int id) const
{
    const Control* c = FindControl(id);
    return c && c->enabled;
}

void CQelParamDialogEx::ShowItem(int id, bool show)
{
    if (Control* c = FindControl(id); c && c->visible != show) {
        c->visible = show;
        Refresh(id);
    }
}

bool CQelParamDialogEx::IsItemVisible(int id) const
{
    const Control* c = FindControl(id);
    return c && c->visible;
}

void CQelParamDialogEx::SetCheck(int id, bool checked)
{
    if (Control* c = FindControl(id)) {
        c->checked = checked;
        Refresh(id);
    }
}

bool CQelParamDialogEx::GetCheck(int id) const
{
    const Control* c = FindControl(id);
    return c && c->checked;
}

void CQelParamDialogEx::SetTextLimit(int id, int limit)
{
    if (Control* c = FindControl(id)) {
        c->limit = std::max(0, limit);
        if (c->limit > 0 && int(c->text.size()) > c->limit) c->text.resize(size_t(c->limit));
        Refresh(id);
    }
}

int CQelParamDialogEx::GetTextLimit(int id) const
{
    const Control* c = FindControl(id);
    return c ? c->limit : 0;
}

void CQelParamDialogEx::SetFocusItem(int id)
{
    if (!FindControl(id)) return;
    m_focus = id;
    if (m_view) {
        auto found = m_view->widgets.find(id);
        if (found != m_view->widgets.end()) gtk_widget_grab_focus(found->second);
    }
}

std::vector<int> CQelParamDialogEx::GetTabStopItems() const
{
    std::vector<int> ids;
    for (const Control& c : m_controls)
        if (c.visible && c.enabled && TakesFocus(c.item.kind)) ids.push_back(c.item.id);
    return ids;
}

void CQelParamDialogEx::SetColumns(int id, const std::vector<std::pair<std::u16string, int>>& columns)
{
    if (Control* c = FindControl(id)) {
        c->columns = columns;
        if (m_view) m_view->SetColumns(*c);
    }
}

int CQelParamDialogEx::AddRow(int id, QelDlgRow row)
{
    Control* c = FindControl(id);
    if (!c || !HasRows(c->item.kind)) return -1;
    c->rows.push_back(std::move(row));
    Refresh(id);
    return int(c->rows.size()) - 1;
}

bool CQelParamDialogEx::InsertRow(int id, int index, QelDlgRow row)
{
    Control* c = FindControl(id);
    if (!c || !HasRows(c->item.kind) || index < 0 || index > int(c->rows.size())) return false;
    c->rows.insert(c->rows.begin() + index, std::move(row));
    Refresh(id);
    return true;
}

bool CQelParamDialogEx::DeleteRow(int id, int index)
{
    Control* c = FindControl(id);
    if (!c || index < 0 || index >= int(c->rows.size())) return false;
    c->rows.erase(c->rows.begin() + index);
    Refresh(id);
    return true;
}

void CQelParamDialogEx::ResetRows(int id)
{
    if (Control* c = FindControl(id)) {
        c->rows.clear();
        Refresh(id);
    }
}

int CQelParamDialogEx::GetRowCount(int id) const
{
    const Control* c = FindControl(id);
    return c ? int(c->rows.size()) : 0;
}

const QelDlgRow* CQelParamDialogEx::GetRow(int id, int index) const
{
    const Control* c = FindControl(id);
    if (!c || index < 0 || index >= int(c->rows.size())) return nullptr;
    return &c->rows[size_t(index)];
}

bool CQelParamDialogEx::SetRowText(int id, int index, int column, const std::u16string& text)
{
    Control* c = FindControl(id);
    if (!c || index < 0 || index >= int(c->rows.size()) || column < 0 || column > 16) return false;
    auto& cells = c->rows[size_t(index)].cells;
    if (int(cells.size()) <= column) cells.resize(size_t(column) + 1);
    cells[size_t(column)] = text;
    Refresh(id);
    return true;
}

bool CQelParamDialogEx::SetRowCheck(int id, int index, bool checked)
{
    Control* c = FindControl(id);
    if (!c || index < 0 || index >= int(c->rows.size())) return false;
    c->rows[size_t(index)].checked = checked;
    Refresh(id);
    return true;
}

bool CQelParamDialogEx::GetRowCheck(int id, int index) const
{
    const QelDlgRow* row = GetRow(id, index);
    return row && row->checked;
}

int CQelParamDialogEx::GetCurSel(int id) const
{
    const Control* c = FindControl(id);
    if (!c) return -1;
    for (size_t i = 0; i < c->rows.size(); ++i)
        if (c->rows[i].selected) return int(i);
    return -1;
}

void CQelParamDialogEx::SetCurSel(int id, int index)
{
    Control* c = FindControl(id);
    if (!c) return;
    for (size_t i = 0; i < c->rows.size(); ++i)
        c->rows[i].selected = int(i) == index;
    Refresh(id);
}

void CQelParamDialogEx::SetRowSelected(int id, int index, bool selected)
{
    Control* c = FindControl(id);
    if (!c || index < 0 || index >= int(c->rows.size())) return;
    c->rows[size_t(index)].selected = selected;
    Refresh(id);
}

std::vector<int> CQelParamDialogEx::GetSelectedRows(int id) const
{
    std::vector<int> rows;
    if (const Control* c = FindControl(id))
        for (size_t i = 0; i < c->rows.size(); ++i)
            if (c->rows[i].selected) rows.push_back(int(i));
    return rows;
}

int CQelParamDialogEx::FindRowText(int id, const std::u16string& text, int column) const
{
    const Control* c = FindControl(id);
    if (!c || column < 0) return -1;
    for (size_t i = 0; i < c->rows.size(); ++i)
        if (int(c->rows[i].cells.size()) > column && c->rows[i].cells[size_t(column)] == text) return int(i);
    return -1;
}

int CQelParamDialogEx::FindRowData(int id, intptr_t data) const
{
    const Control* c = FindControl(id);
    if (!c) return -1;
    for (size_t i = 0; i < c->rows.size(); ++i)
        if (c->rows[i].data == data) return int(i);
    return -1;
}

void CQelParamDialogEx::SetComboText(int id, const std::u16string& text)
{
    if (Control* c = FindControl(id)) {
        for (QelDlgRow& row : c->rows)
            row.selected = false;
        c->text = text;
        Refresh(id);
    }
}

void CQelParamDialogEx::SetRedraw(int id, bool redraw)
{
    if (Control* c = FindControl(id)) {
        c->redraw = redraw;
        if (redraw) Refresh(id);
    }
}

void CQelParamDialogEx::RedrawItem(int id)
{
    Refresh(id);
}

int CQelParamDialogEx::AddTab(int id, const std::u16string& title)
{
    Control* c = FindControl(id);
    if (!c || c->item.kind != QelDlgCtl::Tabs) return -1;
    c->tabs.push_back(title);
    if (m_view) {
        ++m_updating;
        m_view->AddTabPage(id, title);
        --m_updating;
    }
    return int(c->tabs.size()) - 1;
}

bool CQelParamDialogEx::RemoveTab(int id, int index)
{
    Control* c = FindControl(id);
    if (!c || index < 0 || index >= int(c->tabs.size())) return false;
    c->tabs.erase(c->tabs.begin() + index);
    if (c->selectedTab >= int(c->tabs.size())) c->selectedTab = int(c->tabs.size()) - 1;
    if (m_view) {
        ++m_updating;
        m_view->RemoveTabPage(id, index);
        --m_updating;
    }
    return true;
}

int CQelParamDialogEx::GetTabCount(int id) const
{
    const Control* c = FindControl(id);
    return c ? int(c->tabs.size()) : 0;
}

void CQelParamDialogEx::SelectTab(int id, int index)
{
    Control* c = FindControl(id);
    if (!c || index < -1 || index >= int(c->tabs.size())) return;
    c->selectedTab = index;
    Refresh(id);
}

int CQelParamDialogEx::GetSelectedTab(int id) const
{
    const Control* c = FindControl(id);
    return c ? c->selectedTab : -1;
}

std::u16string CQelParamDialogEx::GetTabTitle(int id, int index) const
{
    const Control* c = FindControl(id);
    if (!c || index < 0 || index >= int(c->tabs.size())) return {};
    return c->tabs[size_t(index)];
}

// ---------------------------------------------------------------------------
// The user's actions

void CQelParamDialogEx::UserClick(int id)
{
    Control* c = FindControl(id);
    if (!c || !c->enabled || !c->visible) return;
    if (c->item.kind == QelDlgCtl::Check) {
        c->checked = !c->checked;
        Refresh(id);
    } else if (c->item.kind == QelDlgCtl::Radio) {
        for (Control& other : m_controls)
            if (other.item.kind == QelDlgCtl::Radio && other.checked != (&other == c)) {
                other.checked = &other == c;
                Refresh(other.item.id);
            }
    } else if (c->item.kind != QelDlgCtl::Button) {
        return;
    }
    if (c->item.kind == QelDlgCtl::Button && id == 1)
        OnOK();
    else if (c->item.kind == QelDlgCtl::Button && id == 2)
        OnCancel();
    else
        OnCommand(id, QEL_BN_CLICKED);
}

void CQelParamDialogEx::UserSetText(int id, const std::u16string& text)
{
    Control* c = FindControl(id);
    if (!c || c->item.kind != QelDlgCtl::Edit || !c->enabled) return;
    c->text = c->limit > 0 && int(text.size()) > c->limit ? text.substr(0, size_t(c->limit)) : text;
    OnCommand(id, QEL_EN_CHANGE);
}

void CQelParamDialogEx::UserSelectRow(int id, int index)
{
    Control* c = FindControl(id);
    if (!c || !c->enabled || index < 0 || index >= int(c->rows.size())) return;
    const std::vector<int> before = GetSelectedRows(id);
    if (before.size() == 1 && before[0] == index) return;
    for (size_t i = 0; i < c->rows.size(); ++i)
        c->rows[i].selected = int(i) == index;
    OnCommand(id, c->item.kind == QelDlgCtl::Combo ? QEL_CBN_SELCHANGE : QEL_LVN_ITEMCHANGED);
}

void CQelParamDialogEx::UserSelectRows(int id, const std::vector<int>& rows)
{
    Control* c = FindControl(id);
    if (!c || !c->enabled || c->item.kind == QelDlgCtl::Combo) return;
    if (rows == GetSelectedRows(id)) return;
    for (QelDlgRow& row : c->rows)
        row.selected = false;
    for (int i : rows)
        if (i >= 0 && i < int(c->rows.size())) c->rows[size_t(i)].selected = true;
    OnCommand(id, QEL_LVN_ITEMCHANGED);
}

void CQelParamDialogEx::UserToggleRow(int id, int index)
{
    Control* c = FindControl(id);
    if (!c || !c->enabled || c->item.kind != QelDlgCtl::CheckList || index < 0 ||
        index >= int(c->rows.size()))
        return;
    for (size_t i = 0; i < c->rows.size(); ++i)
        c->rows[i].selected = int(i) == index;
    c->rows[size_t(index)].checked = !c->rows[size_t(index)].checked;
    Refresh(id);
    OnCommand(id, QEL_CLN_CHECKCHANGE);
}

void CQelParamDialogEx::UserDoubleClick(int id, int index)
{
    Control* c = FindControl(id);
    if (!c || !c->enabled || index < 0 || index >= int(c->rows.size())) return;
    OnCommand(id, QEL_NM_DBLCLK);
}

void CQelParamDialogEx::UserSelectTab(int id, int index)
{
    Control* c = FindControl(id);
    if (!c || index < 0 || index >= int(c->tabs.size()) || c->selectedTab == index) return;
    c->selectedTab = index;
    OnCommand(id, QEL_TCN_SELCHANGE);
}

void CQelParamDialogEx::UserBeginDrag(int id, int index)
{
    Control* c = FindControl(id);
    if (!c || !c->enabled || index < 0 || index >= int(c->rows.size())) return;
    OnCommand(id, QEL_NM_BEGINDRAG);
}

bool CQelParamDialogEx::UserKey(UINT virtualKey, UINT modifiers)
{
    if (PreTranslateKey(virtualKey, modifiers)) return true;
    if (modifiers & (QEL_KEY_CTRL | QEL_KEY_ALT)) return false;
    if (virtualKey == 0x1B) {
        OnCancel();
        return true;
    }
    // Enter presses the default button (OK) when it can be pressed.
    if (virtualKey == 0x0D) {
        const Control* ok = FindControl(1);
        if (ok && ok->visible && ok->enabled && ok->item.kind == QelDlgCtl::Button) {
            OnOK();
            return true;
        }
    }
    return false;
}

int CQelParamDialogEx::MessageBox(const std::u16string& text, const std::u16string& caption, UINT type)
{
    if (BoxHook()) return BoxHook()(text, caption, type);
    return QelMessageBox(m_owner, text.c_str(), caption.empty() ? nullptr : caption.c_str(), type);
}

void QelSetDialogRunHook(QelDialogRunHook hook)
{
    RunHook() = std::move(hook);
}

void QelSetDialogMessageBoxHook(QelDialogMessageBoxHook hook)
{
    BoxHook() = std::move(hook);
}

void QelSetSimpleInputHook(QelSimpleInputHook hook)
{
    InputHook() = std::move(hook);
}

int QelSimpleInput(HWND, const std::u16string& title, const std::u16string& prompt, std::u16string& text)
{
    if (InputHook()) return InputHook()(prompt, text);
    if (QelUiIsHeadless()) return IDCANCEL;
    GtkWidget* dialog =
        gtk_dialog_new_with_buttons(QelUtf16ToUtf8(title.c_str()).c_str(), nullptr, GTK_DIALOG_MODAL,
                                    "_Cancel", GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
    GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    GtkWidget* label = gtk_label_new(QelUtf16ToUtf8(prompt.c_str()).c_str());
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), QelUtf16ToUtf8(text.c_str()).c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_box_pack_start(GTK_BOX(area), label, FALSE, FALSE, 6);
    gtk_box_pack_start(GTK_BOX(area), entry, FALSE, FALSE, 6);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_widget_show_all(dialog);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    if (response == GTK_RESPONSE_OK) text = QelUtf8ToUtf16(gtk_entry_get_text(GTK_ENTRY(entry)));
    gtk_widget_destroy(dialog);
    return response == GTK_RESPONSE_OK ? IDOK : IDCANCEL;
}
