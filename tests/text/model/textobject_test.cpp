/*
 * Exercises the text object as a whole: its content, saving and loading, appending, fields,
 * drawing, frames and its life inside a shape. SetText builds the content through the string and
 * the document, which have to be kept in step. Drawing and layout go through engine services
 * registered globally; the tests that need them register RecordingServices for their own scope,
 * and its painters write what they are told back into it. Layout there is a fixed extent, so the
 * results in pixels and units can be computed by hand.
 */
#include "text/model/textobject.h"

#include "shape/form/shape.h"
#include "shape/style/brush.h"
#include "shape/style/shapesurface.h"
#include "shape/style/transformation.h"
#include "tests/text/model/fakehost.h"
#include "tests/text/nullpainter.h"
#include "tests/text/textenv.h"
#include "text/model/texthost.h"
#include "text/model/textmetastring.h"
#include "text/model/textservices.h"
#include "text/paint/textpainter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Qel::Shape::OptRectF;

// Code of the end character, which even an empty text keeps: its string has length 1, not 0.
constexpr char16_t TextObjectM = 0xFFFF;

// Text with paragraphs separated by '|'.
void SetText(CZorTextObject& text, const std::u16string& units)
{
    text.Clear();
    int paragraph = 0;
    for (char16_t c : units) {
        // New characters go in front of the end character, which must stay last. For "ab|c" the
        // positions are 0 and 1 for the letters, 2 for the split and 3 for the 'c'.
        const int at = text.GetString()->Length() - 1;
        if (c == u'|') {
            // The split puts a paragraph mark into the string and needs no AdjustLength here. The
            // counter moves on afterwards, so that later characters lengthen the new paragraph.
            text.GetDocument()->SplitParagraph(paragraph++, at, nullptr, false);
        } else {
            text.GetString()->InsertText(at, &c, 1, CZorTextFont(), CZorTextBrush(), 0);
            text.GetDocument()->AdjustLength(paragraph, 1);
        }
    }
}

std::unique_ptr<CZorTextObject> NewText(Qel::Shape::ContentsSite* host = nullptr)
{
    return CZorTextObject::Create(nullptr, host, nullptr, 0, FaceTableKey());
}

TEST(TextObject, EmptyTextAndPlainText)
{
    const auto text = NewText();
    EXPECT_TRUE(text->IsEmpty());
    EXPECT_TRUE(text->GetPlainText().IsEmpty());
    SetText(*text, u"ab|c");
    EXPECT_FALSE(text->IsEmpty());
    EXPECT_EQ(std::u16string(text->GetPlainText().GetString()), u"ab\nc");
    text->Clear();
    EXPECT_TRUE(text->IsEmpty());
    EXPECT_EQ(text->GetDocument()->ParagraphCount(), 1);
}

TEST(TextObject, DisplayModes)
{
    FakeHost host;
    const auto text = NewText(&host);
    using namespace Qel::Shape;
    EXPECT_EQ(text->GetBlackWhiteMode(BlackWhiteUnset), BlackWhiteColor);
    EXPECT_EQ(text->GetBlackWhiteMode(BlackWhiteAuto), BlackWhiteGray);
    EXPECT_EQ(text->GetBlackWhiteMode(BlackWhiteLightGray), BlackWhiteColor);
    struct Case
    {
        BlackWhiteMode host, text;
    };
    for (const Case& c :
         {Case{BlackWhiteGrayWhite, BlackWhiteGrayOutline}, Case{BlackWhiteBlackWhite, BlackWhiteBlack},
          Case{BlackWhiteInverseGray, BlackWhiteInverseGray}, Case{BlackWhiteAuto, BlackWhiteBlack}}) {
        // The request stays gray in this loop, so the host's mode decides the answer: an auto host
        // gives black, whereas an auto request above gave gray.
        host.grayMode = c.host;
        EXPECT_EQ(text->GetBlackWhiteMode(BlackWhiteGray), c.text) << c.host;
    }
}

