// Style baking: what a text inherits from its host (level styles, table cell
// settings, theme faces and colours) is written into the text itself.
#include "text/model/textstyleapply.h"

#include "shape/core/colormap.h"
#include "shape/style/color.h"
#include "shape/style/colorscheme.h"
#include "shape/style/fontscheme.h"
#include "shape/style/solidbrush.h"
#include "shape/style/theme.h"
#include "shape/table/table.h"
#include "tests/text/model/fakehost.h"
#include "tests/text/textenv.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/scriptclass.h"
#include "text/model/textdocument.h"
#include "text/model/texteffective.h"
#include "text/model/textobject.h"
#include "text/model/textparadata.h"
#include "text/model/textparagraph.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Qel::Shape::Color;

// A text of paragraphs {characters, outline level}, hosted by host (none for
// null).
std::unique_ptr<CZorTextObject> TextOf(Qel::Shape::ContentsSite* host,
                                       const std::vector<std::pair<std::u16string, SHORT>>& paragraphs,
                                       FaceNameTable* table = nullptr,
                                       const FaceTableKey& key = FaceTableKey())
{
    // Builds the text in step with its document: the string holds the characters, the document
    // holds where each paragraph starts and how long it is, and both have to be changed together.
    // The paragraph that is there from the start takes the first entry.
    auto text = CZorTextObject::Create(table, host, nullptr, 0, key);
    CZorTextDocument& document = *text->GetDocument();
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0) {
            // Each further paragraph is split off the end of the one before, so the earlier
            // lengths must already be right when this runs. The split brings the mark between the
            // two: for {"ab", "c"} the string ends up as a, b, mark, c, mark.
            const CZorTextParagraph& last = *document.ParagraphAt(int(i) - 1);
            document.SplitParagraph(int(i) - 1, int(last.GetStart() + last.GetLength()),
                                    text->GetDocumentSite(), false);
        }
        const std::u16string& units = paragraphs[i].first;
        const int at = int(document.ParagraphAt(int(i))->GetStart());
        text->GetString()->InsertText(at, units.data(), int(units.size()), CZorTextFont(), CZorTextBrush(),
                                      0);
        // InsertText changes only the string. Without this the paragraph's recorded length would
        // stay behind, and the next pass would split and insert at a wrong position.
        document.AdjustLength(int(i), int(units.size()));
        CZorTextParaData data;
        data.SetLevel(paragraphs[i].second);
        // The data carries a level and nothing else, so an alignment or spacing found later in the
        // paragraph has come from the styles of the host.
        document.ParagraphAt(int(i))->SetParaData(data);
    }
    return text;
}

// Reads the run format, which is what the text itself stores, and not the effective format, which
// is resolved from the host. The result refers into the text's own character, so the text must
// outlive it.
const CZorTextFont& RunFont(const CZorTextObject& text, int position)
{
    return text.GetString()->At(position).GetRunFormat().GetFont();
}

// The result of GetSolidColor is not looked at: for a character without a solid fill this gives
// the colour of a default Color.
Qel::Shape::Rgb RunColour(const CZorTextObject& text, int position)
{
    Color colour;
    text.GetString()->At(position).GetRunFormat().GetBrush().GetSolidColor(colour);
    return colour.GetRgb();
}

