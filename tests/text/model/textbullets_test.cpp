// Bullets and numbering: number texts per scheme, counters, symbol bullet
// faces, the picture bullet list and bullet pictures, the picture holder and
// HLS colours.
#include "text/model/textbullets.h"

#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/base/tempfile.h"
#include "platform/gdiplus/image.h"
#include "shape/render/imagesource.h"
#include "shape/style/effectlist.h"
#include "shape/style/imagebrush.h"
#include "text/fonts/fontmanager.h"
#include "text/model/textbulletpicture.h"
#include "text/model/textimageholder.h"
#include "text/model/textparadata.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string Utf8(const CQelStringW& text)
{
    // Passes the length explicitly, so the conversion does not depend on a terminator.
    return QelUtf16ToUtf8(std::u16string_view(text.GetString(), size_t(text.GetLength())));
}

std::u16string BulletsText(const CQelStringW& text)
{
    return std::u16string(text.GetString(), size_t(text.GetLength()));
}

TEST(Bullets, NumberTextsPerScheme)
{
    // The index n counts from 0, so each text spells n + 1. In these cases the last hex digit of
    // the scheme picks the ending: 1 a full stop, 2 a closing bracket, 0 and 3 nothing. The digit
    // before it picks the numerals. Letters have no zero: 26 follows Z as AA, and 702 follows ZZ
    // as AAA. Circled numbers end at ten, so n = 10 falls back to decimal 11.
    struct Case
    {
        int n;
        WORD scheme;
        std::u16string text;
    } cases[] = {
        {0, 0x0001, u"1."},
        {4, 0x0002, u"5)"},
        {0, 0x0003, u"1"},
        {41, 0x0000, u"42"},
        {9, 0x0010, u"\u2469"}, // circled ten
        {10, 0x0010, u"11"},
        {8, 0x0020, u"\u2168"}, // Roman nine as one character
        {13, 0x0020, u"XIV"},
        {18, 0x0021, u"XIX."},
        {89, 0x0020, u"XC"},
        {109, 0x0020, u"CX"},
        {399, 0x0020, u"CD"},
        {899, 0x0020, u"CM"},
        {1998, 0x0020, u"MCMXCIX"},
        {25, 0x0030, u"Z"},
        {26, 0x0030, u"AA"},
        {27, 0x0030, u"AB"},
        {51, 0x0030, u"AZ"},
        {52, 0x0032, u"BA)"},
        {701, 0x0030, u"ZZ"},
        {702, 0x0030, u"AAA"},
        {26, 0x0041, u"aa."},
        {9, 0x0050, u"\u4E00\u25CB"},
        {2025, 0x0050, u"\u4E8C\u25CB\u4E8C\u516D"},
        {3, 0x0061, u""}, // no text and no delimiter
    };
    for (const Case& c : cases)
        EXPECT_EQ(BulletsText(FormatAutoNumber(c.n, c.scheme)), c.text) << c.n << " scheme " << c.scheme;
    // The helpers take the number itself, counted from 1, unlike FormatAutoNumber above.
    EXPECT_EQ(BulletsText(FormatUpperRoman(4)), u"\u2163");
    EXPECT_EQ(BulletsText(FormatUpperLetters(28)), u"AB");
    EXPECT_EQ(BulletsText(FormatUpperLetters(0)), u"0"); // nothing to spell: decimal
}

// A start of 0 means that the paragraph sets no start value, which differs from setting one.
CZorTextParaData Numbered(SHORT level, SHORT start, int kind = ZorBulletAutoNumber)
{
    CZorTextParaData para;
    para.SetBulletKind(kind);
    para.SetLevel(level);
    if (start) para.SetNumberStart(start);
    return para;
}

