// The printer settings dialog on GTK.
#include "platform/base/convert.h"
#include "platform/ui/gtk/gtktoolkit.h"
#include "platform/ui/printdialog.h"
#include "platform/ui/ui.h"

#include <gtk/gtk.h>

#include <string>

namespace {

// Places the label in column 0 and the field in column 1 of the row, then hands the field back so
// that a caller can create, place and keep a widget in one expression.
GtkWidget* addRow(GtkGrid* grid, int row, const char* label, GtkWidget* field)
{
    GtkWidget* l = gtk_label_new_with_mnemonic(label);
    // A label cannot take the focus itself, so its underlined Alt key is tied to the field beside
    // it.
    gtk_label_set_mnemonic_widget(GTK_LABEL(l), field);
    gtk_widget_set_halign(l, GTK_ALIGN_END);
    gtk_grid_attach(grid, l, 0, row, 1, 1);
    gtk_grid_attach(grid, field, 1, row, 1, 1);
    return field;
}

// Entries count from 0 in list order and the caller reads the choice back by that number, so an
// item list and the code that maps its index must change together.
GtkWidget* combo(std::initializer_list<const char*> items, int active)
{
    GtkWidget* c = gtk_combo_box_text_new();
    for (const char* item : items)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(c), item);
    gtk_combo_box_set_active(GTK_COMBO_BOX(c), active);
    return c;
}

} // namespace

// Loads the widgets from settings, runs the dialog and writes settings back only on OK, so Cancel
// leaves them as they were. A null printerName is accepted, but settings must point to a
// structure.
int CQelGtkToolkit::ShowPrinterSettingsDialog(HWND owner, const WCHAR* printerName, DEVMODEW* settings)
{
    const std::string title = "Printer Settings - " + QelUtf16ToUtf8(printerName ? printerName : u"");
    // The buttons answer with IDCANCEL and IDOK themselves, so the result of gtk_dialog_run can be
    // compared without a translation.
    GtkWidget* dialog = gtk_dialog_new_with_buttons(title.c_str(), nullptr, GTK_DIALOG_MODAL, "_Cancel",
                                                    IDCANCEL, "_OK", IDOK, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), IDOK);
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), grid);

    GtkWidget* copies = gtk_spin_button_new_with_range(1, 999, 1);
    // Zero or negative copies are shown as 1, and the spin holds values above 999 at 999.
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(copies), settings->dmCopies > 0 ? settings->dmCopies : 1);
    addRow(GTK_GRID(grid), 0, "_Copies:", copies);
    GtkWidget* collate = gtk_check_button_new_with_mnemonic("C_ollate");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(collate), settings->dmCollate == DMCOLLATE_TRUE);
    gtk_grid_attach(GTK_GRID(grid), collate, 1, 1, 1, 1);
    GtkWidget* orientation =
        addRow(GTK_GRID(grid), 2, "O_rientation:",
               combo({"Portrait", "Landscape"}, settings->dmOrientation == DMORIENT_LANDSCAPE ? 1 : 0));
    // The index follows the order of the entries below, and the read-back after OK is its inverse:
    // DMDUP_HORIZONTAL gives 2, shows "Short edge" and returns as DMDUP_HORIZONTAL. A value that
    // is neither vertical nor horizontal shows as one-sided.
    const int duplexIndex = settings->dmDuplex == DMDUP_VERTICAL     ? 1
                            : settings->dmDuplex == DMDUP_HORIZONTAL ? 2
                                                                     : 0;
    GtkWidget* duplex = addRow(GTK_GRID(grid), 3,
                               "_Two-sided:", combo({"One-sided", "Long edge", "Short edge"}, duplexIndex));
    GtkWidget* source =
        addRow(GTK_GRID(grid), 4, "Paper _source:",
               combo({"Automatic", "Manual feed"}, settings->dmDefaultSource == DMBIN_MANUAL ? 1 : 0));
    // gtk_dialog_run shows only the dialog itself, so the grid and its fields have to be shown
    // here.
    gtk_widget_show_all(dialog);
    QelAttachDialog(dialog, owner);
    QelPresentDialog(dialog);

    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    if (response == IDOK) {
        // The spin's range of 1 to 999 fits a SHORT, so the cast loses nothing.
        settings->dmCopies = SHORT(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(copies)));
        settings->dmCollate =
            gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(collate)) ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
        settings->dmOrientation = gtk_combo_box_get_active(GTK_COMBO_BOX(orientation)) == 1
                                      ? DMORIENT_LANDSCAPE
                                      : DMORIENT_PORTRAIT;
        const int d = gtk_combo_box_get_active(GTK_COMBO_BOX(duplex));
        settings->dmDuplex = d == 1 ? DMDUP_VERTICAL : d == 2 ? DMDUP_HORIZONTAL : DMDUP_SIMPLEX;
        settings->dmDefaultSource =
            gtk_combo_box_get_active(GTK_COMBO_BOX(source)) == 1 ? DMBIN_MANUAL : DMBIN_AUTO;
        // The flags mark which members hold a value; they are added, so flags already set for
        // other members stay.
        settings->dmFields |= DM_COPIES | DM_COLLATE | DM_ORIENTATION | DM_DUPLEX | DM_DEFAULTSOURCE;
    }
    gtk_widget_destroy(dialog);
    // Closing the window gives one of GTK's own response numbers, which also becomes IDCANCEL.
    return response == IDOK ? IDOK : IDCANCEL;
}