// Two levels with different styles are baked, then the host is taken away. What the paragraphs and
// characters still show must have been written into the text.
TEST(TextStyleApply, BakedTextCarriesItsLevelsFormatWithoutTheHost)
{
    const auto locale = UsEnglish();
    LevelHost host;
    auto text = TextOf(&host, {{u"ab", 0}, {u"c", 1}});
    CZorTextFont italic;
    italic.SetItalic(true);
    text->GetString()->At(1).SetRunFormat(italic, CZorTextBrush(Color::FromRgb(200, 0, 0)));
    {
        // The scope fills the context shared by its style family and empties it when it ends. The
        // inner braces end it before the context is checked below.
        TextStyleScope scope(TextStyleFamily::Plain, text.get());
        ApplyTextStylesToParagraphs(scope.Context(), *text, nullptr, false);
    }
    EXPECT_EQ(TextStyleFamilyContext(TextStyleFamily::Plain).text, nullptr); // emptied after use
    // The host goes before anything is read back, so no value below can be looked up through it.
    text->SetHost(nullptr);

    const CZorTextDocument& document = *text->GetDocument();
    const CZorTextParagraph& first = *document.ParagraphAt(0);
    // Baking writes the paragraph's own data, so a resolution made from the earlier data may not
    // count any longer.
    EXPECT_FALSE(first.IsResolved());
    EXPECT_EQ(first.GetParaData().GetAlignment(), ZorAlignCentre);
    EXPECT_EQ(first.GetParaData().GetSpaceBefore(), 6);
    EXPECT_EQ(document.ParagraphAt(1)->GetParaData().GetAlignment(), ZorAlignRight);

    // Positions: a b mark c mark.
    const struct
    {
        int position;
        float size;
        bool bold;
        bool italic;
        BYTE red, green, blue;
    } chars[] = {
        {0, 24, true, false, 0, 128, 0}, // the level's format
        {1, 24, true, true, 200, 0, 0},  // own italic and colour kept
        {2, 24, true, false, 0, 128, 0}, // the mark takes its level's format
        {3, 18, false, false, 0, 0, 255}, {4, 18, false, false, 0, 0, 255},
    };
    for (const auto& c : chars) {
        SCOPED_TRACE(c.position);
        const CZorTextFont& font = RunFont(*text, c.position);
        EXPECT_EQ(font.GetSize(), c.size);
        EXPECT_EQ(font.IsBold(), c.bold);
        EXPECT_EQ(font.IsItalic(), c.italic);
        // The size has to be stored as a property of the run. A value that merely equals a default
        // would be lost as soon as other defaults apply.
        EXPECT_TRUE(font.IsSizeExplicit());
        // The run format was rewritten, so the effective font has to be worked out again before
        // use.
        EXPECT_FALSE(text->GetString()->At(c.position).IsFontValid());
        EXPECT_EQ(RunColour(*text, c.position), (Qel::Shape::Rgb{c.red, c.green, c.blue}));
    }
}

// The styles come from a host that the receiving text never had: the scope is opened on the hosted
// text, while the paragraphs changed are those of the detached one.
TEST(TextStyleApply, DetachedTextTakesTheStylesOfAnotherTextsHost)
{
    const auto locale = UsEnglish();
    LevelHost host;
    auto hosted = TextOf(&host, {{u"x", 0}});
    FaceTableKey key;
    key.values[0] = 0x77;
    CZorTextObject::SetFontReferenceValues(*hosted, key);
    auto detached = TextOf(nullptr, {{u"ab", 0}});
    // A stale resolution must not survive, and the mark keeps its own format.
    CZorTextParagraph& paragraph = *detached->GetDocument()->ParagraphAt(0);
    paragraph.ResolvedData().SetAlignment(ZorAlignLeft);
    paragraph.SetResolved(true);
    // Position 2 is the mark after a and b. Its size of 11 tells its own format from the level's
    // 24.
    CZorTextFont markFont;
    markFont.SetSize(11);
    detached->GetString()->At(2).SetRunFormat(markFont, CZorTextBrush());

    // The key is handed over before the styles are applied, and the comparison below shows that
    // neither of the next two calls changes it.
    CZorTextObject::SetFontReferenceValues(*detached, hosted->GetFontReference());
    {
        TextStyleScope scope(TextStyleFamily::Detached, hosted.get());
        CopyHostBodyPropertiesInto(*hosted, *detached);
        // With true as the last argument the mark keeps its format. The first test passes false,
        // and there the marks take the format of their level.
        ApplyTextStylesToParagraphs(scope.Context(), *detached, nullptr, true);
    }
    EXPECT_EQ(detached->GetFontReference(), key);
    // Centre is level 0 of the other text's host. The left alignment set above was only in the
    // resolved data and has not found its way into the paragraph's own.
    EXPECT_EQ(paragraph.GetParaData().GetAlignment(), ZorAlignCentre);
    EXPECT_EQ(RunFont(*detached, 0).GetSize(), 24.0f);
    EXPECT_EQ(RunFont(*detached, 1).GetSize(), 24.0f);
    EXPECT_EQ(RunFont(*detached, 2).GetSize(), 11.0f);
    // The size alone would also be 11 if the level merely filled what the mark lacks. The level is
    // bold, so a mark that is not bold was left out altogether.
    EXPECT_FALSE(RunFont(*detached, 2).IsBold());
}

