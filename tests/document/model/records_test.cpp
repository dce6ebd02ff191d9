/*
 * Checks that document records keep their values through creation, copying, saving, undo and
 * teardown. FakeGlobals registers itself as the process-wide document settings for as long as it
 * lives, so the place where a test declares it decides which steps see a user name.
 * FakeBodyProperties carries one number through cloning and body building, which lets a test tell
 * which source a text body came from. Many checks compare addresses as well as values, to separate
 * shared objects from copies. The engine tests start the engine before the page text services,
 * stop them in reverse order, and restart the services if they ran before.
 */
#include "document/model/docengine.h"
#include "document/model/docglobals.h"
#include "document/model/docsummary.h"
#include "document/model/doctextbody.h"
#include "document/model/soundlist.h"
#include "document/operations/pageoperations.h"
#include "document/operations/textundodata.h"
#include "document/pages/defaultproperty.h"
#include "document/pages/document.h"
#include "document/pages/pagetextfill.h"
#include "document/pages/viewproperties.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/pagetextcontext.h"
#include "document/shapes/texthyperlinkrecord.h"
#include "foundation/memory/uniqueptr.h"
#include "foundation/record/hyperlinksound.h"
#include "platform/base/convert.h"
#include "platform/base/systemtime.h"
#include "shape/form/shape.h"
#include "shape/style/objectdefaults.h"
#include "shape/style/solidbrush.h"
#include "tests/document/documenttesthelpers.h"
#include "text/fonts/textparameterset.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <typeinfo>

using namespace DocTest;
using Qel::Shape::Form;
using Qel::Shape::OptRectF;

namespace {

// Body properties reduced to one number, so that a copy shows as an equal number at a different
// address.
class FakeBodyProperties final : public IZorTextBodyProperties
{
public:
    explicit FakeBodyProperties(int inset) : inset(inset) {}
    std::unique_ptr<IZorTextBodyProperties> Clone() const override
    {
        return std::make_unique<FakeBodyProperties>(inset);
    }
    int GetDocumentSettings(CQelParameterSet&) override { return 0; }
    bool Equals(const IZorTextBodyProperties& other) const override
    {
        // The pointer form of dynamic_cast gives null for another implementation of the interface,
        // so foreign properties compare unequal instead of being read as this type.
        const auto* that = dynamic_cast<const FakeBodyProperties*>(&other);
        return that && that->inset == inset;
    }
    int inset;
};

// Global settings with a user name that build text bodies marked with the
// text-box flag.
class FakeGlobals final : public IZorDocGlobals
{
public:
    FakeGlobals() { SetDocGlobals(this); }
    // Clears the registration instead of restoring an earlier one, so two instances must not
    // overlap in lifetime.
    ~FakeGlobals() { SetDocGlobals(nullptr); }
    CQelStringW GetUserName() override { return userName; }
    void ResetDefaultTextBrush() override { ++resets; }
    std::unique_ptr<DocTextBody> BuildDefaultText(bool textBox,
                                                  const SharePtr<IZorTextBodyProperties>& properties,
                                                  const SharePtr<IZorTextStyles>&) override
    {
        auto body = std::make_unique<DocTextBody>();
        // The inset records both inputs: 1000 for the text-box flag plus the inset of the given
        // properties, or 0 when there are none. A text box with inset 3 gives 1003. The
        // static_cast requires that properties passed in while this object is registered are
        // FakeBodyProperties.
        body->SetBodyProperties(std::make_unique<FakeBodyProperties>(
            (textBox ? 1000 : 0) +
            (properties.Get() ? static_cast<FakeBodyProperties*>(properties.Get())->inset : 0)));
        return body;
    }
    void GetUserInformation(CQelStringW& name, CQelStringW& manager, CQelStringW& company) override
    {
        name = userName;
        manager = u"Lin";
        company = u"Looms";
    }
    CQelStringW userName = u"Ada";
    // Counts the calls to ResetDefaultTextBrush, which the engine test reads after teardown.
    int resets = 0;
};

} // namespace

TEST(DocumentRecords, NewDocumentSummaryTakesTheUserAndTheProgramsTexts)
{
    // Only the year is compared with the summary's stamp, since finer fields can change between
    // the two clock reads.
    SYSTEMTIME before{};
    GetLocalTime(&before);
    // Made before any settings are registered: the creator stays empty, but the status text does
    // not depend on a user.
    std::unique_ptr<DocumentSummary> plain = NewDocumentSummary();
    EXPECT_TRUE(plain->creator.IsEmpty()); // no settings yet
    EXPECT_EQ(plain->contentStatus, CQelStringW(u"Draft"));

    FakeGlobals globals;
    std::unique_ptr<DocumentSummary> summary = NewDocumentSummary();
    EXPECT_TRUE(summary->title.IsEmpty());
    EXPECT_EQ(summary->creator, CQelStringW(u"Ada"));
    EXPECT_EQ(summary->GetManager(), CQelStringW(u"Lin"));
    EXPECT_EQ(summary->GetCompany(), CQelStringW(u"Looms"));
    ASSERT_NE(summary->GetCreated(), nullptr);
    EXPECT_EQ(summary->GetCreated()->wYear, before.wYear);
    // A summary made for a new document has a revision that is present and zero, unlike a bare
    // DocumentSummary, whose revision is null.
    ASSERT_NE(summary->GetRevision(), nullptr);
    EXPECT_EQ(*summary->GetRevision(), 0);
    EXPECT_EQ(summary->GetApplication().appVersion, CQelStringW(u"8.11.2.1132"));
}

