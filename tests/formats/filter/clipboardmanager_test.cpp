// The clipboard manager's history: captures, duplicates, the sixteen-entry
// limit, listing, putting entries back and removing them, with listeners
// told of every change.
#include "formats/filter/clipboardmanager.h"

#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/metafile.h"
#include "platform/win/clipboard.h"
#include "platform/win/oleclipboard.h"
#include "tests/platform/gdiplus/metafile_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ClipboardManagerTest {

struct Heard final : IZorClipboardListener
{
    void OnClipboardEntriesChanged(int index, int event) override { events.emplace_back(index, event); }
    std::vector<std::pair<int, int>> events;
};

// The clipboard then holds exactly the given blocks.
void Put(const std::vector<std::pair<UINT, std::string>>& blocks)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    for (const auto& [format, bytes] : blocks) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        if (!bytes.empty()) std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        ASSERT_NE(SetClipboardData(format, block), nullptr);
    }
    ASSERT_TRUE(CloseClipboard());
}

std::string Wide(const std::u16string& text)
{
    return std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * 2);
}

std::u16string EntryText(CZorClipboardManager& manager, int index, int capacity = 64)
{
    WCHAR text[64] = {};
    HANDLE value = nullptr;
    DWORD flags = 0;
    if (!manager.GetEntryInfo(index, text, capacity, &value, &flags)) return u"<none>";
    return text;
}

class ClipboardHistory : public ::testing::Test
{
protected:
    void SetUp() override { manager.AddListener(&heard); }
    void TearDown() override { EXPECT_EQ(OleSetClipboard(nullptr), S_OK); }
    CZorClipboardManager manager;
    Heard heard;
    const UINT html = RegisterClipboardFormatW(u"HTML Format");
    const UINT native = RegisterClipboardFormatW(u"Tolvira 2010 Native");
};

TEST_F(ClipboardHistory, CapturesKeepOneEntryPerDistinctContent)
{
    // Unicode text wins over the byte text; the same text again is no new
    // entry.
    Put({{CF_UNICODETEXT, Wide(u"first")}, {CF_TEXT, std::string("first", 6)}});
    ASSERT_EQ(manager.CaptureClipboard(), 1);
    Put({{CF_UNICODETEXT, Wide(u"first")}});
    ASSERT_EQ(manager.CaptureClipboard(), 1);
    EXPECT_EQ(manager.GetEntryCount(), 1);
    std::vector<UINT> formats;
    manager.GetEntryFormats(formats, 0);
    EXPECT_EQ(formats, std::vector<UINT>{CF_UNICODETEXT});

    // An equal HTML part alone does not make a duplicate; a native content
    // keeps no HTML.
    Put({{html, "<b>x</b>"}});
    ASSERT_EQ(manager.CaptureClipboard(), 1);
    Put({{html, "<b>x</b>"}});
    ASSERT_EQ(manager.CaptureClipboard(), 1);
    EXPECT_EQ(manager.GetEntryCount(), 3);
    Put({{native, "package"}, {html, "<b>y</b>"}});
    ASSERT_EQ(manager.CaptureClipboard(), 1);
    manager.GetEntryFormats(formats, 0);
    EXPECT_EQ(formats, std::vector<UINT>{native});

    // Nothing the history keeps: listeners hear (0, 4).
    Put({{CF_TIFF, "II*"}});
    heard.events.clear();
    EXPECT_EQ(manager.CaptureClipboard(), 0);
    EXPECT_EQ(heard.events, (std::vector<std::pair<int, int>>{{0, kZorClipNothingKept}}));
    EXPECT_EQ(manager.GetEntryCount(), 4);
}

