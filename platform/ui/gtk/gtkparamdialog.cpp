// The parameter dialogs on GTK: a dialog window (or a page of a sheet's
// notebook) with a fixed container holding one widget per control of the
// template; the widgets' signals become the dialog's user input.
#include "platform/base/convert.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/gtk/gtktoolkit.h"
#include "platform/ui/paramdialog.h"
#include "platform/ui/ui.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

namespace QelParamDialogGtk {

// "&Name" as GTK writes a mnemonic ("_Name"); "&&" is a plain ampersand.
std::string Mnemonic(const std::u16string& text)
{
    // The double ampersand is tested first, or it would end as two mnemonic marks. An underscore
    // of the text is doubled so that GTK shows it as a character: "Save_&As && Go" becomes
    // "Save___As & Go", with A as the mnemonic.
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

} // namespace QelParamDialogGtk

using namespace QelParamDialogGtk;
using Control = CQelParamDialogEx::Control;
using View = CQelParamDialogEx::View;

// The widget side of one dialog. The static handlers turn GTK signals into the dialog's User...
// calls, and Show and SetColumns carry the dialog's state back to the widgets. The handlers get
// the view as their data, so it must live as long as its widgets. Each widget carries its
// control's id as "qel-id" data.
struct CQelParamDialogEx::View
{
    CQelParamDialogEx* owner = nullptr;
    GtkWidget* window = nullptr; // null for a page
    GtkWidget* fixed = nullptr;
    // For a list this holds the tree view, not the scrolled window around it. If controls share an
    // id, the one made last is found.
    std::map<int, GtkWidget*> widgets;
    // Not owned: each store lives through its tree view's reference.
    std::map<int, GtkListStore*> stores;
    // The boxes of each notebook in the order of its pages, so an index here is also the
    // notebook's page index.
    std::map<int, std::vector<GtkWidget*>> tabPages;
    // Set only while RunParamDialogModal runs its loop; null tells QuitParamDialogLoop that there
    // is nothing to quit.
    GMainLoop* loop = nullptr;

