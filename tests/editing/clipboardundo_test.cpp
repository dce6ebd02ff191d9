// Pastes as undo steps: each paste of the program's own clipboard content
// into an opened deck is one step, and undoing it gives back the deck as it
// was saved before the paste, redoing it the deck as saved after it.
#include "document/pages/baseslide.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "document/shapes/placeholder.h"
#include "editing/clipboard/clipboarddata.h"
#include "editing/undo/undomanager.h"
#include "formats/filter/nativeclipboard.h"
#include "platform/base/convert.h"
#include "platform/storage/storage.h"
#include "platform/win/stream.h"
#include "shape/form/contents.h"
#include "shape/form/forms.h"
#include "shape/form/shapeengine.h"
#include "shape/render/surface.h"
#include "shape/style/color.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"
#include "shape/style/theme.h"
#include "tests/document/documenttesthelpers.h"
#include "tests/editing/undodeckfixture.h"
#include "tests/support/fixturedecks.h"
#include "text/layout/viewmode.h"
#include "text/model/textobject.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

using Qel::Memory::SharePtr;

// Checks that pasting copied slides, masters, layouts and shapes into a themed deck is undoable,
// redoable and faithful. A test shows and selects a source, takes a payload from the marker, in
// many cases sets its paste mode, shows a destination and pastes, then compares saved decks, shape
// frames and text, or rendered pixels. The marker, view, history, folder and format come from the
// base fixture and are shared by the steps, so the order matters: the selection must stand before
// the payload is made, and the mode before the paste. Looped cases that change the deck end with
// an undo, because the next case starts from the same deck.
class ClipboardUndoTest : public EditingTest::UndoDeckFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs before the deck is opened. gtest repeats this for each test on a
        // new fixture object, so a shape one test adds or clears does not reach the next.
        UndoDeckFixture::SetUp();
        Open("themes.pptx");
    }

    // Makes the page at the index of the collection current and alone
    // selected, in a view of the mode.
    void Show(int mode, int pagesKind, int index)
    {
        // The index counts from 0, so 3 is the fourth slide. The old selection is cleared before
        // the new page is selected, which keeps a page chosen for the copy from still being
        // selected at the paste.
        view.viewMode = mode;
        marker->SetCurrentPagesKind(pagesKind);
        IZorDocPages* pages = marker->GetPages(pagesKind);
        pages->ClearSelection();
        pages->Select(index, TRUE);
    }

    // Pastes once, then checks that the paste made one step that undoes and
    // redoes exactly.
    void ExpectPasteIsOneExactStep(CZorClipboardData& payload)
    {
        // An empty save would make the comparisons below meaningless, since two empty results do
        // not differ. A failed ASSERT returns from this helper only; the calling test goes on with
        // its next statement.
        const auto original = Save();
        ASSERT_FALSE(original.empty());
        // The count is taken relative to what the history already holds, so steps left by earlier
        // cases do not disturb the check for exactly one more.
        const int steps = history().CountUndoGroups();
        ASSERT_EQ(payload.Paste(marker.get()), 1);
        const auto pasted = Save();
        // The paste must change the saved deck. Otherwise undo and redo could do nothing at all
        // and the comparisons below would still hold.
        ASSERT_FALSE(Differences(pasted, original).empty());
        EXPECT_EQ(history().CountUndoGroups(), steps + 1);
        // Comparing with an empty list, rather than asking whether the result is empty, makes a
        // failure print the differences themselves.
        const std::vector<std::string> none;
        EXPECT_EQ(history().Undo(marker.get(), 1), 1);
        EXPECT_EQ(Differences(Save(), original), none);
        EXPECT_EQ(history().Redo(marker.get(), 1), 1);
        EXPECT_EQ(Differences(Save(), pasted), none);
        // The second undo shows that the redone step can itself be undone. It also leaves the deck
        // as it was before the paste, which the callers rely on for their counts and for their
        // next case.
        EXPECT_EQ(history().Undo(marker.get(), 1), 1);
        EXPECT_EQ(Differences(Save(), original), none);
    }

    // The copy as it comes back from the clipboard package that carries it
    // between programs; null when it does not come back.
    std::unique_ptr<CZorClipboardData> ThroughClipboardPackage(CZorClipboardData& payload)
    {
        std::vector<BYTE> bytes;
        const int kind = payload.GetKind();
        // The bytes are made from the payload's document and kind only. The paste mode is not
        // among them, so a caller sets it on the payload this returns, not on the one it passes
        // in.
        if (!ZorWriteNativeClipboard(payload.GetDocument(), kind, bytes)) return nullptr;
        const std::filesystem::path packagePath = folder / "clipboard.bin";
        {
            // The inner scope closes the stream, and so flushes it, before the file is read back.
            // Opening it truncates, so a later call in the same test replaces the earlier package
            // under the same name.
            std::ofstream file(packagePath, std::ios::binary);
            file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        int readKind = 0;
        CZorDocumentPtr read = ZorReadNativeClipboard(QelUtf8ToUtf16(packagePath.string()).c_str(), readKind);
        // The kind must survive the trip as well as the document; a package read back as another
        // kind counts as not having come back.
        if (!read || readKind != kind) return nullptr;
        // A fresh payload of the same kind takes over the document that was read, so nothing of
        // the first payload object is reused. A kind for which no payload can be made gives null
        // here too.
        std::unique_ptr<CZorClipboardData> copy = CreateClipboardDataOfKind(kind);
        if (copy) copy->SetDocument(std::move(read));
        return copy;
    }
};