TEST(TextObject, SaveLoadCloneAndCompare)
{
    const auto locale = UsEnglish();
    FakeHost host;
    const auto text = NewText(&host);
    SetText(*text, u"one|two");
    CZorTextFont bold;
    bold.SetBold(true);
    text->GetString()->At(1).SetFontWithMask(bold, 0x10);
    CZorTextParaData centred;
    centred.SetAlignment(ZorAlignCentre);
    text->GetDocument()->ParagraphAt(1)->SetParaData(centred);
    text->GetDrawAttribute()->pixelFrame = {1, 2, 30, 40};

    CQelParameterSet set;
    // Save and Load go by the class of the set, so it must be attached first; a set without a
    // class makes Save return 0.
    set.Attach(CreateParameterSet(ZorTextClass::TextObject));
    ASSERT_EQ(text->Save(set), 1);
    const auto loaded = NewText(&host);
    ASSERT_EQ(loaded->Load(set), 1);
    EXPECT_TRUE(loaded->Equals(*text));
    EXPECT_EQ(std::u16string(loaded->GetPlainText().GetString()), u"one\ntwo");
    EXPECT_EQ(loaded->GetDrawAttribute()->pixelFrame.right, 30);
    EXPECT_TRUE(loaded->GetString()->At(1).GetRunFormat().GetFont().IsBold());

    const auto clone = text->CloneText();
    EXPECT_TRUE(clone->Equals(*text));
    // The clone's paragraphs must point at the clone's own string; pointing at the source's, they
    // would read another text and dangle once that is gone.
    EXPECT_EQ(clone->GetDocument()->ParagraphAt(1)->GetString(), clone->GetString());
    clone->GetDocument()->ParagraphAt(1)->ParaData().SetAlignment(ZorAlignRight);
    EXPECT_TRUE(clone->NotEquals(*text));

    // Classes the text object does not know: 0 from Save, 1 from Load, and
    // neither touches the text or the set.
    CQelParameterSet other;
    other.Attach(CreateParameterSet(ZorTextClass::Char));
    EXPECT_EQ(text->Save(other), 0);
    EXPECT_EQ(text->Load(other), 1);
    EXPECT_EQ(other->GetCount(), 0);
    EXPECT_EQ(text->Save(*std::make_unique<CQelParameterSet>()), 0);
}

TEST(TextObject, SetsFromOtherProcessesAreMadeToFit)
{
    const auto locale = UsEnglish();
    const auto text = NewText();
    SetText(*text, u"ab|cd");
    CQelParameterSet set;
    set.Attach(CreateParameterSet(ZorTextClass::TextObject));
    text->Save(set);
    // A hostile set: an empty string, paragraphs beyond it, a huge tab count.
    IQelParameterSet* document = set->GetSubSet(ZorTextObjectKey::Document);
    // The second paragraph loses its start and claims 70000 characters, more than 16 bits hold.
    // With the string emptied below as well, loading has to drop that paragraph and cut the first
    // one to length 0.
    document->GetArray(ZorBodyKey::Paragraphs)->GetSubSetAt(1)->RemoveItem(ZorParagraphKey::Start);
    ParamSetInt(CQelParameterSet(document->GetArray(ZorBodyKey::Paragraphs)->GetSubSetAt(1)),
                ZorParagraphKey::Length, 70000, PARAM_ULONG);
    // Loading limits the count to 20.
    ParamSetInt(CQelParameterSet(document), ZorBodyKey::TabCount, 999, PARAM_UINT16);
    EXPECT_TRUE(set->GetSubSet(ZorTextObjectKey::String)->GetArray(ZorStringKey::Chars)->SetCount(0));

    const auto loaded = NewText();
    ASSERT_EQ(loaded->Load(set), 1);
    EXPECT_EQ(loaded->GetString()->Length(), 1);
    EXPECT_EQ(loaded->GetString()->At(0).GetCode(), TextObjectM);
    ASSERT_EQ(loaded->GetDocument()->ParagraphCount(), 1);
    EXPECT_EQ(loaded->GetDocument()->ParagraphAt(0)->GetLength(), 0u);
    EXPECT_EQ(loaded->GetDocument()->GetTabCount(), 20);
}

