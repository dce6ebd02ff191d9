// The print dialog of the desktop with the program's own page, on GTK.
#include "platform/base/convert.h"
#include "platform/ui/gtk/gtktoolkit.h"
#include "platform/ui/printsheetdialog.h"
#include "platform/ui/progresspanel.h"
#include "platform/ui/ui.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace QelPrintSheetGtk {

// Holds the controls of the program's page and the state its signal handlers share. The handlers
// receive its address as user data, so it must stay in place while the dialog can raise signals;
// ShowPrintSheetDialog keeps it on its stack for that time. The widgets belong to GTK, and these
// pointers only refer to them.
struct PrintSheetWidgets
{
    // The index is the printWhat value: 0 slides, 1 handouts, 2 notes pages, 3 outline.
    GtkWidget* what[4] = {};
    GtkWidget* perPage = nullptr;
    GtkWidget* perPageLabel = nullptr;
    GtkWidget* order[2] = {};
    GtkWidget* orderLabel = nullptr;
    GtkWidget* color = nullptr;
    GtkWidget* hidden = nullptr;
    GtkWidget* frame = nullptr;
    GtkWidget* scale = nullptr;
    GtkWidget* noteLines = nullptr;
    GtkWidget* preset348 = nullptr;
    GtkWidget* shared = nullptr;
    // The range: as the dialog's own page range chooses, from the current
    // slide to the last, from the first slide to the current one.
    GtkWidget* range[3] = {};
    // The layout picture and the dialog's own copies spin (found in the
    // dialog, which keeps it to itself).
    GtkWidget* layout = nullptr;
    GtkWidget* dialog = nullptr;
    GtkSpinButton* copies = nullptr;
    // True while printSheetCopiesTyped sets the spin itself, so that the "changed" signal this
    // raises is ignored.
    bool holdingCopies = false;
    // The caller's fields: the starting values of the page, and the base of the copy that
    // printSheetRefresh works on.
    QelPrintSheetFields* fields = nullptr;
    const QelPrintSheetHooks* hooks = nullptr;
};

bool printSheetActive(GtkWidget* toggle)
{
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle));
}

// Overwrites only what the page's controls hold. Copies, collation, printer, range and output file
// stay as they are in f, so callers pass a copy of complete fields.
void printSheetRead(PrintSheetWidgets& w, QelPrintSheetFields& f)
{
    // A radio group has one active button, whose index becomes the value; with none active,
    // printWhat keeps what it had.
    for (int i = 0; i < 4; ++i)
        if (printSheetActive(w.what[i])) f.printWhat = i;
    // This is the position in the list, not the number shown: entry 4 stands for 6 slides per
    // page.
    f.perPageEntry = gtk_combo_box_get_active(GTK_COMBO_BOX(w.perPage));
    f.orderAcross = printSheetActive(w.order[0]);
    f.colorEntry = gtk_combo_box_get_active(GTK_COMBO_BOX(w.color));
    f.hiddenSlides = printSheetActive(w.hidden);
    f.frameSlides = printSheetActive(w.frame);
    f.scaleToFit = printSheetActive(w.scale);
    f.noteLines = printSheetActive(w.noteLines);
    f.preset348 = printSheetActive(w.preset348);
    f.sharedFlag = printSheetActive(w.shared);
}

// The range kind of the program's page: 2 or 3 when one of its ranges from
// or to the current slide is chosen, else -1 (the dialog's own page range).
int printSheetOwnRange(PrintSheetWidgets& w)
{
    if (printSheetActive(w.range[1])) return 2;
    if (printSheetActive(w.range[2])) return 3;
    return -1;
}

// The layout picture of the fields as a pixbuf over a copy of its words.
void printSheetShowLayout(PrintSheetWidgets& w, const QelPrintSheetFields& fields)
{
    if (!w.layout || !w.hooks || !w.hooks->layoutPicture) return;
    const std::vector<DWORD> argb = w.hooks->layoutPicture(fields);
    constexpr int side = QelPrintSheetHooks::kPictureSize;
    // The loop below reads side * side values, so a picture of another size clears the image
    // instead of being read past its end.
    if (argb.size() != size_t(side * side)) {
        gtk_image_clear(GTK_IMAGE(w.layout));
        return;
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, side, side);
    if (!pixbuf) return;
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    // Rows of a pixbuf may be padded at the end, so each row starts at a multiple of the stride
    // and not of side * 4.
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const DWORD c = argb[size_t(y * side + x)];
            guchar* p = pixels + y * stride + x * 4;
            // A DWORD carries alpha in its top byte, then red, green and blue, while the pixbuf
            // wants the bytes red, green, blue, alpha: 0x80FF4020 is stored as FF, 40, 20, 80.
            p[0] = guchar(c >> 16), p[1] = guchar(c >> 8), p[2] = guchar(c), p[3] = guchar(c >> 24);
        }
    gtk_image_set_from_pixbuf(GTK_IMAGE(w.layout), pixbuf);
    // The image holds its own reference, so the one from gdk_pixbuf_new is given up here.
    g_object_unref(pixbuf);
}

