/*
 * Checks the rules for moving a placeholder's content onto another one: which types may stand in
 * for each other, how a picture is fitted or cropped, and what a transfer mode keeps. The geometry
 * and type rules are tested with plain values. The transfer tests build a small deck, give a
 * target placeholder a text, call TransferPlaceholderContent and read the target back. Text is
 * read in two places, the stored body and the live text that is drawn, because a body can be set
 * without the live text following. Rebuilding live text relies on conversions that a fixture
 * registers around its test.
 */
#include "document/model/doctextbody.h"
#include "document/model/textservices.h"
#include "document/operations/pageoperations.h"
#include "document/operations/pagequeries.h"
#include "document/operations/placeholdertransfer.h"
#include "document/shapes/hyperlinkinfo.h"
#include "shape/form/graphicframe.h"
#include "shape/table/table.h"
#include "tests/document/documenttesthelpers.h"
#include "text/model/docbodyprops.h"
#include "text/model/doctextconvert.h"
#include "text/model/doctextprops.h"
#include "text/model/doctextruns.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

#include <gtest/gtest.h>

using namespace DocTest;
using Qel::Shape::OptRectF;
using Qel::Shape::SizeF;
using Qel::Shape::Transformation;

TEST(PlaceholderTransfer, TypeCompatibility)
{
    struct Case
    {
        int32_t wanted, candidate;
        bool objectFlag, compatible;
    } cases[] = {
        {kPhTitle, kPhTitle, false, false},        {kPhTitle, kPhCenteredTitle, false, true},
        {kPhCenteredTitle, kPhTitle, false, true}, {kPhBody, kPhSubTitle, false, true},
        {kPhBody, kPhObject, false, false},        {kPhBody, kPhObject, true, true},
        {kPhSubTitle, kPhBody, false, true},       {kPhObject, kPhPicture, false, true},
        {kPhObject, kPhTitle, false, false},       {kPhChart, kPhObject, false, true},
        {kPhChart, kPhObject, true, false},        {kPhPicture, kPhMedia, true, true},
        {kPhDate, kPhDate, false, false},          {kPhSlideImage, kPhBody, false, false},
    };
    // One assertion serves the whole table, so the streamed values are what identifies a failing
    // row.
    for (const Case& c : cases)
        EXPECT_EQ(IsPlaceholderTypeCompatible(c.wanted, c.candidate, c.objectFlag), c.compatible)
            << c.wanted << " " << c.candidate << " " << c.objectFlag;
}

TEST(PlaceholderTransfer, FittingAndCoveringPictures)
{
    // The frame is 800 by 400 with its origin at 0, so an offset in the results is half the space
    // left over. For the first picture that is (800 - 200) / 2 = 300 and (400 - 100) / 2 = 150.
    const Transformation frame(0, OptRectF{1, 0, 0, 800, 400}, Qel::Util::Degree(0));
    // Smaller pictures keep their size, centred; larger ones touch two sides.
    EXPECT_EQ(FitSizeInFrame(SizeF{200, 100}, frame).frame, (OptRectF{1, 300, 150, 200, 100}));
    // The width decides: 800 / 1600 halves the picture to 800 by 200, and the 200 left over in
    // height puts its top at 100.
    EXPECT_EQ(FitSizeInFrame(SizeF{1600, 400}, frame).frame, (OptRectF{1, 0, 100, 800, 200}));
    // The height decides: 400 / 800 halves the picture to 200 by 400, and the 600 left over in
    // width puts its left edge at 300.
    EXPECT_EQ(FitSizeInFrame(SizeF{400, 800}, frame).frame, (OptRectF{1, 300, 0, 200, 400}));
    // A mirrored frame has a negative width that starts from its right edge at 800. The fitted
    // picture has to keep that sign, or the mirroring would be lost.
    const Transformation flipped(0, OptRectF{1, 800, 0, -800, 400}, Qel::Util::Degree(0));
    EXPECT_LT(FitSizeInFrame(SizeF{200, 100}, flipped).frame.width, 0);

    // A frame wider than the picture: as wide as the frame, taller, cropped
    // top and bottom alike.
    const SizeF cover = CoverSize(400, 300, 800, 400);
    // Covering takes the larger ratio, 800 / 400 = 2 rather than 400 / 300 = 1.33, so that no part
    // of the frame stays bare. The height becomes 2 * 300 = 600.
    EXPECT_FLOAT_EQ(cover.width, 800);
    EXPECT_FLOAT_EQ(cover.height, 600);
    // Centred on the frame's middle, the picture runs from -100 to 500 vertically and hangs 100
    // over the frame at both ends.
    const Transformation placed(0, OptRectF::FromCenter(cover.width, cover.height, {400, 200}),
                                Qel::Util::Degree(0));
    const Qel::Shape::Render::OffsetRect crop = CropFractions(frame, placed);
    EXPECT_FLOAT_EQ(crop.left, 0);
    EXPECT_FLOAT_EQ(crop.right, 0);
    // The fraction is of the placed picture's height, not the frame's: 100 / 600 = 1 / 6.
    EXPECT_FLOAT_EQ(crop.top, 1.0f / 6);
    EXPECT_FLOAT_EQ(crop.bottom, 1.0f / 6);
}