TEST_F(ClipboardHistory, TheSeventeenthCaptureDropsTheOldestFirst)
{
    for (int i = 0; i < 16; ++i) {
        Put({{CF_UNICODETEXT, Wide(u"text " + std::u16string(1, char16_t(u'a' + i)))}});
        ASSERT_EQ(manager.CaptureClipboard(), 1);
    }
    heard.events.clear();
    Put({{CF_UNICODETEXT, Wide(u"newest")}});
    ASSERT_EQ(manager.CaptureClipboard(), 1);
    EXPECT_EQ(heard.events,
              (std::vector<std::pair<int, int>>{{15, kZorClipEntryRemoved}, {0, kZorClipEntryAdded}}));
    EXPECT_EQ(manager.GetEntryCount(), 16);
    EXPECT_EQ(EntryText(manager, 0), u"newest");
    EXPECT_EQ(EntryText(manager, 15), u"text b");
}

TEST_F(ClipboardHistory, EntriesAreListedRestoredAndRemoved)
{
    Put({{CF_TEXT, std::string("bytes only", 11)}});
    ASSERT_EQ(manager.CaptureClipboard(), 1);
    Put({{html, "<i>markup</i>"}});
    ASSERT_EQ(manager.CaptureClipboard(), 1);
    Put({{CF_UNICODETEXT, Wide(u"a long text")}});
    ASSERT_EQ(manager.CaptureClipboard(), 1);

    // Texts cut to the capacity; the byte text converted; an entry without
    // text shows the placeholder text with its flags.
    EXPECT_EQ(EntryText(manager, 0, 7), u"a long");
    EXPECT_EQ(EntryText(manager, 2), u"bytes only");
    WCHAR text[64];
    HANDLE value = nullptr;
    DWORD flags = 0;
    ASSERT_EQ(manager.GetEntryInfo(1, text, 64, &value, &flags), 1);
    EXPECT_EQ(flags, DWORD(kZorSlotHtml));
    EXPECT_NE(std::u16string(text), u"");
    EXPECT_EQ(manager.GetEntryInfo(3, text, 64, &value, &flags), 0);
    EXPECT_EQ(manager.GetEntryInfo(0, text, 0, &value, &flags), 0);
    EXPECT_EQ(manager.GetEntryInfo(0, nullptr, 64, &value, &flags), 0);

    // Putting an entry back is not captured again; the clipboard holds it.
    ASSERT_EQ(manager.RestoreEntry(2), 1);
    EXPECT_EQ(manager.GetEntryCount(), 3);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE back = GetClipboardData(CF_TEXT);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(back)), "bytes only");
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(manager.RestoreEntry(3), 0);
    EXPECT_EQ(manager.RestoreEntry(-1), 0);

    // Removing the entry put back empties the clipboard.
    heard.events.clear();
    ASSERT_EQ(manager.RemoveEntry(2), 1);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(manager.RemoveEntry(2), 0);
    EXPECT_EQ(manager.GetEntryKind(5), 0);
    ASSERT_EQ(manager.RemoveAllEntries(), 1);
    EXPECT_EQ(manager.GetEntryCount(), 0);
    EXPECT_EQ(heard.events,
              (std::vector<std::pair<int, int>>{{2, kZorClipEntryRemoved}, {-1, kZorClipEntriesCleared}}));
}

// A packed DIB of 2 x 2 pixels (32 bits, rows top-down) of one colour.
std::string Dib(uint32_t colour)
{
    std::string dib(40 + 16, '\0');
    const auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            dib[at + size_t(i)] = char(value >> (8 * i));
    };
    put32(0, 40);
    put32(4, 2);
    put32(8, uint32_t(-2));
    dib[12] = 1;
    dib[14] = 32;
    for (size_t i = 0; i < 4; ++i)
        put32(40 + 4 * i, colour);
    return dib;
}