TEST(TextObject, AppendMovesTheOtherText)
{
    const auto locale = UsEnglish();
    const auto a = NewText();
    const auto b = NewText();
    SetText(*a, u"ab");
    a->AppendFrom(*b); // an empty other text changes nothing
    EXPECT_EQ(a->GetString()->Length(), 3);
    SetText(*b, u"cd|e");
    auto mark = std::make_unique<CZorTextWrongSpell>();
    // In "cd|e" the letters c and d are 0 and 1, the paragraph mark is 2 and the 'e' is 3, so this
    // range covers the 'e' alone.
    mark->SetStart(3);
    mark->SetEnd(4);
    b->GetDocument()->RangeDatas().Append(std::move(mark));
    // The mark record a paragraph was read with (its default run
    // properties) comes along with it.
    CZorTextChar record;
    record.SetCode(ZorParagraphMark);
    CZorTextFont big;
    big.SetSize(40);
    record.SetRunFormat(big, CZorTextBrush());
    b->GetDocument()->ParagraphAt(0)->Mark() = record;
    a->AppendFrom(*b);
    EXPECT_EQ(a->GetDocument()->ParagraphAt(1)->Mark().GetRunFormat().GetFont().GetSize(), 40.0f);
    EXPECT_EQ(std::u16string(a->GetPlainText().GetString()), u"ab\ncd\ne");
    ASSERT_EQ(a->GetDocument()->ParagraphCount(), 3);
    // "ab" and its mark take 3 places, "cd" and its mark 3 more, so the last paragraph starts at
    // 6. The range moves by the same 3 places, from 3 to 6.
    EXPECT_EQ(a->GetDocument()->ParagraphAt(2)->GetStart(), 6u);
    EXPECT_EQ(a->GetDocument()->RangeDatas().GetAt(0)->GetStart(), 6);
    EXPECT_TRUE(b->IsEmpty());
    EXPECT_EQ(b->GetDocument()->ParagraphCount(), 1);
}

// A slide-number field over the characters [start, start + length).
void AddSlideNumberField(CZorTextObject& text, WORD start, WORD length)
{
    // The range's end is exclusive: start 5 and length 1 give 5 to 6, the '7' in "Page 7 of".
    auto field = std::make_unique<CZorTextMetaString>(start, WORD(start + length),
                                                      FieldRecord::Create(nullptr, ZorFieldSlideNumber));
    text.GetDocument()->RangeDatas().Add(std::move(field));
}

TEST(TextObject, SlideNumbersGoIntoTheirFieldOnly)
{
    const auto locale = UsEnglish();
    const auto plain = NewText();
    SetText(*plain, u"Page");
    EXPECT_FALSE(plain->HasSlideNumberField());
    plain->SetSlideNumber(12); // no field: the text stays
    EXPECT_EQ(std::u16string(plain->GetPlainText().GetString()), u"Page");
    // Asked directly for a position without a field, the whole text becomes one.
    ASSERT_EQ(SetMetaStringText(plain.get(), 2, CQelStringW(u"9"), u"en-US"), 1);
    EXPECT_EQ(std::u16string(plain->GetPlainText().GetString()), u"9");
    // The field made for the whole text covers just the new "9", from 0 to 1, not the four
    // characters that stood there before.
    ASSERT_EQ(plain->GetDocument()->RangeDatas().GetCount(), 1);
    EXPECT_EQ(plain->GetDocument()->RangeDatas().GetAt(0)->GetEnd(), 1);

    const auto text = NewText();
    SetText(*text, u"Page 7 of|all");
    auto other = std::make_unique<CZorTextMetaString>(0, 4, FieldRecord::Create(nullptr, 1));
    other->SetText(CQelStringW(u"Page"));
    text->GetDocument()->RangeDatas().Append(std::move(other)); // a date field first
    AddSlideNumberField(*text, 5, 1);
    auto after = std::make_unique<CZorTextWrongSpell>();
    // Covers "all", behind the field. Putting "123" in place of "7" adds two characters, so this
    // range must move from 10 to 12, as must the start of the second paragraph; the first
    // paragraph grows from 9 to 11.
    after->SetStart(10);
    after->SetEnd(13);
    text->GetDocument()->RangeDatas().Append(std::move(after));
    ASSERT_TRUE(text->HasSlideNumberField());
    text->SetSlideNumber(123);
    EXPECT_EQ(std::u16string(text->GetPlainText().GetString()), u"Page 123 of\nall");
    const CZorTextRangeDatas& ranges = text->GetDocument()->RangeDatas();
    EXPECT_EQ(ranges.GetAt(0)->GetEnd(), 4); // the other field is untouched
    EXPECT_EQ(ranges.GetAt(1)->GetStart(), 5);
    EXPECT_EQ(ranges.GetAt(1)->GetEnd(), 8);
    EXPECT_EQ(ranges.GetAt(2)->GetStart(), 12); // later ranges follow their characters
    EXPECT_EQ(text->GetDocument()->ParagraphAt(0)->GetLength(), 11u);
    EXPECT_EQ(text->GetDocument()->ParagraphAt(1)->GetStart(), 12u);
    EXPECT_EQ(text->GetString()->At(5).GetRunFormat().GetFont().GetLanguage(), CQelStringW(u"en-US"));
}