TEST(PlaceholderTransfer, MakeupShownFootersAndAttributes)
{
    Deck deck;
    const OptRectF frame{1, 0, 0, kInch, kInch};
    SharePtr<CZorSlideLayout> other = deck.NewLayout();
    // Both layouts start with the same placeholders, so a later difference can come only from what
    // is added to the second one.
    for (CZorSlideLayout* layout : {deck.layout.Get(), other.Get()}) {
        Add(*layout, Placeholder(kPhTitle, 0, &frame));
        Add(*layout, Placeholder(kPhBody, 1, &frame));
        Add(*layout, Placeholder(kPhBody, 2, &frame));
    }
    Add(*other, Placeholder(kPhFooter, 3, &frame)); // footers do not count
    EXPECT_TRUE(SamePlaceholderMakeup(*deck.layout, *other));
    Add(*other, Placeholder(kPhPicture, 4, &frame));
    EXPECT_FALSE(SamePlaceholderMakeup(*deck.layout, *other));

    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    CZorPlaceholder* footer = Add(*slide, Placeholder(kPhFooter, 3, &frame));
    EXPECT_FALSE(IsHeaderFooterPlaceholderShown(*slide, *footer)); // no settings
    auto settings = std::make_unique<HeaderFooterSettings>();
    // The footer switch keeps its default, which must read as off. Having settings is not enough
    // to show a placeholder; the switch for its own type decides.
    settings->slideNumber = 1;
    slide->SetHeaderFooter(std::move(settings));
    EXPECT_FALSE(IsHeaderFooterPlaceholderShown(*slide, *footer)); // footer switch off
    CZorPlaceholder* number = Add(*slide, Placeholder(kPhSlideNumber, 5, &frame));
    EXPECT_TRUE(IsHeaderFooterPlaceholderShown(*slide, *number));

    // The target starts as a body with index 9, so type and index must both come from the source
    // for the checks to pass.
    CZorPlaceholder* target = Add(*slide, Placeholder(kPhBody, 9, &frame));
    CZorPlaceholder* source = FindPlaceholderOfExactType(*deck.layout, kPhTitle);
    TransferPlaceholderContent(target, source, kTransferAttributesOnly);
    EXPECT_EQ(target->GetType(), kPhTitle);
    EXPECT_EQ(target->GetIndex(), 0u);
    TransferPlaceholderContent(nullptr, source, kTransferFromSource); // nothing happens
}

namespace {

// A body of one paragraph (level 2, centred) holding a bold run, a line
// break and a field with formatting of its own.
std::unique_ptr<DocTextBody> FormattedBody()
{
    auto properties = std::make_unique<CZorDocTextBodyProperties>();
    // A direct setting on the body itself, so that a later comparison with fresh body properties
    // covers a reset at this level too.
    properties->SetAnchor(1);
    auto paragraph = std::make_unique<DocTextParagraph>();
    auto paragraphProperties = std::make_unique<DocTextParagraphProperties>();
    // Level and alignment sit in the same attribute set but fare differently when the target is
    // kept: the level survives and the alignment goes.
    ParamSetInt(paragraphProperties->GetAttributes(), DocParaKey::Lvl, 2, PARAM_UINT16);
    ParamSetInt(paragraphProperties->GetAttributes(), DocParaKey::Algn, 1, PARAM_UINT16);
    paragraph->SetProperties(std::move(paragraphProperties));
    auto bold = std::make_unique<DocTextRunProperties>();
    ParamSetInt(bold->GetAttributes(), DocRunKey::B, 1, PARAM_UINT8);
    auto run = std::make_unique<CZorDocRegularTextRun>(CQelStringW(u"Point"));
    // The run gets a clone because its setter takes ownership, while bold is still needed for the
    // field below.
    run->SetRunProperties(bold->Clone());
    paragraph->AppendRun(std::move(run));
    paragraph->AppendRun(std::make_unique<CZorDocTextLineBreak>());
    auto field = std::make_unique<CZorDocTextField>();
    field->SetText(CQelStringW(u"7"));
    field->SetRunProperties(bold.get());
    // The field carries paragraph properties apart from those of its paragraph, so dropping direct
    // formatting has to reach them as well.
    DocTextParagraphProperties centred;
    ParamSetInt(centred.GetAttributes(), DocParaKey::Algn, 1, PARAM_UINT16);
    field->SetParagraphProperties(&centred);
    paragraph->AppendRun(std::move(field));
    return std::make_unique<DocTextBody>(std::move(properties),
                                         SharePtr<DocTextParagraph>::Adopt(std::move(paragraph)));
}

bool HasItem(const CQelParameterSet& set, DWORD key)
{
    // A set that was not allocated counts as lacking the key, so a check for absence passes
    // whether the whole set or just the item is gone.
    return set.Get() && set->HasItem(key);
}

} // namespace