// Runs on each connected "toggled" or "changed" signal and once directly from printSheetPage,
// which is why the widget argument goes unused and may be null.
void printSheetRefresh(GtkWidget*, gpointer data)
{
    auto& w = *static_cast<PrintSheetWidgets*>(data);
    // The controls are read into a copy, so that trying out choices does not touch the caller's
    // fields before Print is accepted.
    QelPrintSheetFields probe = *w.fields;
    printSheetRead(w, probe);
    printSheetShowLayout(w, probe);
    const QelPrintSheetStates* statesHook = w.hooks ? &w.hooks->states : nullptr;
    // Bit 1 enables the slides per page, bit 2 the order and bit 4 the note lines; without a hook,
    // 7 enables all three. A result of 5 greys only the order.
    const unsigned states = statesHook && *statesHook ? (*statesHook)(probe) : 7u;
    gtk_widget_set_sensitive(w.perPage, states & 1);
    gtk_widget_set_sensitive(w.perPageLabel, states & 1);
    gtk_widget_set_sensitive(w.order[0], states & 2);
    gtk_widget_set_sensitive(w.order[1], states & 2);
    gtk_widget_set_sensitive(w.orderLabel, states & 2);
    gtk_widget_set_sensitive(w.noteLines, states & 4);
}

// Sets the starting state and spans both columns. It connects no handler; a caller that needs one
// adds it afterwards.
GtkWidget* printSheetCheck(GtkGrid* grid, int row, const char* label, bool on)
{
    GtkWidget* check = gtk_check_button_new_with_mnemonic(label);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), on);
    gtk_grid_attach(grid, check, 0, row, 2, 1);
    return check;
}

