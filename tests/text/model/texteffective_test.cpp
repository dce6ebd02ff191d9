#include "text/model/texteffective.h"

#include "platform/gdiplus/brush.h"
#include "shape/style/color.h"
#include "tests/text/model/fakehost.h"
#include "tests/text/textenv.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/scriptclass.h"
#include "text/model/textbrush.h"
#include "text/model/textlevelstyle.h"
#include "text/model/textobject.h"
#include "text/paint/textpainter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Qel::Shape::Color;

// A host whose level 0 style (key 1) is 24-point bold Latin "NanumGothic",
// green, centred.
struct StyledHost : FakeHost
{
    FaceNameTable& table = TextFontManagerObject()->GetFaceNameTable();
    int levelFaces = 0;

    StyledHost()
    {
        levelFaces = InternFaceName(CQelStringW(u"NanumGothic"), table, FaceTableKey());
        CZorTextFont font;
        font.SetSize(24);
        font.SetBold(true);
        font.SetFaceIndex(WORD(levelFaces));
        font.Save(levelFonts[1]);
        CZorTextBrush(Color::FromRgb(0, 128, 0)).Save(levelBrushes[1]);
        CZorTextParaData data;
        data.SetAlignment(ZorAlignCentre);
        data.SetSpaceBefore(6, false);
        data.Save(levelParaData[1]);
    }
};

std::unique_ptr<CZorTextObject> TextIn(Qel::Shape::ContentsSite& host, const WCHAR* units)
{
    auto text = CZorTextObject::Create(nullptr, &host, nullptr, 0, FaceTableKey());
    const std::u16string s(units);
    text->GetString()->InsertText(0, s.data(), int(s.size()), CZorTextFont(), CZorTextBrush(), 0);
    text->GetDocument()->AdjustLength(0, int(s.size()));
    return text;
}

TEST(TextEffective, RunsTakeWhatTheyLackFromTheLevelStyle)
{
    const auto locale = UsEnglish();
    StyledHost host;
    const auto text = TextIn(host, u"ab");
    TextStyleContext context(text.get());
    EnsureTextLevelStyle(context, 0, 0);
    ASSERT_NE(GetLevelParaData(context, 0, 0), nullptr);

    // A run with a face set of its own keeps it and records it; the level's
    // face set is the style index.
    CZorTextFont own;
    own.SetItalic(true);
    const int ownFaces = InternFaceName(CQelStringW(u"DejaVu Sans"), host.table, FaceTableKey());
    own.SetFaceIndex(WORD(ownFaces));
    text->GetString()->At(0).SetRunFormat(own, CZorTextBrush());
    CZorTextFont resolved;
    ASSERT_TRUE(ResolveRunFont(context, 0, 0, text->GetString()->Begin(), resolved));
    EXPECT_EQ(resolved.GetFaceIndex(), ownFaces);
    EXPECT_EQ(resolved.GetOwnFaceIndex(), ownFaces);
    EXPECT_EQ(resolved.GetStyleFaceIndex(), host.levelFaces);
    EXPECT_TRUE(resolved.IsItalic() && resolved.IsBold());
    EXPECT_EQ(resolved.GetSize(), 24.0f);

    CZorTextBrush brush;
    ASSERT_TRUE(ResolveRunBrush(text->GetString()->Begin(), 0, context, brush, 0));
    Color colour;
    ASSERT_TRUE(brush.GetSolidColor(colour));
    EXPECT_EQ(colour.GetRgb().green, 128);

    ResolveCharFormat(0, text->GetString()->Begin(), context, 0);
    EXPECT_TRUE(text->GetString()->At(0).IsFontValid());
    EXPECT_TRUE(text->GetString()->At(0).GetEffectiveFormat().GetFont().IsBold());

    // A level without a style resolves nothing.
    CZorTextFont other;
    EXPECT_FALSE(ResolveRunFont(context, 0, 3, text->GetString()->Begin(), other));
}

TEST(TextEffective, TheShapesFontReferenceComesBeforeTheLevel)
{
    const auto locale = UsEnglish();
    StyledHost host;
    host.fontRefIndex = 1;
    host.fontRefColour = Color::FromRgb(200, 10, 10);
    const auto text = TextIn(host, u"x");
    TextStyleContext context(text.get());
    EnsureTextLevelStyle(context, 0, 0);
    CZorTextFont resolved;
    ResolveRunFont(context, 0, 0, text->GetString()->Begin(), resolved);
    FaceMap faces;
    ASSERT_TRUE(host.table.GetEntry(resolved.GetFaceIndex(), faces, FaceTableKey()));
    EXPECT_TRUE(faces[FontSlotLatin].IsEqual(u"+mj-lt"));
    EXPECT_TRUE(faces[FontSlotEastAsian].IsEqual(u"+mj-ea"));
    // The reference colour, even though the level has a brush.
    CZorTextBrush brush;
    ASSERT_TRUE(ResolveRunBrush(text->GetString()->Begin(), 0, context, brush, 0));
    Color colour;
    brush.GetSolidColor(colour);
    EXPECT_EQ(colour.GetRgb().red, 200);
}

