#include "text/fonts/fontmanager.h"

#include "platform/base/convert.h"
#include "platform/gdiplus/fontinfo.h"
#include "text/fonts/scriptclass.h"
#include "text/fonts/textengine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The fonts the project installs: DejaVu and Nanum.

TEST(FontManager, FacesRegisterOnceWithEveryCharset)
{
    CZorTextFontNames names;
    EXPECT_EQ(names.FindFace(u"DejaVu Sans"), -1);
    EXPECT_EQ(names.GetFaceFlags(u"DejaVu Sans"), ZorAllCharsets);
    EXPECT_EQ(names.GetFaceCount(), 1);
    EXPECT_EQ(names.GetFaceFlags(u"DejaVu Sans"), ZorAllCharsets);
    EXPECT_EQ(names.GetFaceCount(), 1);
    EXPECT_EQ(names.FindFace(u"DejaVu Sans"), 0);
    // Positions never move: an index handed out stays the face's.
    ASSERT_EQ(names.AddFace(u"NanumGothic"), 1);
    EXPECT_EQ(names.FindFace(u"DejaVu Sans"), 0);
    EXPECT_EQ(names.FindFace(u"NanumGothic"), 1);
    CQelStringW name;
    ASSERT_EQ(names.GetFaceName(0, name), 1);
    EXPECT_TRUE(name.IsEqual(u"DejaVu Sans"));
    EXPECT_EQ(names.GetFaceName(2, name), 0);
    // A face the font system does not know is refused.
    EXPECT_EQ(names.AddFace(u"No Such Face 7"), 0);
    EXPECT_EQ(names.GetFaceFlags(u"No Such Face 7"), 0u);
    EXPECT_EQ(names.IsPrivateFace(u"NanumGothic"), 0);
    EXPECT_EQ(FontSlotOfChar(0xFFFF), FontSlotEastAsian);
}

TEST(FontManager, CoverageComesFromTheFacesCharacterMap)
{
    const int dejavu = FaceIndexOf(CQelStringW(u"DejaVu Sans"), FontSlotLatin);
    const int nanum = FaceIndexOf(CQelStringW(u"NanumGothic"), FontSlotEastAsian);
    EXPECT_TRUE(FaceCoversChar(dejavu, u'A'));
    EXPECT_FALSE(FaceCoversChar(dejavu, 0xAC00));
    EXPECT_TRUE(FaceCoversChar(nanum, 0xAC00));
    EXPECT_FALSE(FaceCoversChar(100000, u'A')); // no such registry index
}

TEST(FontManager, FallbackFaces)
{
    CQelStringW out;
    // The metric-compatible table comes first.
    EXPECT_TRUE(FaceFallbackName(FontSlotLatin, CQelStringW(u"Arial"), out));
    EXPECT_TRUE(out.IsEqual(u"Liberation Sans"));
    EXPECT_TRUE(FaceFallbackName(FontSlotLatin, CQelStringW(u"Calibri"), out));
    EXPECT_TRUE(out.IsEqual(u"Carlito"));
    // A Latin face neither installed nor in the table: the face the desktop
    // draws for it (DejaVu Sans, unless a face the desktop's Latin rules put
    // before it is installed), never a face made for CJK text.
    for (const char16_t* face : {u"Verdana", u"Lucida Sans Unicode", u"Foo Missing"}) {
        if (QelDRFontExistSimple(QEL_DR_ANY_SLOT, face)) continue;
        EXPECT_TRUE(FaceFallbackName(FontSlotLatin, CQelStringW(face), out));
        const std::u16string got(out.GetString(), size_t(out.GetLength()));
        EXPECT_TRUE(QelDRFontExistSimple(QEL_DR_ANY_SLOT, out.GetString())) << int(face[0]);
        EXPECT_EQ(got.find(u"CJK"), std::u16string::npos);
        EXPECT_EQ(got.find(u"Nanum"), std::u16string::npos);
        if (!QelDRFontExistSimple(QEL_DR_ANY_SLOT, u"Bitstream Vera Sans")) {
            EXPECT_EQ(got, u"DejaVu Sans") << int(face[0]);
        }
    }
    EXPECT_TRUE(FaceFallbackName(FontSlotEastAsian, CQelStringW(u"Foo Missing"), out));
    EXPECT_TRUE(out.IsEqual(u"NanumGothic"));
    EXPECT_TRUE(FaceFallbackName(FontSlotEastAsian, CQelStringW(u"DejaVu Serif"), out)); // installed: itself
    EXPECT_TRUE(out.IsEqual(u"DejaVu Serif"));
    // The program's rules map the built-in theme's face.
    for (const WCHAR* face : {u"QEL_GO_B_HINT_GS", u"Malgun Gothic", u"굴림", u"GulimChe"}) {
        EXPECT_TRUE(FaceFallbackName(FontSlotEastAsian, CQelStringW(face), out));
        EXPECT_TRUE(out.IsEqual(u"NanumGothic") || out.IsEqual(u"NanumGothicCoding")) << int(face[0]);
    }
}