TEST(DocumentRecords, SummaryStampsSaves)
{
    // A bare summary has neither a modified time nor a revision, so the first stamp has to create
    // both.
    DocumentSummary summary;
    EXPECT_EQ(summary.GetModifiedTime(), nullptr);
    EXPECT_EQ(summary.GetRevision(), nullptr);
    EXPECT_TRUE(summary.GetCompany().IsEmpty());

    SYSTEMTIME before{};
    GetLocalTime(&before);
    {
        FakeGlobals globals;
        // A missing revision counts as zero, so this stamp makes it 1. The argument false lets the
        // user's name be written.
        summary.StampSave(false);
        ASSERT_NE(summary.GetModifiedTime(), nullptr);
        EXPECT_EQ(summary.GetModifiedTime()->wYear, before.wYear);
        EXPECT_EQ(*summary.GetRevision(), 1);
        EXPECT_EQ(summary.GetLastModifiedBy(), CQelStringW(u"Ada"));

        // A document that asks to remove personal information keeps no name.
        globals.userName = u"Grace";
        // The flag holds back the name alone: the revision still goes from 1 to 2, and the earlier
        // "Ada" stays in place instead of being erased or replaced by "Grace".
        summary.StampSave(true);
        EXPECT_EQ(*summary.GetRevision(), 2);
        EXPECT_EQ(summary.GetLastModifiedBy(), CQelStringW(u"Ada"));
    }
    // The revision stops at its largest value.
    summary.SetRevision(std::make_unique<int32_t>(INT32_MAX));
    // The inner settings object is gone by now, so this stamp also covers saving with no settings
    // registered. Adding one to INT32_MAX would overflow a signed integer, so the value has to
    // stay as it is.
    summary.StampSave(false);
    EXPECT_EQ(*summary.GetRevision(), INT32_MAX);

    // Through the document, the presentation's flag decides.
    FakeGlobals globals;
    CZorDocumentPtr document = CreateDocument();
    document->StampSummaryForSave(); // no summary: nothing
    auto presentation = std::make_unique<PresentationModel>();
    // The flag is read again at each stamp. The first one leaves the name empty yet counts
    // revision 1; once the flag is cleared below, the next one writes "Ada" into the same summary.
    presentation->removePersonalInfoOnSave = 1;
    document->SetPresentation(std::move(presentation));
    document->SetSummary(std::make_unique<DocumentSummary>());
    document->StampSummaryForSave();
    EXPECT_TRUE(document->GetSummary()->GetLastModifiedBy().IsEmpty());
    EXPECT_EQ(*document->GetSummary()->GetRevision(), 1);
    document->GetPresentation()->removePersonalInfoOnSave = 0;
    document->StampSummaryForSave();
    EXPECT_EQ(document->GetSummary()->GetLastModifiedBy(), CQelStringW(u"Ada"));
}