// The page of the program's own fields.
GtkWidget* printSheetPage(PrintSheetWidgets& w, const std::u16string (&colorNames)[3])
{
    QelPrintSheetFields& f = *w.fields;
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
    GtkGrid* g = GTK_GRID(grid);

    GtkWidget* whatLabel = gtk_label_new("Print what:");
    gtk_widget_set_halign(whatLabel, GTK_ALIGN_START);
    gtk_grid_attach(g, whatLabel, 0, 0, 2, 1);
    const char* whatNames[4] = {"_Slides", "_Handouts", "_Notes pages", "_Outline"};
    for (int i = 0; i < 4; ++i) {
        // The first button starts the group and the others join it through what[0], so choosing
        // one releases the rest.
        w.what[i] = i == 0 ? gtk_radio_button_new_with_mnemonic(nullptr, whatNames[i])
                           : gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(w.what[0]),
                                                                            whatNames[i]);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.what[i]), f.printWhat == i);
        gtk_grid_attach(g, w.what[i], 0, 1 + i, 2, 1);
        g_signal_connect(w.what[i], "toggled", G_CALLBACK(printSheetRefresh), &w);
    }
    w.perPageLabel = gtk_label_new_with_mnemonic("Slides _per page:");
    gtk_widget_set_halign(w.perPageLabel, GTK_ALIGN_END);
    w.perPage = gtk_combo_box_text_new();
    for (const char* n : {"1", "2", "3", "4", "6", "9"})
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w.perPage), n);
    gtk_combo_box_set_active(GTK_COMBO_BOX(w.perPage), f.perPageEntry);
    gtk_label_set_mnemonic_widget(GTK_LABEL(w.perPageLabel), w.perPage);
    gtk_grid_attach(g, w.perPageLabel, 0, 5, 1, 1);
    gtk_grid_attach(g, w.perPage, 1, 5, 1, 1);
    // Connected after the starting entry is set, so that setting it does not run printSheetRefresh
    // before the widgets below are made.
    g_signal_connect(w.perPage, "changed", G_CALLBACK(printSheetRefresh), &w);

    w.orderLabel = gtk_label_new("Order:");
    gtk_widget_set_halign(w.orderLabel, GTK_ALIGN_END);
    w.order[0] = gtk_radio_button_new_with_mnemonic(nullptr, "Ac_ross");
    w.order[1] = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(w.order[0]), "_Down");
    // Only the chosen button needs setting, as the group releases the other one.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.order[f.orderAcross ? 0 : 1]), TRUE);
    GtkWidget* orderBox = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_container_add(GTK_CONTAINER(orderBox), w.order[0]);
    gtk_container_add(GTK_CONTAINER(orderBox), w.order[1]);
    gtk_grid_attach(g, w.orderLabel, 0, 6, 1, 1);
    gtk_grid_attach(g, orderBox, 1, 6, 1, 1);

    GtkWidget* colorLabel = gtk_label_new_with_mnemonic("_Colour:");
    gtk_widget_set_halign(colorLabel, GTK_ALIGN_END);
    w.color = gtk_combo_box_text_new();
    for (const std::u16string& name : colorNames)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w.color), QelUtf16ToUtf8(name).c_str());
    gtk_combo_box_set_active(GTK_COMBO_BOX(w.color), f.colorEntry);
    gtk_label_set_mnemonic_widget(GTK_LABEL(colorLabel), w.color);
    gtk_grid_attach(g, colorLabel, 0, 7, 1, 1);
    gtk_grid_attach(g, w.color, 1, 7, 1, 1);

    // The layout picture beside the handout choices.
    w.layout = gtk_image_new();
    // The space is reserved up front, so the page keeps its layout while the image is empty.
    gtk_widget_set_size_request(w.layout, QelPrintSheetHooks::kPictureSize, QelPrintSheetHooks::kPictureSize);
    gtk_widget_set_valign(w.layout, GTK_ALIGN_START);
    gtk_grid_attach(g, w.layout, 2, 1, 1, 6);
    // One connection serves both buttons: a switch in either direction toggles order[0].
    g_signal_connect(w.order[0], "toggled", G_CALLBACK(printSheetRefresh), &w);

    w.noteLines = printSheetCheck(g, 8, "Handout note _lines", f.noteLines);
    g_signal_connect(w.noteLines, "toggled", G_CALLBACK(printSheetRefresh), &w);
    // This check and the four after it have no handler; the hooks see their state at the next
    // refresh, and it is read again on Print.
    w.hidden = printSheetCheck(g, 9, "Print h_idden slides", f.hiddenSlides);
    w.frame = printSheetCheck(g, 10, "_Frame slides", f.frameSlides);
    w.scale = printSheetCheck(g, 11, "Scale to _fit paper", f.scaleToFit);
    w.preset348 = printSheetCheck(g, 12, "Print all _shapes", f.preset348);
    w.shared = printSheetCheck(g, 13, "Shared print se_tting", f.sharedFlag);

    // The ranges from and to the current slide (only with a current slide).
    GtkWidget* rangeLabel = gtk_label_new("Slides to print:");
    gtk_widget_set_halign(rangeLabel, GTK_ALIGN_START);
    gtk_grid_attach(g, rangeLabel, 0, 14, 2, 1);
    const char* rangeNames[3] = {"As the _General tab chooses", "From the current slide to the _end",
                                 "From the first slide to the c_urrent one"};
    // Kind 2 selects range[1] and kind 3 range[2]. The other kinds belong to the dialog's own page
    // range and select range[0].
    const int chosen = f.rangeKind == 2 || f.rangeKind == 3 ? f.rangeKind - 1 : 0;
    for (int i = 0; i < 3; ++i) {
        w.range[i] = i == 0 ? gtk_radio_button_new_with_mnemonic(nullptr, rangeNames[i])
                            : gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(w.range[0]),
                                                                             rangeNames[i]);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.range[i]), i == chosen);
        // A negative currentSlide means there is none, and then the two ranges that depend on it
        // cannot be chosen.
        if (i > 0) gtk_widget_set_sensitive(w.range[i], f.currentSlide >= 0);
        gtk_grid_attach(g, w.range[i], 0, 15 + i, 2, 1);
    }
    // All controls exist by now, so the first picture and the greyed states can be worked out from
    // them.
    printSheetRefresh(nullptr, &w);
    return grid;
}

