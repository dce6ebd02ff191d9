/*
 * Drives the text formatting operations with hand-built parameter sets and checks what lands in
 * the document model. A test makes a set with With or FormatSet, applies it to a paragraph level,
 * a list style, a paragraph, a master style or an editor's selection, then reads the stored
 * integers back through RunAttr and ParaAttr. Sets carry editing units and command numbers while
 * the model stores scaled values, so many checks are small tables of given and stored numbers.
 * MasterDeck supplies the page tree for tests on master styles, and the view and site classes near
 * the end record repaints around a shape edit.
 */
#include "document/model/doctextbody.h"
#include "document/model/textliststyles.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/shapes/placeholder.h"
#include "editing/marker/marker.h"
#include "editing/services/textformatops.h"
#include "platform/ui/ui.h"
#include "shape/style/color.h"
#include "shape/style/theme.h"
#include "tests/document/documenttesthelpers.h"
#include "tests/editing/editingtesthelpers.h"
#include "text/edit/textchanger.h"
#include "text/edit/texteditor.h"
#include "text/edit/textformatsets.h"
#include "text/fonts/facenametable.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/textfont.h"
#include "text/model/docliststyle.h"
#include "text/model/doctextprops.h"
#include "text/model/textdocument.h"
#include "text/model/textformats.h"
#include "text/model/textobject.h"
#include "text/model/textparadata.h"
#include "text/model/textparagraph.h"
#include "text/model/textstring.h"

#include <gtest/gtest.h>

