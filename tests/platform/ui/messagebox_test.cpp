// Message boxes with their own button labels: the labels' '&' marks are the
// buttons' mnemonics on the desktop, and a click answers the button's id.
#include "platform/ui/gtk/gtkui.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace MessageBoxTest {

// Initialised before main runs the tests, so the GTK layer is in place when they start; the comma
// expression gives the call a value to store.
const bool g_gtkInstalled = (QelInstallGtkUi(), true);

TEST(MessageBox, ButtonLabelsTakeTheirMnemonicsInTheDesktopsForm)
{
    struct Case
    {
        const char* label;
        const char* shown;
    };
    // GTK marks a mnemonic with '_', so a literal underscore has to be doubled, while "&&" becomes
    // a plain '&'. Bytes outside ASCII pass through unchanged.
    const Case cases[] = {
        {"Re&cover", "Re_cover"},
        {"Save && close", "Save & close"},
        {"snake_case", "snake__case"},
        {"\xEC\x98\xA4\xEB\xA5\x98 \xEB\xB3\xB5\xEA\xB5\xAC(&R)",
         "\xEC\x98\xA4\xEB\xA5\x98 \xEB\xB3\xB5\xEA\xB5\xAC(_R)"},
        {"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QelGtkMnemonicLabel(c.label), c.shown) << c.label;
}

// Filled by the timeout callback through a pointer to the test's local; entries at the same index
// describe the same button.
struct Seen
{
    std::vector<std::string> labels;
    std::vector<bool> underline;
};

// Reads the open message box's buttons and clicks the one answering IDNO.
gboolean ClickSecondButton(gpointer data)
{
    Seen* seen = static_cast<Seen*>(data);
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
        GtkDialog* dialog = GTK_DIALOG(w->data);
        // This fixed order decides the order of the labels, however the dialog lays out its
        // buttons.
        for (const int answer : {IDYES, IDNO, IDCANCEL}) {
            GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, answer);
            if (!button) continue;
            seen->labels.emplace_back(gtk_button_get_label(GTK_BUTTON(button)));
            seen->underline.push_back(gtk_button_get_use_underline(GTK_BUTTON(button)) != FALSE);
        }
        // Clicked only after the labels are read, as the response may close the dialog.
        if (GtkWidget* no = gtk_dialog_get_widget_for_response(dialog, IDNO))
            gtk_button_clicked(GTK_BUTTON(no));
    }
    // Frees the list only; the windows in it belong to GTK.
    g_list_free(windows);
    return G_SOURCE_REMOVE;
}

TEST(MessageBox, LabelledButtonsShowTheirMnemonicsAndAnswerTheirIds)
{
    if (QelUiIsHeadless()) GTEST_SKIP() << "no display";
    Seen seen;
    // Has to be set before the box opens, because the call below returns only once a button has
    // answered.
    g_timeout_add(200, ClickSecondButton, &seen);
    // Tabs split the text into the question and the labels for yes, no and cancel, so "Keep
    // &recovering" answers IDNO.
    const int answer = QelMessageBox(nullptr, u"Try to recover?\tRe&cover\tKeep &recovering\tDo &not recover",
                                     nullptr, MB_YESNOCANCEL | MB_ICONHAND);
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(seen.labels, (std::vector<std::string>{"Re_cover", "Keep _recovering", "Do _not recover"}));
    EXPECT_EQ(seen.underline, (std::vector<bool>{true, true, true}));
}

} // namespace MessageBoxTest