TEST(DocumentRecords, SoundListNamesAndFiles)
{
    DocumentSoundList sounds;
    // An empty name asks for a generated one, numbered from the count of entries before the
    // insertion: 0 for the first sound, 1 for the second.
    sounds.AddEmbeddedSound(7, CQelStringW(), false);
    sounds.AddEmbeddedSound(8, CQelStringW(), false);
    EXPECT_EQ(sounds.GetSounds()[0].name, CQelStringW(u"sound0.wav"));
    EXPECT_EQ(sounds.GetSounds()[1].name, CQelStringW(u"sound1.wav"));

    // The name is the last part of the path, and true puts the entry at the front, ahead of
    // sound0.wav and sound1.wav.
    sounds.AddLinkedSound(u"/media/chimes/ding.wav", true);
    EXPECT_EQ(sounds.FindSound(u"ding.wav"), 0); // inserted first
    // Names are matched by exact case, and -1 means not found.
    EXPECT_EQ(sounds.FindSound(u"Ding.wav"), -1);
    // A name already in the list updates its entry in place: the count stays 3 and the index stays
    // 0, although false was passed for the position. The entry changes kind, so it gains the cache
    // id and loses its path.
    sounds.AddEmbeddedSound(3, u"ding.wav", false);
    ASSERT_EQ(sounds.GetSounds().size(), 3u);
    EXPECT_EQ(sounds.GetSounds()[0].embedded, 1);
    EXPECT_EQ(sounds.GetSounds()[0].cacheId, 3);
    EXPECT_TRUE(sounds.GetSounds()[0].path.IsEmpty());
    // Backslashes separate path parts too, so this path also yields "ding.wav" and finds the same
    // entry. As a link it has no cached bytes, which the id -1 marks.
    sounds.AddLinkedSound(u"C:\\sounds\\ding.wav", false); // back to a link
    EXPECT_EQ(sounds.GetSounds()[0].cacheId, -1);
    EXPECT_EQ(sounds.GetSounds()[0].path, CQelStringW(u"C:\\sounds\\ding.wav"));

    // A generated name takes the first number no entry uses: with three
    // entries, "sound3.wav" is taken by a sound named so, and sound1.wav
    // exists already.
    sounds.AddEmbeddedSound(9, u"sound3.wav", false);
    // The path ends in a slash, so a name has to be generated. Four entries exist by now, and
    // "sound4.wav" is free. The search starts at the count, not at zero: "sound2.wav" is unused as
    // well but is not chosen.
    sounds.AddLinkedSound(u"/folder/", false); // no file name
    EXPECT_EQ(sounds.GetSounds().back().name, CQelStringW(u"sound4.wav"));
    sounds.AddEmbeddedSound(10, CQelStringW(), false);
    EXPECT_EQ(sounds.GetSounds().back().name, CQelStringW(u"sound5.wav"));

    // Files: a linked sound's path; an embedded sound's bytes in a file of the
    // cache, whose extension keeps only letters and digits.
    CZorBinCacheManager cache;
    // The array has five bytes with its terminating null; passing 4 stores the letters alone,
    // which is why the file read back below equals "RIFF" exactly.
    const char bytes[] = "RIFF";
    const int id = cache.Add(bytes, 4);
    DocumentSoundList files;
    // The list keeps the odd name unchanged as its key, so the lookup further down has to use the
    // same text. Cleaning applies when a file path is made from it.
    files.AddEmbeddedSound(id, u"clip.w/../../a v", false);
    files.AddEmbeddedSound(id, u"plain.wav", false);
    files.AddLinkedSound(u"/tmp/x.wav", false);
    // A linked sound gives back its stored path without a cache file being written, so the file
    // need not exist.
    EXPECT_EQ(files.GetSoundFilePath(u"x.wav", &cache), CQelStringW(u"/tmp/x.wav"));
    EXPECT_TRUE(files.GetSoundFilePath(u"missing", &cache).IsEmpty());
    const CQelStringW wav = files.GetSoundFilePath(u"plain.wav", &cache);
    const std::string path = QelUtf16ToUtf8(wav.GetString());
    EXPECT_EQ(path.substr(path.size() - 4), ".wav");
    // The streams are declared after the cache and locals are destroyed in reverse order, so they
    // are closed before the cache goes away.
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "RIFF");
    // Every request writes a file of its own, beside the first.
    const CQelStringW again = files.GetSoundFilePath(u"plain.wav", &cache);
    EXPECT_NE(again, wav);
    std::ifstream second(QelUtf16ToUtf8(again.GetString()), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second), {}), "RIFF");
    // The checks look at the whole path, so they also count on the cache's own directory
    // containing no space and no double dot.
    const std::string odd = QelUtf16ToUtf8(files.GetSoundFilePath(u"clip.w/../../a v", &cache).GetString());
    EXPECT_EQ(odd.find(".."), std::string::npos);
    EXPECT_EQ(odd.find(' '), std::string::npos);
    // An id that the cache does not hold gives an empty path instead of an empty file.
    EXPECT_TRUE(cache.GetFilePath(5, u"wav").IsEmpty());

    // The document makes its list on the first request.
    CZorDocumentPtr document = CreateDocument();
    // Equal pointers from two calls show that the list is made once and then kept by the document,
    // so sounds added through one call are there for the next.
    EXPECT_EQ(document->GetSoundList(), document->GetSoundList());
}

TEST(DocumentRecords, BinaryCacheFilesGoWithTheCache)
{
    // Declared outside the inner block so that the path can still be tried after the cache has
    // been destroyed.
    std::string path;
    {
        CZorBinCacheManager cache;
        const int id = cache.Add("abc", 3);
        path = QelUtf16ToUtf8(cache.GetFilePath(id, u"bin").GetString());
        // The stream is a temporary and closes at the end of this statement, so the test holds no
        // open handle when the cache's destructor removes the file.
        EXPECT_TRUE(std::ifstream(path).good());
    }
    EXPECT_FALSE(std::ifstream(path).good());
}