namespace {

using Qel::Memory::SharePtr;

// The id passed here picks the class of the set, which decides whether a formatting operation
// takes it or leaves its target alone. The returned set starts without items from the caller.
CQelParameterSet FormatSet(DWORD setId)
{
    CQelParameterSet set;
    set.Attach(CreateParameterSet(setId));
    return set;
}

// Stores its values as PARAM_LONG. Items of another type, such as the float font size and margins
// or the face names, have to be added afterwards with ParamSetFloat or ParamSetString.
CQelParameterSet With(DWORD setId, std::initializer_list<std::pair<DWORD, LONG>> items)
{
    CQelParameterSet set = FormatSet(setId);
    for (const auto& [id, value] : items)
        ParamSetInt(set, id, value, PARAM_LONG);
    return set;
}

// Yields -99999 when the level has no default run properties, a number that no expectation here
// uses, so a missing run fails a comparison instead of passing as zero. To tell an absent key from
// a stored zero, the tests call HasItem.
LONG RunAttr(const DocTextParagraphProperties& level, DWORD key)
{
    const DocTextRunProperties* run = level.GetDefaultRunProperties().Get();
    return run ? ParamGetInt(run->GetAttributes(), key) : -99999;
}

LONG ParaAttr(const DocTextParagraphProperties& level, DWORD key)
{
    return ParamGetInt(level.GetAttributes(), key);
}

// Puts a new run in place of the level's default run properties, so run attributes set earlier are
// lost. Call it first when a level needs more than size and spacing. The size is in hundredths of
// a point: 2400 is 24 points.
void SetRunSize(DocTextParagraphProperties& level, LONG size, LONG spacing)
{
    auto run = std::make_unique<DocTextRunProperties>();
    ParamSetInt(run->GetAttributes(), DocRunKey::Sz, size, PARAM_ULONG);
    ParamSetInt(run->GetAttributes(), DocRunKey::Spc, spacing, PARAM_LONG);
    level.SetDefaultRunProperties(std::move(run));
}

class TextFormatOpsTest : public ::testing::Test
{
protected:
    // Headless mode is switched on before each test body, so the operations run without a user
    // interface.
    void SetUp() override { QelUiSetHeadless(true); }
    // Passed along with paragraph sets. The symbol bullet test uses a key of its own instead,
    // because it registers faces under that key.
    FaceTableKey key{};
};

TEST_F(TextFormatOpsTest, LevelCommandsStayWithinTheOutlineLevels)
{
    // Command 33823 moves a paragraph one outline level up towards 0 and 33824 one level down
    // towards 8. The ends hold: 0 with 33823 stays 0, and 8 with 33824 stays 8.
    struct Case
    {
        int from;
        LONG command;
        int to;
    } cases[] = {{0, 33823, 0}, {0, 33824, 1}, {8, 33824, 8}, {8, 33823, 7}, {3, 33823, 2}};
    for (const Case& c : cases) {
        // A new level per case, so the Lvl read back can't be left over from the case before.
        DocTextParagraphProperties level;
        ZorParagraphTarget paragraph;
        paragraph.level = c.from;
        ApplyParagraphSetToLevel(level, nullptr, &paragraph,
                                 With(ZorFormatSet::Paragraph, {{ZorParaKey::Command, c.command}}), key);
        // The move has two results that must agree: the new level in the paragraph target, and the
        // same number in the level's Lvl attribute.
        EXPECT_EQ(paragraph.level, c.to) << c.from << " " << c.command;
        EXPECT_EQ(ParaAttr(level, DocParaKey::Lvl), c.to);
    }
    // Without a paragraph the level's own value moves, else the inherited.
    DocTextParagraphProperties inherited;
    // The level has no Lvl of its own, so the step starts from the inherited 4 and the result, 5,
    // is written to the level itself.
    ParamSetInt(inherited.GetAttributes(), DocParaKey::Lvl, 4, PARAM_LONG);
    DocTextParagraphProperties level;
    ApplyParagraphSetToLevel(level, &inherited, nullptr,
                             With(ZorFormatSet::Paragraph, {{ZorParaKey::Command, 33824}}), key);
    EXPECT_EQ(ParaAttr(level, DocParaKey::Lvl), 5);
}

TEST_F(TextFormatOpsTest, ParagraphItemsAlignmentAndSpacing)
{
    // Alignment numbers are mapped, not copied: 4 becomes 1, 256 becomes 3 and 512 becomes 5. Both
    // 1 and 8 end as 0, so the given value can't be recovered from the stored one in those cases.
    struct Case
    {
        LONG given;
        LONG stored;
    } alignments[] = {{2, 2}, {4, 1}, {256, 3}, {512, 5}, {1, 0}, {8, 0}};
    for (const Case& c : alignments) {
        DocTextParagraphProperties level;
        ApplyParagraphSetToLevel(level, nullptr, nullptr,
                                 With(ZorFormatSet::Paragraph, {{ZorParaKey::Alignment, c.given}}), key);
        EXPECT_EQ(ParaAttr(level, DocParaKey::Algn), c.stored) << c.given;
    }

    CQelParameterSet set = FormatSet(ZorFormatSet::Paragraph);
    CQelParameterSet spacing;
    // The spacing values live in a subset of the paragraph set, so it has to be created inside the
    // set before they can be filled in. The left margin is an item of the paragraph set itself.
    ASSERT_TRUE(ParamCreateSubSet(set, ZorParaKey::SpacingRecord, 1, spacing));
    ParamSetFloat(spacing, ZorSpacingKey::LineSpacing, 1.5f);
    ParamSetInt(spacing, ZorSpacingKey::SpaceBefore, 6, PARAM_LONG);
    ParamSetInt(spacing, ZorSpacingKey::SpaceAfter, 12, PARAM_LONG);
    ParamSetFloat(set, ZorParaKey::LeftMargin, 457200.0f);
    DocTextParagraphProperties level;
    ApplyParagraphSetToLevel(level, nullptr, nullptr, set, key);
    ASSERT_NE(level.GetLineSpacing().Get(), nullptr);
    // A line spacing of 1.5 is stored as 101500, that is 100000 plus 1.5 times 1000. The spaces
    // before and after are scaled by 1000 without that base, so 6 becomes 6000.
    EXPECT_EQ(level.GetLineSpacing()->value, 101500);
    EXPECT_EQ(level.GetSpaceBefore()->value, 6000);
    EXPECT_EQ(level.GetSpaceAfter()->value, 12000);
    EXPECT_EQ(ParaAttr(level, DocParaKey::MarL), 457200);

    // The line spacing steps: the level's own record, else one of its own
    // from the inherited value, else nothing; the shared record stays.
    DocTextParagraphProperties inherited;
    // The inherited record is handed over to its level, and the step below must give the other
    // level a copy to change. Writing through to this record would shift the spacing of whatever
    // else inherits it.
    auto shared = std::make_unique<TextSpacing>();
    shared->value = 100000;
    inherited.SetLineSpacing(std::move(shared));
    DocTextParagraphProperties own;
    ApplyParagraphSetToLevel(own, &inherited, nullptr,
                             With(ZorFormatSet::Paragraph, {{ZorParaKey::Command, 33825}}), key);
    ASSERT_NE(own.GetLineSpacing().Get(), nullptr);
    // One step is 500: the inherited 100000 becomes 100500 in the level's own record.
    EXPECT_EQ(own.GetLineSpacing()->value, 100500);
    EXPECT_EQ(inherited.GetLineSpacing()->value, 100000);
    ApplyParagraphSetToLevel(own, &inherited, nullptr,
                             With(ZorFormatSet::Paragraph, {{ZorParaKey::Command, 33826}}), key);
    ApplyParagraphSetToLevel(own, &inherited, nullptr,
                             With(ZorFormatSet::Paragraph, {{ZorParaKey::Command, 33826}}), key);
    // Two steps down from the level's own 100500 pass 100000 and end at 99500.
    EXPECT_EQ(own.GetLineSpacing()->value, 99500);
    DocTextParagraphProperties none;
    ApplyParagraphSetToLevel(none, nullptr, nullptr,
                             With(ZorFormatSet::Paragraph, {{ZorParaKey::Command, 33825}}), key);
    // With neither an own nor an inherited spacing there is no value to step from, and no record
    // is made up.
    EXPECT_EQ(none.GetLineSpacing().Get(), nullptr);
}

TEST_F(TextFormatOpsTest, BulletsNumberedByTheCodeTableAndSymbolCodesReduced)
{
    // Code 0x41 gives scheme 4 and 0x51 gives scheme 27, while 0x01 and 0x77 both give 8. A start
    // of 0 is stored as 1, so numbering begins at one; starts of 2 and 3 are kept.
    struct Case
    {
        LONG code;
        LONG start;
        int scheme;
        int startStored;
    } cases[] = {{0x41, 3, 4, 3}, {0x01, 0, 8, 1}, {0x51, 2, 27, 2}, {0x77, 0, 8, 1}};
    for (const Case& c : cases) {
        CQelParameterSet set = FormatSet(ZorFormatSet::Paragraph);
        CQelParameterSet bullet;
        ASSERT_TRUE(ParamCreateSubSet(set, ZorParaKey::BulletRecord, 1, bullet));
        // Kind 32 makes a numbered bullet, so Code is read as a numbering code. With kind 16,
        // further down, the same item holds a character.
        ParamSetInt(bullet, ZorBulletKey::Kind, 32, PARAM_LONG);
        ParamSetInt(bullet, ZorBulletKey::Code, c.code, PARAM_LONG);
        ParamSetInt(bullet, ZorBulletKey::NumberStart, c.start, PARAM_LONG);
        DocTextParagraphProperties level;
        ApplyParagraphSetToLevel(level, nullptr, nullptr, set, key);
        ASSERT_NE(level.GetBullet().Get(), nullptr);
        EXPECT_EQ(level.GetBullet()->kind, TextBullet::kAutoNumber);
        ASSERT_NE(level.GetBullet()->numbering.Get(), nullptr);
        EXPECT_EQ(level.GetBullet()->numbering->scheme, c.scheme) << c.code;
        EXPECT_EQ(level.GetBullet()->numbering->start, c.startStored) << c.code;
    }

    // A character bullet in a symbol face named by its font number.
    CZorTextFontManager* fonts = TextFontManagerObject();
    ASSERT_NE(fonts, nullptr);
    // The faces are registered under this key and the same key goes to ApplyParagraphSetToLevel
    // below, so that the font number in the bullet record can be resolved to a face name.
    const FaceTableKey faces{{7, 7, 7, 7}};
    const WORD wingdings = fonts->GetFaceNameTable().AddEntry(FaceMap{{0, CQelStringW(u"Wingdings")}}, faces);
    const WORD plain = fonts->GetFaceNameTable().AddEntry(FaceMap{{0, CQelStringW(u"Arial")}}, faces);
    // In Wingdings 0xF0A7 loses its 0xF000 part and is stored as 0xA7, while 0x2022 lies outside
    // that range and stays. In Arial 0xF0A7 stays too, so the reduction depends on both the face
    // and the code.
    struct Symbol
    {
        WORD font;
        LONG code;
        WCHAR stored;
    } symbols[] = {{wingdings, 0xF0A7, 0x0A7}, {wingdings, 0x2022, 0x2022}, {plain, 0xF0A7, 0xF0A7}};
    for (const Symbol& s : symbols) {
        CQelParameterSet set = FormatSet(ZorFormatSet::Paragraph);
        CQelParameterSet bullet;
        ASSERT_TRUE(ParamCreateSubSet(set, ZorParaKey::BulletRecord, 1, bullet));
        ParamSetInt(bullet, ZorBulletKey::Kind, 16, PARAM_LONG);
        ParamSetInt(bullet, ZorBulletKey::Code, s.code, PARAM_LONG);
        ParamSetInt(bullet, ZorBulletKey::Face, s.font, PARAM_LONG);
        ParamSetInt(bullet, ZorBulletKey::Size, 75, PARAM_LONG);
        DocTextParagraphProperties level;
        ApplyParagraphSetToLevel(level, nullptr, nullptr, set, faces);
        ASSERT_NE(level.GetBullet().Get(), nullptr);
        EXPECT_EQ(level.GetBullet()->kind, TextBullet::kCharacter);
        ASSERT_FALSE(level.GetBullet()->character.IsEmpty());
        EXPECT_EQ(level.GetBullet()->character[0], s.stored) << s.code;
        ASSERT_NE(level.GetBulletSize().Get(), nullptr);
        // The bullet size of 75 is stored in thousandths, as 75000.
        EXPECT_EQ(level.GetBulletSize()->value, 75000);
    }

    // Kind 0 takes the bullet away.
    CQelParameterSet set = FormatSet(ZorFormatSet::Paragraph);
    CQelParameterSet bullet;
    ASSERT_TRUE(ParamCreateSubSet(set, ZorParaKey::BulletRecord, 1, bullet));
    ParamSetInt(bullet, ZorBulletKey::Kind, 0x8000, PARAM_LONG);
    DocTextParagraphProperties level;
    ApplyParagraphSetToLevel(level, nullptr, nullptr, set, key);
    // The level still holds a bullet record afterwards, one of kind kNone. It thus states that
    // there is no bullet, which a missing record would not do.
    EXPECT_EQ(level.GetBullet()->kind, TextBullet::kNone);
}

TEST_F(TextFormatOpsTest, FontCommandsSizeSpacingAndScriptOffsets)
{
    // Size steps from nothing known.
    DocTextParagraphProperties empty;
    ApplyFontSetToLevel(empty, nullptr, With(ZorFormatSet::Font, {{ZorFontKey::Command, 33811}}));
    // Command 33811 adds 100, one point. With no own or inherited size the step counts from zero,
    // hence 100.
    EXPECT_EQ(RunAttr(empty, DocRunKey::Sz), 100);
    // ... and from the inherited level's size.
    DocTextParagraphProperties inherited;
    SetRunSize(inherited, 2400, 0);
    DocTextParagraphProperties level;
    ApplyFontSetToLevel(level, &inherited, With(ZorFormatSet::Font, {{ZorFontKey::Command, 33810}}));
    // Command 33810 takes one point off the inherited 2400, and the resulting 2300 is stored in
    // the level's own run.
    EXPECT_EQ(RunAttr(level, DocRunKey::Sz), 2300);

    // The step depends on the font size: 300 at size 1800 but 800 at size 4400. Command 33821 adds
    // it to the present spacing, so 300 becomes 600, and 33822 subtracts it, which may leave a
    // negative spacing.
    struct Spacing
    {
        LONG size;
        LONG spacing;
        LONG command;
        LONG stored;
    } spacings[] = {
        {1800, 0, 33821, 300}, {1800, 0, 33822, -300}, {1800, 300, 33821, 600}, {4400, 0, 33821, 800}};
    for (const Spacing& s : spacings) {
        DocTextParagraphProperties own;
        SetRunSize(own, s.size, s.spacing);
        ApplyFontSetToLevel(own, nullptr, With(ZorFormatSet::Font, {{ZorFontKey::Command, s.command}}));
        EXPECT_EQ(RunAttr(own, DocRunKey::Spc), s.stored) << s.size << " " << s.spacing << " " << s.command;
    }
    // Without a known size the spacing steps change nothing.
    DocTextParagraphProperties unknown;
    ApplyFontSetToLevel(unknown, nullptr, With(ZorFormatSet::Font, {{ZorFontKey::Command, 33821}}));
    // The run properties exist even though no spacing was stored. HasItem is asked because a
    // spacing of zero would be a change too.
    EXPECT_FALSE(unknown.GetDefaultRunProperties()->GetAttributes()->HasItem(DocRunKey::Spc));

    // Switching on without an offset uses the defaults, 30000 for superscript and -24000 for
    // subscript. A given offset of 12 replaces the default and is stored as 12000. Switching off
    // stores 0 even when an offset comes along.
    struct Offset
    {
        DWORD item;
        LONG value;
        bool withOffset;
        LONG stored;
    } offsets[] = {{ZorFontKey::Superscript, 1, false, 30000},
                   {ZorFontKey::Subscript, 1, false, -24000},
                   {ZorFontKey::Superscript, 1, true, 12000},
                   {ZorFontKey::Superscript, 0, false, 0},
                   {ZorFontKey::Subscript, 0, true, 0}};
    for (const Offset& o : offsets) {
        CQelParameterSet set = With(ZorFormatSet::Font, {{o.item, o.value}});
        if (o.withOffset) ParamSetInt(set, ZorFontKey::BaselineOffset, 12, PARAM_LONG);
        DocTextParagraphProperties own;
        ApplyFontSetToLevel(own, nullptr, set);
        EXPECT_EQ(RunAttr(own, DocRunKey::Baseline), o.stored) << o.item << " " << o.value;
    }

    // Settings, faces and the shadow.
    CQelParameterSet set = With(ZorFormatSet::Font, {{ZorFontKey::Bold, 1},
                                                     {ZorFontKey::Italic, 1},
                                                     {ZorFontKey::Underline, 1},
                                                     {ZorFontKey::Strikeout, 1},
                                                     {ZorFontKey::Shadow, 1}});
    // The size arrives in points as a float, so it can't go through With. It is stored in
    // hundredths: 28.0 becomes 2800.
    ParamSetFloat(set, ZorFontKey::Size, 28.0f);
    ParamSetString(set, ZorFontKey::LatinFace, u"Gothic Test");
    ParamSetString(set, ZorFontKey::SymbolFace, u"Symbol Test");
    DocTextParagraphProperties own;
    ApplyFontSetToLevel(own, nullptr, set);
    EXPECT_EQ(RunAttr(own, DocRunKey::Sz), 2800);
    EXPECT_EQ(RunAttr(own, DocRunKey::B), 1);
    EXPECT_EQ(RunAttr(own, DocRunKey::I), 1);
    // Underline is a choice of style in the model, not a flag, so the 1 given is stored as 2.
    // Bold, italic and strikeout keep their 1.
    EXPECT_EQ(RunAttr(own, DocRunKey::U), 2);
    EXPECT_EQ(RunAttr(own, DocRunKey::Strike), 1);
    const DocTextRunProperties& run = *own.GetDefaultRunProperties();
    ASSERT_NE(run.GetFace(DocTextRunProperties::kLatin).Get(), nullptr);
    EXPECT_EQ(run.GetFace(DocTextRunProperties::kLatin)->typeface, CQelStringW(u"Gothic Test"));
    EXPECT_EQ(run.GetFace(DocTextRunProperties::kSymbol)->typeface, CQelStringW(u"Symbol Test"));
    // No East Asian face was in the set, so none is made; a face given for one script does not
    // spread to the others.
    EXPECT_EQ(run.GetFace(DocTextRunProperties::kEastAsian).Get(), nullptr);
    // The shadow is kept as an entry in the run's effect list, not as an attribute. Turning it off
    // below takes the entry out again.
    EXPECT_EQ(run.GetEffects().size(), 1u);
    ApplyFontSetToLevel(own, nullptr, With(ZorFormatSet::Font, {{ZorFontKey::Shadow, 0}}));
    EXPECT_TRUE(own.GetDefaultRunProperties()->GetEffects().empty());
}

TEST_F(TextFormatOpsTest, ListStylesGetTheirLevelsAndEveryLevelTakesTheSet)
{
    // Placeholder types 1, 8 and 15 get the nine levels of an outline; types 0 and 2 get one, and
    // so does -1.
    struct Case
    {
        int placeholderType;
        size_t levels;
    } cases[] = {{1, 9}, {0, 1}, {8, 9}, {15, 9}, {2, 1}, {-1, 1}};
    for (const Case& c : cases) {
        CZorDocTextListStyle style;
        EnsureListLevels(style, c.placeholderType);
        EXPECT_EQ(style.LevelCount(), c.levels) << c.placeholderType;
    }

    // A whole text format gives every level its fill and font; the styles
    // it inherits from stay as they were.
    CZorDocTextListStyle other;
    // The inherited style gets a level 1 without run properties, so a write that went to it by
    // mistake would show up as a run in the check further down.
    other.SetLevelProperties(1, std::make_unique<DocTextParagraphProperties>());
    CZorDocTextListStyle style;
    CQelParameterSet whole = FormatSet(ZorFormatSet::WholeText);
    CQelParameterSet font;
    // A whole text format wraps the font items in a subset that has the class of a plain font set.
    ASSERT_TRUE(ParamCreateSubSet(whole, ZorCombinedFormatKey::Font, ZorFormatSet::Font, font));
    ParamSetFloat(font, ZorFontKey::Size, 20.0f);
    // Type 1 gives the empty style its nine levels first; then the size of 20 points is stored as
    // 2000 in each of them.
    ApplyFormatToListStyle(style, {&other}, 1, whole, key);
    for (int level = 1; level <= 9; ++level)
        EXPECT_EQ(RunAttr(*style.GetLevelProperties(level), DocRunKey::Sz), 2000) << level;
    EXPECT_EQ(other.GetLevelProperties(1)->GetDefaultRunProperties().Get(), nullptr);

    // A set of another class changes nothing.
    CZorDocTextListStyle untouched;
    // The set's class is neither paragraph, font nor whole text, so its items are not applied even
    // though the key is a font key. The style still gets the one level that type 0 calls for.
    ApplyFormatToListStyle(untouched, {}, 0, With(12501, {{ZorFontKey::Bold, 1}}), key);
    ASSERT_EQ(untouched.LevelCount(), 1u);
    EXPECT_EQ(untouched.GetLevelProperties(1)->GetDefaultRunProperties().Get(), nullptr);
}

TEST_F(TextFormatOpsTest, AParagraphUsesTheLevelAfterItsOutlineLevelAndMovesWithIt)
{
    CZorTextString string;
    CZorTextDocument document(&string);
    ASSERT_EQ(document.ParagraphCount(), 1);
    // The level is changed in a local paragraph data value, which has to be set back on the
    // paragraph to take effect.
    CZorTextParaData data = document.ParagraphAt(0)->GetParaData();
    data.SetLevel(2);
    document.ParagraphAt(0)->SetParaData(data);
    CZorDocTextListStyle style;
    ApplyFormatToParagraph({}, With(ZorFormatSet::Font, {{ZorFontKey::Bold, 1}}), document, 0, style, key);
    // Outline levels count from 0 and style levels from 1, so a paragraph at outline level 2 is
    // formatted through style level 3.
    ASSERT_NE(style.GetLevelProperties(3), nullptr);
    EXPECT_EQ(RunAttr(*style.GetLevelProperties(3), DocRunKey::B), 1);
    ApplyFormatToParagraph({}, With(ZorFormatSet::Paragraph, {{ZorParaKey::Command, 33824}}), document, 0,
                           style, key);
    // The level command changes the paragraph in the document, from 2 to 3, so a later set for it
    // goes to style level 4.
    EXPECT_EQ(document.ParagraphAt(0)->GetLevel(), 3);
    // A paragraph index outside the text changes nothing.
    ApplyFormatToParagraph({}, With(ZorFormatSet::Font, {{ZorFontKey::Bold, 1}}), document, 5, style, key);
}

TEST_F(TextFormatOpsTest, MasterStylesOfSlideMastersOnlyAndFacesReplacedWhereTheNewFaceFits)
{
    auto document = CreateDocument();
    document->SetPresentation(std::make_unique<PresentationModel>());
    auto theme = SharePtr<Qel::Shape::Theme>::Adopt(Qel::Shape::Theme::CreateDefault(true));
    auto master = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>(theme));
    document->GetPresentation()->AddMaster(master);
    auto layout = SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(master.Get()));
    master->AddLayout(layout);
    auto styles = std::make_unique<MasterTextStyles>();
    // Only the title style is filled in. The call with index 2 below therefore finds no style made
    // here to change and has to cope with that.
    styles->title = SharePtr<IZorTextStyles>::Adopt(std::make_unique<CZorTextListStyles>());
    master->SetTextStyles(std::move(styles));
    auto* title = dynamic_cast<CZorTextListStyles*>(master->GetTextStyle(kTextStyleTitle));
    ASSERT_NE(title, nullptr);
    const size_t levelsBefore = title->GetStyle().LevelCount();

    // The page is a layout, so the call must not reach through to the title style of the layout's
    // master.
    ApplyFormatToMasterStyle(0, layout.Get(), With(ZorFormatSet::Font, {{ZorFontKey::Bold, 1}}));
    EXPECT_EQ(title->GetStyle().LevelCount(), levelsBefore);
    ApplyFormatToMasterStyle(2, master.Get(), With(ZorFormatSet::Font, {{ZorFontKey::Bold, 1}}));
    ApplyFormatToMasterStyle(0, master.Get(), With(ZorFormatSet::Font, {{ZorFontKey::Bold, 1}}));
    ASSERT_GE(title->GetStyle().LevelCount(), 1u);
    // The loop begins at 0 and skips levels that aren't there, so it checks whichever levels exist
    // without relying on their number.
    for (int level = 0; level < CZorDocTextListStyle::kLevels; ++level) {
        if (const DocTextParagraphProperties* props = title->GetStyle().GetLevelProperties(level)) {
            EXPECT_EQ(RunAttr(*props, DocRunKey::B), 1) << level;
        }
    }

    // The title's Latin face "Arial": a face the font system does not know
    // supports no script and replaces nothing; an installed Latin face does.
    CQelParameterSet faces = FormatSet(ZorFormatSet::Font);
    ParamSetString(faces, ZorFontKey::LatinFace, u"Arial");
    ApplyFormatToMasterStyle(0, master.Get(), faces);
    // Looks the face up again on each call, from level 1 or else level 0, because a replacement
    // may put a new face record into the run. The found level needs a run with a Latin face, which
    // the set applied just above provides.
    auto latinFace = [&]() {
        const DocTextParagraphProperties* props = title->GetStyle().GetLevelProperties(1);
        if (!props) props = title->GetStyle().GetLevelProperties(0);
        return props ? props->GetDefaultRunProperties()->GetFace(DocTextRunProperties::kLatin)->typeface
                     : CQelStringW();
    };
    // The replacements below look for this name, so without it the checks that nothing changed
    // would prove nothing.
    ASSERT_EQ(latinFace(), CQelStringW(u"Arial"));
    // The new face comes first and the one to be replaced second.
    ReplaceFaceInMaster(master.Get(), CQelStringW(u"No Such Face Here"), CQelStringW(u"Arial"));
    EXPECT_EQ(latinFace(), CQelStringW(u"Arial"));
    ReplaceFaceInMaster(layout.Get(), CQelStringW(u"DejaVu Sans"), CQelStringW(u"Arial"));
    EXPECT_EQ(latinFace(), CQelStringW(u"Arial"));
    CZorTextFontManager* fonts = TextFontManagerObject();
    // The last check needs a font that the machine may lack. It comes last so that a skip still
    // leaves the earlier checks done.
    if (!fonts || (fonts->GetFaceFlags(u"DejaVu Sans") & (0x43 | 0x3DC00)) == 0)
        GTEST_SKIP() << "DejaVu Sans is not installed with Latin support";
    ReplaceFaceInMaster(master.Get(), CQelStringW(u"DejaVu Sans"), CQelStringW(u"Arial"));
    EXPECT_EQ(latinFace(), CQelStringW(u"DejaVu Sans"));
}