    static CQelParamDialogEx* Owner(gpointer data) { return static_cast<View*>(data)->owner; }
    static int IdOf(GtkWidget* widget)
    {
        return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "qel-id"));
    }

    // GTK emits "clicked", "changed" and the like also when Show changes a widget. The IsUpdating
    // test here and in the other handlers keeps such changes from being taken for user input.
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
    // The row is -1 when the combo has no active one.
    static void OnComboChanged(GtkWidget* widget, gpointer data)
    {
        CQelParamDialogEx* dialog = Owner(data);
        if (!dialog->IsUpdating())
            dialog->UserSelectRow(IdOf(widget), gtk_combo_box_get_active(GTK_COMBO_BOX(widget)));
    }
    // The store is a flat list, so the path is just the row number as text: "3" is row 3. GTK
    // doesn't flip the tick itself; it changes when Show writes the row's checked state to the
    // store.
    static void OnToggled(GtkCellRendererToggle* cell, gchar* path, gpointer data)
    {
        CQelParamDialogEx* dialog = Owner(data);
        if (!dialog->IsUpdating())
            dialog->UserToggleRow(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(cell), "qel-id")), atoi(path));
    }
    // Reports the whole selection, not the change: picking row 2 and then adding row 5 sends {2}
    // and then {2, 5}. With nothing selected the vector is empty.
    static void OnSelection(GtkTreeSelection* selection, gpointer data)
    {
        CQelParamDialogEx* dialog = Owner(data);
        if (dialog->IsUpdating()) return;
        const int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(selection), "qel-id"));
        std::vector<int> rows;
        GList* paths = gtk_tree_selection_get_selected_rows(selection, nullptr);
        for (GList* p = paths; p; p = p->next)
            rows.push_back(gtk_tree_path_get_indices(static_cast<GtkTreePath*>(p->data))[0]);
        // The list and the paths in it belong to the caller.
        g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
        std::sort(rows.begin(), rows.end());
        dialog->UserSelectRows(id, rows);
    }
    // GTK activates a row on a double click and also on Enter, so both reach the dialog as a
    // double click.
    static void OnRowActivated(GtkTreeView* tree, GtkTreePath* path, GtkTreeViewColumn*, gpointer data)
    {
        Owner(data)->UserDoubleClick(IdOf(GTK_WIDGET(tree)), gtk_tree_path_get_indices(path)[0]);
    }
    // Returning FALSE leaves the press to the tree view, which selects as usual. Only a press on a
    // row of a list with QEL_DLG_DRAGSOURCE is kept from it.
    static gboolean OnListPress(GtkWidget* widget, GdkEventButton* event, gpointer data)
    {
        // The second press of a double click also comes as an event type of its own, which has to
        // pass on for the row to be activated.
        if (event->type != GDK_BUTTON_PRESS || event->button != 1) return FALSE;
        GtkTreePath* path = nullptr;
        // A press on the empty space below the last row finds no path.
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
    static gboolean OnListFocus(GtkWidget* widget, GdkEvent*, gpointer data)
    {
        CQelParamDialogEx* dialog = Owner(data);
        if (!dialog->IsUpdating()) dialog->UserFocus(IdOf(widget));
        return FALSE;
    }
    static void OnSwitchPage(GtkNotebook* notebook, GtkWidget*, guint index, gpointer data)
    {
        CQelParamDialogEx* dialog = Owner(data);
        if (!dialog->IsUpdating()) dialog->UserSelectTab(IdOf(GTK_WIDGET(notebook)), int(index));
    }
    // The item is drawn at the size GTK gave the widget, which can differ from the template's. The
    // cairo context is GTK's and holds only for this call.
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
        // TRUE stops GTK's own answer to the close button, which would destroy the window while
        // the view still points to it.
        return TRUE;
    }
    // Connected to the toplevel, so it sees a key before the focused widget does, and TRUE keeps
    // the key from that widget. The order matters: first Enter for a list that wants it, then the
    // dialog's own keys, last the hot keys typed alone.
    static gboolean OnKey(GtkWidget* window, GdkEventKey* event, gpointer data)
    {
        // A list that wants Enter gets it: the tree view activates its row.
        if ((event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) &&
            !(event->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK)))
            if (GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
                focus && g_object_get_data(G_OBJECT(focus), "qel-wants-return"))
                return FALSE;
        UINT mods = 0;
        if (event->state & GDK_SHIFT_MASK) mods |= QEL_KEY_SHIFT;
        if (event->state & GDK_CONTROL_MASK) mods |= QEL_KEY_CTRL;
        if (event->state & GDK_MOD1_MASK) mods |= QEL_KEY_ALT;
        UINT vk = 0;
        // Upper case makes "a" and "A" the same key, 0x41. Letters and digits have the same value
        // as key code and as vk, and the function keys count up from 0x70, so F5 gives 0x74. Shift
        // with Tab arrives as ISO_Left_Tab, hence the two names for 0x09. Any other key leaves vk
        // at 0 and isn't offered to the dialog.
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
        if (vk && Owner(data)->KeyFromWindow(vk, mods)) return TRUE;
        // A control's hot key typed alone (no Alt, Ctrl or Shift) presses
        // that control, as with Alt, unless the focus is in a text field
        // (where the letter is typed).
        if (mods == 0 && ((key >= GDK_KEY_0 && key <= GDK_KEY_9) || (key >= GDK_KEY_A && key <= GDK_KEY_Z))) {
            GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
            // GTK_IS_EDITABLE asks for the interface, not whether typing is allowed, so the
            // read-only entry inside a combo counts as a text field too.
            const bool typing = focus && (GTK_IS_EDITABLE(focus) || GTK_IS_TEXT_VIEW(focus));
            // GTK acts on a mnemonic only with the window's mnemonic modifier, so that modifier is
            // passed as if it were held.
            if (!typing &&
                gtk_window_mnemonic_activate(GTK_WINDOW(window), gdk_keyval_to_lower(event->keyval),
                                             gtk_window_get_mnemonic_modifier(GTK_WINDOW(window))))
                return TRUE;
        }
        return FALSE;
    }

    // Builds the widget for one control, connects its signals and puts it at its template
    // position, so fixed must exist before the call. Ticks, rows, limits and the enabled state
    // aren't set here; they come with Show.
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
            // The entry is there so that Show can display a text that is none of the rows; the
            // user can't type in it.
            gtk_editable_set_editable(GTK_EDITABLE(gtk_bin_get_child(GTK_BIN(w))), FALSE);
            g_signal_connect(w, "changed", G_CALLBACK(OnComboChanged), this);
            break;
        case QelDlgCtl::CheckList:
        case QelDlgCtl::List: {
            const bool checks = c.item.kind == QelDlgCtl::CheckList;
            // Column 0 is the tick and columns 1 to 5 are the texts, for both kinds of list. Cell
            // k of a row therefore sits in column k + 1.
            GType types[6] = {G_TYPE_BOOLEAN, G_TYPE_STRING, G_TYPE_STRING,
                              G_TYPE_STRING,  G_TYPE_STRING, G_TYPE_STRING};
            GtkListStore* store = gtk_list_store_newv(6, types);
            stores[id] = store;
            GtkWidget* tree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
            // The tree view holds its own reference, so ours is dropped and the store goes with
            // the tree.
            g_object_unref(store);
            if (checks) {
                GtkCellRenderer* toggle = gtk_cell_renderer_toggle_new();
                // The "toggled" signal passes the renderer and not the tree, so the renderer needs
                // the id as well. The same holds for the selection below.
                g_object_set_data(G_OBJECT(toggle), "qel-id", GINT_TO_POINTER(id));
                g_signal_connect(toggle, "toggled", G_CALLBACK(OnToggled), this);
                gtk_tree_view_append_column(GTK_TREE_VIEW(tree), gtk_tree_view_column_new_with_attributes(
                                                                     "", toggle, "active", 0, nullptr));
                gtk_tree_view_append_column(GTK_TREE_VIEW(tree),
                                            gtk_tree_view_column_new_with_attributes(
                                                "", gtk_cell_renderer_text_new(), "text", 1, nullptr));
                gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(tree), FALSE);
            } else {
                // A plain list has no view columns yet; SetColumns adds them.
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
            g_signal_connect(tree, "focus-in-event", G_CALLBACK(OnListFocus), this);
            g_object_set_data(G_OBJECT(tree), "qel-id", GINT_TO_POINTER(id));
            // OnKey only asks whether this entry is non-null; the tree serves as a handy non-null
            // value.
            if (c.item.style & QEL_DLG_WANTRETURN)
                g_object_set_data(G_OBJECT(tree), "qel-wants-return", tree);
            widgets[id] = tree;
            // A list is placed and sized through its scrolled window, while the id and the widgets
            // entry stay with the tree. The early return skips the common end of the method, which
            // would overwrite that entry with the scrolled window.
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
        // A list is hidden and disabled through its scrolled window; otherwise the empty frame
        // would stay on the screen.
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
            // An equal text is left alone, so the cursor keeps its place while the user types.
            if (QelUtf8ToUtf16(gtk_entry_get_text(GTK_ENTRY(w))) != c.text)
                gtk_entry_set_text(GTK_ENTRY(w), QelUtf16ToUtf8(c.text.c_str()).c_str());
            // For GTK a limit of 0 means none, and a limit shorter than the present text cuts that
            // text.
            gtk_entry_set_max_length(GTK_ENTRY(w), c.limit);
            break;
        case QelDlgCtl::Combo: {
            gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(w));
            int active = -1;
            for (size_t i = 0; i < c.rows.size(); ++i) {
                // A row without cells is still added, as an empty text, so that the combo's row
                // numbers match those of c.rows.
                const std::u16string text = c.rows[i].cells.empty() ? std::u16string() : c.rows[i].cells[0];
                gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w), QelUtf16ToUtf8(text.c_str()).c_str());
                // The first selected row wins: with rows 1 and 3 marked, row 1 is shown.
                if (c.rows[i].selected && active < 0) active = int(i);
            }
            gtk_combo_box_set_active(GTK_COMBO_BOX(w), active);
            // With no row selected the control's own text is shown instead.
            if (active < 0)
                gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(w))),
                                   QelUtf16ToUtf8(c.text.c_str()).c_str());
            break;
        }
        case QelDlgCtl::CheckList:
        case QelDlgCtl::List: {
            // With redraw off the rows stay as they are; the enabled and visible states above have
            // been applied already.
            if (!c.redraw) break;
            GtkListStore* store = stores[c.item.id];
            // Clearing the store loses the selection too, so it is set again row by row below.
            gtk_list_store_clear(store);
            GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(w));
            for (size_t i = 0; i < c.rows.size(); ++i) {
                GtkTreeIter iter;
                gtk_list_store_append(store, &iter);
                gtk_list_store_set(store, &iter, 0, gboolean(c.rows[i].checked), -1);
                // The store has five text columns, so a row of seven cells shows its first five.
                // Columns without a cell stay empty.
                for (size_t k = 0; k < c.rows[i].cells.size() && k < 5; ++k)
                    gtk_list_store_set(store, &iter, int(k) + 1,
                                       QelUtf16ToUtf8(c.rows[i].cells[k].c_str()).c_str(), -1);
                // In single selection mode each selected row replaces the one before, so the last
                // marked row remains.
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
            // A negative selectedTab leaves the notebook on its present page.
            if (c.selectedTab >= 0) gtk_notebook_set_current_page(GTK_NOTEBOOK(w), c.selectedTab);
            break;
        }
    }

    void SetColumns(const Control& c)
    {
        auto found = widgets.find(c.item.id);
        // A check list keeps the tick and text columns it got in Make.
        if (found == widgets.end() || c.item.kind != QelDlgCtl::List) return;
        GtkTreeView* tree = GTK_TREE_VIEW(found->second);
        // Removing a column moves the others down, so column 0 is taken until there is none.
        while (GtkTreeViewColumn* column = gtk_tree_view_get_column(tree, 0))
            gtk_tree_view_remove_column(tree, column);
        // Heading k shows store column k + 1, since column 0 holds the tick. Headings past the
        // fifth have no store column and are left out.
        for (size_t k = 0; k < c.columns.size() && k < 5; ++k) {
            GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
                QelUtf16ToUtf8(c.columns[k].first.c_str()).c_str(), gtk_cell_renderer_text_new(), "text",
                int(k) + 1, nullptr);
            gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
            // Fixed sizing keeps the given width whatever the rows hold. A width below 8, such as
            // 0, becomes 8, so the column can still be seen and dragged wider.
            gtk_tree_view_column_set_fixed_width(column, std::max(8, c.columns[k].second));
            gtk_tree_view_column_set_resizable(column, TRUE);
            gtk_tree_view_append_column(tree, column);
        }
        gtk_tree_view_set_headers_visible(tree, !c.columns.empty());
    }

    // A label's mnemonic takes the focus to the control that follows the
    // label in the template (the label of a list or a box names it).
    void LinkMnemonics(const std::vector<Control>& controls)
    {
        // Written as i + 1 < size() because size() - 1 would wrap round for an empty list.
        for (size_t i = 0; i + 1 < controls.size(); ++i) {
            if (controls[i].item.kind != QelDlgCtl::Static) continue;
            const Control& next = controls[i + 1];
            // A label or a frame can't take the focus, so a label followed by one gets no target.
            if (next.item.kind == QelDlgCtl::Static || next.item.kind == QelDlgCtl::Group) continue;
            auto label = widgets.find(controls[i].item.id);
            auto target = widgets.find(next.item.id);
            // Another control with the same id may have taken the label's place in the map, so the
            // widget found is checked first.
            if (label != widgets.end() && target != widgets.end() && GTK_IS_LABEL(label->second))
                gtk_label_set_mnemonic_widget(GTK_LABEL(label->second), target->second);
        }
    }

    // Adds an empty box as the page; MakeParamDialogPage later puts a page dialog's fixed
    // container into it. The box is shown at once because a notebook won't switch to a page whose
    // child is hidden.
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
        // For an id without pages the lookup makes an empty vector, and every index then fails the
        // range test.
        if (found == widgets.end() || index < 0 || index >= int(tabPages[id].size())) return;
        // Notebook and vector are shortened at the same index to stay in step. A page dialog in
        // the box still has a valid fixed pointer afterwards, through the reference taken in
        // MakeParamDialogPage.
        gtk_notebook_remove_page(GTK_NOTEBOOK(found->second), index);
        tabPages[id].erase(tabPages[id].begin() + index);
    }

    // Destroying the window takes all its contents along. For a page, DropParamDialogView has
    // already set fixed to null, so the container isn't destroyed a second time here.
    ~View()
    {
        if (window)
            gtk_widget_destroy(window);
        else if (fixed)
            gtk_widget_destroy(fixed);
    }
};