// A table cell serves as the host first, then a shape with inherited settings. Centre and bottom
// anchors keep their meaning, and the other three cell anchors all end as top.
TEST(TextStyleApply, TableCellSettingsBecomeTheTextsOwn)
{
    using namespace Qel::Shape::Table;
    const struct
    {
        int32_t anchor;
        int expected;
    } anchors[] = {{kCellAnchorCenter, ZorAnchorMiddle},
                   {kCellAnchorBottom, ZorAnchorBottom},
                   {kCellAnchorTop, ZorAnchorTop},
                   {kCellAnchorJustified, ZorAnchorTop},
                   {kCellAnchorDistributed, ZorAnchorTop}};
    for (const auto& a : anchors) {
        auto cell = Cell::Create(1, false, 1, false, {}, {}, true);
        // Four different values, so that a mixed-up side shows: the second is the top inset, 2000,
        // and the fourth the bottom inset, 4000.
        cell->margins = {1000, 2000, 3000, 4000};
        cell->anchor = a.anchor;
        cell->anchorCentered = true;
        cell->verticalText = kCellTextVerticalEastAsian;
        auto text = TextOf(cell.get(), {{u"t", 0}});
        CopyHostBodyProperties(*text);
        const CZorTextDocument& document = *text->GetDocument();
        EXPECT_EQ(document.GetAnchor(), a.expected);
        EXPECT_TRUE(document.IsAnchorCentred());
        EXPECT_EQ(document.GetVertical(), 1);
        EXPECT_FLOAT_EQ(document.GetTopInset(), 2000);
        EXPECT_FLOAT_EQ(document.GetBottomInset(), 4000);
    }

    // A slide shape's inherited settings complete what the text lacks.
    FakeHost shape;
    shape.inherited.Attach(CreateParameterSet(0x30CB));
    ParamSetInt(shape.inherited, ZorBodyKey::Anchor, ZorAnchorBottom, PARAM_LONG);
    ParamSetInt(shape.inherited, ZorBodyKey::WordWrap, 0, PARAM_LONG);
    auto text = TextOf(&shape, {{u"t", 0}});
    // The text has an anchor of its own and the host offers another, so the text's must win. Word
    // wrap is set only on the host, so it is taken over.
    text->GetDocument()->SetAnchor(ZorAnchorMiddle);
    CopyHostBodyProperties(*text);
    EXPECT_EQ(ParamGetInt(text->GetDocument()->BaseSet(), ZorBodyKey::Anchor), ZorAnchorMiddle);
    // The inherited value is 0, so the test asks whether the item is there. Reading the number
    // might not tell a stored 0 from a missing item.
    EXPECT_TRUE(text->GetDocument()->BaseSet()->HasItem(ZorBodyKey::WordWrap));
}