TEST(DocumentRecords, ViewPropertiesKeepWhatTheyAreGiven)
{
    ViewProperties view;
    EXPECT_EQ(view.lastView, 0);
    EXPECT_EQ(view.ruzuComments, 1);
    EXPECT_EQ(view.gridSpacingX, 72009);
    EXPECT_EQ(view.gridSpacingY, 72009);
    EXPECT_EQ(view.GetNormalView(), nullptr);
    EXPECT_EQ(view.GetSorterView(), nullptr);

    auto slideView = std::make_unique<SlideViewProperties>();
    SlideViewProperties* held = slideView.get();
    view.SetSlideView(std::move(slideView));
    // This makes a second owner for an object that the view already owns. The setter has to notice
    // the equal pointer and keep the object; destroying the old value first would leave held
    // dangling for the lines below.
    view.SetSlideView(std::unique_ptr<SlideViewProperties>(held)); // the same: kept, not destroyed
    EXPECT_EQ(view.GetSlideView(), held);
    EXPECT_EQ(held->snapToGrid, 1);

    auto guide = SharePtr<ViewGuide>::Adopt(std::make_unique<ViewGuide>());
    held->AddGuide(guide);
    // Guides are told apart by identity. Adding the same object twice keeps one entry, while the
    // separate guide added next counts although it has the same default values, which gives 2.
    held->AddGuide(guide);
    held->AddGuide(SharePtr<ViewGuide>::Adopt(std::make_unique<ViewGuide>()));
    EXPECT_EQ(held->GetGuides().size(), 2u);

    auto common = std::make_unique<CZorCommonViewProperties>();
    common->SetOrigin(std::make_unique<CZorCommonViewProperties::CZorOrigin>(5, -6));
    common->SetScale(std::make_unique<CZorCommonViewProperties::Scale>());
    EXPECT_EQ(common->GetOrigin()->y, -6);
    EXPECT_EQ(common->GetScale()->sx.d, 0);
    view.SetNotesTextView(std::move(common));
    EXPECT_NE(view.GetNotesTextView(), nullptr);

    CZorDocumentPtr document = CreateDocument();
    // A new document already has view properties, with the same default grid spacing as a bare
    // ViewProperties.
    ASSERT_NE(document->GetViewProperties(), nullptr);
    EXPECT_EQ(document->GetViewProperties()->gridSpacingX, 72009);

    OptionalText text;
    // Copying an empty optional text gives another empty one, not a record with empty text.
    EXPECT_EQ(text.Copy().Get(), nullptr);
    // Setting a number creates the record, marks it present and stores the number as decimal text,
    // with its sign.
    text.SetNumber(-5);
    ASSERT_NE(text.Get(), nullptr);
    EXPECT_EQ(text.Get()->present, 1);
    EXPECT_EQ(text.Get()->text, CQelStringW(u"-5"));
    EXPECT_EQ(text.Copy().Get()->text, CQelStringW(u"-5"));

    ParagraphImportParts parts;
    EXPECT_EQ(parts.text.Get(), nullptr);
    EXPECT_EQ(parts.bullet, nullptr);
    EXPECT_TRUE(parts.tabStops.empty());
    parts.ReplaceText(std::make_unique<OptionalText::Record>(OptionalText::Record{CQelStringW(u"*"), 1}));
    // The second record replaces the first and is not appended to it, so "-" is left and "*" is
    // gone.
    parts.ReplaceText(std::make_unique<OptionalText::Record>(OptionalText::Record{CQelStringW(u"-"), 1}));
    ASSERT_NE(parts.text.Get(), nullptr);
    EXPECT_EQ(parts.text.Get()->text, CQelStringW(u"-"));
    parts.ReplaceBullet(std::make_unique<TextBullet>());
    EXPECT_NE(parts.bullet, nullptr);
    // Passing null removes the bullet, which returns the parts to their initial state.
    parts.ReplaceBullet(nullptr);
    EXPECT_EQ(parts.bullet, nullptr);
}