// The dialog's copies spin (the program's own page has no spin).
GtkSpinButton* printSheetFindSpin(GtkWidget* widget)
{
    // The copies spin runs from 1 to 999 (the scale of the page set-up from
    // 1 to 1000).
    if (GTK_IS_SPIN_BUTTON(widget)) {
        GtkAdjustment* range = gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(widget));
        // The upper limit is the only mark the spin is known by. The search must therefore run
        // before printSheetLimitCopies changes that limit, for example to 9999.
        return range && gtk_adjustment_get_upper(range) == 999.0 ? GTK_SPIN_BUTTON(widget) : nullptr;
    }
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkSpinButton* found = nullptr;
    // Searches depth first and stops at the first match.
    for (GList* it = children; it && !found; it = it->next)
        found = printSheetFindSpin(GTK_WIDGET(it->data));
    // The list is a fresh one that has to be freed, but the widgets in it still belong to their
    // container.
    g_list_free(children);
    return found;
}

// The most copies the selected printer makes (0: no limit known).
int printSheetMaxCopies(PrintSheetWidgets& w)
{
    if (!w.hooks || !w.hooks->maxCopies || !w.dialog) return 0;
    GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(GTK_PRINT_UNIX_DIALOG(w.dialog));
    // With no printer selected, or with the file printer, no limit applies and the hook is not
    // asked.
    if (!printer || gtk_printer_is_virtual(printer)) return 0;
    return w.hooks->maxCopies(QelUtf8ToUtf16(gtk_printer_get_name(printer)));
}

// The copies spin reaches as far as the selected printer makes copies.
void printSheetLimitCopies(GObject*, GParamSpec*, gpointer data)
{
    auto& w = *static_cast<PrintSheetWidgets*>(data);
    if (!w.copies) return;
    const int limit = printSheetMaxCopies(w);
    // A limit of 99 gives 1 to 99, while no limit or one above 9999 gives 1 to 9999. GTK pulls a
    // value above the new range down to its end.
    gtk_spin_button_set_range(w.copies, 1, limit > 0 ? std::min(limit, 9999) : 9999);
}

// More copies typed than the printer makes: held at its limit, and the
// owner tells the user.
void printSheetCopiesTyped(GtkEditable* editable, gpointer data)
{
    auto& w = *static_cast<PrintSheetWidgets*>(data);
    if (w.holdingCopies || !w.copies) return;
    const int limit = printSheetMaxCopies(w);
    gchar* text = gtk_editable_get_chars(editable, 0, -1);
    // The text is read because the spin takes over a typed value only when the entry is committed.
    // Empty or non-numeric text gives 0, which exceeds no limit.
    const long typed = text ? std::strtol(text, nullptr, 10) : 0;
    g_free(text);
    if (limit <= 0 || typed <= limit) return;
    // Setting the value raises "changed" again and would re-enter this handler; the flag ends that
    // inner call at once.
    w.holdingCopies = true;
    gtk_spin_button_set_value(w.copies, limit);
    w.holdingCopies = false;
    // A positive limit can only have come through the hooks, so w.hooks is set here. With a limit
    // of 99 and 250 typed, the spin already shows 99 when the owner is told.
    if (w.hooks->copiesLimited) w.hooks->copiesLimited(limit);
}

// Turns the dialog's pages, counted from 0, into slide numbers counted from first. With first 1,
// the ranges 0 to 2 and 4 to 4 become "1-3,5"; no ranges give an empty text.
std::u16string printSheetRangeText(GtkPrintSettings* settings, int first)
{
    gint count = 0;
    GtkPageRange* ranges = gtk_print_settings_get_page_ranges(settings, &count);
    std::string text;
    for (gint i = 0; i < count; ++i) {
        if (!text.empty()) text += ",";
        text += std::to_string(ranges[i].start + first);
        if (ranges[i].end != ranges[i].start) text += "-" + std::to_string(ranges[i].end + first);
    }
    // GTK hands over the array, so it is freed here.
    g_free(ranges);
    return QelUtf8ToUtf16(text);
}

