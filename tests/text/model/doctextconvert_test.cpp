// Conversions between the document-side text records and the text model:
// paragraph and run properties read from a file survive a trip through a
// text object unchanged, and the lossy or clamped values convert as the
// model keeps them.
#include "text/model/doctextconvert.h"

#include "shape/form/shapeengine.h"
#include "shape/style/color.h"
#include "shape/style/effectlist.h"
#include "shape/style/imagebrush.h"
#include "shape/style/shadow.h"
#include "shape/style/solidbrush.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/textfont.h"
#include "text/model/docbodyprops.h"
#include "text/model/docliststyle.h"
#include "text/model/doctextprops.h"
#include "text/model/doctextruns.h"
#include "text/model/doctexttransfer.h"
#include "text/model/textbulletpicture.h"
#include "text/model/textdocument.h"
#include "text/model/textmetastring.h"
#include "text/model/textobject.h"
#include "text/model/textparadata.h"
#include "text/model/textparagraph.h"
#include "text/model/textrangedata.h"
#include "text/model/textstyleapply.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace {

using Qel::Memory::SharePtr;

using ParaSetup = std::function<void(DocTextParagraphProperties&)>;
using RunSetup = std::function<void(DocTextRunProperties&)>;

// A kind of 0 counts thousandths of a percent and a kind of 1 hundredths of a point: {150000, 0}
// is 150% and {600, 1} is 6pt.
std::unique_ptr<TextSpacing> Spacing(int value, int kind)
{
    return std::make_unique<TextSpacing>(TextSpacing{value, kind});
}

// Sets the name alone. PANOSE, pitch and character set keep the defaults of a new record, so a
// face made here also serves as the expected value for one read without those details.
std::unique_ptr<TextFace> Face(const char16_t* name)
{
    auto face = std::make_unique<TextFace>();
    face->typeface = name;
    return face;
}

// Picture n of the installed bullet list as a picture fill.
std::unique_ptr<Qel::Shape::ImageBrush> GalleryPicture(size_t n)
{
    // The list counts from 0, so n = 1 asks for its second picture.
    const CQelStringW* path = GetImageBulletPath(TextBulletManagerObject()->GetPictureList(), n);
    // With no path listed for n there is nothing to load, and the caller gets a null brush.
    if (!path) return nullptr;
    return Qel::Shape::ImageBrush::CreateFromPath(*path, false, Qel::Shape::Render::TileNone, 0, 0, 1, 1,
                                                  Qel::Shape::Render::kRectAlignTopLeft, true, nullptr, {});
}

// Makes a setup step that writes one integer attribute, so that a case in a table fits on one
// line. The lambda captures by value, because it runs long after the arguments of this call are
// gone.
ParaSetup Attr(DWORD key, LONG value, WORD type)
{
    return [=](DocTextParagraphProperties& p) { ParamSetInt(p.GetAttributes(), key, value, type); };
}

// The same for a run record; the type says in which integer form the attribute is stored, and has
// to suit the attribute.
RunSetup RunAttr(DWORD key, LONG value, WORD type)
{
    return [=](DocTextRunProperties& r) { ParamSetInt(r.GetAttributes(), key, value, type); };
}

// Holds what the conversion tests share: the registered converters, a face table key and the text
// object of the last trip. A typical test builds paragraphs with MakeParagraph, sends them through
// RoundTrip and compares what comes out with what went in.
class DocTextConvert : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The conversions are hooks for the whole process, not for one text object, so they have
        // to be in place before the first body is applied.
        RegisterDocTextConversions();
        // Gives the fixture's faces a key that differs from a default one. Tests of this fixture
        // share it, so the faces one test registers can still be in the table when the next one
        // runs.
        key.values[0] = 0x51;
    }
    void TearDown() override
    {
        // Clears both hooks, so that a later test in the same process starts without them unless
        // it installs its own.
        SetDocTextConverter(nullptr);
        SetListLevelConverter(nullptr);
    }

    // One paragraph with the properties and a run "Text" with the run
    // properties, into a new text object and back.
    DocParagraphList RoundTrip(const DocParagraphList& paragraphs)
    {
        // The object goes into the member rather than a local, so a test can still look at the
        // model after the trip. A second call replaces the object of the first.
        text = CZorTextObject::Create(nullptr, nullptr, nullptr, 1, key);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function that
        // returns a list cannot do.
        EXPECT_TRUE(ApplyDocTextBody(nullptr, paragraphs, text.get()));
        SharePtr<CZorDocTextBodyProperties> body;
        DocParagraphList back;
        // The export fills the body settings as well, but they are dropped here. Tests that need
        // them call the export themselves.
        ExportDocTextBody(text.get(), body, back);
        return back;
    }

    // Face indexes belong to a key: the same face may stand at another index under another key.
    FaceTableKey key;
    // The text of the latest RoundTrip, or the one a test made itself; it is replaced freely
    // within a test.
    std::unique_ptr<CZorTextObject> text;
};

// Builds a paragraph with a single run. The two setups are not treated alike when empty: without a
// paragraph setup the paragraph gets no properties record at all, while the run gets an empty
// record.
SharePtr<DocTextParagraph> MakeParagraph(const ParaSetup& para, const RunSetup& run, const char16_t* runText)
{
    auto paragraph = std::make_unique<DocTextParagraph>();
    // An empty std::function tests false, and calling it would throw, hence the check here and the
    // one for the run.
    if (para) {
        auto properties = std::make_unique<DocTextParagraphProperties>();
        para(*properties);
        paragraph->SetProperties(std::move(properties));
    }
    auto regular = std::make_unique<CZorDocRegularTextRun>(CQelStringW(runText));
    auto runProperties = std::make_unique<DocTextRunProperties>();
    // The record is filled before it is moved into the run; after the move the local pointer is
    // empty.
    if (run) run(*runProperties);
    regular->SetRunProperties(std::move(runProperties));
    paragraph->AppendRun(std::move(regular));
    // Adopt takes the paragraph over from the unique_ptr, so the shared pointer is from here on
    // what keeps it alive.
    return SharePtr<DocTextParagraph>::Adopt(std::move(paragraph));
}

