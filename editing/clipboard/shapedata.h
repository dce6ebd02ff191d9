// The payloads that carry shapes: the shapes selected on a slide (with the
// slide's animation timeline and transition), on a slide master, a layout,
// the notes master, a notes page or the handout master, one table, or the
// inks selected on a slide. The captured forms sit on a content page of the
// private document that mirrors the source page (a slide on copies of its
// master shell and layout, a master shell of the page's kind, a layout under
// a master shell, a notes page of a slide), keeping their ids and placement.
#pragma once

#include "editing/clipboard/clipboarddata.h"

#include <vector>

namespace Qel::Shape {
class Form;
class Forms;
} // namespace Qel::Shape

class CZorSlideLayout;

class CZorClipboardShapeData : public CZorClipboardData
{
public:
    // Kinds 4 to 9 and 11 (10 and 13 are the text and ink payloads).
    explicit CZorClipboardShapeData(int kind) : m_kind(kind) {}

    CZorClipboardData* Capture(IZorMarker* marker) override;
    // Onto the current page: the content page's forms by the insert rules of
    // its page kind, under fresh ids, moved clear of forms at the same place
    // (connectors among them following); an empty content placeholder
    // selected alone takes a single picture or table.
    int Paste(IZorMarker* marker) override;
    int GetKind() override { return m_kind; }
    CZorBaseSlide* GetContentPage() override;
    // The content page's shapes (an ink payload's inks) drawn at 96 pixels
    // per inch into a picture as large as their drawn bounds and a pixel
    // more on every side, on the colour first when one is given.
    Qel::Memory::SharePtr<Qel::Shape::Render::Image>
    RenderPicture(const Qel::Shape::Render::ResolvedColor* background) override;

    // The page of the source document the capture mirrors: the layout of
    // the current slide (slide, table and ink payloads), the current layout
    // (layout shapes), the layout of the current notes page's slide (notes
    // page shapes); null for the master kinds.
    virtual CZorSlideLayout* GetSourceLayout(IZorMarker* marker);

    // Hands the payload to the paste options button next to the first
    // pasted form, offering the options when they are switched on and
    // themesDiffer is 1.
    void RegisterShapePasteOptions(IZorMarker* marker, const Qel::Memory::SharePtr<Qel::Shape::Form>& first,
                                   int themesDiffer);

protected:
    // A copy belongs to the page it lands on: its texts take the page's kind
    // and its master's faces, a shape that is no placeholder takes the
    // page's text styles (a placeholder takes its from the placeholder
    // chain), and every text the line-breaking rules of the page's
    // presentation.
    static void FitFormToPage(CZorBaseSlide& page, Qel::Shape::Form& form);
    // The forms RenderPicture draws.
    virtual const Qel::Shape::Forms* PictureForms();
    // A shell copy of the source layout's master (its theme and own content,
    // no layouts); false without a source layout.
    bool CaptureMaster(IZorMarker* marker);
    // A copy of the source layout under the first master.
    bool CaptureLayout(IZorMarker* marker);
    // A slide on the first master's first layout (with the current slide's
    // timeline and transition when asked); false when the current page is
    // no slide.
    bool CapturePage(IZorMarker* marker, bool withAnimation);
    // A new empty page of the current page's kind on a theme inheriting from
    // the current page's (slide master, notes master or handout master).
    bool CaptureMasterShell(IZorMarker* marker, int pageType);
    // Under the first master: an empty layout (layout shapes).
    bool CaptureEmptyLayout();
    // A slide on the first layout with a copy of the current notes page's
    // notes master and a notes page of its own (notes page shapes).
    bool CaptureNotesPage(IZorMarker* marker);
    virtual bool CaptureShapes(IZorMarker* marker);
    // The capture steps of the kind up to the content page.
    bool CaptureContentPage(IZorMarker* marker);
    // Table payloads: the one selected table's range of selected cells, as a
    // table of its own where the source table stands.
    bool CaptureTableCells(IZorMarker* marker);
    // Table payloads: the copied cells into the selected cells of the one
    // selected table; -1 when no table with selected cells is selected.
    int PasteTableCells(IZorMarker* marker);

    int m_kind;
};

class CZorClipboardSlideInkData final : public CZorClipboardShapeData
{
public:
    CZorClipboardSlideInkData() : CZorClipboardShapeData(kZorClipSlideInks) {}
    CZorClipboardData* Capture(IZorMarker* marker) override;
    // After the current slide's inks; fails on pages that are no slides.
    int Paste(IZorMarker* marker) override;

protected:
    bool CaptureShapes(IZorMarker* marker) override;
    const Qel::Shape::Forms* PictureForms() override;
};