// Records what the text object asks of the engine's painting side.
struct RecordingPainter;
// Stands in for the layout and painting engine. It counts the layouts and draws, and its painters
// store their settings in its fields, where a test can read them after the painter itself is gone.
class RecordingServices final : public IZorTextEngineServices
{
public:
    int formats = 0;
    int draws = 0;
    RECT bounds{};
    // Starts at a value the tests don't expect, so a painter that was never given a transparency
    // shows up.
    int transparency = -1;
    int baseRotation = 0;

    std::unique_ptr<IZorTextPainter> CreateScreenPainter(FaceNameTable*) override;
    std::unique_ptr<IZorTextPainter> CreateSurfacePainter(Qel::Shape::Surface&, FaceNameTable*,
                                                          const Qel::Type::Flag&) override;
    float blockAngle = -1;
    std::unique_ptr<IZorTextPainter> CreateAnimationContainerPainter(Qel::Shape::Surface&, FaceNameTable*,
                                                                     void*) override;
    int Format(CZorTextObject& text, IZorTextPainter&, int, int, int, int) override
    {
        ++formats;
        // A laid-out extent of 50 by 20 pixels.
        text.GetDocumentSite()->extentRight = 50;
        text.GetDocumentSite()->extentBottom = 20;
        return 1;
    }
    bool IsFormatterBusy() override { return false; }
    void DrawLaidOutText(CZorTextObject&, IZorTextPainter&, const Qel::Shape::Theme*,
                         const Qel::Shape::ColorMap*, const Qel::Type::Flag&, POINT, int, int, int,
                         const TextHighlight*) override
    {
        ++draws;
    }
};

// Keeps a plain pointer to the services that made it, so they must outlive it. The services'
// factory methods are defined below because they need this type complete.
struct RecordingPainter final : NullTextPainter
{
    RecordingServices* owner;
    explicit RecordingPainter(RecordingServices* o) : owner(o) {}
    void GetBounds(RECT* out) override { *out = owner->bounds; }
    void SetBounds(const RECT* bounds) override { owner->bounds = *bounds; }
    void SetBaseRotation(int degrees, const POINT*) override { owner->baseRotation = degrees; }
    int GetTransparency() override { return owner->transparency; }
    void SetTransparency(int value) override { owner->transparency = value; }
    void BeginTextBlock(DWORD, DWORD, DWORD, LONG, LONG, LONG, LONG, float angle, int) override
    {
        owner->blockAngle = angle;
    }
};

std::unique_ptr<IZorTextPainter> RecordingServices::CreateAnimationContainerPainter(Qel::Shape::Surface&,
                                                                                    FaceNameTable*, void*)
{
    return std::make_unique<RecordingPainter>(this);
}

std::unique_ptr<IZorTextPainter> RecordingServices::CreateScreenPainter(FaceNameTable*)
{
    return std::make_unique<RecordingPainter>(this);
}

std::unique_ptr<IZorTextPainter> RecordingServices::CreateSurfacePainter(Qel::Shape::Surface&, FaceNameTable*,
                                                                         const Qel::Type::Flag&)
{
    return std::make_unique<RecordingPainter>(this);
}

// Registers the services for the scope of a test.
struct ScopedServices
{
    // The registration holds only the address of this member. The destructor has to withdraw it,
    // or later tests would reach a destroyed object, and checks that need no services registered
    // would fail.
    RecordingServices services;
    ScopedServices() { SetTextEngineServices(&services); }
    ~ScopedServices() { SetTextEngineServices(nullptr); }
};