// Each case fills one paragraph record, sends it through a text object and expects an equal record
// back. The run stays plain, so a difference points at the paragraph conversion.
TEST_F(DocTextConvert, ParagraphPropertiesRoundTrip)
{
    struct Case
    {
        const char* name;
        ParaSetup setup;
    };
    const Case cases[] = {
        {"level", Attr(DocParaKey::Lvl, 3, PARAM_UINT16)},
        {"left margin", Attr(DocParaKey::MarL, 457200, PARAM_ULONG)},
        {"hanging indent", Attr(DocParaKey::Indent, -228600, PARAM_LONG)},
        {"align right", Attr(DocParaKey::Algn, 2, PARAM_UINT16)},
        {"align centre", Attr(DocParaKey::Algn, 1, PARAM_UINT16)},
        {"justified", Attr(DocParaKey::Algn, 3, PARAM_UINT16)},
        {"distributed", Attr(DocParaKey::Algn, 5, PARAM_UINT16)},
        {"line breaks",
         [](DocTextParagraphProperties& p) {
             ParamSetInt(p.GetAttributes(), DocParaKey::LatinLnBrk, 1, PARAM_UINT8);
             // Written as 0 rather than left out: the record then holds the attribute with the
             // value off, between two that are on.
             ParamSetInt(p.GetAttributes(), DocParaKey::EaLnBrk, 0, PARAM_UINT8);
             ParamSetInt(p.GetAttributes(), DocParaKey::HangingPunct, 1, PARAM_UINT8);
         }},
        {"line spacing 150%", [](DocTextParagraphProperties& p) { p.SetLineSpacing(Spacing(150000, 0)); }},
        {"space before 6pt, after 20%",
         [](DocTextParagraphProperties& p) {
             p.SetSpaceBefore(Spacing(600, 1));
             // The two spacings use different kinds, points before and a percentage after, so a
             // mix-up of the two sides or of their units would show.
             p.SetSpaceAfter(Spacing(20000, 0));
         }},
        {"character bullet at 75%",
         [](DocTextParagraphProperties& p) {
             auto bullet = std::make_unique<TextBullet>();
             // The bullet character is U+2022, the round bullet, and 75000 below is 75% of the
             // text size.
             bullet->SetCharacter(u"\u2022");
             p.SetBullet(std::move(bullet));
             p.SetBulletSize(Spacing(75000, 0));
         }},
        {"numbering from 3",
         [](DocTextParagraphProperties& p) {
             auto bullet = std::make_unique<TextBullet>();
             // The first number is the numbering scheme, the second the number the list starts at.
             bullet->SetAutoNumber(std::make_unique<TextAutoNumber>(TextAutoNumber{4, 3})); // alphaLcPeriod
             p.SetBullet(std::move(bullet));
         }},
        {"numbering from 1",
         [](DocTextParagraphProperties& p) {
             auto bullet = std::make_unique<TextBullet>();
             // A start of 1 is also what DrawingML assumes when none is given, so this case covers
             // the start that adds nothing to the scheme.
             bullet->SetAutoNumber(std::make_unique<TextAutoNumber>(TextAutoNumber{15, 1})); // romanUcPeriod
             p.SetBullet(std::move(bullet));
         }},
        {"no bullet", [](DocTextParagraphProperties& p) { p.SetBullet(std::make_unique<TextBullet>()); }},
        {"own default run properties",
         [](DocTextParagraphProperties& p) {
             auto defaults = std::make_unique<DocTextRunProperties>();
             // Run sizes are in hundredths of a point: 2400 is 24pt.
             ParamSetInt(defaults->GetAttributes(), DocRunKey::Sz, 2400, PARAM_ULONG);
             ParamSetInt(defaults->GetAttributes(), DocRunKey::B, 1, PARAM_UINT8);
             p.SetDefaultRunProperties(std::move(defaults));
         }},
        {"picture bullet",
         [](DocTextParagraphProperties& p) {
             auto bullet = std::make_unique<TextBullet>();
             // The picture comes from the installed bullet list, so the test needs no image file
             // of its own.
             bullet->SetPicture(GalleryPicture(1));
             p.SetBullet(std::move(bullet));
         }},
        {"bullet colour",
         [](DocTextParagraphProperties& p) {
             auto bullet = std::make_unique<TextBullet>();
             bullet->SetCharacter(u"-");
             p.SetBullet(std::move(bullet));
             p.SetBulletColour(SharePtr<Qel::Shape::Color>::Adopt(
                 std::make_unique<Qel::Shape::Color>(Qel::Shape::Color::FromRgb(0xC0, 0x20, 0x10))));
         }},
    };
    for (const Case& c : cases) {
        // Names the case in the message of a failure, which would otherwise give just the line
        // inside the loop.
        SCOPED_TRACE(c.name);
        const DocParagraphList in = {MakeParagraph(c.setup, nullptr, u"Text")};
        const DocParagraphList out = RoundTrip(in);
        // Guards the index below. It ends the whole test, so the cases after a failing one do not
        // run.
        ASSERT_EQ(out.size(), 1u);
        // The input list is still alive here, so this compares two records by value, not one with
        // a stale copy.
        EXPECT_TRUE(SameDocParagraphProperties(in[0]->GetProperties().Get(), out[0]->GetProperties().Get()));
    }
}