void CQelGtkToolkit::MakeParamDialogView(CQelParamDialogEx& d)
{
    d.m_view.reset(std::make_unique<View>().release());
    d.m_view->owner = &d;
    d.m_view->window = gtk_dialog_new();
    const CQelParamDialogEx* ownerDialog = d.GetOwnerDialog();
    // An owner dialog that is itself a page has no window to be placed over, so that case goes to
    // QelAttachDialog, as does a dialog without an owner dialog.
    if (ownerDialog && ownerDialog->m_view && ownerDialog->m_view->window) {
        gtk_window_set_transient_for(GTK_WINDOW(d.m_view->window), GTK_WINDOW(ownerDialog->m_view->window));
        gtk_window_set_position(GTK_WINDOW(d.m_view->window), GTK_WIN_POS_CENTER_ON_PARENT);
    } else {
        QelAttachDialog(d.m_view->window, d.GetOwner());
    }
    gtk_window_set_title(GTK_WINDOW(d.m_view->window), QelUtf16ToUtf8(d.m_caption.c_str()).c_str());
    // The controls have fixed places, so a larger window would only add empty space.
    gtk_window_set_resizable(GTK_WINDOW(d.m_view->window), FALSE);
    d.m_view->fixed = gtk_fixed_new();
    gtk_widget_set_size_request(d.m_view->fixed, d.m_template->cx, d.m_template->cy);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d.m_view->window))), d.m_view->fixed,
                       TRUE, TRUE, 0);
    g_signal_connect(d.m_view->window, "delete-event", G_CALLBACK(View::OnDelete), d.m_view.get());
    g_signal_connect(d.m_view->window, "key-press-event", G_CALLBACK(View::OnKey), d.m_view.get());
    // The gestures get the dialog itself as context, not the view, so the dialog must outlive the
    // window.
    QelAttachGestures(
        d.m_view->window,
        [](void* dialog, UINT message, WPARAM wParam, LPARAM lParam) {
            return static_cast<CQelParamDialogEx*>(dialog)->GestureFromWindow(message, wParam, lParam);
        },
        &d);
    // All widgets are made before the mnemonics are linked, because a label's target is the
    // control after it.
    for (const Control& c : d.m_controls)
        d.m_view->Make(c);
    d.m_view->LinkMnemonics(d.m_controls);
    // Only the contents are shown; the window waits for ShowParamDialogView. Hidden controls
    // become visible here too, until Show applies their visible flag.
    gtk_widget_show_all(d.m_view->fixed);
}