TEST(DocumentRecords, TextBodiesShareParagraphsAndCopyTheirParts)
{
    auto paragraph = SharePtr<DocTextParagraph>::Adopt(std::make_unique<DocTextParagraph>());
    DocTextBody body(std::make_unique<FakeBodyProperties>(4), paragraph);
    // The constructor already placed this paragraph at index 0. Adding the same object again
    // returns that index and leaves the count at 1.
    EXPECT_EQ(body.AddParagraph(paragraph), 0);
    EXPECT_EQ(body.GetParagraphs().size(), 1u);
    body.SetListStyle(std::make_unique<LevelStyles>(5));
    // SetParagraphAt replaces an existing entry and does not grow the list: with one paragraph,
    // index 1 is already out of range.
    EXPECT_THROW(body.SetParagraphAt(1, paragraph), std::out_of_range);

    std::unique_ptr<DocTextBody> copy = CopyDocTextBody(&body);
    ASSERT_EQ(copy->GetParagraphs().size(), 1u);
    EXPECT_EQ(copy->GetParagraphs()[0].Get(), paragraph.Get()); // shared
    // The run is added through the copy and then shows up in the original paragraph. Code that
    // wants a change in one body alone must therefore put a new paragraph in its list instead of
    // editing the shared one.
    const_cast<DocTextParagraph*>(copy->GetParagraphs()[0].Get())
        ->AppendRun(std::make_unique<CZorDocRegularTextRun>(CQelStringW(u"9")));
    EXPECT_EQ(paragraph->GetRuns().size(), 1u);
    EXPECT_NE(copy->GetBodyProperties(), body.GetBodyProperties()); // copied
    EXPECT_TRUE(copy->GetBodyProperties()->Equals(*body.GetBodyProperties()));
    EXPECT_NE(copy->GetListStyle(), body.GetListStyle());
    // Replacing the copy's properties with inset 8 leaves the source at 4, since the two bodies
    // hold separate objects.
    copy->SetBodyProperties(std::make_unique<FakeBodyProperties>(8));
    EXPECT_EQ(static_cast<FakeBodyProperties*>(body.GetBodyProperties())->inset, 4);
    EXPECT_EQ(CopyDocTextBody(nullptr), nullptr);

    // A new body has no list style and no paragraphs.
    DocTextBody empty;
    EXPECT_EQ(empty.GetListStyle(), nullptr);
    EXPECT_TRUE(empty.GetParagraphs().empty());

    SharePtr<IZorTextBodyProperties> none;
    FakeBodyProperties four(4);
    // Two nulls are equal, null and an object are not, and two objects compare by value: body's
    // properties and four are different objects that both have inset 4.
    EXPECT_TRUE(SharePtrEqualsBodyProperties(none, nullptr));
    EXPECT_FALSE(SharePtrEqualsBodyProperties(none, &four));
    EXPECT_TRUE(SharePtrEqualsBodyProperties(body.GetBodyPropertiesRef(), &four));
}

TEST(DocumentRecords, DefaultPropertiesCompareAndGiveShapesTheirText)
{
    CZorDefaultProperty a, b;
    EXPECT_TRUE(a.Equals(b));
    a.SetListStyle(std::make_unique<LevelStyles>(1));
    EXPECT_FALSE(a.Equals(b));
    EXPECT_TRUE(a.NotEquals(b));
    b.SetListStyle(std::make_unique<LevelStyles>(1));
    EXPECT_TRUE(a.Equals(b)); // equal by value
    // A plain default property (the library's default theme holds them) is
    // not equal either way, and swaps only what both have.
    Qel::Shape::DefaultProperty plain;
    // Asked from both sides, because a library property that knows nothing of text parts must not
    // report equality with one that has them.
    EXPECT_FALSE(a.Equals(plain));
    EXPECT_FALSE(plain.Equals(a));
    CZorDefaultProperty withText;
    withText.SetListStyle(std::make_unique<LevelStyles>(2));
    plain.SetFill(Solid(1, 2, 3));
    // The fill moves across, while the list style stays where it is because the plain property has
    // no place to hold one.
    withText.Swap(plain);
    EXPECT_FALSE(withText.GetFill().IsEmpty());
    EXPECT_NE(withText.GetListStyle().Get(), nullptr);

    a.SetFill(Solid(9, 9, 9));
    a.SetBodyProperties(std::make_unique<FakeBodyProperties>(3));
    // Cloning is shallow for the text parts: the clone points to the same list style, so a change
    // made inside that style would show in both.
    std::unique_ptr<Qel::Shape::DefaultProperty> clone = a.Clone();
    EXPECT_TRUE(clone->Equals(a));
    EXPECT_EQ(static_cast<CZorDefaultProperty&>(*clone).GetListStyle().Get(),
              a.GetListStyle().Get()); // shared
    // Swap is called through the base type but still exchanges the text parts. Afterwards b holds
    // the very body properties object that a has, so neither Clone nor Swap copied it.
    clone->Swap(b);
    EXPECT_TRUE(b.Equals(a));
    EXPECT_EQ(b.GetBodyProperties().Get(), a.GetBodyProperties().Get());

    // On a slide shape: the fill (unless skipped) and a text body built by
    // the global settings with the shape's text-box flag.
    FakeGlobals globals;
    const OptRectF frame{1, 0, 0, kInch, kInch};
    SharePtr<Form> shape = ZorRect(frame, {});
    AsLibraryShape(shape.Get())->GetRecord().textBox = true;
    // True skips the fill, but the text body is still built. Its inset is 1000 for the shape's
    // text-box flag plus 3 from the default property, which gives 1003.
    a.ApplyTo(*shape, true);
    EXPECT_TRUE(AsLibraryShape(shape.Get())->GetShapeProperties().fill.IsEmpty());
    DocTextBody* text = AsZorShape(shape.Get())->GetTextBody(false);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(static_cast<FakeBodyProperties*>(text->GetBodyProperties())->inset, 1003);
    a.ApplyTo(*shape, false);
    EXPECT_FALSE(AsLibraryShape(shape.Get())->GetShapeProperties().fill.IsEmpty());

    // A library shape gets no text; a form that is no shape nothing.
    SharePtr<Form> library = LibraryRect(frame, {});
    a.ApplyTo(*library, false);
    EXPECT_FALSE(AsLibraryShape(library.Get())->GetShapeProperties().fill.IsEmpty());
}