// One table serves two keys, and only one of them has a theme's fonts recorded. The same run is
// baked under each, so faces depend on the key while the colour is resolved from the theme passed
// in both times.
TEST(TextStyleApply, ThemeApplicationResolvesFacesAndFills)
{
    using namespace Qel::Shape;
    const auto locale = UsEnglish();
    FaceNameTable table;
    FaceTableKey themed;
    themed.values[0] = 1;
    FaceTableKey plain;
    plain.values[0] = 2;
    auto minor = FontCollection::Create(ThemeFont::Create(CQelStringW(u"DejaVu Serif"), 1, 0),
                                        ThemeFont::Create(CQelStringW(u"NanumMyeongjo"), 1, 0),
                                        ThemeFont::Create(CQelStringW(u""), 1, 0));
    std::unique_ptr<Theme> theme = Theme::CreateDefault(true);
    theme->SetFontScheme(FontScheme::Create(CreateDefaultFontCollection(), std::move(minor)));
    ASSERT_EQ(table.ThemeSchemes().SetScheme(theme.get(), themed), 1);
    const ColorMap map;

    FakeHost host;
    for (const FaceTableKey& key : {themed, plain}) {
        auto text = TextOf(&host, {{u"a", 0}}, &table, key);
        CZorTextFont font;
        // These names are references to the minor Latin, East Asian and complex script fonts of a
        // theme, not real faces. They are interned under the key of the text, since a face index
        // means something only together with its key.
        font.SetFaceIndex(WORD(InternFaceNames(CQelStringW(), CQelStringW(u"+mn-lt"), CQelStringW(u"+mn-ea"),
                                               CQelStringW(u"+mn-cs"), table, key)));
        text->GetString()->At(0).SetRunFormat(font, CZorTextBrush(Color::FromScheme(Color::kAccent1)));
        // The result is a separate text owned by the caller. The one passed in keeps its scheme
        // colour, which is checked at the end of the pass.
        std::unique_ptr<CZorTextObject> applied = ApplyTextStylesForTheme(text.get(), theme.get(), &map);
        ASSERT_NE(applied, nullptr);
        FaceMap faces;
        ASSERT_TRUE(table.GetEntry(RunFont(*applied, 0).GetFaceIndex(), faces, key));
        if (key == themed) {
            EXPECT_TRUE(faces[FontSlotLatin].IsEqual(u"DejaVu Serif"));
            EXPECT_TRUE(faces[FontSlotComplex].IsEqual(u"+mn-cs")); // the theme names no face
        } else {
            EXPECT_TRUE(faces[FontSlotEastAsian].IsEqual(u"+mn-ea")); // no theme fonts: kept
        }
        // The scheme colour became the theme's plain colour; the text on
        // the slide is untouched.
        const Color accent = theme->GetColorScheme(true)->Get(Color::kAccent1);
        EXPECT_EQ(RunColour(*applied, 0), accent.GetRgb());
        Color own;
        ASSERT_TRUE(text->GetString()->At(0).GetRunFormat().GetBrush().GetSolidColor(own));
        EXPECT_EQ(own.GetKind(), Color::kScheme);
    }
    auto text = TextOf(&host, {{u"a", 0}});
    // Without a theme or without a colour map there is nothing to resolve against, and the caller
    // gets null instead of an unchanged copy.
    EXPECT_EQ(ApplyTextStylesForTheme(text.get(), nullptr, &map), nullptr);
    EXPECT_EQ(ApplyTextStylesForTheme(text.get(), theme.get(), nullptr), nullptr);
}

TEST(TextStyleApply, ARunWithoutFacesTakesNoOtherTextsFacesFromATheme)
{
    // The key's first face set belongs to whichever text was read first
    // under the master: here the unused bullet face of a paragraph without
    // bullets. A run naming no face is baked for the theme with no face of
    // its own, whatever the order the sets were made in.
    using namespace Qel::Shape;
    const auto locale = UsEnglish();
    std::unique_ptr<Theme> theme = Theme::CreateDefault(true);
    const ColorMap map;
    FakeHost host;
    for (const bool bulletFaceFirst : {true, false}) {
        // A new table for each pass makes the numbering start again, so the bullet face gets index
        // 0 in the first pass and is absent in the second.
        FaceNameTable table;
        FaceTableKey key;
        key.values[0] = 3;
        ASSERT_EQ(table.ThemeSchemes().SetScheme(theme.get(), key), 1);
        if (bulletFaceFirst) {
            ASSERT_EQ(InternFaceName(CQelStringW(u"Wingdings"), table, key), 0);
        }
        auto text = TextOf(&host, {{u"a", 0}}, &table, key);
        text->GetString()->At(0).SetRunFormat(CZorTextFont(), CZorTextBrush(Color::FromRgb(1, 2, 3)));
        std::unique_ptr<CZorTextObject> applied = ApplyTextStylesForTheme(text.get(), theme.get(), &map);
        ASSERT_NE(applied, nullptr);
        const CZorTextFont& font = RunFont(*applied, 0);
        FaceMap faces;
        // The index is read only if the run has one. Otherwise a missing index could pass for
        // index 0, which is the bullet face here, and the lookup would blame the run for it.
        if (font.Has(ZorFontKey::FaceIndex)) table.GetEntry(font.GetFaceIndex(), faces, key);
        for (const auto& [slot, name] : faces)
            EXPECT_FALSE(name.IsEqual(u"Wingdings"))
                << "slot " << slot << (bulletFaceFirst ? " (bullet face first)" : "");
        EXPECT_TRUE(faces.empty());
    }
}