TEST(TextObject, DrawingGoesThroughThePaintingServices)
{
    const auto locale = UsEnglish();
    FakeHost host;
    const auto text = NewText(&host);
    SetText(*text, u"hello");
    Qel::Shape::Surface surface(Qel::Shape::Render::SizeI{64, 64}, Qel::Shape::PointF{0, 0}, nullptr,
                                nullptr);

    // Without the painting side nothing pretends to draw.
    EXPECT_EQ(text->DrawText(surface, Qel::Type::Flag(), 0, -1, 0), 0);

    ScopedServices scoped;
    EXPECT_EQ(text->DrawText(surface, Qel::Type::Flag(0x1000, 0), 0, -1, 0), 1); // contents not drawn
    EXPECT_EQ(scoped.services.draws, 0);
    // While the text is being edited, DrawText draws nothing and returns the editing value, here
    // 5, unless the flag used below forces it.
    text->SetEditing(5);
    EXPECT_EQ(text->DrawText(surface, Qel::Type::Flag(), 0, -1, 0), 5);
    EXPECT_EQ(scoped.services.draws, 0);
    EXPECT_EQ(text->DrawText(surface, Qel::Type::Flag(0, 0x20000), 0, -1, 0), 1); // forced while edited
    EXPECT_EQ(scoped.services.draws, 1);
    EXPECT_EQ(text->GetEditing(), 5);
    text->SetEditing(0);

    // A dirty layout makes Draw run Format before painting and clear the mark, so the second Draw
    // below need not lay out again.
    text->SetLayoutDirty(1);
    ParamSetInt(text->GetDocument()->BaseSet(), ZorBodyKey::Rotation, 90, PARAM_INT16);
    text->Draw(surface, Qel::Type::Flag());
    EXPECT_EQ(scoped.services.formats, 1); // laid out first, once
    EXPECT_EQ(text->IsLayoutDirty(), 0);
    EXPECT_EQ(scoped.services.transparency, 127);
    EXPECT_EQ(scoped.services.baseRotation, 90);
    // A host flipped vertically turns the text by 180 degrees more.
    host.frame.height = -host.frame.height;
    // The negative height marks the vertical flip: 90 of the text's own rotation plus 180 gives
    // 270.
    text->Draw(surface, Qel::Type::Flag());
    EXPECT_EQ(scoped.services.baseRotation, 270);

    // Recorded for the show, the text is turned whole: by its own rotation
    // and its shape's.
    void* list = nullptr;
    // Overwrites the 127 left by Draw, so finding 127 again proves that the recording path sets it
    // too.
    scoped.services.transparency = 0;
    ASSERT_EQ(text->DrawToAnimationContainer(surface, Qel::Type::Flag(), &list), 1);
    EXPECT_FLOAT_EQ(scoped.services.blockAngle, 270.0f);
    EXPECT_EQ(scoped.services.transparency, 127); // the host's contents alpha, as for drawing
    host.frame.height = -host.frame.height;
    host.rotation = 30.0f;
    // The height is positive again, so the 180 degrees drop out: 90 of the text plus 30 of the
    // shape gives 120.
    ASSERT_EQ(text->DrawToAnimationContainer(surface, Qel::Type::Flag(), &list), 1);
    EXPECT_FLOAT_EQ(scoped.services.blockAngle, 120.0f);
    ParamSetInt(text->GetDocument()->BaseSet(), ZorBodyKey::Rotation, 0, PARAM_INT16);
    ASSERT_EQ(text->DrawToAnimationContainer(surface, Qel::Type::Flag(), &list), 1);
    EXPECT_FLOAT_EQ(scoped.services.blockAngle, 30.0f);
}