TEST(DocumentRecords, TextUndoSwapsThePlaceholderBodyAndTheMasterStyle)
{
    FakeTextServices services;
    Deck deck;
    deck.master->SetTextStyle(kTextStyleTitle, std::make_unique<LevelStyles>(1));
    const OptRectF frame{1, kInch, kInch, 4 * kInch, kInch};
    CZorPlaceholder* title = Add(*deck.master, Placeholder(kPhTitle, kNoPlaceholderIndex, &frame));
    auto body = std::make_unique<DocTextBody>();
    body->SetListStyle(std::make_unique<LevelStyles>(50));
    title->SetTextBody(std::move(body), nullptr, false);
    // Kept as a bare pointer because the test later checks that undo brings back this same object,
    // not an equal copy.
    DocTextBody* before = title->GetTextBody(false);

    std::unique_ptr<CZorTextUndoData> undo =
        CZorTextUndoData::CreateTextUndoData(deck.master.Get(), title, Qel::Type::Flag(0xFFFFFFFF, 0));
    EXPECT_FALSE(undo->IsTable());
    EXPECT_EQ(undo->GetSavedPlaceholderState(), before);
    // Creating the undo data already acts on the live body: the clears counter of its list style
    // reads 1 before any edit is made.
    EXPECT_EQ(static_cast<LevelStyles*>(before->GetListStyle())->clears, 1);
    ASSERT_NE(undo->GetSavedMasterStyle(), nullptr);
    EXPECT_EQ(static_cast<LevelStyles*>(undo->GetSavedMasterStyle())->GetMark(), 1);
    // The cast converts to the base class, so that both pointers refer to the same subobject
    // before their addresses are compared.
    EXPECT_EQ(undo->ContentsSiteOf(), static_cast<Qel::Shape::ContentsSite*>(title));

    // The edit: a new body, a new master style, a moved shape.
    auto edited = std::make_unique<DocTextBody>();
    // Taken before the move below, since edited is null afterwards and the redo check needs the
    // address.
    DocTextBody* after = edited.get();
    title->SetTextBody(std::move(edited), nullptr, false);
    deck.master->SetTextStyle(kTextStyleTitle, std::make_unique<LevelStyles>(2));
    const OptRectF moved{1, 0, 0, kInch, kInch};
    title->SetTransform(Qel::Shape::Transformation(0, moved, Qel::Util::Degree(0.0f)));

    // Swap exchanges the live state with the saved one: body, master style and transform. The
    // record then holds the edited state, so the second call further down acts as redo, taking the
    // style mark from 1 back to 2 and the frame from the original to the moved one.
    undo->Swap();
    EXPECT_EQ(title->GetTextBody(false), before);
    EXPECT_EQ(static_cast<LevelStyles*>(deck.master->GetTextStyle(kTextStyleTitle))->GetMark(), 1);
    EXPECT_EQ(title->GetTransform().frame, frame);
    OptRectF bounds;
    undo->GetBounds(bounds, nullptr);
    EXPECT_TRUE(bounds.valid);

    undo->Swap(); // redo
    EXPECT_EQ(title->GetTextBody(false), after);
    EXPECT_EQ(static_cast<LevelStyles*>(deck.master->GetTextStyle(kTextStyleTitle))->GetMark(), 2);
    EXPECT_EQ(title->GetTransform().frame, moved);

    // An ordinary shape on a slide keeps only its own snapshot.
    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    SharePtr<Form> rect = ZorRect(frame, {});
    Add(*slide, rect);
    auto plain =
        CZorTextUndoData::CreateTextUndoData(slide.Get(), AsZorShape(rect.Get()), Qel::Type::Flag(1, 0));
    EXPECT_EQ(plain->GetSavedPlaceholderState(), nullptr);
    EXPECT_EQ(plain->GetSavedMasterStyle(), nullptr);
}