// A solid colour becomes plain RGB and a gradient is passed through. No fill and an image both
// give black, so the text stays visible, while empty, hatch and group brushes give no brush at
// all.
TEST(TextStyleApply, TextFillsForATheme)
{
    using namespace Qel::Shape;
    const std::unique_ptr<Theme> theme = Theme::CreateDefault(true);
    const auto of = [&](int32_t type) {
        return ResolveTextBrushForTheme(
            theme.get(), CZorTextBrush(CZorTextBrush::BrushHandle::Adopt(Brush::CreateOfType(type))));
    };
    const auto black = [](const Qel::Memory::UniquePtr<Brush>& brush) {
        // The cast gives null for an empty result as well as for another kind of brush, so both
        // count as not black.
        const auto* solid = dynamic_cast<const SolidBrush*>(brush.Get());
        return solid && solid->GetColor().GetRgb() == Rgb{0, 0, 0};
    };
    EXPECT_TRUE(black(ResolveTextBrushForTheme(theme.get(), CZorTextBrush()))); // no fill
    EXPECT_TRUE(black(of(Brush::kImage)));
    EXPECT_TRUE(of(Brush::kEmpty).IsEmpty());
    EXPECT_TRUE(of(Brush::kHatch).IsEmpty());
    EXPECT_TRUE(of(Brush::kGroup).IsEmpty());
    const CZorTextBrush gradient(CZorTextBrush::BrushHandle::Adopt(Brush::CreateOfType(Brush::kGradient)));
    // Compares pointers: the gradient handed back is the very same brush, not an equal copy.
    EXPECT_EQ(ResolveTextBrushForTheme(theme.get(), gradient).Get(), gradient.GetBrush().Get());
    // No cyan, full magenta and yellow and no black leave red at 255 and take green and blue to 0.
    // The kind is checked too, because the stored colour itself must have become RGB.
    const auto cmyk = ResolveTextBrushForTheme(theme.get(), CZorTextBrush(Color::FromCmyk(0, 255, 255, 0)));
    const auto* solid = dynamic_cast<const SolidBrush*>(cmyk.Get());
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->GetColor().GetKind(), Color::kSrgb);
    EXPECT_EQ(solid->GetColor().GetRgb(), (Rgb{255, 0, 0}));
}

TEST(TextStyleApply, AnEmptyDefaultFaceSetIsDropped)
{
    FaceNameTable table;
    FaceTableKey key;
    key.values[0] = 9;
    // The empty set is added first and so gets index 0, the one index that is to be dropped.
    ASSERT_EQ(table.AddEntry(FaceMap(), key), 0);
    const int named = InternFaceName(CQelStringW(u"DejaVu Sans"), table, key);
    auto text = TextOf(nullptr, {{u"ab", 0}}, &table, key);
    CZorTextFont zero;
    // Naming index 0 is not the same as naming none: the run has the property until the call below
    // removes it.
    zero.SetFaceIndex(0);
    CZorTextFont other;
    other.SetFaceIndex(WORD(named));
    text->GetString()->At(0).SetRunFormat(zero, CZorTextBrush());
    text->GetString()->At(1).SetRunFormat(other, CZorTextBrush());
    DropEmptyDefaultFaceIndex(*text);
    EXPECT_FALSE(RunFont(*text, 0).Has(ZorFontKey::FaceIndex));
    EXPECT_EQ(RunFont(*text, 1).GetFaceIndex(), named);
}