TEST(TextObject, FramesInUnitsAndPixels)
{
    const auto locale = UsEnglish();
    FakeHost host;
    const auto text = NewText(&host);
    text->UpdateTextFrame(false);
    const CZorTextDrawAttribute& attribute = *text->GetDrawAttribute();
    // 2 by 1 inch at 1 inch, less insets of 0.1 and 0.05 inch.
    EXPECT_FLOAT_EQ(attribute.unitFrame.x, 914400 + 91440);
    EXPECT_FLOAT_EQ(attribute.unitFrame.width, 2 * 914400 - 2 * 91440);
    // Unit edges are divided by 9525 and cut to whole pixels. Left is 1005840 / 9525 = 105.6, so
    // 105; top is 960120 / 9525 = 100.8, so 100; right is 2651760 / 9525 = 278.4, so 278 before
    // the pixel is taken off; bottom is 1783080 / 9525 = 187.2, so 187.
    EXPECT_EQ(attribute.pixelFrame.left, 105);
    EXPECT_EQ(attribute.pixelFrame.top, 100);
    EXPECT_EQ(attribute.pixelFrame.right, 278 - 1); // one pixel less than the other edges' rule
    EXPECT_EQ(attribute.pixelFrame.bottom, 187);

    // The host's inherited insets apply through the override.
    CQelParameterSet inherited;
    inherited.Attach(CreateParameterSet(ZorTextClass::Document));
    // Only the left inset is given, as 0, so the frame's left edge moves back to the host's at
    // 914400. The override is in force only during the update and is off again afterwards.
    ParamSetFloat(inherited, ZorBodyKey::LeftInset, 0);
    host.inherited = inherited.Get();
    text->UpdateTextFrame(false);
    EXPECT_FLOAT_EQ(attribute.unitFrame.x, 914400);
    EXPECT_FALSE(text->GetDocument()->GetUseOverride());

    ScopedServices scoped;
    // The first call has to lay out. After that a change of one pixel is tolerated, so small
    // rounding differences in the frame don't cost a layout; the jump to 998100 units goes beyond
    // that.
    text->LayoutInFrame(OptRectF{1, 0, 0, 960000, 480000});
    EXPECT_EQ(scoped.services.formats, 1);
    text->LayoutInFrame(OptRectF{1, 0, 0, 960000 + 9525, 480000}); // one pixel wider: no new layout
    EXPECT_EQ(scoped.services.formats, 1);
    text->LayoutInFrame(OptRectF{1, 0, 0, 960000 + 4 * 9525, 480000}); // three pixels wider
    EXPECT_EQ(scoped.services.formats, 2);

    // Bounds of the laid-out text on the page.
    text->SetLayoutDirty(1);
    const OptRectF bounds = text->GetTextBounds();
    EXPECT_TRUE(bounds.valid);
    EXPECT_NEAR(bounds.width, 50 * 9525, 1);
    EXPECT_NEAR(bounds.height, 20 * 9525, 1);
}

TEST(TextObject, HostsFitTheirFrameToTheText)
{
    const auto locale = UsEnglish();
    FakeHost host;
    const auto text = NewText(&host);
    SetText(*text, u"fit me");
    RECT rect{10, 10, 200, 100};
    EXPECT_EQ(text->FitHostToText(rect), 0); // autofit kind is not "shape fits text"
    CZorTextObject::SetShapeFitNoWrap(*text);
    // No services are registered in this test, so the extent that a layout would leave behind is
    // written by hand.
    text->GetDocumentSite()->extentRight = 60;
    text->GetDocumentSite()->extentBottom = 30;
    text->UpdateTextFrame(false);
    ASSERT_EQ(text->FitHostToText(rect), 1);
    EXPECT_TRUE(host.fitted.valid);
    EXPECT_EQ(rect.right - rect.left, 61); // the text's width and the pixel added back
    // The fitted frame is in units and includes the insets on both sides: 61 * 9525 + 2 * 91440 =
    // 763905, give or take a pixel of rounding.
    EXPECT_NEAR(host.fitted.width, 61 * 9525 + 2 * 91440, 9525);
}

} // namespace

namespace {

TEST(TextObject, IsTheContentsOfALibraryShape)
{
    const auto locale = UsEnglish();
    auto shape = Qel::Shape::Shape::CreateInFrame(OptRectF{1, 914400, 914400, 2 * 914400, 914400}, 0);
    auto owned = CZorTextObject::Create(nullptr, shape.get(), nullptr, 0, FaceTableKey());
    // Taken before ownership moves into the shape, which leaves owned empty. The shape is the
    // text's host and its owner at once, so this pointer is good only while the shape keeps its
    // contents.
    CZorTextObject* text = owned.get();
    SetText(*text, u"inside");
    shape->SetContents(std::move(owned));
    Qel::Memory::SharePtr<Qel::Shape::Contents> held;
    shape->GetContents(held);
    ASSERT_EQ(held.Get(), text);

    // Moving the shape relays its text out in the new frame.
    shape->SetTransform(Qel::Shape::Transformation(0, OptRectF{1, 0, 0, 914400, 914400}, 0));
    // With the shape at 0 only the insets remain: 91440 / 9525 = 9.6 is cut to 9, and 45720 / 9525
    // = 4.8 to 4.
    EXPECT_EQ(text->GetDrawAttribute()->pixelFrame.left, 9); // the 0.1 inch inset
    EXPECT_EQ(text->GetDrawAttribute()->pixelFrame.top, 4);

    const std::unique_ptr<Qel::Shape::Contents> copy = held->Clone();
    // Clone is called through the base class, so the cast checks that the copy is a full text
    // object and not just some contents.
    const auto* copied = dynamic_cast<const CZorTextObject*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->Equals(*text));
}

} // namespace