TEST(DocumentEngine, EngineAndPageTextContext)
{
    // The process's page text services, put back as they were at the end.
    const bool servicesRan = GetPageTextContext() != nullptr;
    DocEngine engine;
    DocEngine::Initialize(engine);
    StartPageTextServices();
    CZorBinCacheManager* cache = engine.GetBinCacheManager();
    PageTextContext* first = GetPageTextContext();
    ASSERT_NE(cache, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->dirty, 1);
    // Starting twice must be harmless. A second cache would leave the pointer from the first start
    // stale, so the same address is expected.
    DocEngine::Initialize(engine);
    StartPageTextServices();
    EXPECT_EQ(engine.GetBinCacheManager(), cache); // kept
    EXPECT_TRUE(engine.IsInitialized());

    Deck deck;
    auto otherMaster = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>());
    deck.presentation->AddMaster(otherMaster);
    auto otherLayout = SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(otherMaster.Get()));
    otherMaster->AddLayout(otherLayout);
    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    SharePtr<CZorSlidePage> sameMaster = deck.AddSlide();
    SharePtr<CZorSlidePage> elsewhere = deck.AddSlide(otherLayout.Get());

    PageTextContext& context = *GetPageTextContext();
    // Filling the context records which page the text is for; the template shape is built by the
    // save that follows, which also clears dirty.
    FillPageTextContext(context, slide.Get());
    CQelParameterSet sink;
    sink.Attach(CreateParameterSet(ZorTextClass::TextObject));
    EXPECT_NE(PageTextContext::SaveEmptyText(context, sink), 0);
    EXPECT_EQ(context.dirty, 0);
    ASSERT_NE(context.templateShape, nullptr);
    const CZorShape* templateShape = context.templateShape.get();
    // Another slide under the same master leaves dirty at 0, so the next save reuses the template
    // shape. The unchanged address proves that it was not rebuilt.
    FillPageTextContext(context, sameMaster.Get());
    EXPECT_EQ(context.dirty, 0);
    CQelParameterSet again;
    again.Attach(CreateParameterSet(ZorTextClass::TextObject));
    EXPECT_NE(PageTextContext::SaveEmptyText(context, again), 0);
    EXPECT_EQ(context.templateShape.get(), templateShape); // not rebuilt
    // This slide's layout belongs to another master, so the template no longer fits and dirty goes
    // back to 1.
    FillPageTextContext(context, elsewhere.Get());
    EXPECT_EQ(context.dirty, 1);
    FillPageTextContext(context, nullptr); // nothing

    // Registered just before teardown so that its counter covers these two steps: together they
    // must reset the default text brush exactly once.
    FakeGlobals globals;
    StopPageTextServices();
    DocEngine::Shutdown(engine);
    EXPECT_EQ(GetPageTextContext(), nullptr);
    EXPECT_EQ(globals.resets, 1);
    EXPECT_EQ(DocEngineObject(), DocEngineObject());
    if (servicesRan) StartPageTextServices();
}