// The range text as the dialog's page ranges (from 0); tokens it cannot read
// are left out.
void printSheetSetRanges(GtkPrintSettings* settings, const std::u16string& text, int first)
{
    std::vector<GtkPageRange> ranges;
    std::string token;
    // The added comma closes the last token, so the loop needs no extra step after its end. With
    // first 1, "1-3, 5" becomes the ranges 0 to 2 and 4 to 4.
    const std::string narrow = QelUtf16ToUtf8(text) + ",";
    for (char c : narrow) {
        if (c != ',') {
            // Blanks are dropped wherever they stand, so "1 - 3" reads like "1-3".
            if (c != ' ') token += c;
            continue;
        }
        const size_t dash = token.find('-');
        // The exceptions are caught inside the loop, so an unreadable token drops out alone and
        // the ones after it still count. std::stoi reads leading digits, so "3x" counts as 3.
        try {
            // An empty token, as between two commas, and one that begins with a dash add no range.
            if (!token.empty() && dash == std::string::npos) {
                const int n = std::stoi(token) - first;
                ranges.push_back({n, n});
            } else if (dash != std::string::npos && dash > 0) {
                const int a = std::stoi(token.substr(0, dash)) - first;
                const std::string tail = token.substr(dash + 1);
                // A missing end makes a range of one page: with first 1, "4-" becomes 3 to 3.
                ranges.push_back({a, tail.empty() ? a : std::stoi(tail) - first});
            }
        } catch (const std::invalid_argument&) {
            // Not a number: the token names no page.
        } catch (const std::out_of_range&) {
            // A number too large for a page.
        }
        token.clear();
    }
    if (!ranges.empty()) gtk_print_settings_set_page_ranges(settings, ranges.data(), int(ranges.size()));
}

} // namespace QelPrintSheetGtk

using namespace QelPrintSheetGtk;