// A picture the desktop puts on the clipboard is kept as a bitmap: listed
// with its handle and no text, compared by its bits, and put back.
TEST_F(ClipboardHistory, PicturesAreKeptAsBitmaps)
{
    Put({{CF_DIB, Dib(0xFF3080C0)}});
    ASSERT_EQ(manager.CaptureClipboard(), 1);
    ASSERT_EQ(manager.GetEntryCount(), 1);
    std::vector<UINT> formats;
    manager.GetEntryFormats(formats, 0);
    EXPECT_EQ(formats, std::vector<UINT>{CF_BITMAP});
    WCHAR text[64] = {u'x'};
    HANDLE value = nullptr;
    DWORD flags = 0;
    ASSERT_EQ(manager.GetEntryInfo(0, text, 64, &value, &flags), 1);
    EXPECT_NE(value, nullptr);
    EXPECT_EQ(flags, DWORD(kZorSlotBitmap));
    EXPECT_EQ(std::u16string(text), u"");

    // The same picture again is no new entry; another one is.
    Put({{CF_DIB, Dib(0xFF3080C0)}});
    ASSERT_EQ(manager.CaptureClipboard(), 1);
    EXPECT_EQ(manager.GetEntryCount(), 1);
    Put({{CF_DIB, Dib(0xFF102030)}});
    ASSERT_EQ(manager.CaptureClipboard(), 1);
    EXPECT_EQ(manager.GetEntryCount(), 2);

    // Put back, the clipboard holds the first picture's pixels.
    ASSERT_EQ(manager.RestoreEntry(1), 1);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE back = GetClipboardData(CF_DIB);
    ASSERT_NE(back, nullptr);
    ASSERT_GE(GlobalSize(back), SIZE_T(56));
    uint32_t pixel = 0;
    std::memcpy(&pixel, static_cast<const BYTE*>(GlobalLock(back)) + 40, 4);
    EXPECT_EQ(pixel & 0xFFFFFF, 0x3080C0u);
    ASSERT_TRUE(CloseClipboard());
}