// The counterpart for runs: the paragraph has no properties record, and the one run carries the
// case.
TEST_F(DocTextConvert, RunPropertiesRoundTrip)
{
    struct Case
    {
        const char* name;
        RunSetup setup;
    };
    // The null setup of the first case still gives the run an empty record, so it checks that a
    // plain run gains nothing on the way.
    const Case cases[] = {
        {"plain", nullptr},
        {"bold italic",
         [](DocTextRunProperties& r) {
             ParamSetInt(r.GetAttributes(), DocRunKey::B, 1, PARAM_UINT8);
             ParamSetInt(r.GetAttributes(), DocRunKey::I, 1, PARAM_UINT8);
         }},
        {"not bold", RunAttr(DocRunKey::B, 0, PARAM_UINT8)},
        {"single underline", RunAttr(DocRunKey::U, 2, PARAM_UINT16)},
        {"strike", RunAttr(DocRunKey::Strike, 1, PARAM_UINT16)},
        {"size 18", RunAttr(DocRunKey::Sz, 1800, PARAM_ULONG)},
        {"superscript", RunAttr(DocRunKey::Baseline, 30000, PARAM_LONG)},
        {"subscript", RunAttr(DocRunKey::Baseline, -25000, PARAM_LONG)},
        {"languages",
         [](DocTextRunProperties& r) {
             ParamSetString(r.GetAttributes(), DocRunKey::Lang, u"de-DE");
             ParamSetString(r.GetAttributes(), DocRunKey::AltLang, u"en-US");
         }},
        {"spacing at 20pt",
         [](DocTextRunProperties& r) {
             // The size matters to this case because the model keeps character spacing as a
             // percentage of it: 200 hundredths are 2pt, which is 10% of 20pt. Converting back
             // multiplies by the size again.
             ParamSetInt(r.GetAttributes(), DocRunKey::Sz, 2000, PARAM_ULONG);
             ParamSetInt(r.GetAttributes(), DocRunKey::Spc, 200, PARAM_INT32);
         }},
        {"embossed", [](DocTextRunProperties& r) { r.SetEmbossed(1); }},
        {"small capitals", RunAttr(DocRunKey::Cap, 1, PARAM_UINT16)},
        {"all capitals", RunAttr(DocRunKey::Cap, 2, PARAM_UINT16)},
        {"no capitals over a style's", RunAttr(DocRunKey::Cap, 0, PARAM_UINT16)},
        {"kerned from 12pt", RunAttr(DocRunKey::Kern, 1200, PARAM_ULONG)},
        {"not kerned over a style's", RunAttr(DocRunKey::Kern, 0, PARAM_ULONG)},
        {"theme latin face",
         [](DocTextRunProperties& r) { r.SetFace(DocTextRunProperties::kLatin, Face(u"+mj-lt")); }},
        {"fill",
         [](DocTextRunProperties& r) {
             r.SetFill(CZorTextBrush(Qel::Shape::Color::FromRgb(1, 2, 3)).GetBrush());
         }},
        {"the text shadow",
         [](DocTextRunProperties& r) {
             // A twenty-fourth of an inch is 3 points. It is worked out from the engine's own
             // scale and used for both lengths of the shadow.
             const float length = Qel::Shape::ShapeEngine::Instance()->unitsPerInch / 24.0f;
             auto shadow = Qel::Shape::OuterShadow::Create(Qel::Shape::Color(0, 0, 0, 0.4f), length,
                                                           Qel::Util::Degree(45.0f), length, false);
             // Has to come before the next line, which moves the shadow into the run's effects and
             // leaves the local pointer empty.
             shadow->SetAlignment(Qel::Shape::Render::kRectAlignTopLeft);
             r.AddEffect(SharePtr<Qel::Shape::Effect>::Adopt(std::move(shadow)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DocParagraphList in = {MakeParagraph(nullptr, c.setup, u"Text")};
        const DocParagraphList out = RoundTrip(in);
        ASSERT_EQ(out.size(), 1u);
        // One run in must stay one run out; this also guards the index below.
        ASSERT_EQ(out[0]->GetRuns().size(), 1u);
        EXPECT_EQ(out[0]->GetRuns()[0]->IsEqual(*in[0]->GetRuns()[0]), 1);
    }
}

TEST_F(DocTextConvert, ParagraphsKeepOnlyTheirOwnProperties)
{
    // The second paragraph is split off the first: it must not take the
    // first one's properties or default run properties, and the first keeps
    // its end mark format.
    DocParagraphList in = {MakeParagraph(
                               [](DocTextParagraphProperties& p) {
                                   ParamSetInt(p.GetAttributes(), DocParaKey::Algn, 2, PARAM_UINT16);
                                   auto defaults = std::make_unique<DocTextRunProperties>();
                                   // The default size of 24pt differs from the 28pt given to the
                                   // end mark below, so one taken for the other would fail the
                                   // comparison.
                                   ParamSetInt(defaults->GetAttributes(), DocRunKey::Sz, 2400, PARAM_ULONG);
                                   p.SetDefaultRunProperties(std::move(defaults));
                               },
                               nullptr, u"one"),
                           MakeParagraph(nullptr, nullptr, u"two")};
    auto end = std::make_unique<DocTextRunProperties>();
    ParamSetInt(end->GetAttributes(), DocRunKey::Sz, 2800, PARAM_ULONG);
    // The paragraph is reached through its shared pointer and changed in place, which has to
    // happen before the list is read into the text.
    in[0]->SetEndProperties(std::move(end));
    const DocParagraphList out = RoundTrip(in);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(SameDocParagraphProperties(in[0]->GetProperties().Get(), out[0]->GetProperties().Get()));
    EXPECT_TRUE(SameDocRunProperties(in[0]->GetEndProperties().Get(), out[0]->GetEndProperties().Get()));
    // The second paragraph was made without a properties record, so the expected value is an empty
    // one: anything carried over from the first paragraph makes the two differ.
    DocTextParagraphProperties empty;
    EXPECT_TRUE(SameDocParagraphProperties(&empty, out[1]->GetProperties().Get()));
}

// A paragraph refers to the records it was read from instead of copying
// them, and paragraphs read with equal data share one copy of it: the
// records outlive the body they were read into, and a change to one
// paragraph leaves the others written as read.
TEST_F(DocTextConvert, ParagraphsReferToTheRecordsTheyWereReadFrom)
{
    // A hanging indent: the indent takes back the whole margin, 285750 - 285750 = 0, so the first
    // line starts at the edge and the following ones at 285750 EMU, or 0.3125 inch.
    const ParaSetup listed = [](DocTextParagraphProperties& p) {
        ParamSetInt(p.GetAttributes(), DocParaKey::MarL, 285750, PARAM_LONG);
        ParamSetInt(p.GetAttributes(), DocParaKey::Indent, -285750, PARAM_LONG);
    };
    // The first two paragraphs agree in their paragraph attributes and differ in run size, 20pt
    // and 24pt; the third differs in its paragraph attributes. Sharing must therefore go by the
    // paragraph data and not by the runs.
    DocParagraphList in = {MakeParagraph(listed, RunAttr(DocRunKey::Sz, 2000, PARAM_ULONG), u"one"),
                           MakeParagraph(listed, RunAttr(DocRunKey::Sz, 2400, PARAM_ULONG), u"two"),
                           MakeParagraph(Attr(DocParaKey::Algn, 2, PARAM_UINT16), nullptr, u"three")};
    text = CZorTextObject::Create(nullptr, nullptr, nullptr, 1, key);
    ASSERT_TRUE(ApplyDocTextBody(nullptr, in, text.get()));
    CZorTextDocument* document = text->GetDocument();
    // Fatal, because the loops below fetch three paragraphs by index.
    ASSERT_EQ(document->ParagraphCount(), 3);
    std::vector<std::unique_ptr<DocTextParagraphProperties>> read;
    for (int i = 0; i < 3; ++i) {
        const ZorParagraphSource* source = document->ParagraphAt(i)->source.get();
        ASSERT_NE(source, nullptr) << i;
        // Compares addresses, not values: an equal copy of the record would not do.
        EXPECT_EQ(source->properties.get(), in[size_t(i)]->GetProperties().Get()) << i;
        ASSERT_FALSE(source->runs.empty()) << i;
        EXPECT_EQ(source->runs[0].properties.get(), in[size_t(i)]->GetRuns()[0]->GetRunProperties().Get())
            << i;
        ASSERT_NE(source->data, nullptr) << i;
        // Copies the record while the input still exists. The list is cleared further down, and
        // the export is then compared with these copies.
        read.push_back(in[size_t(i)]->GetProperties()->Clone());
    }
    // Paragraphs 0 and 1 point at one object here, which is what makes the write further down
    // worth testing.
    EXPECT_EQ(document->ParagraphAt(0)->source->data, document->ParagraphAt(1)->source->data);
    EXPECT_NE(document->ParagraphAt(1)->source->data, document->ParagraphAt(2)->source->data);
    // The paragraphs hold that copy as their own data until they change it.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(document->ParagraphAt(i)->SharedParaData(), document->ParagraphAt(i)->source->data) << i;

    // The body read goes; the second paragraph is centred.
    in.clear();
    // ParaData() is the access for writing: the paragraph must part from the shared data before it
    // changes. The next two lines check both sides, that this paragraph now holds other data than
    // its source and that paragraph 0, which shared it, is still aligned left.
    document->ParagraphAt(1)->ParaData().SetAlignment(ZorAlignCentre);
    EXPECT_NE(document->ParagraphAt(1)->SharedParaData(), document->ParagraphAt(1)->source->data);
    EXPECT_EQ(document->ParagraphAt(0)->GetParaData().GetAlignment(), ZorAlignLeft);
    SharePtr<CZorDocTextBodyProperties> body;
    DocParagraphList out;
    // The test's own list is empty by now, so the records written here are alive through the
    // references the paragraphs hold.
    ExportDocTextBody(text.get(), body, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(SameDocParagraphProperties(read[0].get(), out[0]->GetProperties().Get()));
    // The centred paragraph is the one that must not match its record, since writing the record
    // unchanged would lose the edit.
    EXPECT_FALSE(SameDocParagraphProperties(read[1].get(), out[1]->GetProperties().Get()));
    EXPECT_TRUE(SameDocParagraphProperties(read[2].get(), out[2]->GetProperties().Get()));
    ASSERT_EQ(out[1]->GetRuns().size(), 1u);
    const DocTextRunProperties* run = out[1]->GetRuns()[0]->GetRunProperties().Get();
    ASSERT_NE(run, nullptr);
    // Changing the paragraph leaves its run alone: the size is still the 24pt of the second
    // paragraph, not the 20pt of the first.
    EXPECT_EQ(ParamGetInt(run->GetAttributes(), DocRunKey::Sz), 2400);
}

// Texts read one after another (the slides of a deck) share the data of their
// equal paragraphs, not of unequal ones; a change to one text's paragraph stays
// in that text, and the other still writes the record it was read from.
TEST_F(DocTextConvert, EqualParagraphsOfTextsReadInTurnShareTheirData)
{
    const ParaSetup right = Attr(DocParaKey::Algn, 2, PARAM_UINT16);
    const ParaSetup listed = Attr(DocParaKey::MarL, 285750, PARAM_LONG);
    // Unlike RoundTrip this hands the object to the caller, so several texts made under the same
    // key can live side by side.
    const auto read = [&](const DocParagraphList& paragraphs) {
        std::unique_ptr<CZorTextObject> made = CZorTextObject::Create(nullptr, nullptr, nullptr, 1, key);
        EXPECT_TRUE(ApplyDocTextBody(nullptr, paragraphs, made.get()));
        return made;
    };
    // Kept in a named list because its first record is copied later. The lists of the other texts
    // are temporaries and are gone once each text has been read.
    DocParagraphList firstRead = {MakeParagraph(right, nullptr, u"Title one"),
                                  MakeParagraph(listed, nullptr, u"item")};
    std::unique_ptr<CZorTextObject> first = read(firstRead);
    // The title has the alignment of the first text's title but a run size of its own, which must
    // not keep the two from sharing paragraph data.
    std::unique_ptr<CZorTextObject> second =
        read({MakeParagraph(right, RunAttr(DocRunKey::Sz, 2400, PARAM_ULONG), u"Title two")});
    std::unique_ptr<CZorTextObject> third = read({MakeParagraph(listed, nullptr, u"another item")});
    std::unique_ptr<CZorTextObject> other =
        read({MakeParagraph(Attr(DocParaKey::Algn, 1, PARAM_UINT16), nullptr, u"centred")});
    CZorTextParagraph* title = first->GetDocument()->ParagraphAt(0);
    CZorTextParagraph* item = first->GetDocument()->ParagraphAt(1);
    CZorTextParagraph* secondTitle = second->GetDocument()->ParagraphAt(0);
    // Equal addresses across two text objects: the sharing goes beyond a single document.
    EXPECT_EQ(secondTitle->SharedParaData(), title->SharedParaData());
    EXPECT_EQ(third->GetDocument()->ParagraphAt(0)->SharedParaData(), item->SharedParaData());
    // The centred text was read by the same route but with another alignment, so it must get data
    // of its own.
    EXPECT_NE(other->GetDocument()->ParagraphAt(0)->SharedParaData(), title->SharedParaData());
    EXPECT_EQ(other->GetDocument()->ParagraphAt(0)->GetParaData().GetAlignment(), ZorAlignCentre);

    // Writes through the second text. The title of the first shares that data until this call and
    // must still be aligned right after it.
    secondTitle->ParaData().SetAlignment(ZorAlignJustify);
    EXPECT_EQ(title->GetParaData().GetAlignment(), ZorAlignRight);
    EXPECT_EQ(secondTitle->GetParaData().GetAlignment(), ZorAlignJustify);
    // Taken before the list is cleared on the next line, as the final comparison needs the values
    // as read.
    const std::unique_ptr<DocTextParagraphProperties> titleRead = firstRead[0]->GetProperties()->Clone();
    firstRead.clear();
    // Destroys the text that took part in the sharing, so the export shows that the first text
    // does not depend on it.
    second.reset();
    SharePtr<CZorDocTextBodyProperties> body;
    DocParagraphList out;
    ExportDocTextBody(first.get(), body, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(SameDocParagraphProperties(titleRead.get(), out[0]->GetProperties().Get()));
}

// The paragraph data names a picture bullet by its code alone and holds no picture. The export has
// to find one: the code serves as an index into the installed list.
TEST_F(DocTextConvert, PictureBulletsWithoutAPictureWriteTheListedOne)
{
    CZorTextParaData data;
    data.SetBulletKind(ZorBulletPicture);
    const struct
    {
        // The code stored in the paragraph data, followed by the index of the picture expected for
        // it. Code 2 finds picture 2, while 900 lies past the end and falls back to picture 0.
        WORD code;
        size_t listed;
    } cases[] = {{2, 2}, {900, 0}}; // past the list: the first picture
    for (const auto& c : cases) {
        data.SetBulletCode(c.code);
        // The conversion needs a document to work with, and each case gets a fresh one.
        text = CZorTextObject::Create(nullptr, nullptr, nullptr, 1, key);
        auto out = LevelParaDataToDocProperties(data, text->GetDocument());
        ASSERT_NE(out, nullptr);
        ASSERT_NE(out->GetBullet().Get(), nullptr);
        ASSERT_NE(out->GetBullet()->picture.Get(), nullptr);
        // Compared by content, since GalleryPicture builds a new brush at each call and the
        // addresses would differ.
        EXPECT_TRUE(out->GetBullet()->picture->Equals(*GalleryPicture(c.listed)));
    }
}

// Goes one way only, from the record into the model, with values the model cannot hold as they
// are. Such values would not survive a round trip.
TEST_F(DocTextConvert, ValuesTheModelClampsOrRounds)
{
    CZorTextParaData data;
    DocTextParagraphProperties p;
    // Levels run from 0 to 8, so 12 is brought down to 8 and the -1 further down is brought up to
    // 0.
    ParamSetInt(p.GetAttributes(), DocParaKey::Lvl, 12, PARAM_LONG);
    ParamSetInt(p.GetAttributes(), DocParaKey::Algn, 6, PARAM_LONG); // thaiDist
    p.SetLineSpacing(Spacing(150000, 0));
    p.SetBulletSize(Spacing(10000, 0));
    // The last argument is the line spacing reduction of a shrunk body, in thousandths of a
    // percent: 20000 takes 20 points off the percentage.
    DocParagraphPropertiesToParaData(&p, data, nullptr, 20000);
    EXPECT_EQ(data.GetLevel(), 8);
    EXPECT_EQ(data.GetAlignment(), ZorAlignDistribute);
    // The model counts from single spacing: 150 - 20 = 130, and 130 - 100 = 30. Single spacing is
    // therefore 0.
    EXPECT_EQ(data.GetLineSpacing(), 30); // 150% less the 20% reduction
    // 10% is below the smallest bullet size the model keeps, which is 25%.
    EXPECT_EQ(data.GetBulletSize(), 25);

    // The same record and data are used again, so this pass also checks that new values replace
    // the old ones: level 8 becomes 0 and line spacing 30 becomes 0.
    ParamSetInt(p.GetAttributes(), DocParaKey::Lvl, -1, PARAM_LONG);
    ParamSetInt(p.GetAttributes(), DocParaKey::Algn, 9, PARAM_LONG);
    p.SetLineSpacing(Spacing(1200, 1)); // points: single
    p.SetBulletSize(Spacing(1400, 1));  // points: the smallest percentage
    DocParagraphPropertiesToParaData(&p, data, nullptr, 0);
    EXPECT_EQ(data.GetLevel(), 0);
    // The alignment 9 lies past the last kind, 6, and is taken as centred.
    EXPECT_EQ(data.GetAlignment(), ZorAlignCentre);
    EXPECT_EQ(data.GetLineSpacing(), 0);
    EXPECT_EQ(data.GetBulletSize(), 25);

    CZorTextFont font;
    DocTextRunProperties r;
    ParamSetInt(r.GetAttributes(), DocRunKey::Sz, 2000, PARAM_ULONG);
    ParamSetInt(r.GetAttributes(), DocRunKey::Spc, 200, PARAM_INT32);
    ParamSetInt(r.GetAttributes(), DocRunKey::Baseline, 30000, PARAM_LONG);
    ParamSetInt(r.GetAttributes(), DocRunKey::U, 7, PARAM_UINT16); // any underline kind
    // Set beforehand so that the positive baseline has something to clear: a font must not come
    // out as both subscript and superscript.
    font.SetInt(ZorFontKey::Subscript, 1, PARAM_LONG);
    DocRunPropertiesToFont(r, font, nullptr);
    // 200 hundredths are 2pt, and 2pt of a 20pt size is 10%.
    EXPECT_EQ(font.GetCharSpacing(), 10);
    EXPECT_TRUE(font.IsSuperscript());
    EXPECT_FALSE(font.Has(ZorFontKey::Subscript));
    // The baseline goes from thousandths of a percent to whole percent: 30000 becomes 30.
    EXPECT_EQ(font.GetBaselineOffset(), 30);
    EXPECT_TRUE(font.IsUnderline());
}

TEST_F(DocTextConvert, ShrunkBodiesKeepTheirRunSizes)
{
    // Text shrunk to half its size on overflow: the runs keep the sizes the
    // file gave them, saving must not grow them.
    CZorDocTextBodyProperties body;
    auto fit = std::make_unique<TextAutofit>();
    // Kind 1 is the fit that shrinks the text. Its values are a font scale of 50000, or 50%, and
    // no line spacing reduction.
    fit->kind = 1;
    fit->values =
        SharePtr<TextAutofitValues>::Adopt(std::make_unique<TextAutofitValues>(TextAutofitValues{50000, 0}));
    body.SetAutofit(std::move(fit));
    const DocParagraphList in = {MakeParagraph(
        [](DocTextParagraphProperties& p) {
            // The paragraph's default size, 20pt, differs from the run's 18pt, so both are checked
            // for being scaled by mistake.
            auto defaults = std::make_unique<DocTextRunProperties>();
            ParamSetInt(defaults->GetAttributes(), DocRunKey::Sz, 2000, PARAM_ULONG);
            p.SetDefaultRunProperties(std::move(defaults));
        },
        RunAttr(DocRunKey::Sz, 1800, PARAM_ULONG), u"Text")};
    text = CZorTextObject::Create(nullptr, nullptr, nullptr, 1, key);
    ASSERT_TRUE(ApplyDocTextBody(&body, in, text.get()));
    // The document counts the scale in hundredths of a percent and the file in thousandths, so
    // 50000 arrives as 5000. Were the scale not applied, the size checks below would prove
    // nothing.
    ASSERT_EQ(text->GetDocument()->GetFontScale(), 5000);
    SharePtr<CZorDocTextBodyProperties> properties;
    DocParagraphList out;
    ExportDocTextBody(text.get(), properties, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->GetRuns()[0]->IsEqual(*in[0]->GetRuns()[0]), 1);
    EXPECT_TRUE(SameDocParagraphProperties(in[0]->GetProperties().Get(), out[0]->GetProperties().Get()));
    ASSERT_NE(properties->GetAutofit().Get(), nullptr);
    // The scale goes back out with the body while the sizes stay as they were; written into both,
    // the text would shrink twice.
    EXPECT_EQ(properties->GetAutofit()->values->fontScale, 50000);
    // The same rule for a bare font, without a text or a record behind it: 20 points, marked as
    // set explicitly, go out as 2000.
    CZorTextFont font;
    font.SetSize(20.0f);
    font.SetInt(ZorFontKey::SizeExplicit, 1, PARAM_LONG);
    EXPECT_EQ(ParamGetInt(FontBrushToDocRunProperties(font, CZorTextBrush())->GetAttributes(), DocRunKey::Sz),
              2000);
}

TEST_F(DocTextConvert, WingdingsBulletsUseTheSymbolArea)
{
    DocTextParagraphProperties p;
    auto bullet = std::make_unique<TextBullet>();
    bullet->SetCharacter(u"l");
    p.SetBullet(std::move(bullet));
    p.SetBulletFace(Face(u"Wingdings"));
    CZorTextParaData data;
    // The key is passed along here because the record names a face, and faces are registered under
    // a key.
    DocParagraphPropertiesToParaData(&p, data, &key, 0);
    // The letter l is 0x6C. Under Wingdings the code moves into the private use area at 0xF000,
    // giving 0xF000 + 0x6C = 0xF06C.
    EXPECT_EQ(data.GetBulletCode(), 0xF06C);

    p.SetBulletFace(Face(u"Symbol"));
    // A fresh object, so that the code found under Wingdings cannot linger in the result.
    CZorTextParaData other;
    DocParagraphPropertiesToParaData(&p, other, &key, 0);
    // The shift depends on the face's name: under Symbol the code stays that of the plain letter.
    EXPECT_EQ(other.GetBulletCode(), 0x6C);

    // Back: the plain character under the same face.
    const DocParagraphList out = RoundTrip({MakeParagraph(
        [](DocTextParagraphProperties& q) {
            auto b = std::make_unique<TextBullet>();
            b->SetCharacter(u"l");
            q.SetBullet(std::move(b));
            q.SetBulletFace(Face(u"Wingdings"));
        },
        nullptr, u"x")});
    ASSERT_EQ(out.size(), 1u);
    const DocTextParagraphProperties& back = *out[0]->GetProperties();
    ASSERT_NE(back.GetBullet().Get(), nullptr);
    // The file must not get to see the shifted code 0xF06C, just the letter it gave.
    EXPECT_EQ(std::u16string(back.GetBullet()->character.GetString()), u"l");
    ASSERT_NE(back.GetBulletFace().Get(), nullptr);
    EXPECT_EQ(std::u16string(back.GetBulletFace()->typeface.GetString()), u"Wingdings");
}

// A paragraph written from the model (no longer what its record gave it)
// names its faces as they were read: the face table keeps their PANOSE,
// pitch and character set beside the names; a face read without them gets
// none.
// A text bound to another master after it was read (the cells of a table
// are read outside any page) names its faces under that master's key: its
// runs still go out as the records they were read from, with what the model
// does not hold (an underline fill on a run that is not underlined) and at
// the file's precision (spacing of -1, which the model holds as 0 %).
TEST_F(DocTextConvert, RunsMovedToAnotherMastersFacesStillWriteTheirRecords)
{
    FaceTableKey master;
    master.values[0] = 0x5151;
    // The master's own faces come first: the run's face set stands at
    // another index under its key.
    FaceNameTable& table = TextFontManagerObject()->GetFaceNameTable();
    table.AddEntry({{1, CQelStringW(u"Master Face A")}}, master);
    table.AddEntry({{1, CQelStringW(u"Master Face B")}}, master);
    const DocParagraphList in = {MakeParagraph(
        nullptr,
        [](DocTextRunProperties& r) {
            ParamSetInt(r.GetAttributes(), DocRunKey::Spc, -1, PARAM_INT32);
            r.SetFace(DocTextRunProperties::kLatin, Face(u"Georgia"));
            r.SetUnderlineFill(Qel::Memory::UniquePtr<Qel::Shape::Brush>::Adopt(
                Qel::Shape::SolidBrush::Create(Qel::Shape::Color::FromRgb(0, 176, 80))));
        },
        u"Cell")};
    // A key of its own, so that the faces the other tests of the process put
    // under the fixture's key cannot bring the run's face to the index it
    // takes under the master's.
    FaceTableKey own;
    own.values[0] = 0x5150;
    text = CZorTextObject::Create(nullptr, nullptr, nullptr, 1, own);
    ASSERT_TRUE(ApplyDocTextBody(nullptr, in, text.get()));
    // The index under the text's first key, kept for comparison with the one after the move.
    const WORD before = text->GetString()->At(0).GetRunFormat().GetFont().GetFaceIndex();
    MoveTextFacesToKey(*text, master);
    // Makes sure that the move really changed the index. Were it the same under both keys, the
    // checks below would pass without testing anything.
    ASSERT_NE(text->GetString()->At(0).GetRunFormat().GetFont().GetFaceIndex(), before);
    SharePtr<CZorDocTextBodyProperties> body;
    DocParagraphList out;
    ExportDocTextBody(text.get(), body, out);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0]->GetRuns().size(), 1u);
    const DocTextRunProperties* run = out[0]->GetRuns()[0]->GetRunProperties().Get();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(ParamGetInt(run->GetAttributes(), DocRunKey::Spc), -1);
    EXPECT_FALSE(run->GetUnderlineFill().IsEmpty());
    const TextFace* latin = run->GetFace(DocTextRunProperties::kLatin).Get();
    ASSERT_NE(latin, nullptr);
    EXPECT_TRUE(latin->typeface.IsEqual(u"Georgia"));
}

// The paragraph's source is dropped before the export, so the face details can come from nothing
// but the face table that reading filled.
TEST_F(DocTextConvert, FacesWrittenFromTheModelKeepWhatTheFileSaidOfThem)
{
    // Starts from a face with a name alone and adds the three details; the PANOSE is ten bytes
    // written as twenty hex digits.
    const auto detailed = [](const char16_t* name, const char16_t* panose, int16_t pitch, int16_t charset) {
        std::unique_ptr<TextFace> face = Face(name);
        face->panose = panose;
        face->pitchFamily = pitch;
        face->charset = charset;
        return face;
    };
    const DocParagraphList in = {MakeParagraph(
        [&](DocTextParagraphProperties& p) {
            auto bullet = std::make_unique<TextBullet>();
            bullet->SetCharacter(u"l");
            p.SetBullet(std::move(bullet));
            p.SetBulletFace(detailed(u"Wingdings", u"05000000000000000000", 2, 2));
        },
        [&](DocTextRunProperties& r) {
            r.SetFace(DocTextRunProperties::kLatin,
                      detailed(u"Liberation Serif", u"02020603050405020304", 18, 0));
            r.SetFace(DocTextRunProperties::kEastAsian, Face(u"Noto Sans CJK KR"));
        },
        u"Text")};
    text = CZorTextObject::Create(nullptr, nullptr, nullptr, 1, key);
    ASSERT_TRUE(ApplyDocTextBody(nullptr, in, text.get()));
    CZorTextParagraph* paragraph = text->GetDocument()->ParagraphAt(0);
    ASSERT_NE(paragraph, nullptr);
    // From here on the paragraph no longer knows its records, and the export has to build new ones
    // from the model.
    paragraph->source.reset();
    SharePtr<CZorDocTextBodyProperties> body;
    DocParagraphList out;
    ExportDocTextBody(text.get(), body, out);
    ASSERT_EQ(out.size(), 1u);
    const TextFace* bullet = out[0]->GetProperties()->GetBulletFace().Get();
    ASSERT_NE(bullet, nullptr);
    EXPECT_TRUE(*bullet == *detailed(u"Wingdings", u"05000000000000000000", 2, 2));
    ASSERT_EQ(out[0]->GetRuns().size(), 1u);
    const DocTextRunProperties* run = out[0]->GetRuns()[0]->GetRunProperties().Get();
    ASSERT_NE(run, nullptr);
    const TextFace* latin = run->GetFace(DocTextRunProperties::kLatin).Get();
    ASSERT_NE(latin, nullptr);
    EXPECT_TRUE(*latin == *detailed(u"Liberation Serif", u"02020603050405020304", 18, 0));
    const TextFace* eastAsian = run->GetFace(DocTextRunProperties::kEastAsian).Get();
    ASSERT_NE(eastAsian, nullptr);
    // This face was read with a name alone. Comparing it with a plain one shows that it does not
    // pick up the details of the Latin face beside it.
    EXPECT_TRUE(*eastAsian == *Face(u"Noto Sans CJK KR"));
}

// Sends one paragraph with each kind of run through a text: two text runs, a line break, a known
// field, an unknown field and a last text run. The model flattens them into one string, and the
// export has to find the six runs again.
TEST_F(DocTextConvert, RunsLineBreaksAndFields)
{
    auto paragraph = std::make_unique<DocTextParagraph>();
    // The bold attribute is written for each run, as 0 or 1, so the adjoining runs "ab" and "c"
    // differ in format and stay two runs.
    const auto run = [](const char16_t* units, LONG bold) {
        auto r = std::make_unique<CZorDocRegularTextRun>(CQelStringW(units));
        auto properties = std::make_unique<DocTextRunProperties>();
        ParamSetInt(properties->GetAttributes(), DocRunKey::B, bold, PARAM_UINT8);
        r->SetRunProperties(std::move(properties));
        return r;
    };
    paragraph->AppendRun(run(u"ab", 1));
    paragraph->AppendRun(run(u"c", 0));
    auto lineBreak = std::make_unique<CZorDocTextLineBreak>();
    lineBreak->SetRunProperties(std::make_unique<DocTextRunProperties>());
    paragraph->AppendRun(std::move(lineBreak));
    auto number = std::make_unique<CZorDocTextField>();
    number->SetTypeName(u"slidenum");
    DocTextRunProperties fieldRun;
    // Both fields are given the address of this one local record, which lives to the end of the
    // test.
    number->SetRunProperties(&fieldRun);
    paragraph->AppendRun(std::move(number));
    // The model has no field of this type, so its name and its text are what must be carried
    // through.
    auto unknown = std::make_unique<CZorDocTextField>();
    unknown->SetTypeName(u"customfield");
    unknown->SetText(u"kept");
    unknown->SetRunProperties(&fieldRun);
    paragraph->AppendRun(std::move(unknown));
    paragraph->AppendRun(run(u"d", 0));
    auto end = std::make_unique<DocTextRunProperties>();
    ParamSetInt(end->GetAttributes(), DocRunKey::Sz, 2800, PARAM_ULONG);
    paragraph->SetEndProperties(std::move(end));
    const DocParagraphList in = {SharePtr<DocTextParagraph>::Adopt(std::move(paragraph))};

    const DocParagraphList out = RoundTrip(in);
    // In the string the runs stand end to end: "abc", a vertical tab for the line break, the
    // placeholder "<#>" for the slide number, the unknown field's own text and "d". The length is
    // asked first, so that an empty text compares as an empty literal.
    EXPECT_EQ(std::u16string(text->GetString()->Length() ? text->GetPlainText().GetString() : u""),
              u"abc\u000B<#>keptd");
    const CZorTextRangeDatas& ranges = text->GetDocument()->RangeDatas();
    // Offset 4 is where the slide number starts: a, b, c and the line break take 0 to 3. The range
    // found there spans the three characters of "<#>".
    const auto* meta = dynamic_cast<const CZorTextMetaString*>(ranges.FindOfTypeAt(4, ZorRangeMetaString));
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetEnd() - meta->GetStart(), 3);

    ASSERT_EQ(out.size(), 1u);
    const auto& runs = out[0]->GetRuns();
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_EQ(runs[0]->IsEqual(*in[0]->GetRuns()[0]), 1);
    EXPECT_EQ(runs[1]->IsEqual(*in[0]->GetRuns()[1]), 1);
    EXPECT_EQ(runs[2]->GetKind(), IZorDocTextRun::kLineBreak);
    ASSERT_EQ(runs[3]->GetKind(), IZorDocTextRun::kField);
    const auto& slide = static_cast<const CZorDocTextField&>(*runs[3]);
    EXPECT_EQ(slide.type, ZorFieldSlideNumber);
    // The field's id must be the one that went in, not one newly made on export.
    EXPECT_EQ(slide.id, static_cast<const CZorDocTextField&>(*in[0]->GetRuns()[3]).id);
    ASSERT_EQ(runs[4]->GetKind(), IZorDocTextRun::kField);
    const auto& custom = static_cast<const CZorDocTextField&>(*runs[4]);
    // A type of -1 marks a field the model does not know; the name and text checked below tell
    // what it was.
    EXPECT_EQ(custom.type, -1);
    EXPECT_EQ(std::u16string(custom.typeName.GetString()), u"customfield");
    EXPECT_EQ(std::u16string(custom.GetText().GetString()), u"kept");
    EXPECT_EQ(runs[5]->IsEqual(*in[0]->GetRuns()[5]), 1);
    EXPECT_TRUE(SameDocRunProperties(in[0]->GetEndProperties().Get(), out[0]->GetEndProperties().Get()));
}

// A run without text formats the paragraph mark it stands before: an
// empty paragraph takes its size and weight, a mark behind text too; the
// text around it keeps its own.
TEST_F(DocTextConvert, RunsWithoutTextFormatTheMarkTheyStandBefore)
{
    // Size and weight are both set, so a mark that takes over one but not the other is noticed.
    const auto run = [](const char16_t* units, ULONG size, LONG bold) {
        auto r = std::make_unique<CZorDocRegularTextRun>(CQelStringW(units));
        auto properties = std::make_unique<DocTextRunProperties>();
        ParamSetInt(properties->GetAttributes(), DocRunKey::Sz, size, PARAM_ULONG);
        ParamSetInt(properties->GetAttributes(), DocRunKey::B, bold, PARAM_UINT8);
        properties->SetFace(DocTextRunProperties::kLatin, Face(u"Arial"));
        r->SetRunProperties(std::move(properties));
        return r;
    };
    auto empty = std::make_unique<DocTextParagraph>();
    empty->AppendRun(run(u"", 4000, 1));
    auto mixed = std::make_unique<DocTextParagraph>();
    mixed->AppendRun(run(u"ab", 1200, 0));
    mixed->AppendRun(run(u"", 3000, 1));
    mixed->AppendRun(run(u"c", 1200, 0));
    const DocParagraphList in = {SharePtr<DocTextParagraph>::Adopt(std::move(empty)),
                                 SharePtr<DocTextParagraph>::Adopt(std::move(mixed))};
    // The returned list is not used; the checks look at the text object the trip leaves in the
    // fixture.
    RoundTrip(in);
    const CZorTextString& string = *text->GetString();
    // Index 0 is the mark of the empty paragraph, 1 to 3 are a, b and c, and 4 is the mark of the
    // second paragraph. The runs without text add no character.
    ASSERT_EQ(string.Length(), 5); // mark, "abc", mark
    const CZorTextFont& first = string.At(0).GetRunFormat().GetFont();
    EXPECT_EQ(first.GetSize(), 40.0f);
    EXPECT_TRUE(first.IsBold());
    // "c" comes after the empty run, so it shows that the 30pt bold format does not spill over to
    // the text that follows.
    EXPECT_EQ(string.At(3).GetRunFormat().GetFont().GetSize(), 12.0f); // "c"
    EXPECT_FALSE(string.At(3).GetRunFormat().GetFont().IsBold());
    const CZorTextFont& mark = string.At(4).GetRunFormat().GetFont();
    // The mark takes the empty run's 3000, or 30pt, although "c" with 12pt stands between the two.
    EXPECT_EQ(mark.GetSize(), 30.0f);
    EXPECT_TRUE(mark.IsBold());
}

TEST_F(DocTextConvert, BodySettingsAndTabStops)
{
    text = CZorTextObject::Create(nullptr, nullptr, nullptr, 1, key);
    CZorTextDocument& document = *text->GetDocument();
    // A reference to the document's own set: what is written here changes the document directly,
    // and the settings stay in force for the later exports in this test.
    const CQelParameterSet& settings = document.BaseSet();
    ParamSetInt(settings, ZorBodyKey::Anchor, ZorAnchorMiddle, PARAM_LONG);
    ParamSetInt(settings, ZorBodyKey::Vertical, 1, PARAM_LONG);
    ParamSetInt(settings, ZorBodyKey::FontScale, 9000, PARAM_LONG);
    CZorDocTextBodyProperties body;
    DocumentToBodyProperties(text.get(), &body);
    // Middle goes out as 1, a vertical setting of 1 as kind 4 and a font scale of 9000 as 90000,
    // the reverse of what reading such a body does.
    EXPECT_EQ(ParamGetInt(body.GetAttributes(), DocBodyKey::Anchor), 1);
    EXPECT_EQ(ParamGetInt(body.GetAttributes(), DocBodyKey::Vert), 4);
    ASSERT_NE(body.GetAutofit().Get(), nullptr);
    EXPECT_EQ(body.GetAutofit()->kind, 1);
    ASSERT_NE(body.GetAutofit()->values.Get(), nullptr);
    EXPECT_EQ(body.GetAutofit()->values->fontScale, 90000);

    // Stacked letters go back as word art's kinds.
    for (const auto& [stacked, vert] :
         {std::pair{ZorStackedRightward, 3}, std::pair{ZorStackedLeftward, 6}}) {
        // The vertical setting is still 1 from above. Stacking decides which vertical kind is
        // written in place of 4.
        ParamSetInt(settings, ZorBodyKey::StackedLetters, stacked, PARAM_LONG);
        // A new record for each pass, so that the kind written by the last one cannot be mistaken
        // for a result.
        CZorDocTextBodyProperties wordArt;
        DocumentToBodyProperties(text.get(), &wordArt);
        EXPECT_EQ(ParamGetInt(wordArt.GetAttributes(), DocBodyKey::Vert), vert);
    }

    // The stacking of the loop's last pass is still set, yet with a vertical value of 3 the body
    // goes out as horizontal, kind 0.
    ParamSetInt(settings, ZorBodyKey::Vertical, 3, PARAM_LONG);
    CZorDocTextBodyProperties other;
    DocumentToBodyProperties(text.get(), &other);
    EXPECT_EQ(ParamGetInt(other.GetAttributes(), DocBodyKey::Vert), 0);

    // Points at the document's own tab stops. They are filled in first, and the count set
    // afterwards says how many of them are in use.
    ZorTabStop* stops = document.TabStops();
    for (int kind = 1; kind <= 5; ++kind)
        stops[kind - 1] = ZorTabStop{10 * kind, kind};
    document.SetTabCount(5);
    DocTextParagraph paragraph;
    ParagraphToDocProperties(document, *document.ParagraphAt(0), paragraph);
    const TabStopList& exported = paragraph.GetProperties()->GetTabStops();
    // Kinds 2 to 5 remain and become the alignments 0 to 3, in the order in which they stand.
    ASSERT_EQ(exported.size(), 4u); // kind 1 is not written
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(exported[i].alignment, int(i));
    // Entry 2 is the stop of kind 4 at position 40. Forty quarter units are 10 units, and 10 /
    // 2.5396824 is 3.9375 inches, or about 3600450 EMU. The tolerance of 2 allows for rounding.
    EXPECT_NEAR(exported[2].position, 40 * 914400 / (4 * 2.5396824), 2); // 40 quarter units
}

// Takes a list level through the form a style keeps: from the record into a saved set, from the
// set into a paragraph, and from the paragraph's data back into a record.
TEST_F(DocTextConvert, ListLevelsConvertAndExport)
{
    DocTextParagraphProperties level;
    ParamSetInt(level.GetAttributes(), DocParaKey::MarL, 342900, PARAM_ULONG);
    ParamSetInt(level.GetAttributes(), DocParaKey::Indent, -342900, PARAM_LONG);
    auto bullet = std::make_unique<TextBullet>();
    bullet->SetCharacter(u"\u2013");
    level.SetBullet(std::move(bullet));
    auto defaults = std::make_unique<DocTextRunProperties>();
    ParamSetInt(defaults->GetAttributes(), DocRunKey::Sz, 2400, PARAM_ULONG);
    level.SetDefaultRunProperties(std::move(defaults));
    CQelParameterSet saved;
    // A result of 0 means failure, and the set would then hold nothing to load.
    ASSERT_NE(ConvertLevelToParagraphSet(level, saved, &key), 0);
    // This paragraph belongs to no text, so what it knows comes from the saved set alone.
    CZorTextParagraph paragraph;
    ASSERT_NE(paragraph.Load(saved), 0);
    EXPECT_EQ(paragraph.GetParaData().GetBulletCode(), 0x2013);
    EXPECT_EQ(paragraph.Mark().GetRunFormat().GetFont().GetSize(), 24.0f); // the level's run defaults

    text = CZorTextObject::Create(nullptr, nullptr, nullptr, 1, key);
    // The data comes from the loose paragraph, while the document of a fresh text is what the
    // conversion works with.
    auto back = LevelParaDataToDocProperties(paragraph.GetParaData(), text->GetDocument());
    ASSERT_NE(back, nullptr);
    level.SetDefaultRunProperties(nullptr); // kept by the list style itself
    EXPECT_TRUE(SameDocParagraphProperties(&level, back.get()));
    // Without a document the conversion gives no record at all, rather than a partly filled one.
    EXPECT_EQ(LevelParaDataToDocProperties(paragraph.GetParaData(), nullptr), nullptr);
}

} // namespace