// Loads the fields into GTK's print dialog, adds the program's page as a tab and runs the dialog
// until the choice is accepted or the user leaves. The fields are written only on acceptance,
// together with IDOK; otherwise they stay untouched and IDCANCEL is returned.
int CQelGtkToolkit::ShowPrintSheetDialog(HWND owner, const std::u16string& pageTitle,
                                         const std::u16string (&colorNames)[3], QelPrintSheetFields& fields,
                                         const QelPrintSheetHooks& hooks)
{
    GtkWidget* dialog = gtk_print_unix_dialog_new("Print", nullptr);
    GtkPrintUnixDialog* print = GTK_PRINT_UNIX_DIALOG(dialog);
    // Names what the program can supply itself, so the dialog offers copies and collation even for
    // printers that lack them.
    gtk_print_unix_dialog_set_manual_capabilities(
        print, GtkPrintCapabilities(GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
                                    GTK_PRINT_CAPABILITY_GENERATE_PDF));
    GtkPrintSettings* settings = gtk_print_settings_new();
    // GTK finds the printer by name. Its file printer has a translated name, so that is looked up
    // in GTK's own text domain.
    if (!fields.printer.empty()) {
        gtk_print_settings_set_printer(settings, QelUtf16ToUtf8(fields.printer).c_str());
    } else {
        // No printer of the system is the current one: the desktop's file
        // printer is chosen, so that Print can be pressed at once.
        gtk_print_settings_set_printer(settings, g_dgettext("gtk30", "Print to File"));
    }
    gtk_print_settings_set_n_copies(settings, fields.copies > 0 ? fields.copies : 1);
    gtk_print_settings_set_collate(settings, fields.collate);
    // Kinds 2 and 3 set nothing here because the program's page shows them. Kind 1 without a
    // current slide leaves the dialog's default too.
    if (fields.rangeKind == 4) {
        gtk_print_settings_set_print_pages(settings, GTK_PRINT_PAGES_RANGES);
        printSheetSetRanges(settings, fields.rangeText, fields.firstSlide);
    } else if (fields.rangeKind == 1 && fields.currentSlide >= 0) {
        gtk_print_settings_set_print_pages(settings, GTK_PRINT_PAGES_CURRENT);
    }
    gtk_print_unix_dialog_set_settings(print, settings);
    g_object_unref(settings);
    // Setting a page also enables the dialog's choice of the current page, which stays disabled
    // otherwise.
    if (fields.currentSlide >= 0) gtk_print_unix_dialog_set_current_page(print, fields.currentSlide);

    PrintSheetWidgets widgets;
    // These three are set before printSheetPage, which takes its starting values from the fields
    // and calls the hooks on its first refresh.
    widgets.fields = &fields;
    widgets.hooks = &hooks;
    widgets.dialog = dialog;
    GtkWidget* page = printSheetPage(widgets, colorNames);
    gtk_widget_show_all(page);
    gtk_print_unix_dialog_add_custom_tab(print, page, gtk_label_new(QelUtf16ToUtf8(pageTitle).c_str()));
    // If no spin is found, copies stays null and the dialog runs without the limit handling.
    widgets.copies = printSheetFindSpin(dialog);
    if (widgets.copies) {
        g_signal_connect(widgets.copies, "changed", G_CALLBACK(printSheetCopiesTyped), &widgets);
        // The limit belongs to the printer, so the spin's range is set anew whenever the selection
        // changes.
        g_signal_connect(dialog, "notify::selected-printer", G_CALLBACK(printSheetLimitCopies), &widgets);
    }

    if (hooks.help) {
        // At the far end of the buttons, apart from Print and Cancel; no
        // mnemonic, as Alt+H chooses handouts on the program's page.
        GtkWidget* help = gtk_dialog_add_button(GTK_DIALOG(dialog), "Help", GTK_RESPONSE_HELP);
        if (GtkWidget* box = gtk_widget_get_parent(help); box && GTK_IS_BUTTON_BOX(box))
            gtk_button_box_set_child_secondary(GTK_BUTTON_BOX(box), help, TRUE);
    }

    QelAttachDialog(dialog, owner);
    QelPresentDialog(dialog);
    int answer = IDCANCEL;
    // gtk_dialog_run returns but leaves the dialog open, so after Help or a refusal it runs again
    // with the user's entries still there. Other responses, such as closing the window, end the
    // loop with IDCANCEL.
    for (;;) {
        const int response = gtk_dialog_run(GTK_DIALOG(dialog));
        if (response == GTK_RESPONSE_HELP && hooks.help) {
            hooks.help();
            continue;
        }
        if (response != GTK_RESPONSE_OK) break;
        // Starting from the caller's fields carries over what neither the page nor the dialog
        // sets, such as firstSlide and currentSlide.
        QelPrintSheetFields chosen = fields;
        printSheetRead(widgets, chosen);
        // This is a new settings object that has to be released, but only after the output URI
        // below has been read from it.
        GtkPrintSettings* picked = gtk_print_unix_dialog_get_settings(print);
        chosen.copies = gtk_print_settings_get_n_copies(picked);
        chosen.collate = gtk_print_settings_get_collate(picked);
        switch (gtk_print_settings_get_print_pages(picked)) {
        case GTK_PRINT_PAGES_CURRENT:
            chosen.rangeKind = 1;
            break;
        case GTK_PRINT_PAGES_RANGES:
            chosen.rangeKind = 4;
            // The text is replaced only when ranges were typed; with another choice it keeps the
            // earlier one.
            chosen.rangeText = printSheetRangeText(picked, fields.firstSlide);
            break;
        default:
            chosen.rangeKind = 0;
            break;
        }
        // A range chosen on the program's page wins over the General tab: with pages typed there
        // and "From the current slide to the end" chosen here, the kind is 2.
        if (const int own = printSheetOwnRange(widgets); own > 0 && fields.currentSlide >= 0)
            chosen.rangeKind = own;
        // Cleared first, so that a file from the incoming fields does not remain when a real
        // printer is selected.
        chosen.outputFile.clear();
        if (GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(print)) {
            chosen.printer = QelUtf8ToUtf16(gtk_printer_get_name(printer));
            // The desktop's file printer stands for printing into a file.
            if (gtk_printer_is_virtual(printer)) {
                // An empty printer name stands for the file printer, and the next opening with
                // these fields selects it again.
                chosen.printer.clear();
                // A missing URI, or one that names no local file, leaves outputFile empty.
                if (const gchar* uri = gtk_print_settings_get(picked, GTK_PRINT_SETTINGS_OUTPUT_URI))
                    if (gchar* file = g_filename_from_uri(uri, nullptr, nullptr)) {
                        chosen.outputFile = QelUtf8ToUtf16(file);
                        g_free(file);
                    }
            }
        }
        g_object_unref(picked);
        // Without an accept hook the choice counts as accepted.
        if (!hooks.accept || hooks.accept(chosen)) {
            fields = chosen;
            answer = IDOK;
            break;
        }
        // Refused: the copies the owner left are shown.
        if (widgets.copies) gtk_spin_button_set_value(widgets.copies, std::max(chosen.copies, 1));
    }
    // The handlers point to widgets on this stack frame, so they are disconnected before the
    // dialog is destroyed and changes during its teardown do not reach them.
    if (widgets.copies) g_signal_handlers_disconnect_by_data(widgets.copies, &widgets);
    g_signal_handlers_disconnect_by_data(dialog, &widgets);
    gtk_widget_destroy(dialog);
    // Lets the pending window events run, so that the closed dialog can leave the screen before
    // the caller goes on.
    QelPumpUiEvents();
    return answer;
}