// Builds the dialog inside an existing tab of the sheet. If the sheet has no view, no such
// notebook or no such tab, it returns false and leaves d as it was.
bool CQelGtkToolkit::MakeParamDialogPage(CQelParamDialogEx& d, CQelParamDialogEx& sheet, int tabsId,
                                         int tabIndex)
{
    View* sheetView = sheet.m_view.get();
    // Without a sheet view the iterator is only a placeholder; the test below asks for sheetView
    // first, so it isn't compared.
    auto pages = sheetView ? sheetView->tabPages.find(tabsId) : decltype(sheetView->tabPages.end()){};
    if (sheetView && pages != sheetView->tabPages.end() && tabIndex >= 0 &&
        tabIndex < int(pages->second.size())) {
        d.m_view.reset(std::make_unique<View>().release());
        d.m_view->owner = &d;
        // The window member stays null, which marks the view as a page in the other methods. Keys
        // typed in a page reach OnKey through the sheet's window.
        d.m_view->fixed = gtk_fixed_new();
        gtk_widget_set_size_request(d.m_view->fixed, d.m_template->cx, d.m_template->cy);
        gtk_box_pack_start(GTK_BOX(pages->second[size_t(tabIndex)]), d.m_view->fixed, TRUE, TRUE, 0);
        for (const Control& c : d.m_controls)
            d.m_view->Make(c);
        d.m_view->LinkMnemonics(d.m_controls);
        gtk_widget_show_all(d.m_view->fixed);
        // The page's widget belongs to the sheet's notebook from now on.
        g_object_ref(d.m_view->fixed);
        return true;
    }
    return false;
}

