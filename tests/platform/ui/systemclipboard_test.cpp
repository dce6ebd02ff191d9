#include "platform/ui/systemclipboard.h"

#include "platform/ui/gtk/gtkui.h"
#include "platform/ui/ui.h"
#include "platform/win/oleclipboard.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstring>

namespace SystemClipboardTest {

// The desktop's clipboard lives on the display: these tests show the layer
// on GTK, as the viewer does, before anything asks whether it runs headless.
const bool g_gtkInstalled = (QelInstallGtkUi(), true);

TEST(SystemClipboard, FormatsTravelUnderTheirDesktopNames)
{
    const UINT png = RegisterClipboardFormatW(u"PNG");
    const UINT own = RegisterClipboardFormatW(u"Trelk 2010 Native");
    EXPECT_EQ(QelDesktopClipboardTargets(CF_UNICODETEXT),
              (std::vector<std::string>{"UTF8_STRING", "text/plain;charset=utf-8"}));
    EXPECT_EQ(QelDesktopClipboardTargets(png), (std::vector<std::string>{"image/png"}));
    EXPECT_EQ(QelDesktopClipboardTargets(own), (std::vector<std::string>{"Trelk 2010 Native"}));
    EXPECT_EQ(QelDesktopClipboardTargets(RegisterClipboardFormatW(u"Art::GVML ClipFormat")),
              (std::vector<std::string>{"Art::GVML ClipFormat"}));
    // HTML goes out under its own name and as the plain document.
    EXPECT_EQ(QelDesktopClipboardTargets(RegisterClipboardFormatW(u"HTML Format")),
              (std::vector<std::string>{"HTML Format", "text/html"}));
    // Bitmaps travel as BMP files.
    EXPECT_EQ(QelDesktopClipboardTargets(CF_DIB), (std::vector<std::string>{"image/bmp"}));
    // Metafiles as their files, under the picture and office suite names.
    EXPECT_EQ(QelDesktopClipboardTargets(CF_METAFILEPICT),
              (std::vector<std::string>{"image/x-wmf", "image/wmf",
                                        "application/x-openoffice-wmf;windows_formatname=\"Image WMF\""}));
    EXPECT_EQ(QelDesktopClipboardTargets(CF_ENHMETAFILE),
              (std::vector<std::string>{"image/x-emf", "image/emf",
                                        "application/x-openoffice-emf;windows_formatname=\"Image EMF\""}));
    EXPECT_TRUE(QelDesktopClipboardTargets(0xBFFF).empty());
}

// A packed DIB becomes a BMP file with the offset of its bits past the
// header and colour table (a 256-colour table here), and back; damaged
// headers give nothing.
TEST(SystemClipboard, DibsAndBmpFilesConvert)
{
    std::vector<uint8_t> dib(40 + 1024 + 4, 0);
    dib[0] = 40;
    dib[4] = 1; // 1 x 1
    dib[8] = 1;
    dib[12] = 1;
    dib[14] = 8; // bits per pixel
    const std::vector<uint8_t> file = QelDibToBmpFile(dib.data(), dib.size());
    ASSERT_EQ(file.size(), 14 + dib.size());
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(file[10] | file[11] << 8, 14 + 40 + 1024);
    EXPECT_EQ(QelBmpFileToDib(file.data(), file.size()), dib);
    dib[0] = 200; // a header larger than the DIB
    EXPECT_TRUE(QelDibToBmpFile(dib.data(), dib.size()).empty());
    const uint8_t notBmp[30] = {'P', 'K'};
    EXPECT_TRUE(QelBmpFileToDib(notBmp, sizeof notBmp).empty());
    EXPECT_TRUE(QelBmpFileToDib(file.data(), 20).empty());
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
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, text), nullptr);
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

// With a display: another owner's text and pictures are read as the
// program's clipboard formats (text as UTF-16, pictures as their files).
TEST(SystemClipboard, AnotherOwnersContentIsRead)
{
    if (QelUiIsHeadless()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(QelInstallDesktopClipboard());
    GtkClipboard* desktop = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_text(desktop, "caf\xc3\xa9 au lait", -1);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE text = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(text))), u"caf\u00e9 au lait");
    EXPECT_EQ(GlobalSize(text), sizeof(u"caf\u00e9 au lait"));
    EXPECT_EQ(GetClipboardData(RegisterClipboardFormatW(u"PNG")), nullptr);
    ASSERT_TRUE(CloseClipboard());

    GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 3, 2);
    gdk_pixbuf_fill(image, 0x336699ff);
    gtk_clipboard_set_image(desktop, image);
    g_object_unref(image);
    const UINT png = RegisterClipboardFormatW(u"PNG");
    EXPECT_TRUE(IsClipboardFormatAvailable(png));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE picture = GetClipboardData(png);
    ASSERT_NE(picture, nullptr);
    ASSERT_GT(GlobalSize(picture), 8u);
    EXPECT_EQ(std::memcmp(GlobalLock(picture), "\x89PNG\r\n\x1a\n", 8), 0);
    ASSERT_TRUE(CloseClipboard());

    // A BMP file offered as image/bmp is read as the clipboard's bitmap (its
    // DIB, without the file header).
    static const uint8_t kBmp[] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0,    0,    0,    40,
                                   0,   0,   0,  1, 0, 0, 0, 1, 0, 0, 0,  1,    0,    24,   0,
                                   0,   0,   0,  0, 4, 0, 0, 0, 0, 0, 0,  0,    0,    0,    0,
                                   0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0x11, 0x22, 0x33, 0};
    GtkTargetEntry bmpTarget = {const_cast<gchar*>("image/bmp"), 0, 0};
    gtk_clipboard_set_with_data(
        desktop, &bmpTarget, 1,
        [](GtkClipboard*, GtkSelectionData* selection, guint, gpointer) {
            gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8, kBmp,
                                   gint(sizeof kBmp));
        },
        nullptr, nullptr);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE dib = GetClipboardData(CF_DIB);
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(GlobalSize(dib), sizeof kBmp - 14);
    EXPECT_EQ(std::memcmp(GlobalLock(dib), kBmp + 14, sizeof kBmp - 14), 0);
    ASSERT_TRUE(CloseClipboard());

    // Another program's clipboard drawing package, under its own name.
    static const char kPackage[] = "PK\3\4 a drawing";
    GtkTargetEntry target = {const_cast<gchar*>("Art::GVML ClipFormat"), 0, 0};
    gtk_clipboard_set_with_data(
        desktop, &target, 1,
        [](GtkClipboard*, GtkSelectionData* selection, guint, gpointer) {
            gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                                   reinterpret_cast<const guchar*>(kPackage), gint(sizeof kPackage - 1));
        },
        nullptr, nullptr);
    const UINT drawing = RegisterClipboardFormatW(u"Art::GVML ClipFormat");
    EXPECT_TRUE(IsClipboardFormatAvailable(drawing));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE package = GetClipboardData(drawing);
    ASSERT_NE(package, nullptr);
    ASSERT_EQ(GlobalSize(package), sizeof kPackage - 1);
    EXPECT_EQ(std::memcmp(GlobalLock(package), kPackage, sizeof kPackage - 1), 0);
    ASSERT_TRUE(CloseClipboard());
    QelSetSystemClipboard(nullptr);
}

} // namespace SystemClipboardTest