TEST_F(ClipboardUndoTest, SlidePastesUndoAndRedoExactlyWithEitherFormatting)
{
    // Slide 3 stands on another master than slide 1: kept as it is, its
    // master comes along; on the destination's master, a layout may.
    struct Case
    {
        const char* name;
        int mode;
    } cases[] = {{"keep source", PASTE_KEEP_SOURCE}, {"use destination", PASTE_USE_DESTINATION}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy is made with the fourth slide selected in the slide list, and the kind check
        // below confirms that whole slides were taken and not shapes.
        Show(ZorViewSlideList, kZorPagesSlides, 3);
        std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(marker.get());
        ASSERT_NE(payload, nullptr);
        ASSERT_EQ(payload->GetKind(), kZorClipSlidePages);
        // The mode is set between copy and paste: it belongs to the payload, so the same copied
        // slide can be pasted either way.
        payload->pasteMode = c.mode;
        Show(ZorViewSlideList, kZorPagesSlides, 0);
        // Both counts are taken before the paste and compared after the helper, whose last act is
        // an undo. They show that no slide and no master that came along with it stays behind, not
        // how many the paste added.
        const UINT slides = presentation().GetSlides().GetCount();
        const UINT masters = presentation().GetMasters().GetCount();
        ExpectPasteIsOneExactStep(*payload);
        EXPECT_EQ(presentation().GetSlides().GetCount(), slides);
        EXPECT_EQ(presentation().GetMasters().GetCount(), masters);
    }
}

TEST_F(ClipboardUndoTest, MasterAndLayoutPastesUndoAndRedoExactly)
{
    // Masters and layouts are picked from one page collection: index 0 is a master and index 1 a
    // layout. The selection is not moved before the paste, so each is pasted where it was copied,
    // with the mode the payload starts with.
    for (int index : {0, 1}) {
        SCOPED_TRACE(index ? "layout" : "master");
        Show(ZorViewMasterList, kZorPagesSlideMasters, index);
        std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(marker.get());
        ASSERT_NE(payload, nullptr);
        // The kind has to follow the selected page, since both cases use the same view and the
        // same collection.
        ASSERT_EQ(payload->GetKind(), index ? kZorClipSlideLayouts : kZorClipSlideMasters);
        ExpectPasteIsOneExactStep(*payload);
    }
}

TEST_F(ClipboardUndoTest, ShapePastesUndoAndRedoExactlyOnTheirOwnAndAnotherSlide)
{
    CZorSlidePage& first = *presentation().GetSlides().GetAt(0);
    // The shapes at 0 and 1 are both selected below, so the slide needs at least two.
    ASSERT_GE(first.GetContent().GetForms().GetCount(), 2);
    struct Case
    {
        const char* name;
        // A zero-based slide index: 0 pastes back onto the source slide, 3 onto the fourth slide,
        // which has another theme.
        int target;
        int mode;
    } cases[] = {{"same slide", 0, PASTE_USE_DESTINATION},
                 {"another theme, kept", 3, PASTE_KEEP_SOURCE},
                 {"another theme, adapted", 3, PASTE_USE_DESTINATION}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(ZorViewSlide, kZorPagesSlides, 0);
        view.selection.Clear(true, false);
        view.Select(first.GetContent().GetForms().GetAt(0), 1);
        view.Select(first.GetContent().GetForms().GetAt(1), 2);
        std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(marker.get());
        ASSERT_NE(payload, nullptr);
        ASSERT_EQ(payload->GetKind(), kZorClipSlideShapes);
        payload->pasteMode = c.mode;
        // The copied shapes are deselected before the destination is shown, so the paste does not
        // run with shapes of the source slide still selected.
        view.selection.Clear(true, false);
        Show(ZorViewSlide, kZorPagesSlides, c.target);
        CZorSlidePage& target = *presentation().GetSlides().GetAt(UINT(c.target));
        // For target 0 this is the slide copied from, so the count already includes the two
        // originals. It must be the same again once the helper has undone the paste.
        const int count = target.GetContent().GetForms().GetCount();
        ExpectPasteIsOneExactStep(*payload);
        EXPECT_EQ(target.GetContent().GetForms().GetCount(), count);
    }
}

// The colour a scheme colour is on a page.
DWORD SchemeColorOnPage(CZorBaseSlide& page, int index)
{
    // The theme is held in a local pointer because the context below is built from its colour
    // scheme and is used until the function returns. A page with no theme gives the context a null
    // scheme.
    const Qel::Memory::SharePtr<Qel::Shape::Theme> theme = page.GetTheme();
    // The page's own colour map goes in beside the scheme, so one scheme index can give different
    // colours on two pages. The ARGB result can be compared directly with the pixels of a rendered
    // slide.
    const Qel::Shape::SchemeColorContext context(theme.Get() ? theme->GetColorScheme(true) : nullptr,
                                                 page.GetColorMap());
    return Qel::Shape::Color::FromScheme(index).Resolve(&context, Qel::Shape::ColorOutputMode(0)).ToArgb();
}