TEST(Bullets, CountersRestartWhereTheNumberingChanges)
{
    int counters[ZorAutoNumberLevels] = {};
    int kinds[ZorAutoNumberLevels] = {};
    int starts[ZorAutoNumberLevels] = {};
    // The caller's bookkeeping after numbering a paragraph.
    auto number = [&](const CZorTextParaData& para, int previousLevel) {
        // The update has to come before the counter is read, since it may reset it. A counter
        // holds the number before the one to show: start 5 sets it to 4, 5 is shown, and the
        // increment below makes the next paragraph 6. The caller records the kind and advances the
        // counter, while the starts are left to the update.
        UpdateAutoNumberCounter(para, counters, kinds, starts, previousLevel);
        const int level = AutoNumberCounterIndex(para.GetLevel());
        const int shown = counters[level] + 1;
        kinds[level] = para.GetBulletKind();
        ++counters[level];
        return shown;
    };
    EXPECT_EQ(number(Numbered(2, 5), 0), 5); // deeper than before: starts at its value
    EXPECT_EQ(number(Numbered(2, 5), 2), 6); // same start: keeps counting
    EXPECT_EQ(number(Numbered(2, 3), 2), 3); // a new start restarts
    EXPECT_EQ(number(Numbered(2, 0), 2), 4);
    // Changes the recorded kind by hand, as if a paragraph with a character bullet had been
    // numbered in between.
    kinds[2] = ZorBulletCharacter; // a character bullet came between
    EXPECT_EQ(number(Numbered(2, 0), 2), 1);
    EXPECT_EQ(number(Numbered(3, 0), 2), 1); // a sub-list starts again at 1

    // Other bullets leave the counters alone; levels from files are limited.
    counters[1] = 7;
    UpdateAutoNumberCounter(Numbered(1, 3, ZorBulletCharacter), counters, kinds, starts, 0);
    EXPECT_EQ(counters[1], 7);
    // Level 40 is limited to the last counter and level -5 to the first. The update alone leaves
    // start minus one, so 9 gives 8 and 2 gives 1.
    UpdateAutoNumberCounter(Numbered(40, 9), counters, kinds, starts, 0);
    EXPECT_EQ(counters[ZorAutoNumberLevels - 1], 8);
    UpdateAutoNumberCounter(Numbered(-5, 2), counters, kinds, starts, -9);
    EXPECT_EQ(counters[0], 1);
}

TEST(Bullets, SymbolBulletsDrawWithWingdingsOrArial)
{
    FaceTableKey key;
    // The face table is shared by the whole process. This test works under a key of its own and
    // removes that key at the end, so no entries stay behind for other tests.
    key.values[0] = 0xB0117;
    FaceNameTable& table = TextFontManagerObject()->GetFaceNameTable();
    WCHAR wing = 0x6C;
    // The character is passed by reference and may be rewritten. 0x6C becomes 0xF06C, the code at
    // which Wingdings is addressed, while 0x2022 stays as it is and is drawn with Arial.
    const WORD wingFace = SymbolBulletFaceIndex(wing, key);
    EXPECT_EQ(wing, 0xF06C);
    WCHAR dot = 0x2022;
    const WORD arialFace = SymbolBulletFaceIndex(dot, key);
    EXPECT_EQ(dot, 0x2022);
    FaceMap faces;
    ASSERT_TRUE(table.GetEntry(wingFace, faces, key));
    // The two names sit in different slots of the face map, Wingdings in 3 and Arial in 1.
    EXPECT_TRUE(faces[3].IsEqual(u"Wingdings"));
    ASSERT_TRUE(table.GetEntry(arialFace, faces, key));
    EXPECT_TRUE(faces[1].IsEqual(u"Arial"));
    for (WCHAR c : {0x75, 0xA7, 0x76, 0xD8, 0xFC}) {
        WCHAR ch = c;
        EXPECT_TRUE(IsWingdingsBulletChar(ch));
        EXPECT_EQ(ch, 0xF000 | c);
    }
    // A code already moved to 0xF000 is not recognised again, so a second call cannot shift it
    // twice.
    WCHAR other = 0xF06C;
    EXPECT_FALSE(IsWingdingsBulletChar(other));
    EXPECT_EQ(other, 0xF06C);
    table.RemoveKey(key);
}