// A document of one master, with a body style of its own, and one layout.
struct MasterDeck
{
    // The members are initialised before this body runs, so it only links them: presentation into
    // document, master into presentation, layout into master. The body style has to be in place
    // before Body() is called.
    MasterDeck()
    {
        document->SetPresentation(std::make_unique<PresentationModel>());
        document->GetPresentation()->AddMaster(master);
        master->AddLayout(layout);
        auto styles = std::make_unique<MasterTextStyles>();
        styles->body = SharePtr<IZorTextStyles>::Adopt(std::make_unique<CZorTextListStyles>());
        master->SetTextStyles(std::move(styles));
    }
    // The result of the cast is used without a check, which holds as long as the master's body
    // style is the CZorTextListStyles set in the constructor.
    CZorDocTextListStyle& Body()
    {
        return dynamic_cast<CZorTextListStyles*>(master->GetTextStyle(kTextStyleBody))->GetStyle();
    }

    CZorDocumentPtr document = CreateDocument();
    SharePtr<CZorSlideMaster> master = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>(
        SharePtr<Qel::Shape::Theme>::Adopt(Qel::Shape::Theme::CreateDefault(true))));
    // Has to be declared after master, because members are initialised in order of declaration and
    // the layout is built on the master's pointer.
    SharePtr<CZorSlideLayout> layout =
        SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(master.Get()));
};