// Blocks in a nested main loop until QuitParamDialogLoop is called. The view must have a window,
// so a page can't be run this way.
void CQelGtkToolkit::RunParamDialogModal(CQelParamDialogEx& d)
{
    gtk_window_set_modal(GTK_WINDOW(d.m_view->window), TRUE);
    gtk_window_set_position(GTK_WINDOW(d.m_view->window),
                            gtk_window_get_transient_for(GTK_WINDOW(d.m_view->window))
                                ? GTK_WIN_POS_CENTER_ON_PARENT
                                : GTK_WIN_POS_CENTER);
    d.ShowWindow(true);
    // The dialog may have ended while it was being shown; a loop started after that would have
    // nobody to quit it.
    if (!d.m_ended) {
        d.m_view->loop = g_main_loop_new(nullptr, FALSE);
        g_main_loop_run(d.m_view->loop);
        g_main_loop_unref(d.m_view->loop);
        if (d.m_view) d.m_view->loop = nullptr;
    }
}

// Returns false when no modal loop runs, so the caller can tell the two cases apart. The quit only
// marks the loop: RunParamDialogModal goes on once the handler now running has returned.
bool CQelGtkToolkit::QuitParamDialogLoop(CQelParamDialogEx& d)
{
    if (!d.m_view->loop) return false;
    g_main_loop_quit(d.m_view->loop);
    return true;
}