TEST(PlaceholderTransfer, KeepingTheTargetTakesTheLookAndDropsDirectFormatting)
{
    Deck deck;
    const OptRectF frame{1, 0, 0, kInch, kInch};
    // This placeholder has no frame but a fill of its own. The fill differs from the target's,
    // which shows whose look won.
    CZorPlaceholder* layoutBody = Add(*deck.layout, Placeholder(kPhBody, 1, nullptr, Solid(0, 0, 200)));
    for (int mode : {kTransferFromSource, kTransferKeepTarget}) {
        // A new slide and target for each mode, so the first transfer cannot influence the second.
        SharePtr<CZorSlidePage> slide = deck.AddSlide();
        CZorPlaceholder* target = Add(*slide, Placeholder(kPhBody, 1, &frame, Solid(200, 0, 0)));
        target->SetTextBody(FormattedBody(), nullptr, false);
        TransferPlaceholderContent(target, layoutBody, mode);

        // Read after the transfer, so that the checks see the look it left behind.
        const Qel::Shape::ShapeRecord& record = LibraryShapeOf(target)->GetRecord();
        const DocTextBody* body = target->GetTextBody(false);
        ASSERT_NE(body, nullptr);
        // The casts and indexes below rely on the order FormattedBody uses: run at 0, line break
        // at 1, field at 2. The size assertions end the test before a missing item could be
        // indexed.
        ASSERT_EQ(body->GetParagraphs().size(), 1u);
        const DocTextParagraph& paragraph = *body->GetParagraphs()[0];
        ASSERT_EQ(paragraph.GetRuns().size(), 3u);
        const auto& run = static_cast<const CZorDocRegularTextRun&>(*paragraph.GetRuns()[0]);
        const auto& field = static_cast<const CZorDocTextField&>(*paragraph.GetRuns()[2]);
        EXPECT_EQ(run.GetText(), CQelStringW(u"Point")); // the text stays
        EXPECT_EQ(field.GetText(), CQelStringW(u"7"));
        // Checked ahead of the branch because the list level has to survive in both modes.
        EXPECT_EQ(ParamGetInt(paragraph.GetProperties()->GetAttributes(), DocParaKey::Lvl), 2);
        if (mode == kTransferFromSource) {
            // The own look and formatting are left alone.
            EXPECT_TRUE(record.shapeProperties.fill->Equals(*Solid(200, 0, 0)));
            EXPECT_TRUE(HasItem(run.GetRunProperties()->GetAttributes(), DocRunKey::B));
            continue;
        }
        // The layout placeholder's own look replaces the target's: its fill,
        // and no geometry of its own (the frame's rectangle is inherited).
        EXPECT_TRUE(record.shapeProperties.fill->Equals(*Solid(0, 0, 200)));
        EXPECT_EQ(record.shapeProperties.geometry.pathList.Get(), nullptr);
        // Direct formatting is gone; the paragraph keeps its list level.
        EXPECT_TRUE(body->GetBodyProperties()->Equals(*NewTextBodyProperties()));
        EXPECT_FALSE(HasItem(paragraph.GetProperties()->GetAttributes(), DocParaKey::Algn));
        EXPECT_FALSE(HasItem(run.GetRunProperties()->GetAttributes(), DocRunKey::B));
        EXPECT_FALSE(HasItem(field.GetRunProperties()->GetAttributes(), DocRunKey::B));
        EXPECT_FALSE(HasItem(field.GetParagraphProperties()->GetAttributes(), DocParaKey::Algn));
    }
}