TEST_F(TextFormatOpsTest, FormatCommandsOnAMastersPlaceholderChangeItsStyleForTheSelectedParagraphs)
{
    MasterDeck deck;
    const SharePtr<CZorSlideMaster>& master = deck.master;
    const SharePtr<CZorSlideLayout>& layout = deck.layout;
    CZorDocTextListStyle& body = deck.Body();

    const Qel::Shape::OptRectF frame{1, 0, 0, 1000000, 1000000};
    CZorPlaceholder* placeholder = DocTest::Add(*master, DocTest::Placeholder(1, 1, &frame));
    ASSERT_NE(placeholder, nullptr);
    CZorTextFontManager* fonts = TextFontManagerObject();
    std::unique_ptr<CZorTextObject> made = CZorTextObject::Create(
        fonts ? &fonts->GetFaceNameTable() : nullptr, nullptr, nullptr, kPageSlideMaster, FaceTableKey());
    CZorTextInsertChanger insert{CQelStringW(u"First")};
    insert.ApplyAtOffset(made.get(), 0);
    // The pointer is taken before ownership moves to the placeholder. The editor must work on the
    // very text the placeholder holds, since that is how the master's shape is found.
    CZorTextObject* text = made.get();
    placeholder->SetContents(std::move(made));
    CZorTextEditor editor;
    editor.SetTextObject(text);
    editor.Selection().SetStart(ZorSelectionKind::Text, TextPosition(0, 0));
    // The selection covers just three characters of "First", yet the format goes to the style
    // level of the whole paragraph.
    editor.Selection().SetEnd(ZorSelectionKind::Text, TextPosition(0, 3));

    // The master's body placeholder changes the master's body style: its
    // levels are made, and the selected paragraph's (outline level 0) level 1
    // takes the set.
    ApplyFormatOnMasterText(master.Get(), editor, With(ZorFormatSet::Font, {{ZorFontKey::Bold, 1}}));
    ASSERT_EQ(body.LevelCount(), 9u);
    EXPECT_EQ(RunAttr(*body.GetLevelProperties(1), DocRunKey::B), 1);
    // Level 2 exists but has no run properties, which shows that the set reached the selected
    // paragraph's level and not its neighbour.
    EXPECT_EQ(body.GetLevelProperties(2)->GetDefaultRunProperties().Get(), nullptr);
    // A level command moves the paragraph and formats its new level.
    ApplyFormatOnMasterText(master.Get(), editor,
                            With(ZorFormatSet::Paragraph, {{ZorParaKey::Command, 33824}}));
    EXPECT_EQ(text->GetDocument()->ParagraphAt(0)->GetLevel(), 1);

    // Other pages, and texts the page does not hold, change nothing.
    ApplyFormatOnMasterText(layout.Get(), editor, With(ZorFormatSet::Font, {{ZorFontKey::Italic, 1}}));
    // This editor's text was not given to any shape of the master, so there is no placeholder
    // whose style could be changed.
    CZorTextEditor stranger;
    std::unique_ptr<CZorTextObject> loose =
        CZorTextObject::Create(nullptr, nullptr, nullptr, 3, FaceTableKey());
    stranger.SetTextObject(loose.get());
    ApplyFormatOnMasterText(master.Get(), stranger, With(ZorFormatSet::Font, {{ZorFontKey::Italic, 1}}));
    for (int level = 1; level <= 9; ++level) {
        const DocTextRunProperties* run = body.GetLevelProperties(level)->GetDefaultRunProperties().Get();
        // Asks for the item and not its value, so an italic stored as 0 would count as a change
        // too.
        EXPECT_TRUE(!run || !run->GetAttributes()->HasItem(DocRunKey::I)) << level;
    }

    // A shape of the master that is no placeholder: its selected characters
    // take the set themselves, the master's styles stay as they were.
    SharePtr<Qel::Shape::Form> box = DocTest::ZorRect(frame, DocTest::Solid(1, 2, 3));
    DocTest::Add(*master, box);
    std::unique_ptr<CZorTextObject> own = CZorTextObject::Create(
        fonts ? &fonts->GetFaceNameTable() : nullptr, nullptr, nullptr, kPageSlideMaster, FaceTableKey());
    CZorTextInsertChanger words{CQelStringW(u"Loose")};
    words.ApplyAtOffset(own.get(), 0);
    // As with the placeholder, the pointer is kept before the text moves into the box, for the
    // editor and for the character checks at the end.
    CZorTextObject* boxText = own.get();
    dynamic_cast<Qel::Shape::ContentsSite*>(box.Get())->SetContents(std::move(own));
    CZorTextEditor boxEditor;
    boxEditor.SetTextObject(boxText);
    boxEditor.SetCaretPosition(TextPosition(0, 2), boxEditor.CaretHolder(), true);
    boxEditor.Selection().SetStart(ZorSelectionKind::Text, TextPosition(0, 0));
    boxEditor.Selection().SetEnd(ZorSelectionKind::Text, TextPosition(0, 2));
    ApplyFormatOnMasterText(master.Get(), boxEditor, With(ZorFormatSet::Font, {{ZorFontKey::Italic, 1}}));
    // The selection from 0 to 2 excludes its end: the first two characters of "Loose" turn italic,
    // and those at 2 and 3 do not.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(boxText->GetString()->At(i).GetRunFormat().GetFont().IsItalic(), i < 2) << i;
    EXPECT_FALSE(RunAttr(*body.GetLevelProperties(1), DocRunKey::I) == 1);
}