void CQelGtkToolkit::DropParamDialogView(CQelParamDialogEx& d)
{
    if (d.m_view && d.m_view->fixed && !d.m_view->window) {
        // A page: its widget goes with the tab, the reference is ours.
        GtkWidget* fixed = d.m_view->fixed;
        // Set to null first, so that the view's destructor leaves the container alone.
        d.m_view->fixed = nullptr;
        // There is no parent left if the tab was removed before the page.
        if (GtkWidget* parent = gtk_widget_get_parent(fixed))
            gtk_container_remove(GTK_CONTAINER(parent), fixed);
        // Gives back the reference that MakeParamDialogPage took.
        g_object_unref(fixed);
    }
    // For a dialog with a window this is what destroys it, through the view's destructor.
    d.m_view.reset();
}

// View is defined only in this source file, so the delete has to be compiled here.
void CQelGtkToolkit::DeleteParamDialogView(CQelParamDialogEx::View* view)
{
    // The widgets go with the view.
    std::unique_ptr<View> owned(view);
}

// This method and the ones below that take a dialog use m_view untested, so they may be called
// only between the making and the dropping of the view.
void CQelGtkToolkit::ShowParamDialogView(CQelParamDialogEx& d, bool show)
{
    GtkWidget* w = d.m_view->window ? d.m_view->window : d.m_view->fixed;
    if (show && d.m_view->window) {
        // See-through as the dialogs' transparency setting asks.
        gtk_widget_set_opacity(w, d.GetWindowOpacity());
        gtk_widget_show(w);
        // Presenting also raises and focuses a window that is already on the screen.
        gtk_window_present(GTK_WINDOW(w));
    } else {
        gtk_widget_set_visible(w, show);
    }
}