namespace {

// The conversions between document-side bodies and the text model, for the
// texts a body rebuilds.
class PlaceholderTransferText : public ::testing::Test
{
protected:
    // Setting a body with rebuilding turned on needs these conversions. TearDown also runs after a
    // failed ASSERT, so the registration does not leak into later tests.
    void SetUp() override { RegisterDocTextConversions(); }
    void TearDown() override { UnregisterDocTextConversions(); }
};

// Gives false for a shape without live text as well, so a false result means "not bold" only once
// the text is known to be there.
bool FirstCharacterBold(IZorShape& shape)
{
    SharePtr<Qel::Shape::Contents> contents;
    shape.GetContents(contents);
    const auto* text = dynamic_cast<const CZorTextObject*>(contents.Get());
    return text && text->GetString() && text->GetString()->At(0).GetRunFormat().GetFont().IsBold();
}

std::u16string LiveText(IZorShape& shape)
{
    SharePtr<Qel::Shape::Contents> contents;
    shape.GetContents(contents);
    const auto* text = dynamic_cast<const CZorTextObject*>(contents.Get());
    return text ? std::u16string(text->GetPlainText().GetString()) : std::u16string();
}

} // namespace

// A body set to be rebuilt makes the live text anew: what is drawn is what
// the body holds. Keeping the target drops its direct formatting from the
// drawn text too, and the text stays.
TEST_F(PlaceholderTransferText, TheLiveTextFollowsABodySetToBeRebuilt)
{
    Deck deck;
    const OptRectF frame{1, 0, 0, kInch, kInch};
    CZorPlaceholder* layoutBody = Add(*deck.layout, Placeholder(kPhBody, 1));
    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    CZorPlaceholder* target = Add(*slide, Placeholder(kPhBody, 1, &frame));
    // Live text has to exist before the body is set; otherwise the next check could not tell an
    // unchanged text from a missing one.
    ASSERT_NE(CreatePageText(*target, *slide), nullptr);
    target->SetTextBody(FormattedBody(), nullptr, false);
    const std::u16string shown = LiveText(*target);
    EXPECT_EQ(shown.find(u"Point"), std::u16string::npos); // without rebuilding the text stays as it was
    // The same body again, now with the rebuild flag on: that flag alone makes the difference
    // between the two calls.
    target->SetTextBody(FormattedBody(), nullptr, true);
    // The run, the line break and the field (a date field shows today's date).
    EXPECT_EQ(LiveText(*target).rfind(u"Point\v", 0), 0u);
    EXPECT_TRUE(FirstCharacterBold(*target));

    TransferPlaceholderContent(target, layoutBody, kTransferKeepTarget);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the line break appears as \v. The text is checked before the bold flag, which would also be
    // false if the text had vanished.
    EXPECT_EQ(LiveText(*target).rfind(u"Point\v", 0), 0u);
    EXPECT_FALSE(FirstCharacterBold(*target));
}

// A graphic frame holding a table has no text body and takes neither a body
// nor a click hyperlink.
TEST(PlaceholderTransfer, ATableTakesNoTextBodyOrHyperlink)
{
    // The table goes into a graphic frame and the frame into a shape, with ownership handed on at
    // each step. The calls below therefore reach the table through two wrappers.
    auto table = Qel::Shape::Table::Table::CreateSizedTable(
        1, 1, Transformation(0, OptRectF{1, 0, 0, kInch, kInch}, Qel::Util::Degree(0)), {}, {}, false, true);
    std::unique_ptr<Qel::Shape::GraphicFrame> frame = Qel::Shape::GraphicFrame::CreateGraphicFrame(
        SharePtr<Qel::Shape::Form>::Adopt(std::unique_ptr<Qel::Shape::Form>(std::move(table))));
    ASSERT_NE(frame, nullptr);
    std::unique_ptr<CZorShape> shape =
        NewZorShape(SharePtr<Qel::Shape::Form>::Adopt(std::unique_ptr<Qel::Shape::Form>(std::move(frame))));
    shape->SetTextBody(FormattedBody(), nullptr, true);
    // The body is refused even though rebuilding was asked for, and both values of the flag give
    // null.
    EXPECT_EQ(shape->GetTextBody(false), nullptr);
    EXPECT_EQ(shape->GetTextBody(true), nullptr);
    shape->SetHyperlink(std::make_unique<HyperlinkInfo>());
    EXPECT_EQ(shape->GetHyperlink(), nullptr);
}