TEST(TextEffective, ParagraphsInheritAndCentreWithTheAnchor)
{
    const auto locale = UsEnglish();
    StyledHost host;
    const auto text = TextIn(host, u"p");
    TextStyleContext context(text.get());
    EnsureTextLevelStyle(context, 0, 0);
    CZorTextParagraph& paragraph = *text->GetDocument()->ParagraphAt(0);
    CZorTextParaData right;
    right.SetAlignment(ZorAlignRight);
    paragraph.SetParaData(right);
    ResolveParaData(context, paragraph);
    EXPECT_TRUE(paragraph.IsResolved());
    EXPECT_EQ(paragraph.GetResolvedData().GetAlignment(), ZorAlignRight);
    EXPECT_EQ(paragraph.GetResolvedData().GetSpaceBefore(), 6);
    text->GetDocument()->SetAnchorCentred(true);
    ResolveParaData(context, paragraph);
    EXPECT_EQ(paragraph.GetResolvedData().GetAlignment(), ZorAlignCentre);
}

// Paragraphs of separate texts with the same own data and level style
// resolve to one held data; a paragraph with other data resolves to its own.
TEST(TextEffective, ParagraphsResolvingAlikeShareTheirResolvedData)
{
    const auto locale = UsEnglish();
    StyledHost host;
    std::vector<std::unique_ptr<CZorTextObject>> texts;
    std::vector<const CZorTextParaData*> resolved;
    for (const int alignment : {ZorAlignRight, ZorAlignRight, ZorAlignJustify, ZorAlignRight}) {
        texts.push_back(TextIn(host, u"p"));
        TextStyleContext context(texts.back().get());
        EnsureTextLevelStyle(context, 0, 0);
        CZorTextParagraph& paragraph = *texts.back()->GetDocument()->ParagraphAt(0);
        CZorTextParaData data;
        data.SetAlignment(alignment);
        paragraph.SetParaData(data);
        ResolveParaData(context, paragraph);
        EXPECT_EQ(paragraph.GetResolvedData().GetAlignment(), alignment);
        EXPECT_EQ(paragraph.GetResolvedData().GetSpaceBefore(), 6);
        resolved.push_back(&paragraph.GetResolvedData());
    }
    EXPECT_EQ(resolved[0], resolved[1]);
    EXPECT_EQ(resolved[0], resolved[3]);
    EXPECT_NE(resolved[0], resolved[2]);
}

TEST(TextEffective, HostBodySettingsBeforeLayout)
{
    const auto locale = UsEnglish();
    FakeHost host;
    const auto text = TextIn(host, u"v");
    CQelParameterSet inherited;
    inherited.Attach(CreateParameterSet(ZorTextClass::Document));
    ParamSetInt(inherited, ZorBodyKey::Vertical, 1, PARAM_LONG);
    host.inherited = inherited.Get();
    TextStyleContext context(text.get());
    int vertical = 0;
    ASSERT_TRUE(ApplyHostBodySettings(context, nullptr, vertical));
    EXPECT_EQ(vertical, 1);
    EXPECT_TRUE(text->GetDocument()->GetUseOverride());
    context.Clear();
    EXPECT_FALSE(text->GetDocument()->GetUseOverride());
    EXPECT_EQ(context.text, nullptr);
}

// A level whose host gives it no style is asked for again each time, so a
// style the host gains later is found; a layout's context (its hosts cannot
// change while it lasts) asks once per level until it is cleared.
TEST(TextEffective, EmptyLevelsAskedAgainUnlessTheContextKeepsThem)
{
    const auto locale = UsEnglish();
    struct CountingHost : FakeHost
    {
        int asked = 0;
        int GetLevelParaDataSet(int level, CQelParameterSet& out, CZorTextBrush* picture) override
        {
            ++asked;
            return FakeHost::GetLevelParaDataSet(level, out, picture);
        }
    } host;
    const auto text = TextIn(host, u"ab");
    TextStyleContext plain(text.get());
    EnsureTextLevelStyle(plain, 0, 0);
    EnsureTextLevelStyle(plain, 0, 0);
    EXPECT_EQ(host.asked, 2);
    EXPECT_EQ(GetLevelParaData(plain, 0, 0), nullptr);

    TextStyleContext layout(text.get());
    layout.keepsEmptyLevels = true;
    for (int k = 0; k < 3; ++k)
        EnsureTextLevelStyle(layout, 0, 0);
    EnsureTextLevelStyle(layout, 1, 0);
    EXPECT_EQ(host.asked, 4); // once for each level

    // The host gains a style for level 0: the plain context finds it.
    CZorTextParaData right;
    right.SetAlignment(ZorAlignRight);
    right.Save(host.levelParaData[1]);
    EnsureTextLevelStyle(plain, 0, 0);
    const TextLevelStyle* style = GetLevelParaData(plain, 0, 0);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->paraData.GetAlignment(), ZorAlignRight);

    // Cleared, the layout's context keeps nothing.
    layout.Clear();
    EXPECT_FALSE(layout.keepsEmptyLevels);
    EXPECT_TRUE(layout.emptyLevels.empty());
}