// A metafile the desktop puts on the clipboard is kept as a metafile
// picture (a Windows metafile as it is, an enhanced one carried inside
// one), listed with its picture and no text, compared by its size, and put
// back as a Windows metafile file that draws the same at the same size.
TEST_F(ClipboardHistory, MetafilesAreKeptAsMetafilePictures)
{
    using namespace Qel::Gdiplus;
    using Qel::Gdiplus::Test::Bytes;
    const auto file = [](const std::vector<uint8_t>& bytes) {
        return std::string(bytes.begin(), bytes.end());
    };
    // Inches of a thousandth of an inch: a blue rectangle over the frame.
    const auto wmf = [](int16_t width, int16_t height) {
        Qel::Gdiplus::Test::Wmf w(0, 0, width, height, 1000);
        w.rec(0x020B, {0, 0}).rec(0x020C, {height, width});
        w.rec(0x02FC, Bytes().u16(0).u32(0xFF0000).u16(0))
            .rec(0x012D, {0})
            .rec(0x041B, {height, width, 0, 0});
        return w.bytes();
    };
    // The centre colour of a picture drawn 20 x 10 pixels.
    const auto centre = [](const Image& picture) {
        Bitmap target(20, 10);
        std::unique_ptr<Graphics> g(Graphics::FromImage(&target));
        g->Clear(0xFFFFFFFF);
        EXPECT_EQ(g->DrawImage(&picture, RectF{0, 0, 20, 10}), Status::Ok);
        ARGB colour = 0;
        target.GetPixel(10, 5, &colour);
        return colour;
    };
    const auto picture = [&](int index, METAFILEPICT& out) {
        WCHAR text[64] = {u'x'};
        HANDLE value = nullptr;
        DWORD flags = 0;
        EXPECT_EQ(manager.GetEntryInfo(index, text, 64, &value, &flags), 1);
        EXPECT_EQ(flags, DWORD(kZorSlotMetafile));
        EXPECT_EQ(std::u16string(text), u"");
        EXPECT_NE(value, nullptr);
        if (!value || GlobalSize(value) < sizeof out) return false;
        std::memcpy(&out, GlobalLock(value), sizeof out);
        return true;
    };

    // Two inches by one.
    Put({{CF_METAFILEPICT, file(wmf(2000, 1000))}});
    ASSERT_EQ(manager.CaptureClipboard(), 1);
    ASSERT_EQ(manager.GetEntryCount(), 1);
    std::vector<UINT> formats;
    manager.GetEntryFormats(formats, 0);
    EXPECT_EQ(formats, std::vector<UINT>{CF_METAFILEPICT});
    METAFILEPICT held{};
    ASSERT_TRUE(picture(0, held));
    EXPECT_EQ(held.mm, MM_ANISOTROPIC);
    EXPECT_EQ(held.xExt, 5080);
    EXPECT_EQ(held.yExt, 2540);
    EXPECT_EQ(centre(Metafile(held.hMF, nullptr)), 0xFF0000FFu);

    // A picture of the same size is the same entry; another size is not.
    Put({{CF_METAFILEPICT, file(wmf(2000, 1000))}});
    ASSERT_EQ(manager.CaptureClipboard(), 1);
    EXPECT_EQ(manager.GetEntryCount(), 1);
    Put({{CF_METAFILEPICT, file(wmf(1000, 1000))}});
    ASSERT_EQ(manager.CaptureClipboard(), 1);
    EXPECT_EQ(manager.GetEntryCount(), 2);

    // Put back: a placeable file of the picture's size that draws it.
    ASSERT_EQ(manager.RestoreEntry(1), 1);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE back = GetClipboardData(CF_METAFILEPICT);
    ASSERT_NE(back, nullptr);
    std::unique_ptr<Image> restored(
        Image::FromMemory(static_cast<const BYTE*>(GlobalLock(back)), GlobalSize(back)));
    ASSERT_TRUE(CloseClipboard());
    ASSERT_TRUE(restored);
    MetafileHeader header;
    ASSERT_EQ(static_cast<Metafile*>(restored.get())->GetMetafileHeader(&header), Status::Ok);
    EXPECT_EQ(header.Type, MetafileType::WmfPlaceable);
    EXPECT_NEAR(header.Width * 2540.0 / header.DpiX, 5080.0, 2.0);
    EXPECT_NEAR(header.Height * 2540.0 / header.DpiY, 2540.0, 2.0);
    EXPECT_EQ(centre(*restored), 0xFF0000FFu);

    // An enhanced metafile alone (one inch by half an inch, green) is kept
    // inside a Windows metafile of its size that draws it.
    Qel::Gdiplus::Test::Emf green(96, 48);
    green.rec(39, {1, 0, 0x00FF00, 0}).rec(37, {1}).rec(43, {0, 0, 96, 48});
    Put({{CF_ENHMETAFILE, file(green.bytes())}});
    ASSERT_EQ(manager.CaptureClipboard(), 1);
    ASSERT_EQ(manager.GetEntryCount(), 3);
    ASSERT_TRUE(picture(0, held));
    EXPECT_EQ(held.xExt, 2540);
    EXPECT_EQ(held.yExt, 1270);
    EXPECT_EQ(centre(Metafile(held.hMF, nullptr)), 0xFF00FF00u);

    // Bytes that are no metafile keep nothing.
    heard.events.clear();
    Put({{CF_METAFILEPICT, std::string(64, 'x')}});
    EXPECT_EQ(manager.CaptureClipboard(), 0);
    EXPECT_EQ(heard.events, (std::vector<std::pair<int, int>>{{0, kZorClipNothingKept}}));
    EXPECT_EQ(manager.GetEntryCount(), 3);
}

TEST_F(ClipboardHistory, OleObjectFormatsAreRecognised)
{
    const UINT embedded = RegisterClipboardFormatW(u"Embedded Object");
    const UINT descriptor = RegisterClipboardFormatW(u"Object Descriptor");
    EXPECT_EQ(manager.HasOleObjectFormat({CF_TEXT, descriptor}), 1);
    EXPECT_EQ(manager.HasOleObjectFormat({CF_TEXT, html}), 0);
    Put({{descriptor, "d"}, {embedded, "e"}});
    EXPECT_EQ(manager.GetOleObjectFormat(), embedded);
    Put({{CF_TEXT, "t"}});
    EXPECT_EQ(manager.GetOleObjectFormat(), 0u);
}

} // namespace ClipboardManagerTest