// A private folder with a picture bullet list and two pictures.
class BulletList : public ::testing::Test
{
protected:
    // The pictures are copied because the tests below overwrite and delete them, which must not
    // touch the installed gallery.
    void SetUp() override
    {
        folder = QelCreateTempFolder("bullets");
        ASSERT_FALSE(folder.empty());
        std::filesystem::create_directory(folder + "/pics");
        std::filesystem::copy_file(Gallery() + "/pictures/dot_red.png", folder + "/pics/a.png");
        std::filesystem::copy_file(Gallery() + "/pictures/square_green.png", folder + "/pics/b.png");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    static std::string Gallery() { return Utf8(ImageBulletFolder()); }
    void WriteList(const std::string& bytes)
    {
        // Binary mode keeps the mixed line ends as written. The temporary stream closes at the end
        // of the statement, so the bytes are on disk before the list is read.
        std::ofstream(folder + "/imagebulletlist.ini", std::ios::binary) << bytes;
    }
    CQelStringW Folder() const { return CQelStringW(QelUtf8ToUtf16(folder).c_str()); }

    std::string folder;
};

TEST_F(BulletList, EntriesStayInTheirFolder)
{
    // Covers an entry without a name, a line without an equals sign, and paths that leave the
    // folder by a leading "..", by an absolute path, or by ".." after a valid first part. Lines
    // end in CR LF, CR alone or LF alone. Only arrow and second may remain.
    WriteList("arrow=pics/a.png\r\n=pics/b.png\rnothing here\n"
              "up=../secret.png\nroot=/etc/passwd\nmid=pics/../../x.png\r\n"
              "second=pics/b.png");
    ImageBulletList list;
    ASSERT_TRUE(ReadImageBulletList(Folder(), list));
    ASSERT_EQ(list.size(), 2u); // the last line is kept without its line end
    EXPECT_EQ(Utf8(list[0].name), "arrow");
    EXPECT_EQ(Utf8(list[0].path), folder + "/pics/a.png");
    EXPECT_EQ(Utf8(list[1].name), "second");
    ASSERT_NE(GetImageBulletPath(list, 1), nullptr);
    EXPECT_EQ(GetImageBulletPath(list, 2), nullptr);

    std::filesystem::remove(folder + "/imagebulletlist.ini");
    // Clears the last error first, so the nonzero value checked below must come from this failed
    // read, which also empties the list.
    QelSetError(0);
    EXPECT_FALSE(ReadImageBulletList(Folder(), list));
    EXPECT_TRUE(list.empty());
    EXPECT_NE(QelGetError(), 0u);
}

TEST_F(BulletList, PicturesComeFromTheFillOrTheList)
{
    WriteList("a=pics/a.png\nb=pics/b.png\n");
    ImageBulletList list;
    ASSERT_TRUE(ReadImageBulletList(Folder(), list));
    // Reads the red byte at 16, 16, the middle of a 32 by 32 picture. The red dot gives a high
    // value and the green square a low one. The cast is needed because GetPixel is not const.
    auto redAt = [](const Qel::Gdiplus::Image& image) {
        Qel::Gdiplus::ARGB c = 0;
        const_cast<Qel::Gdiplus::Bitmap&>(static_cast<const Qel::Gdiplus::Bitmap&>(image))
            .GetPixel(16, 16, &c);
        return (c >> 16) & 0xFF;
    };

    CZorTextParaData para;
    para.SetBulletKind(ZorBulletPicture);
    para.SetBulletCode(7); // past the end: the first entry
    std::shared_ptr<Qel::Gdiplus::Image> out;
    ASSERT_TRUE(GetBulletPicture(list, out, para.Bullet()));
    EXPECT_EQ(out->GetWidth(), 32u);
    EXPECT_GT(redAt(*out), 150u);
    EXPECT_NE(para.Bullet().picture, nullptr); // cached with the record

    // The record's own picture fill wins and is decoded once.
    const std::string bytes = [&] {
        // Loads the file into memory for the image source, so the fill can supply its picture
        // without the file.
        std::ifstream in(folder + "/pics/b.png", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    const auto source = Qel::Shape::Render::ImageSourceRegistry::Acquire(
        CQelStringW(u"b.png"),
        Qel::Shape::StreamDataPtr::Adopt(
            std::make_unique<Qel::Shape::StreamData>(std::vector<BYTE>(bytes.begin(), bytes.end()))),
        true);
    ASSERT_FALSE(source.IsEmpty());
    para.SetBulletPictureBrush(CZorTextBrush(CZorTextBrush::BrushHandle::Adopt(
        Qel::Shape::ImageBrush::Create(source, Qel::Shape::Render::TileNone, 0, 0, 1, 1, nullptr, {}))));
    EXPECT_EQ(para.Bullet().picture, nullptr); // a new fill drops the old picture
    // The list passed is empty, so the picture can come only from the record's fill.
    ASSERT_TRUE(GetBulletPicture(ImageBulletList(), out, para.Bullet()));
    EXPECT_LT(redAt(*out), 100u);
    std::filesystem::remove(folder + "/pics/b.png");
    // The file is gone by now, and the picture must still be available from the record.
    ASSERT_TRUE(GetBulletPicture(ImageBulletList(), out, para.Bullet()));
    EXPECT_LT(redAt(*out), 100u);

    // Only picture bullets have pictures; a file that is no picture gives none.
    para.SetBulletKind(ZorBulletCharacter);
    EXPECT_FALSE(GetBulletPicture(list, out, para.Bullet()));
    // A fresh record is needed, since para already holds a picture and would not show whether the
    // damaged file is read. The failure must leave no picture cached.
    CZorTextParaData broken;
    broken.SetBulletKind(ZorBulletPicture);
    std::ofstream(folder + "/pics/a.png") << "not a picture";
    EXPECT_FALSE(GetBulletPicture(list, out, broken.Bullet()));
    EXPECT_EQ(broken.Bullet().picture, nullptr);
}

TEST(Bullets, TheInstalledGalleryIsListed)
{
    const ImageBulletList& list = TextBulletManagerObject()->GetPictureList();
    // A lower bound, so pictures can be added to the installed list without breaking the test. The
    // names and images of the gallery must be exactly 16 each.
    ASSERT_GE(list.size(), 5u);
    CZorTextParaData para;
    para.SetBulletKind(ZorBulletPicture);
    para.SetBulletCode(2);
    std::shared_ptr<Qel::Gdiplus::Image> out;
    // This overload takes no list and uses the manager's own.
    EXPECT_TRUE(GetBulletPicture(para.Bullet(), out));
    EXPECT_EQ(TextBulletManagerObject()->GetGalleryNames().size(), 16u);
    EXPECT_EQ(TextBulletManagerObject()->GetGalleryImages().size(), 16u);
}

TEST(ImageHolders, OwnWhatTheyLoad)
{
    std::unique_ptr<ImageHolder> owner = ImageHolder::Create();
    ASSERT_NE(owner, nullptr);
    ImageHolder* holder = owner.get();
    // A holder without a picture reports a width of 0 and needs no check by the caller.
    EXPECT_EQ(ImageHolder::GetWidth(holder), 0u);
    EXPECT_EQ(ImageHolder::LoadFromFile(CQelStringW(), holder), 0);
    const std::string notPicture = QelCreateTempFile("notpic", "png");
    // The png extension is not enough: the content has to decode, and a failed load leaves the
    // holder empty.
    EXPECT_EQ(ImageHolder::LoadFromFile(CQelStringW(QelUtf8ToUtf16(notPicture).c_str()), holder), 0);
    EXPECT_EQ(holder->picture, nullptr);
    const CQelStringW dot((QelUtf8ToUtf16(Utf8(ImageBulletFolder())) + u"/pictures/dot_blue.png").c_str());
    ASSERT_EQ(ImageHolder::LoadFromFile(dot, holder), 1);
    EXPECT_EQ(ImageHolder::GetWidth(holder), 32u);
    EXPECT_EQ(ImageHolder::GetHeight(holder), 32u);
    owner.reset(); // the leak checker sees the picture go
    std::filesystem::remove(notPicture);
}

TEST(HlsColours, ConvertBothWays)
{
    // Hue, saturation and lightness run from 0 to 100. For 0, 128, 255 the hue is about 210 of 360
    // degrees, cut to 58. Greys have no hue and get 66 with saturation 0. Whole numbers lose
    // detail on the way back: grey 128 becomes lightness 50 and returns as 127, and 255, 0, 10
    // returns as pure red.
    struct Case
    {
        BYTE r, g, b;
        HlsColor hls;
        COLORREF back;
    } cases[] = {
        {255, 0, 0, {0, 100, 50}, 0x0000FF},     {0, 128, 255, {58, 100, 50}, 0xFF8000},
        {255, 255, 255, {66, 0, 100}, 0xFFFFFF}, {0, 0, 0, {66, 0, 0}, 0x000000},
        {128, 128, 128, {66, 0, 50}, 0x7F7F7F},  {255, 0, 10, {99, 100, 50}, 0x0000FF},
    };
    for (const Case& c : cases) {
        HlsColor hls;
        // A COLORREF has red in its lowest byte, while the ARGB value below has blue there. Its
        // alpha of 0x80 must not affect the hue.
        ColorRefToHls(COLORREF(c.r | c.g << 8 | c.b << 16), hls);
        EXPECT_EQ(hls.hue, c.hls.hue) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(hls.saturation, c.hls.saturation);
        EXPECT_EQ(hls.lightness, c.hls.lightness);
        HlsColor fromArgb;
        ArgbToHls(0x80000000u | DWORD(c.r) << 16 | DWORD(c.g) << 8 | c.b, fromArgb);
        EXPECT_EQ(fromArgb.hue, hls.hue);
        // The arguments run lightness, saturation, hue, the reverse of the order in the struct.
        // Swapping them would still compile.
        EXPECT_EQ(HlsToColorRef(hls.lightness, hls.saturation, hls.hue), c.back);
    }
}

} // namespace