TEST_F(ClipboardUndoTest, KeptShapesLookAsOnTheirSourceSlideAdaptedOnesTakeTheDestinationsTheme)
{
    // An accent-coloured rectangle on slide 1, pasted onto slide 4, which
    // stands on a master of another theme.
    using DocTest::kInch;
    CZorSlidePage& source = *presentation().GetSlides().GetAt(0);
    CZorSlidePage& target = *presentation().GetSlides().GetAt(3);
    const DWORD sourceAccent = SchemeColorOnPage(source, Qel::Shape::Color::kAccent1);
    const DWORD targetAccent = SchemeColorOnPage(target, Qel::Shape::Color::kAccent1);
    // If both slides gave the same accent, the two cases below would expect the same pixel and
    // could not tell a kept colour from an adapted one.
    ASSERT_NE(sourceAccent, targetAccent);
    // The brush holds the scheme index and not a fixed colour, so what it looks like depends on
    // the page that resolves it. That is what the two modes must treat differently.
    const auto accent = Qel::Memory::UniquePtr<Qel::Shape::Brush>::Adopt(
        Qel::Shape::SolidBrush::Create(Qel::Shape::Color::FromScheme(Qel::Shape::Color::kAccent1)));
    const SharePtr<Qel::Shape::Form> rect = DocTest::ZorRect({1, kInch, kInch, 2 * kInch, kInch}, accent);
    // The rectangle is added once, before the loop. Each case copies this same shape, and the undo
    // at its end takes back only the pasted copy.
    source.GetContent().GetForms().Append(Qel::Shape::IdPolicy::AssignTree, rect);

    const Qel::Shape::SizeF page{float(presentation().SlideSize().cx), float(presentation().SlideSize().cy)};
    // The middle of the rectangle on a picture at half the 96-dpi size.
    const float toPixels = 96.0f / Qel::Shape::ShapeEngine::Instance()->unitsPerInch * 0.5f;
    const int x = int(2 * kInch * toPixels), y = int(1.5f * kInch * toPixels);
    struct Case
    {
        const char* name;
        int mode;
        DWORD colour;
    } cases[] = {{"keep source", PASTE_KEEP_SOURCE, sourceAccent},
                 {"use destination", PASTE_USE_DESTINATION, targetAccent}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(ZorViewSlide, kZorPagesSlides, 0);
        view.selection.Clear(true, false);
        view.Select(rect, 1);
        std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(marker.get());
        ASSERT_NE(payload, nullptr);
        payload->pasteMode = c.mode;
        view.selection.Clear(true, false);
        Show(ZorViewSlide, kZorPagesSlides, 3);
        // The paste is made directly and not through the one-step helper, because that helper ends
        // undone and the picture has to be taken while the pasted shape is on the slide.
        ASSERT_EQ(payload->Paste(marker.get()), 1);

        const SlidePicture picture = RenderSlideToImage(page, target, 0.5f, Qel::Type::Flag(0, 0));
        ASSERT_NE(picture.Get(), nullptr);
        Qel::Shape::Render::Pixels pixels(picture);
        // Both coordinates are checked against the picture before they are used as an index. A
        // deck with very small slides would otherwise read past the bits.
        ASSERT_LT(UINT(x), pixels.GetWidth());
        ASSERT_LT(UINT(y), pixels.GetHeight());
        // The bits are indexed row by row, with the width as the row length: for (96, 72) that is
        // 72 times the width plus 96.
        EXPECT_EQ(pixels.GetBits()[UINT(y) * pixels.GetWidth() + UINT(x)], c.colour);
        // Undone, the slide is as it was for the next case.
        ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    }
}

TEST_F(ClipboardUndoTest, KeptPlaceholderTextKeepsTheColourItsSourceStylesGaveIt)
{
    // Slide 1's title takes its colour (text 2) from its master's title
    // style; slide 4 stands on a master of another theme whose text 2 is
    // another colour. Slide 4 is emptied first so that only the pasted title
    // draws text on it.
    CZorSlidePage& source = *presentation().GetSlides().GetAt(0);
    CZorSlidePage& target = *presentation().GetSlides().GetAt(3);
    const DWORD sourceText = SchemeColorOnPage(source, Qel::Shape::Color::kDk2);
    const DWORD targetText = SchemeColorOnPage(target, Qel::Shape::Color::kDk2);
    // The counts below sort pixels by these two colours, so they must differ for the result to say
    // which theme the title used.
    ASSERT_NE(sourceText, targetText);
    target.GetContent().GetForms().Clear();
    const Qel::Shape::SizeF page{float(presentation().SlideSize().cx), float(presentation().SlideSize().cy)};
    const SlidePicture before = RenderSlideToImage(page, target, 0.5f, Qel::Type::Flag(0, 0));
    ASSERT_NE(before.Get(), nullptr);
    Qel::Shape::Render::Pixels empty(before);
    // The bits of the emptied slide are copied once and serve both cases as the baseline. They
    // stay right only because each case undoes its paste.
    const std::vector<DWORD> emptyBits(empty.GetBits(),
                                       empty.GetBits() + empty.GetWidth() * empty.GetHeight());
    struct Case
    {
        const char* name;
        int mode;
        // The colour the pasted title must show, and the other theme's colour, which must not
        // appear among the changed pixels. The two swap places between the modes.
        DWORD drawn, absent;
    } cases[] = {{"keep source", PASTE_KEEP_SOURCE, sourceText, targetText},
                 {"use destination", PASTE_USE_DESTINATION, targetText, sourceText}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(ZorViewSlide, kZorPagesSlides, 0);
        view.selection.Clear(true, false);
        view.Select(source.GetContent().GetForms().GetAt(0), 1);
        std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(marker.get());
        ASSERT_NE(payload, nullptr);
        payload->pasteMode = c.mode;
        view.selection.Clear(true, false);
        Show(ZorViewSlide, kZorPagesSlides, 3);
        ASSERT_EQ(payload->Paste(marker.get()), 1);

        const SlidePicture picture = RenderSlideToImage(page, target, 0.5f, Qel::Type::Flag(0, 0));
        ASSERT_NE(picture.Get(), nullptr);
        Qel::Shape::Render::Pixels pixels(picture);
        ASSERT_EQ(pixels.GetWidth() * pixels.GetHeight(), emptyBits.size());
        // The pixels the pasted title changed, by colour.
        int drawn = 0, absent = 0;
        for (size_t i = 0; i < emptyBits.size(); ++i) {
            const DWORD bit = pixels.GetBits()[i];
            // Pixels equal to the empty slide are skipped, so a background that happens to hold
            // one of the two colours is not counted as text.
            if (bit == emptyBits[i]) continue;
            // Each comparison adds 0 or 1. A pixel of some other colour, such as a blended glyph
            // edge, adds to neither count.
            drawn += bit == c.drawn;
            absent += bit == c.absent;
        }
        // More than 20 pixels are asked for, so a few stray matches do not pass for a drawn title.
        // The other colour gets no such allowance: a single pixel of it fails the case.
        EXPECT_GT(drawn, 20);
        EXPECT_EQ(absent, 0);
        ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    }
}