void CQelGtkToolkit::CenterParamDialog(CQelParamDialogEx& d)
{
    if (d.m_view->window)
        gtk_window_set_position(GTK_WINDOW(d.m_view->window),
                                gtk_window_get_transient_for(GTK_WINDOW(d.m_view->window))
                                    ? GTK_WIN_POS_CENTER_ON_PARENT
                                    : GTK_WIN_POS_CENTER);
}

void CQelGtkToolkit::SetParamDialogTitle(CQelParamDialogEx& d)
{
    if (d.m_view->window)
        gtk_window_set_title(GTK_WINDOW(d.m_view->window), QelUtf16ToUtf8(d.m_caption.c_str()).c_str());
}

// GTK greys the whole content through its parent and leaves each control's own sensitivity as it
// was, so disabled controls are still disabled when the dialog is enabled again.
void CQelGtkToolkit::EnableParamDialog(CQelParamDialogEx& d)
{
    gtk_widget_set_sensitive(d.m_view->window ? d.m_view->window : d.m_view->fixed, d.m_windowEnabled);
}

void CQelGtkToolkit::ShowParamDialogControl(CQelParamDialogEx& d, const CQelParamDialogEx::Control& control)
{
    d.m_view->Show(control);
}

// For a list the focus goes to the tree view itself, since that is what the map holds. An unknown
// id changes nothing.
void CQelGtkToolkit::FocusParamDialogControl(CQelParamDialogEx& d, int id)
{
    auto found = d.m_view->widgets.find(id);
    if (found != d.m_view->widgets.end()) gtk_widget_grab_focus(found->second);
}

void CQelGtkToolkit::SetParamDialogColumns(CQelParamDialogEx& d, const CQelParamDialogEx::Control& control)
{
    d.m_view->SetColumns(control);
}

void CQelGtkToolkit::AddParamDialogTab(CQelParamDialogEx& d, int id, const std::u16string& title)
{
    d.m_view->AddTabPage(id, title);
}

void CQelGtkToolkit::RemoveParamDialogTab(CQelParamDialogEx& d, int id, int index)
{
    d.m_view->RemoveTabPage(id, index);
}

// The text is both the first content of the entry and the result. It is written only on OK;
// Cancel, Escape and closing the window return IDCANCEL and leave it untouched.
int CQelGtkToolkit::RunSimpleInput(const std::u16string& title, const std::u16string& prompt,
                                   std::u16string& text)
{
    GtkWidget* dialog =
        gtk_dialog_new_with_buttons(QelUtf16ToUtf8(title.c_str()).c_str(), nullptr, GTK_DIALOG_MODAL,
                                    "_Cancel", GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
    GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    GtkWidget* label = gtk_label_new(QelUtf16ToUtf8(prompt.c_str()).c_str());
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), QelUtf16ToUtf8(text.c_str()).c_str());
    // Enter in the entry triggers the default response, which is set to OK below; it takes both
    // calls for Enter to confirm.
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_box_pack_start(GTK_BOX(area), label, FALSE, FALSE, 6);
    gtk_box_pack_start(GTK_BOX(area), entry, FALSE, FALSE, 6);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_widget_show_all(dialog);
    QelAttachDialog(dialog, nullptr);
    QelPresentDialog(dialog);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    // The entry goes with the dialog, so its text is copied before the destroy.
    if (response == GTK_RESPONSE_OK) text = QelUtf8ToUtf16(gtk_entry_get_text(GTK_ENTRY(entry)));
    gtk_widget_destroy(dialog);
    return response == GTK_RESPONSE_OK ? IDOK : IDCANCEL;
}