// Writes down the update codes in the order they come and repaints nothing, so a test can compare
// the whole sequence for a view of a given kind.
class EditAreaView final : public IZorView
{
public:
    explicit EditAreaView(int kind) : m_kind(kind) {}
    int GetViewKind() override { return m_kind; }
    void Update(int code, const Qel::Shape::OptRectF*) override { codes.push_back(code); }
    std::vector<int> codes;

private:
    int m_kind;
};

// Reports whatever bounds the test has put in it as the selection's bounds. Changing them between
// the start and the end of an edit plays the part of a shape that was moved or resized.
class EditAreaSite final : public EditingTest::SiteBase<EditAreaView>
{
public:
    IZorShapeScan* GetSelection() override { return nullptr; }
    void GetSelectionBounds(Qel::Shape::OptRectF& out) override { out = bounds; }
    void SiteCommand(int, int) override {}
    void StepForward() override {}
    Qel::Shape::OptRectF bounds;
};

TEST_F(TextFormatOpsTest, AnEditRepaintsTheBoundsBeforeAndAfterInTheEditingViews)
{
    auto document = CreateDocument();
    document->SetPresentation(std::make_unique<PresentationModel>());
    EditingTest::MarkerPtr marker(CZorMarker::Create(document.get()));
    EditAreaSite site;
    for (int kind : {1, 2, 3, 6, 7, 9})
        site.views.push_back(std::make_unique<EditAreaView>(kind));
    marker->SetSite(&site);
    // Has to be set before the edit area is created, since the bounds before the edit are taken at
    // that moment.
    site.bounds = {1, 10, 10, 20, 20};
    std::unique_ptr<ShapeEditArea> edit = CreateShapeEditArea(0, marker.get());
    site.bounds = {1, 100, 100, 10, 10};
    EndShapeEdit(*edit);
    // The union of both rectangles, given as position and size. The first spans 10 to 30 and the
    // second 100 to 110 in both directions, so the union starts at 10 and is 100 wide and high.
    const Qel::Shape::OptRectF both{1, 10, 10, 100, 100};
    EXPECT_EQ(edit->area, both);
    for (const auto& view : site.views) {
        const int kind = view->GetViewKind();
        // Of the kinds made above, 1, 3 and 6 count as editing views and get the two updates, code
        // 6 and then code 0. Kinds 2, 7 and 9 must get none.
        const bool editing = kind == 1 || (kind >= 3 && kind <= 6);
        const std::vector<int> expected = editing ? std::vector<int>{6, 0} : std::vector<int>{};
        EXPECT_EQ(view->codes, expected) << kind;
    }
    ShapeEditArea none;
    // Without a marker there are no bounds to read. Beginning and ending the edit must both accept
    // that and leave the area invalid.
    BeginShapeEdit(none, nullptr, 0);
    EndShapeEdit(none);
    EXPECT_FALSE(none.area.valid);
}

} // namespace