TEST_F(ClipboardUndoTest, PastedTitleWithoutALayoutSlotKeepsItsFrameThroughSaveAndReopen)
{
    // Slide 1's centred title takes its frame from its own layout and has no
    // outline anywhere in its chain; slide 4's layout has no centred title,
    // so the title lands as a plain shape. It must carry its frame and a text
    // area of that frame's size itself, in memory and in the reopened deck,
    // or its text runs down a narrow column.
    CZorSlidePage& source = *presentation().GetSlides().GetAt(0);
    CZorSlidePage& target = *presentation().GetSlides().GetAt(3);
    // With the slide emptied, the pasted title is its only shape. The checks for a count of 1,
    // here and in the reopened deck, depend on it.
    target.GetContent().GetForms().Clear();
    // The frame is read once before the loop as the measure for all four cases. It must have a
    // size, or a pasted shape that lost its frame could match it with zeros.
    const Qel::Shape::OptRectF sourceFrame = source.GetContent().GetForms().GetAt(0)->GetTransform().frame;
    ASSERT_GT(sourceFrame.width, 0.f);
    ASSERT_GT(sourceFrame.height, 0.f);
    const struct
    {
        const char* name;
        int mode;
        // Crosses the two modes with two routes: the payload used as it was made, or written to a
        // package file and read back first.
        bool throughPackage;
    } cases[] = {{"keep source", PASTE_KEEP_SOURCE, false},
                 {"use destination", PASTE_USE_DESTINATION, false},
                 {"keep source, clipboard package", PASTE_KEEP_SOURCE, true},
                 {"use destination, clipboard package", PASTE_USE_DESTINATION, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Show(ZorViewSlide, kZorPagesSlides, 0);
        view.selection.Clear(true, false);
        view.Select(source.GetContent().GetForms().GetAt(0), 1);
        std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(marker.get());
        ASSERT_NE(payload, nullptr);
        if (c.throughPackage) {
            // The copy travels as the clipboard package between programs.
            payload = ThroughClipboardPackage(*payload);
            ASSERT_NE(payload, nullptr);
        }
        // Set only now because the package route has replaced the payload, and a mode set on the
        // first one would be lost with it.
        payload->pasteMode = c.mode;
        view.selection.Clear(true, false);
        Show(ZorViewSlide, kZorPagesSlides, 3);
        ASSERT_EQ(payload->Paste(marker.get()), 1);
        ASSERT_EQ(target.GetContent().GetForms().GetCount(), 1);
        // Taken before the save and kept as the measure for the reopened shape, so the later
        // checks compare the file with what was in memory.
        const Qel::Shape::Transformation pasted = target.GetContent().GetForms().GetAt(0)->GetTransform();
        EXPECT_EQ(pasted.frame.width, sourceFrame.width);
        EXPECT_EQ(pasted.frame.height, sourceFrame.height);
        auto* pastedSite =
            dynamic_cast<Qel::Shape::ContentsSite*>(target.GetContent().GetForms().GetAt(0).Get());
        ASSERT_NE(pastedSite, nullptr);
        Qel::Shape::OptRectF pastedText;
        pastedSite->GetTextRect(pastedText);
        EXPECT_TRUE(pastedText.valid);
        // The text area must be as wide as the whole frame. A valid area alone would not be
        // enough, since a narrow column is valid too.
        EXPECT_EQ(pastedText.width, sourceFrame.width);

        // The mode's number and 0 or 1 for the route go into the name, so the four cases write
        // four different files.
        const std::string path = (folder / (std::string("pasted-") + std::to_string(c.mode) +
                                            std::to_string(c.throughPackage) + ".pptx"))
                                     .string();
        const std::map<std::string, std::string> parts = EditingTest::SaveDeckParts(*marker, path, format);
        ASSERT_FALSE(parts.empty());
        // The source slide's placeholders still take their frames from
        // their layout.
        ASSERT_EQ(parts.count("/ppt/slides/slide1.xml"), 1u);
        const std::string& sourceXml = parts.at("/ppt/slides/slide1.xml");
        const size_t firstShape = sourceXml.find("<p:sp>");
        ASSERT_NE(firstShape, std::string::npos);
        // The search starts at the first shape because the slide's shape tree can carry an xfrm of
        // its own before it. One found after that point would mean that copying or pasting had
        // written a frame into the source.
        EXPECT_EQ(sourceXml.find("xfrm", firstShape), std::string::npos);
        // The saved file is opened in a second document with its own marker and format string, so
        // the deck under test and its undo history are not touched by the reading.
        CZorDocumentPtr reopened = CreateDocument();
        MarkerPtr reader{CZorMarker::Create(reopened.get())};
        std::u16string readFormat;
        ASSERT_TRUE(EditingTest::OpenDeck(*reader, path, readFormat));
        PresentationModel& deck = *reopened->GetPresentation();
        // Slides and layouts still pending are loaded first, then the slide itself, before its
        // shapes are counted and measured.
        deck.LoadPendingSlides();
        deck.LoadPendingLayouts();
        CZorSlidePage& slide = *deck.GetSlides().GetAt(3);
        slide.EnsureLoaded();
        ASSERT_EQ(slide.GetContent().GetForms().GetCount(), 1);
        const Qel::Shape::Transformation read = slide.GetContent().GetForms().GetAt(0)->GetTransform();
        // Position, size and rotation are compared exactly, with no tolerance, so a rounding on
        // the way to the file and back would show.
        EXPECT_EQ(read.frame.x, pasted.frame.x);
        EXPECT_EQ(read.frame.y, pasted.frame.y);
        EXPECT_EQ(read.frame.width, pasted.frame.width);
        EXPECT_EQ(read.frame.height, pasted.frame.height);
        EXPECT_EQ(read.rotation.Value(), pasted.rotation.Value());
        // Its text is laid out in the same area as before the save.
        auto* readSite =
            dynamic_cast<Qel::Shape::ContentsSite*>(slide.GetContent().GetForms().GetAt(0).Get());
        ASSERT_NE(readSite, nullptr);
        Qel::Shape::OptRectF readText;
        readSite->GetTextRect(readText);
        EXPECT_TRUE(readText.valid);
        EXPECT_EQ(readText, pastedText);
        // This empties the destination slide again, which the next case needs for its count of 1.
        ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    }
}

// The plain text of a shape's text, or "(none)".
std::u16string SlotTextOf(Qel::Shape::Form& form)
{
    // There are three ways to "(none)": the shape cannot hold contents, it holds none, or its
    // contents are not a text object. A cast of null gives null, so the checks chain without
    // further tests. A shape with empty text gives an empty string instead and can be told apart.
    auto* site = dynamic_cast<Qel::Shape::ContentsSite*>(&form);
    SharePtr<Qel::Shape::Contents> contents;
    if (site) site->GetContents(contents);
    auto* text = dynamic_cast<CZorTextObject*>(contents.Get());
    return text ? std::u16string(text->GetPlainText().GetString()) : u"(none)";
}

TEST_F(ClipboardUndoTest, PlaceholdersPastedIntoAFreeLayoutSlotKeepFrameTextAndKindThroughSaveAndReopen)
{
    // Slide 2's title and body take their frames from their layout; slide
    // 4's layout has a title and a body slot, free once slide 4 is emptied,
    // so each lands as a placeholder of its kind there. The body is given
    // three paragraphs first.
    CZorSlidePage& source = *presentation().GetSlides().GetAt(1);
    CZorSlidePage& target = *presentation().GetSlides().GetAt(3);
    target.GetContent().GetForms().Clear();
    ASSERT_EQ(source.GetContent().GetForms().GetCount(), 2);
    {
        auto* body = dynamic_cast<Qel::Shape::ContentsSite*>(source.GetContent().GetForms().GetAt(1).Get());
        ASSERT_NE(body, nullptr);
        SharePtr<Qel::Shape::Contents> bodyText;
        body->GetContents(bodyText);
        ASSERT_NE(bodyText.Get(), nullptr);
        // The title of slide 2 is appended first and that of slide 1 second. After the body's own
        // paragraph this gives the order the body cases expect: "Blue accents and Calibri", "On
        // the Harbour master", "Two themes".
        for (int slide : {1, 0}) {
            auto* title = dynamic_cast<Qel::Shape::ContentsSite*>(
                presentation().GetSlides().GetAt(UINT(slide))->GetContent().GetForms().GetAt(0).Get());
            ASSERT_NE(title, nullptr);
            SharePtr<Qel::Shape::Contents> titleText;
            title->GetContents(titleText);
            ASSERT_NE(titleText.Get(), nullptr);
            // A clone is appended, so the titles keep their own contents; slide 2's title is
            // itself a source shape in the cases below.
            std::unique_ptr<Qel::Shape::Contents> copy = titleText->Clone();
            bodyText->AppendText(*copy);
        }
    }
    const struct
    {
        const char* name;
        // The shape's index on slide 2: 0 is the title and 1 the body. With two modes and two
        // routes for each, that makes eight cases.
        int form;
        int32_t type;
        std::u16string text;
        int mode;
        bool throughPackage;
    } cases[] = {
        {"title, keep source", 0, kPhTitle, u"On the Harbour master", PASTE_KEEP_SOURCE, false},
        {"title, use destination", 0, kPhTitle, u"On the Harbour master", PASTE_USE_DESTINATION, false},
        {"title, keep source, clipboard package", 0, kPhTitle, u"On the Harbour master", PASTE_KEEP_SOURCE,
         true},
        {"title, use destination, clipboard package", 0, kPhTitle, u"On the Harbour master",
         PASTE_USE_DESTINATION, true},
        {"body, keep source", 1, kPhObject, u"Blue accents and Calibri\nOn the Harbour master\nTwo themes",
         PASTE_KEEP_SOURCE, false},
        {"body, use destination", 1, kPhObject,
         u"Blue accents and Calibri\nOn the Harbour master\nTwo themes", PASTE_USE_DESTINATION, false},
        {"body, keep source, clipboard package", 1, kPhObject,
         u"Blue accents and Calibri\nOn the Harbour master\nTwo themes", PASTE_KEEP_SOURCE, true},
        {"body, use destination, clipboard package", 1, kPhObject,
         u"Blue accents and Calibri\nOn the Harbour master\nTwo themes", PASTE_USE_DESTINATION, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Qel::Shape::Form& original = *source.GetContent().GetForms().GetAt(UINT(c.form));
        auto* originalPlaceholder = dynamic_cast<CZorPlaceholder*>(&original);
        ASSERT_NE(originalPlaceholder, nullptr);
        // A placeholder with no type of its own, as the body here, is a
        // content placeholder.
        ASSERT_EQ(originalPlaceholder->GetType(), c.type);
        // Checked anew in each case, so it also shows that the pastes and undos before it left the
        // source text alone.
        ASSERT_EQ(SlotTextOf(original), c.text);
        Show(ZorViewSlide, kZorPagesSlides, 1);
        view.selection.Clear(true, false);
        view.Select(source.GetContent().GetForms().GetAt(UINT(c.form)), 1);
        std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(marker.get());
        ASSERT_NE(payload, nullptr);
        if (c.throughPackage) {
            // The copy travels as the clipboard package between programs.
            payload = ThroughClipboardPackage(*payload);
            ASSERT_NE(payload, nullptr);
        }
        payload->pasteMode = c.mode;
        view.selection.Clear(true, false);
        Show(ZorViewSlide, kZorPagesSlides, 3);
        ASSERT_EQ(payload->Paste(marker.get()), 1);
        ASSERT_EQ(target.GetContent().GetForms().GetCount(), 1);
        Qel::Shape::Form& pastedForm = *target.GetContent().GetForms().GetAt(0);
        auto* pastedPlaceholder = dynamic_cast<CZorPlaceholder*>(&pastedForm);
        ASSERT_NE(pastedPlaceholder, nullptr);
        EXPECT_EQ(pastedPlaceholder->GetType(), c.type);
        EXPECT_EQ(SlotTextOf(pastedForm), c.text);
        const Qel::Shape::Transformation pasted = pastedForm.GetTransform();
        // The source's frame comes from its layout, yet the pasted placeholder must report the
        // same one although it now stands on another layout.
        EXPECT_EQ(pasted.frame, original.GetTransform().frame);
        Qel::Shape::OptRectF pastedText;
        // The cast to a reference throws when the shape is no contents site, where the pointer
        // casts above would give null.
        dynamic_cast<Qel::Shape::ContentsSite&>(pastedForm).GetTextRect(pastedText);
        EXPECT_TRUE(pastedText.valid);
        EXPECT_GT(pastedText.width, 0.f);
        const Qel::Shape::SizeF page{float(presentation().SlideSize().cx),
                                     float(presentation().SlideSize().cy)};
        const SlidePicture before = RenderSlideToImage(page, target, 0.5f, Qel::Type::Flag(0, 0));
        ASSERT_NE(before.Get(), nullptr);
        Qel::Shape::Render::Pixels beforePixels(before);
        // The picture's bits are copied while the pasted shape is still on the slide and before
        // the save. They are what the reopened slide is compared with further down.
        const std::vector<DWORD> beforeBits(beforePixels.GetBits(),
                                            beforePixels.GetBits() +
                                                beforePixels.GetWidth() * beforePixels.GetHeight());

        const std::string path =
            (folder / (std::string("slot-") + std::to_string(c.form) + std::to_string(c.mode) +
                       std::to_string(c.throughPackage) + ".pptx"))
                .string();
        const std::map<std::string, std::string> parts = EditingTest::SaveDeckParts(*marker, path, format);
        ASSERT_FALSE(parts.empty());
        // The source slide's placeholders still take their frames from
        // their layout; the pasted one is saved as a placeholder.
        ASSERT_EQ(parts.count("/ppt/slides/slide2.xml"), 1u);
        const std::string& sourceXml = parts.at("/ppt/slides/slide2.xml");
        const size_t firstShape = sourceXml.find("<p:sp>");
        ASSERT_NE(firstShape, std::string::npos);
        EXPECT_EQ(sourceXml.find("xfrm", firstShape), std::string::npos);
        ASSERT_EQ(parts.count("/ppt/slides/slide4.xml"), 1u);
        // The "p:ph" element is what marks a shape as a placeholder in the file; without it the
        // shape would come back as a plain one.
        EXPECT_NE(parts.at("/ppt/slides/slide4.xml").find("<p:ph"), std::string::npos);

        CZorDocumentPtr reopened = CreateDocument();
        MarkerPtr reader{CZorMarker::Create(reopened.get())};
        std::u16string readFormat;
        ASSERT_TRUE(EditingTest::OpenDeck(*reader, path, readFormat));
        PresentationModel& deck = *reopened->GetPresentation();
        deck.LoadPendingSlides();
        deck.LoadPendingLayouts();
        CZorSlidePage& slide = *deck.GetSlides().GetAt(3);
        slide.EnsureLoaded();
        ASSERT_EQ(slide.GetContent().GetForms().GetCount(), 1);
        Qel::Shape::Form& readForm = *slide.GetContent().GetForms().GetAt(0);
        auto* readPlaceholder = dynamic_cast<CZorPlaceholder*>(&readForm);
        ASSERT_NE(readPlaceholder, nullptr);
        EXPECT_EQ(readPlaceholder->GetType(), c.type);
        // The index matters as well as the type, since a slide's placeholder is matched to its
        // layout slot by both.
        EXPECT_EQ(readPlaceholder->GetIndex(), pastedPlaceholder->GetIndex());
        EXPECT_EQ(SlotTextOf(readForm), c.text);
        const Qel::Shape::Transformation read = readForm.GetTransform();
        EXPECT_EQ(read.frame, pasted.frame);
        EXPECT_EQ(read.rotation.Value(), pasted.rotation.Value());
        Qel::Shape::OptRectF readText;
        dynamic_cast<Qel::Shape::ContentsSite&>(readForm).GetTextRect(readText);
        EXPECT_EQ(readText, pastedText);
        // The reopened slide looks as the pasted one did: same text, colours
        // and faces in the same places, bullets included (a kept body's
        // bullet face moves to the destination master's face sets with its
        // runs' faces).
        const SlidePicture after = RenderSlideToImage(page, slide, 0.5f, Qel::Type::Flag(0, 0));
        ASSERT_NE(after.Get(), nullptr);
        Qel::Shape::Render::Pixels afterPixels(after);
        // The sizes are compared first because the loop below walks both pictures with one index.
        ASSERT_EQ(afterPixels.GetWidth() * afterPixels.GetHeight(), beforeBits.size());
        size_t differing = 0;
        for (size_t i = 0; i < beforeBits.size(); ++i)
            differing += afterPixels.GetBits()[i] != beforeBits[i];
        // Not one pixel may differ. Both pictures use the same page size and scale, so a
        // difference comes from the slide's content and not from the way it is drawn.
        EXPECT_EQ(differing, 0u);
        ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    }
}

TEST_F(ClipboardUndoTest, AClipboardPackageWhosePresentationCannotBeReadStillComesBackAndPastesNothing)
{
    // A copy from another program whose package opens but whose presentation
    // part is cut short: the package still gives a document, with no slides,
    // and the paste of every kind leaves the deck as it was.
    std::vector<OOXMLTest::Entry> entries = OOXMLTest::MinimalPresentation();
    // Only the data of the one part is halved, before the zip is written. The archive itself stays
    // whole and opens, and the failure comes when the presentation part is parsed.
    for (OOXMLTest::Entry& entry : entries)
        if (entry.name == "ppt/presentation.xml") entry.data = entry.data.substr(0, entry.data.size() / 2);
    const std::string zip = (folder / "cut.pptx").string();
    ASSERT_TRUE(OOXMLTest::WriteZip(zip, entries));
    const std::string package = OOXMLTest::ReadFile(zip);
    ASSERT_FALSE(package.empty());
    const std::u16string compound = QelUtf8ToUtf16((folder / "clipboard.bin").string());
    // Builds the compound file by hand, with a "Target" stream for the kind and a "Package" stream
    // for the zip. STGM_CREATE replaces the file of the kind before, so one path serves the whole
    // loop.
    auto writeCompound = [&](int kind) {
        constexpr DWORD kMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
        IStorage* storage = nullptr;
        ASSERT_EQ(StgCreateDocfile(compound.c_str(), kMode, 0, &storage), S_OK);
        // The kind is stored in four bytes, lowest first, so kind 5 would be 5, 0, 0, 0. Only the
        // lowest byte is filled, which holds for kinds below 256.
        const BYTE kindBytes[4] = {BYTE(kind), 0, 0, 0};
        IStream* stream = nullptr;
        ULONG done = 0;
        ASSERT_EQ(storage->CreateStream(u"Target", kMode, 0, 0, &stream), S_OK);
        EXPECT_EQ(stream->Write(kindBytes, 4, &done), S_OK);
        // Released before the same pointer is used for the next stream; otherwise the first stream
        // would stay open beneath the storage.
        stream->Release();
        ASSERT_EQ(storage->CreateStream(u"Package", kMode, 0, 0, &stream), S_OK);
        EXPECT_EQ(stream->Write(package.data(), ULONG(package.size()), &done), S_OK);
        stream->Release();
        EXPECT_EQ(storage->Commit(0), S_OK);
        // The storage was opened for exclusive use, so it has to be released before the reader can
        // open the same path.
        storage->Release();
    };

    // One snapshot serves every kind, because no paste here may change the deck. That is also why
    // the loop has no undo.
    const auto original = Save();
    const UINT slides = presentation().GetSlides().GetCount();
    const UINT masters = presentation().GetMasters().GetCount();
    for (int kind : {kZorClipSlidePages, kZorClipSlideMasters, kZorClipSlideLayouts, kZorClipSlideShapes,
                     kZorClipSlideMasterShapes, kZorClipSlideLayoutShapes, kZorClipNoteMasterShapes,
                     kZorClipNoteSlideShapes, kZorClipHandoutMasterShapes, kZorClipText, kZorClipTableShapes,
                     kZorClipSlideInks}) {
        SCOPED_TRACE(kind);
        writeCompound(kind);
        int readKind = 0;
        CZorDocumentPtr read = ZorReadNativeClipboard(compound.c_str(), readKind);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(readKind, kind);
        ASSERT_NE(read->GetPresentation(), nullptr);
        // The document and its presentation exist but are empty, so the pastes below run on a real
        // document with nothing in it and not on null.
        EXPECT_EQ(read->GetPresentation()->GetSlides().GetCount(), 0u);
        std::unique_ptr<CZorClipboardData> payload = CreateClipboardDataOfKind(kind);
        ASSERT_NE(payload, nullptr);
        payload->SetDocument(std::move(read));
        // Masters and layouts are pasted in the master list; the other kinds go into the slide
        // list with the first slide selected.
        const bool pages = kind == kZorClipSlideMasters || kind == kZorClipSlideLayouts;
        Show(pages ? ZorViewMasterList : ZorViewSlideList, pages ? kZorPagesSlideMasters : kZorPagesSlides,
             0);
        // The returned value is not looked at; the counts and the saved deck decide whether
        // anything was pasted.
        payload->Paste(marker.get());
        EXPECT_EQ(presentation().GetSlides().GetCount(), slides);
        EXPECT_EQ(presentation().GetMasters().GetCount(), masters);
        EXPECT_EQ(Differences(Save(), original), std::vector<std::string>());
    }

    // A package that does not open gives nothing.
    int kind = 0;
    // Here the bare zip is handed over in place of the compound file around it. It has no streams
    // to read, so the result is null and not an empty document.
    EXPECT_EQ(ZorReadNativeClipboard(QelUtf8ToUtf16(zip).c_str(), kind), nullptr);
}

} // namespace

namespace {

// Pasted shapes become the selection: the view drops what it had selected
// and selects the pasted shapes, in one undo step.
TEST_F(ClipboardUndoTest, PastedShapesBecomeTheSelection)
{
    // A second view that stands in for an open shape editor. The shapes are copied from the
    // fixture's view and pasted with this one as the marker's site, so what it has selected
    // afterwards comes from the paste.
    EditingTest::ShapeEditorView editor;
    editor.viewMode = ZorViewSlide;
    view.viewMode = ZorViewSlide;
    marker->SetCurrentPagesKind(kZorPagesSlides);
    marker->GetPages(kZorPagesSlides)->Select(0, TRUE);
    CZorSlidePage& first = *presentation().GetSlides().GetAt(0);
    // A reference to the slide's live collection, so the same name gives the count both before and
    // after the paste.
    const Qel::Shape::Forms& forms = first.GetContent().GetForms();
    ASSERT_GE(forms.GetCount(), 1);
    // Two squares side by side, 914400 units each way: the first runs from 0 to 914400 and the
    // second starts where it ends.
    const SharePtr<Qel::Shape::Form> box =
        DocTest::ZorRect({1, 0, 0, 914400, 914400}, DocTest::Solid(9, 9, 9));
    const SharePtr<Qel::Shape::Form> other =
        DocTest::ZorRect({1, 914400, 0, 914400, 914400}, DocTest::Solid(7, 7, 7));
    DocTest::Add(first, box);
    DocTest::Add(first, other);
    view.Select(box, 1);
    view.Select(other, 2);
    std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(marker.get());
    ASSERT_NE(payload, nullptr);
    ASSERT_EQ(payload->GetKind(), kZorClipSlideShapes);
    view.selection.Clear(true, false);
    // Pasted in a view whose shape editor is open.
    marker->SetSite(&editor);
    editor.Select(forms.GetAt(0), 1); // something else stays selected
    // Also the index at which the first pasted shape will stand: with 4 shapes before, the pasted
    // ones are at 4 and 5.
    const int before = forms.GetCount();
    const int steps = history().CountUndoGroups();
    ASSERT_EQ(payload->Paste(marker.get()), 1);
    ASSERT_EQ(forms.GetCount(), before + 2);
    EXPECT_EQ(history().CountUndoGroups(), steps + 1);
    // Two and not three: the shape selected before the paste must be gone from the selection. The
    // checks below then ask for the new shapes themselves, in their order on the slide, and not
    // the copied originals.
    ASSERT_EQ(editor.GetCount(), 2);
    EXPECT_EQ(editor.GetFormAt(0), forms.GetAt(before).Get());
    EXPECT_EQ(editor.GetFormAt(1), forms.GetAt(before + 1).Get());
    // The editor is a local object and ends with this test, while the marker belongs to the
    // fixture and lives longer, so its site goes back to the fixture's view.
    marker->SetSite(&view);
}

} // namespace
