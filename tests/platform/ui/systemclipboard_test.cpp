#include "platform/ui/systemclipboard.h"

#include "platform/ui/ui.h"
#include "platform/win/oleclipboard.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstring>

namespace SystemClipboardTest {

TEST(SystemClipboard, FormatsTravelUnderTheirDesktopNames)
{
    const UINT png = RegisterClipboardFormatW(u"PNG");
    const UINT own = RegisterClipboardFormatW(u"Trelk 2010 Native");
    EXPECT_EQ(QelDesktopClipboardTargets(CF_UNICODETEXT),
              (std::vector<std::string>{"UTF8_STRING", "text/plain;charset=utf-8"}));
    EXPECT_EQ(QelDesktopClipboardTargets(png), (std::vector<std::string>{"image/png"}));
    EXPECT_EQ(QelDesktopClipboardTargets(own), (std::vector<std::string>{"Trelk 2010 Native"}));
    EXPECT_TRUE(QelDesktopClipboardTargets(CF_DIB).empty());
    EXPECT_TRUE(QelDesktopClipboardTargets(0xBFFF).empty());
}

// With a display: what the program puts on the clipboard is rendered for a
// reader on the desktop, and another owner takes the clipboard away from
// the program.
TEST(SystemClipboard, TheDesktopReadsAndTakesOver)
{
    if (QelUiIsHeadless()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(QelInstallDesktopClipboard());
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 8);
    std::memcpy(GlobalLock(text), u"h\u00e9!", 8);
    SetClipboardData(CF_UNICODETEXT, text);
    ASSERT_TRUE(CloseClipboard());
    IDataObject* ours = nullptr;
    ASSERT_EQ(OleGetClipboard(&ours), S_OK);

    GtkClipboard* desktop = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gchar* read = gtk_clipboard_wait_for_text(desktop);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read, "h\xc3\xa9!");
    g_free(read);

    gtk_clipboard_set_text(desktop, "another owner", -1);
    EXPECT_EQ(OleIsCurrentClipboard(ours), S_FALSE);
    ours->Release();
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT)); // the other owner's text
    QelSetSystemClipboard(nullptr);
}

} // namespace SystemClipboardTest