TEST(TextEffective, ContrastColours)
{
    struct Case
    {
        DWORD a, b, expected;
    };
    for (const Case& c : {Case{0xFFFFFF, 0x000000, 0xFF808080}, Case{0x000000, 0xFFFFFF, 0xFFC0C0C0},
                          Case{0x808080, 0x808080, 0xFF000000}, Case{0x101010, 0x808080, 0xFFFFFFFF},
                          Case{0xFF0000, 0x00FF00, 0xFFC0C0C0}, Case{0xFF0000, 0x808080, 0xFFFFFFFF},
                          Case{0x80FF10, 0xFFFFFF, 0xFFC0C0C0}})
        EXPECT_EQ(ContrastColour(c.a, c.b), c.expected) << std::hex << c.a << " on " << c.b;

    std::unique_ptr<Color> link;
    MakeHyperlinkColor(true, link);
    EXPECT_EQ(link->GetIndex(), Color::kFolHlink);
    MakeHyperlinkColor(false, link);
    EXPECT_EQ(link->GetIndex(), Color::kHlink);

    CQelParameterArrayPtr array;
    array.Attach(CreateParameterArray(2));
    EXPECT_TRUE(ParamArraySetFloat(array, 0, 2.5f));
    EXPECT_TRUE(ParamArraySetInt(array, 1, 7, PARAM_LONG));
    EXPECT_EQ(ParamArrayGetFloat(array, 0), 2.5f);
    EXPECT_EQ(ParamArrayGetFloat(array, 1), 0.0f);
    EXPECT_EQ(ParamArrayGetFloat(array, 5), 0.0f);
}

// An outline entry of no slide element.
struct PlainEntry final : IZorOutlineEntry
{
    int GetEntryId() const override { return 1; }
    int GetEntryGroup() const override { return 0; }
    Qel::Shape::Contents* GetHolderContents() override { return nullptr; }
};

// An outline text is drawn in the colours its runs store, without a theme
// (black for a run without one); its level styles come from the text its
// host holds, not from the host itself.
TEST(TextEffective, OutlineTextIsDrawnInItsStoredColoursAndTakesItsHostsTextsLevels)
{
    StyledHost host;
    auto outline = CZorTextObject::Create(nullptr, &host, nullptr, 0, FaceTableKey());
    ASSERT_EQ(outline->AddOutlineBody(std::make_shared<PlainEntry>()), 0);
    ASSERT_EQ(outline->GetLayoutKind(), ZorLayoutOutline);
    const TextStyleContext context(outline.get());
    const TextFillRect run{};
    const auto colourOf = [&](const CZorTextBrush& brush) {
        const std::unique_ptr<Qel::Gdiplus::Brush> made =
            MakeRunGdiplusBrush(brush, context, nullptr, nullptr, Qel::Shape::kColorOutputAsIs, run);
        const auto* solid = dynamic_cast<const Qel::Gdiplus::SolidBrush*>(made.get());
        return solid ? solid->GetColor() : 0u;
    };
    EXPECT_EQ(colourOf(CZorTextBrush(Color::FromRgb(10, 20, 30))), 0xFF0A141Eu);
    const Color accent = Color::FromScheme(Color::kAccent1);
    EXPECT_EQ(colourOf(CZorTextBrush(accent)), ColorToArgbRaw(&accent) | 0xFF000000u);
    EXPECT_EQ(colourOf(CZorTextBrush()), 0xFF000000u);

    // The host holds no text: the outline takes no level style from it,
    // where a text body of the same host does.
    TextStyleContext outlineContext(outline.get());
    EnsureTextLevelStyle(outlineContext, 0, 0);
    EXPECT_EQ(GetLevelParaData(outlineContext, 0, 0), nullptr);
    auto body = TextIn(host, u"ab");
    TextStyleContext bodyContext(body.get());
    EnsureTextLevelStyle(bodyContext, 0, 0);
    EXPECT_NE(GetLevelParaData(bodyContext, 0, 0), nullptr);
}

} // namespace