// The installed face a Latin-slot fallback ends at: the stand-ins are
// followed until one is installed.
CQelStringW InstalledLatinStandIn(const char16_t* face)
{
    CQelStringW name(face), out;
    for (int step = 0; step < 4 && !QelDRFontExistSimple(QEL_DR_ANY_SLOT, name.GetString()); ++step) {
        FaceFallbackName(FontSlotLatin, name, out);
        if (out.IsEmpty() || out.IsEqual(name.GetString())) break;
        name = out;
    }
    return name;
}

// A Latin face that is not installed gets a face for Latin text even where
// the desktop's lists of related faces (those of its interface faces) reach
// faces made for CJK text before any Latin one: the face drawn covers the
// letters and digits and no CJK script. A CJK face the program's rules map
// keeps its CJK stand-in for Latin text too.
TEST(FontManager, LatinFacesGetLatinStandIns)
{
    for (const char16_t* face : {u"Segoe UI", u"Segoe UI Semibold", u"Segoe UI Light", u"Verdana"}) {
        if (QelDRFontExistSimple(QEL_DR_ANY_SLOT, face)) continue;
        const CQelStringW standIn = InstalledLatinStandIn(face);
        SCOPED_TRACE(QelUtf16ToUtf8(standIn.GetString()));
        ASSERT_TRUE(QelDRFontExistSimple(QEL_DR_ANY_SLOT, standIn.GetString())) << int(face[0]);
        const int index = FaceIndexOf(standIn, FontSlotLatin);
        for (const WCHAR latin : {u'A', u'g', u'0', u'7'})
            EXPECT_TRUE(FaceCoversChar(index, latin)) << int(latin);
        for (const WCHAR cjk : {WCHAR(0x4E00), WCHAR(0x3042), WCHAR(0xAC00)})
            EXPECT_FALSE(FaceCoversChar(index, cjk)) << int(cjk);
    }
    const int malgun = FaceIndexOf(InstalledLatinStandIn(u"Malgun Gothic"), FontSlotLatin);
    EXPECT_TRUE(FaceCoversChar(malgun, 0xAC00));
}

TEST(FontManager, TheManagerIsOnePerProcessAndReleasedCleanly)
{
    CZorTextFontManager* first = TextFontManagerObject();
    EXPECT_EQ(TextFontManagerObject(), first);
    FaceTableKey key;
    key.values[0] = 42;
    first->GetFaceNameTable().AddEntry({{1, CQelStringW(u"A")}}, key);
    ReleaseTextFontManager();
    // A later use gets a new manager, not the destroyed one.
    CZorTextFontManager* second = TextFontManagerObject();
    ASSERT_NE(second, nullptr);
    FaceMap faces;
    EXPECT_FALSE(second->GetFaceNameTable().GetEntry(0, faces, key));
}

} // namespace