// A text hyperlink saves its whole record (flags, tooltip, the action's own
// nested set, the sound) and a link read back through the engine's reader
// equals it, for every kind of action and both kinds of sound.
TEST(DocumentEngine, TextHyperlinksSaveAndReadTheirActionsAndSounds)
{
    const bool servicesRan = GetPageTextContext() != nullptr;
    DocEngine engine;
    DocEngine::Initialize(engine);
    StartPageTextServices();
    // Using a multiple of the type's alignment keeps the made-up pointer well aligned. The jump
    // action needs a slide address that is not null to compare, not a real slide.
    CZorSlidePage* slide = reinterpret_cast<CZorSlidePage*>(alignof(CZorSlidePage) * 64); // never followed
    std::vector<std::unique_ptr<IZorHyperlinkAction>> actions;
    actions.push_back(std::make_unique<CZorHyperlinkRuzuJumpAction>(3));
    actions.push_back(std::make_unique<CZorHyperlinkSlideJumpAction>(slide));
    actions.push_back(std::make_unique<CZorHyperlinkCustomRuzuAction>(7, 0));
    actions.push_back(std::make_unique<CZorHyperlinkFileAction>(CQelStringW(u"/docs/a.txt")));
    actions.push_back(std::make_unique<CZorHyperlinkProgramAction>(CQelStringW(u"/usr/bin/true")));
    actions.push_back(
        std::make_unique<CZorHyperlinkTargetAction>(CQelStringW(u"MailTo:someone@example.org")));
    actions.push_back(nullptr);
    int soundKind = 0;
    for (std::unique_ptr<IZorHyperlinkAction>& action : actions) {
        // Read before the action is moved into the record, as the pointer is null afterwards. A
        // link without an action is expected to save kind 0.
        const int kind = action ? action->GetKind() : 0;
        auto info = std::make_unique<HyperlinkInfo>();
        info->highlightClick = 1;
        info->endSound = 1;
        info->SetTooltip(CQelStringW(u"Go"));
        info->SetAction(std::move(action));
        // The counter alternates the sounds over the seven entries: positions 0, 2, 4 and 6 get a
        // sound with a path, and positions 1, 3 and 5 one with the number 12.
        if (soundKind++ % 2)
            info->SetSound(std::make_unique<HyperlinkSound>(12, CQelStringW(u"kept.wav"), 1u));
        else
            info->SetSound(
                std::make_unique<HyperlinkSound>(CQelStringW(u"/sounds/a.wav"), CQelStringW(u"a.wav"), 0u));
        CZorTextHyperLink link(2, 6);
        link.SetRecord(std::make_unique<CZorTextHyperlinkRecord>(std::move(info)));

        CQelParameterSet holder;
        holder.Attach(CreateParameterSet(0x3000));
        ASSERT_EQ(link.Save(holder), 1);
        CQelParameterSet record;
        ASSERT_TRUE(ParamGetSubSet(holder, ZorHyperlinkKey::Record, record));
        EXPECT_EQ(ParamGetInt(record, ZorTextLinkRecordKey::ActionKind), kind);
        if (kind == kHyperlinkActionTarget) {
            CQelParameterSet url;
            ASSERT_TRUE(ParamGetSubSet(record, TextLinkKey(TextLinkRecordKey::UrlSet), url));
            EXPECT_EQ(ParamGetInt(url, TextLinkKey(TextLinkUrlKey::IsMail)), 1); // a mail address in any case
        }

        CZorTextHyperLink back;
        ASSERT_EQ(back.Load(holder), 1);
        EXPECT_TRUE(back.IsEqual(link)) << "action kind " << kind;
        const HyperlinkInfo* read = HyperlinkOfTextLink(back.GetRecord());
        ASSERT_NE(read, nullptr);
        ASSERT_NE(read->GetSound(), nullptr);
        EXPECT_EQ(read->GetAction() ? read->GetAction()->GetKind() : 0, kind);
    }
    // A media action, another presentation's slide, the history flag and
    // the frame and invalid-URL texts come back too (a save keeps what was
    // read).
    auto media = std::make_unique<HyperlinkInfo>();
    media->history = 0;
    media->SetTargetFrame(CQelStringW(u"_blank"));
    media->SetInvalidUrl(CQelStringW(u"bad:url"));
    media->SetAction(std::make_unique<CZorHyperlinkAudioFileAction>(CQelStringW(u"/m.wav")));
    CZorTextHyperLink link(0, 1);
    link.SetRecord(std::make_unique<CZorTextHyperlinkRecord>(std::move(media)));
    CQelParameterSet holder;
    holder.Attach(CreateParameterSet(0x3000));
    ASSERT_EQ(link.Save(holder), 1);
    CZorTextHyperLink back;
    ASSERT_EQ(back.Load(holder), 1);
    EXPECT_TRUE(back.IsEqual(link));
    auto other = std::make_unique<HyperlinkInfo>();
    other->SetAction(
        std::make_unique<CZorHyperlinkPresAction>(CQelStringW(u"/decks/b.pptx"), 4, CQelStringW(u"Four")));
    CZorTextHyperLink presentation(0, 1);
    presentation.SetRecord(std::make_unique<CZorTextHyperlinkRecord>(std::move(other)));
    // Saves into the set that still holds the media link, so this record has to replace the
    // earlier one completely for the link read back to be equal.
    ASSERT_EQ(presentation.Save(holder), 1);
    CZorTextHyperLink presentationBack;
    ASSERT_EQ(presentationBack.Load(holder), 1);
    EXPECT_TRUE(presentationBack.IsEqual(presentation));

    // Saving the media link again and again (each save, copy and undo step
    // of its text saves it) keeps no further action; its copy read back
    // saves under the same number; another action takes one more.
    const size_t kept = TextLinkKeptActionCount();
    for (int i = 0; i < 100; ++i) {
        CQelParameterSet again;
        again.Attach(CreateParameterSet(0x3000));
        // Saves the link that was read back, not the original, so loading must have preserved the
        // tie to the action already kept. Otherwise a hundred rounds would add a hundred entries.
        ASSERT_EQ(back.Save(again), 1);
        CZorTextHyperLink copy;
        ASSERT_EQ(copy.Load(again), 1);
        ASSERT_TRUE(copy.IsEqual(link));
    }
    EXPECT_EQ(TextLinkKeptActionCount(), kept);
    auto movie = std::make_unique<HyperlinkInfo>();
    movie->SetAction(std::make_unique<CZorHyperlinkAudioFileAction>(CQelStringW(u"/other.wav")));
    CZorTextHyperLink second(0, 1);
    second.SetRecord(std::make_unique<CZorTextHyperlinkRecord>(std::move(movie)));
    // The first of the three saves adds the new action and the other two find it again, so the
    // count grows by 1 and not by 3.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(second.Save(holder), 1);
    EXPECT_EQ(TextLinkKeptActionCount(), kept + 1);
    StopPageTextServices();
    DocEngine::Shutdown(engine);
    if (servicesRan) StartPageTextServices();
}