namespace {

// A layout's placeholder without values of its own steps from the master's
// text style it shows: growing its font starts from the master's size.
TEST_F(TextFormatOpsTest, ALayoutPlaceholdersStepStartsFromTheMastersStyle)
{
    MasterDeck deck;
    const SharePtr<CZorSlideLayout>& layout = deck.layout;
    CZorDocTextListStyle& body = deck.Body();
    // The body style starts without levels, and the next line dereferences level 1, so the levels
    // have to be made first.
    EnsureListLevels(body, 1);
    SetRunSize(*body.GetLevelProperties(1), 2800, 0);

    const Qel::Shape::OptRectF frame{1, 0, 0, 1000000, 1000000};
    CZorPlaceholder* placeholder = DocTest::Add(*layout, DocTest::Placeholder(1, 1, &frame));
    ASSERT_NE(placeholder, nullptr);
    // The placeholder gets an empty text body with no size of its own, which forces the step to
    // look to the master for its start.
    placeholder->SetTextBody(std::make_unique<DocTextBody>(), nullptr, true);
    ApplyFormatToPlaceholderStyle(placeholder, With(ZorFormatSet::Font, {{ZorFontKey::Command, 33811}}));
    DocTextBody* textBody = placeholder->GetTextBody(false);
    ASSERT_NE(textBody, nullptr);
    auto* own = dynamic_cast<CZorTextListStyles*>(textBody->GetListStyle());
    ASSERT_NE(own, nullptr);
    // One step of 100 on the master's 2800 gives 2900, stored in the placeholder's own list style.
    // Had the master's style been missed, the step would have counted from zero and left 100.
    EXPECT_EQ(RunAttr(*own->GetStyle().GetLevelProperties(1), DocRunKey::Sz), 2900);
}

} // namespace