TEST(TextStyleApply, FacesMovedToAnotherKeyIncludeBulletFaces)
{
    // A text moved under another master's key: its runs' and its bullets'
    // face sets name the same faces under the new key, or its bullets are
    // drawn and saved in no face at all.
    FaceNameTable table;
    FaceTableKey from, to;
    from.values[0] = 0x1111;
    to.values[0] = 0x2222;
    // This takes index 0 under the new key. A run index carried over unchanged from the old key,
    // where the first set is also number 0, would then name X.
    table.AddEntry({{1, CQelStringW(u"X")}}, to); // the new key's sets are numbered apart
    const WORD runFace = table.AddEntry({{1, CQelStringW(u"DejaVu Sans")}}, from);
    const WORD bulletFace = table.AddEntry({{1, CQelStringW(u"DejaVu Serif")}}, from);
    auto text = TextOf(nullptr, {{u"ab", 0}, {u"c", 0}}, &table, from);
    CZorTextFont font;
    font.SetFaceIndex(runFace);
    text->GetString()->At(0).SetRunFormat(font, CZorTextBrush());
    // Both paragraphs use the same bullet face, so a move that converts only the first one is
    // caught. The data is copied, changed and set back, which keeps its other properties.
    for (int i = 0; i < 2; ++i) {
        CZorTextParaData data = text->GetDocument()->ParagraphAt(i)->GetParaData();
        data.SetBulletFont(bulletFace);
        text->GetDocument()->ParagraphAt(i)->SetParaData(data);
    }
    MoveTextFacesToKey(*text, to);
    // The key of the text has to change along with the indexes, or they would be looked up among
    // the old key's sets.
    EXPECT_EQ(text->GetFontReference(), to);
    FaceMap faces;
    ASSERT_TRUE(table.GetEntry(RunFont(*text, 0).GetFaceIndex(), faces, to));
    EXPECT_TRUE(faces[1].IsEqual(u"DejaVu Sans"));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        WORD bullet = 0;
        ASSERT_EQ(text->GetDocument()->ParagraphAt(i)->GetParaData().GetBulletFont(bullet), 1);
        // Emptied first, so that the face found for the run or for the previous bullet cannot pass
        // for this one.
        faces.clear();
        ASSERT_TRUE(table.GetEntry(bullet, faces, to));
        EXPECT_TRUE(faces[1].IsEqual(u"DejaVu Serif"));
    }
}

TEST(TextStyleApply, ABulletMovedToAnotherKeyKeepsItsOwnFace)
{
    // The bullet's face set has the same number under both keys: the bullet
    // is given that face again and stops following its text's face.
    FaceNameTable table;
    FaceTableKey from, to;
    from.values[0] = 0x3333;
    to.values[0] = 0x4444;
    const WORD face = table.AddEntry({{3, CQelStringW(u"DejaVu Sans")}}, from);
    // Each key gets this set as its first, so the numbers agree and the move has no index to
    // change.
    ASSERT_EQ(table.AddEntry({{3, CQelStringW(u"DejaVu Sans")}}, to), face);
    auto text = TextOf(nullptr, {{u"ab", 0}}, &table, from);
    CZorTextParaData data = text->GetDocument()->ParagraphAt(0)->GetParaData();
    data.SetBulletFont(face);
    // Set after the face, so that the bullet has both a face and the flag when the move begins.
    data.SetBulletFontFollowsText(true);
    text->GetDocument()->ParagraphAt(0)->SetParaData(data);
    MoveTextFacesToKey(*text, to);
    const CZorTextParaData& moved = text->GetDocument()->ParagraphAt(0)->GetParaData();
    // Starts at a number that is not the face's, so a call that leaves it untouched fails the
    // comparison.
    WORD bullet = 99;
    ASSERT_EQ(moved.GetBulletFont(bullet), 1);
    EXPECT_EQ(bullet, face);
    // Equal numbers do not let the bullet be skipped: its face is written again, and the flag goes
    // with that.
    EXPECT_FALSE(moved.GetBulletFontFollowsText());
}

} // namespace
