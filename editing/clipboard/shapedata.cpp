/*
 * Copies selected shapes, table cells or ink strokes into a small private presentation and pastes
 * them back from there. Capture resets that presentation, builds a master, layout or slide to
 * match the payload's kind, and puts clones of the selection on it. GetContentPage finds that page
 * again by the same kind, so capture, paste and picture rendering all work on one page. Paste
 * clones the held forms once more, adapts the clones to the current page and hands them to the
 * marker's shape handler, while ink and table cells go in directly with their own undo records.
 * Each capture step relies on the one before it: the layout goes under the captured master, and
 * the slide is built on the captured layout.
 */
#include "editing/clipboard/shapedata.h"

#include <cmath>

#include "document/operations/insertshapes.h"
#include "document/operations/pastetext.h"
#include "document/pages/animationrecords.h"
#include "document/pages/docpages.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/pageplaceholders.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/shapetrees.h"
#include "document/shapes/zorshape.h"
#include "editing/clipboard/clipboardpaste.h"
#include "editing/services/textformatops.h"
#include "editing/shapes/shapehandler.h"
#include "editing/undo/formundoitem.h"
#include "editing/undo/undorecorder.h"
#include "formats/marker/izormarker.h"
#include "formats/marker/markersite.h"
#include "formats/strings.h"
#include "foundation/ui/messagebox.h"
#include "platform/ui/ui.h"
#include "shape/editor/editorselection.h"
#include "shape/editor/rangeoperations.h"
#include "shape/form/editresults.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "shape/form/graphicframe.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/render/surface.h"
#include "shape/style/shapesurface.h"
#include "shape/style/theme.h"
#include "shape/table/edit/cellrangecopy.h"
#include "shape/table/table.h"
#include "text/model/textobject.h"

using Qel::Memory::SharePtr;

namespace {

// Null without a marker, without open pages or without a current page, so callers need only the
// one check.
CZorBaseSlide* ShapeDataCurrentPage(IZorMarker* marker)
{
    IZorDocPages* pages = marker ? marker->GetCurrentPages() : nullptr;
    return pages ? pages->GetCurrentPage() : nullptr;
}

// The view drops the selection state it has: its selected shapes and their
// handles.
void ShapeDataDropSelection(IZorMarker* marker)
{
    IZorMarkerSite* site = marker ? marker->GetSite() : nullptr;
    if (Qel::Shape::Editor::EditorSelection* selection = site ? site->GetEditorSelection() : nullptr)
        selection->Clear(true, true);
}

} // namespace

// Looks up the page that CaptureContentPage built, always the first of its sort in the private
// presentation. The two switches over m_kind belong together: a kind that builds its page in one
// collection must be looked up in that same collection here. Null means nothing has been captured,
// or capture stopped before the page was added.
CZorBaseSlide* CZorClipboardShapeData::GetContentPage()
{
    PresentationModel* presentation = PrivatePresentation();
    if (!presentation) return nullptr;
    switch (m_kind) {
    case kZorClipSlideMasterShapes:
        return presentation->GetMasters().GetCount() ? presentation->GetMasters().GetAt(0).Get() : nullptr;
    case kZorClipSlideLayoutShapes: {
        CZorSlideMaster* master =
            presentation->GetMasters().GetCount() ? presentation->GetMasters().GetAt(0).Get() : nullptr;
        return master && master->GetLayouts().GetCount() ? master->GetLayouts().GetAt(0).Get() : nullptr;
    }
    case kZorClipNoteMasterShapes:
        return presentation->GetNotesMasters().GetCount() ? presentation->GetNotesMasters().GetAt(0).Get()
                                                          : nullptr;
    case kZorClipHandoutMasterShapes:
        return presentation->GetHandoutMasters().GetCount() ? presentation->GetHandoutMasters().GetAt(0).Get()
                                                            : nullptr;
    // The notes hang on a slide, so the path runs through the first slide and not through a
    // collection of their own.
    case kZorClipNoteSlideShapes: {
        CZorSlidePage* slide =
            presentation->GetSlides().GetCount() ? presentation->GetSlides().GetAt(0).Get() : nullptr;
        return slide ? slide->GetNotesSlide() : nullptr;
    }
    // Slide shapes, tables and inks all end up on a slide; for inks the strokes are in its ink
    // list and not among its forms.
    default:
        return presentation->GetSlides().GetCount() ? presentation->GetSlides().GetAt(0).Get() : nullptr;
    }
}

// Finds the layout behind the current page. The page type is checked before each cast, because
// m_kind only says what was asked for and the current page may be of another type; a mismatch
// gives null, which makes CaptureMaster and with it the whole capture fail. The master kinds also
// give null: they are captured through CaptureMasterShell, which needs no layout.
CZorSlideLayout* CZorClipboardShapeData::GetSourceLayout(IZorMarker* marker)
{
    CZorBaseSlide* page = ShapeDataCurrentPage(marker);
    if (!page) return nullptr;
    switch (m_kind) {
    case kZorClipSlideShapes:
    case kZorClipTableShapes:
    case kZorClipSlideInks:
        return page->GetPageType() == kPageSlide ? static_cast<CZorSlidePage*>(page)->GetLayout() : nullptr;
    case kZorClipSlideLayoutShapes:
        return page->GetPageType() == kPageLayout ? static_cast<CZorSlideLayout*>(page) : nullptr;
    case kZorClipNoteSlideShapes: {
        if (page->GetPageType() != kPageNotesSlide) return nullptr;
        // A notes page has no layout itself; it borrows the one of the slide it belongs to.
        CZorSlidePage* slide = static_cast<CZorNotesSlide*>(page)->GetPage();
        return slide ? slide->GetLayout() : nullptr;
    }
    default:
        return nullptr;
    }
}

// First step for the kinds that start from a layout: it puts one master into the private
// presentation, where CaptureLayout, CaptureEmptyLayout and CaptureNotesPage expect it at index 0.
// Capture must have called ResetDocument before, since the private presentation is used here
// without a check.
bool CZorClipboardShapeData::CaptureMaster(IZorMarker* marker)
{
    CZorSlideLayout* layout = GetSourceLayout(marker);
    if (!layout) return false;
    layout->EnsureLoaded();
    CZorSlideMaster* master = layout->GetMaster();
    if (!master) return false;
    // The master's shell keeps the look the shapes had.
    std::unique_ptr<CZorSlideMaster> shell = CZorSlideMaster::CreateMasterLike(*master);
    if (!shell) return false;
    PrivatePresentation()->AddMaster(SharePtr<CZorSlideMaster>::Adopt(std::move(shell)));
    return true;
}

// Copies the source layout under the payload's own master, so the copy belongs to the private
// presentation and not to the document it came from. Fails without a master at index 0, so
// CaptureMaster has to run first.
bool CZorClipboardShapeData::CaptureLayout(IZorMarker* marker)
{
    PresentationModel* presentation = PrivatePresentation();
    if (presentation->GetMasters().GetCount() == 0) return false;
    CZorSlideLayout* layout = GetSourceLayout(marker);
    if (!layout) return false;
    CZorSlideMaster* holder = presentation->GetMasters().GetAt(0).Get();
    std::unique_ptr<CZorSlideLayout> copy = CZorSlideLayout::CopyFrom(holder, *layout);
    if (!copy) return false;
    holder->AddLayout(SharePtr<CZorSlideLayout>::Adopt(std::move(copy)));
    return true;
}

// Builds an empty slide on the captured layout; the selected shapes or inks are added later by
// CaptureShapes. Only a timeline and a transition are taken from the source slide itself, as
// clones, and only when withAnimation is set.
bool CZorClipboardShapeData::CapturePage(IZorMarker* marker, bool withAnimation)
{
    PresentationModel* presentation = PrivatePresentation();
    if (presentation->GetMasters().GetCount() == 0) return false;
    CZorSlideMaster* holder = presentation->GetMasters().GetAt(0).Get();
    if (holder->GetLayouts().GetCount() == 0) return false;
    CZorBaseSlide* page = ShapeDataCurrentPage(marker);
    if (!page || page->GetPageType() != kPageSlide) return false;
    auto* slide = static_cast<CZorSlidePage*>(page);
    // Loaded before its timeline and transition are read below.
    slide->EnsureLoaded();
    auto content = std::make_unique<CZorSlidePage>(holder->GetLayouts().GetAt(0).Get());
    if (withAnimation) {
        if (slide->GetTimeline()) content->SetTimeline(slide->GetTimeline()->Clone());
        if (slide->GetTransition()) content->SetTransition(slide->GetTransition()->Clone());
    }
    presentation->AddSlide(SharePtr<CZorSlidePage>::Adopt(std::move(content)));
    return true;
}

// Builds a bare master of the given type, with no shapes and no layouts, for shapes selected on a
// master page. Its look comes from a new theme that has the current page's theme as parent. Page
// types other than the three masters are refused.
bool CZorClipboardShapeData::CaptureMasterShell(IZorMarker* marker, int pageType)
{
    CZorBaseSlide* page = ShapeDataCurrentPage(marker);
    if (!page) return false;
    auto theme =
        SharePtr<Qel::Shape::Theme>::Adopt(Qel::Shape::Theme::CreateWithParent(page->GetTheme(), false));
    PresentationModel* presentation = PrivatePresentation();
    switch (pageType) {
    case kPageSlideMaster:
        presentation->AddMaster(SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>(theme)));
        return true;
    case kPageNotesMaster:
        presentation->AddNotesMaster(
            SharePtr<CZorNotesMaster>::Adopt(std::make_unique<CZorNotesMaster>(theme)));
        return true;
    case kPageHandoutMaster:
        presentation->AddHandoutMaster(
            SharePtr<CZorHandoutMaster>::Adopt(std::make_unique<CZorHandoutMaster>(theme)));
        return true;
    default:
        return false;
    }
}

// Gives the payload's master a blank layout. A copy of the source layout, as CaptureLayout makes,
// would bring that layout's own shapes along, and the content page is to hold just the selected
// ones.
bool CZorClipboardShapeData::CaptureEmptyLayout()
{
    PresentationModel* presentation = PrivatePresentation();
    if (presentation->GetMasters().GetCount() == 0) return false;
    CZorSlideMaster* holder = presentation->GetMasters().GetAt(0).Get();
    holder->AddLayout(SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(holder)));
    return true;
}

// Builds the chain a notes page needs: a slide on the captured layout, a clone of the source's
// notes master, and an empty notes page on that clone, owned by the slide. GetContentPage later
// walks the same chain from the first slide.
bool CZorClipboardShapeData::CaptureNotesPage(IZorMarker* marker)
{
    PresentationModel* presentation = PrivatePresentation();
    CZorBaseSlide* page = ShapeDataCurrentPage(marker);
    if (!page || page->GetPageType() != kPageNotesSlide) return false;
    CZorNotesMaster* sourceMaster = static_cast<CZorNotesSlide*>(page)->GetNotesMaster();
    if (!sourceMaster || presentation->GetMasters().GetCount() == 0) return false;
    CZorSlideMaster* holder = presentation->GetMasters().GetAt(0).Get();
    if (holder->GetLayouts().GetCount() == 0) return false;
    auto slide =
        SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(holder->GetLayouts().GetAt(0).Get()));
    presentation->AddSlide(slide);
    std::unique_ptr<CZorNotesMaster> notesMaster = CZorNotesMaster::Clone(*sourceMaster);
    if (!notesMaster) return false;
    // The plain pointer is taken before the move, which leaves notesMaster empty; the presentation
    // keeps the master alive for the notes page that refers to it.
    CZorNotesMaster* placed = notesMaster.get();
    presentation->AddNotesMaster(SharePtr<CZorNotesMaster>::Adopt(std::move(notesMaster)));
    slide->SetNotesSlide(std::make_unique<CZorNotesSlide>(placed));
    return true;
}

// Chooses the build steps for the kind. The && chains fix the order and stop at the first failure:
// the layout needs the master, and the page needs the layout.
bool CZorClipboardShapeData::CaptureContentPage(IZorMarker* marker)
{
    switch (m_kind) {
    case kZorClipSlideMasterShapes:
        return CaptureMasterShell(marker, kPageSlideMaster);
    case kZorClipSlideLayoutShapes:
        return CaptureMaster(marker) && CaptureEmptyLayout();
    case kZorClipNoteMasterShapes:
        return CaptureMasterShell(marker, kPageNotesMaster);
    case kZorClipHandoutMasterShapes:
        return CaptureMasterShell(marker, kPageHandoutMaster);
    case kZorClipNoteSlideShapes:
        return CaptureMaster(marker) && CaptureLayout(marker) && CaptureNotesPage(marker);
    // Inks leave the source slide's timeline and transition behind.
    case kZorClipSlideInks:
        return CaptureMaster(marker) && CaptureLayout(marker) && CapturePage(marker, false);
    default:
        return CaptureMaster(marker) && CaptureLayout(marker) && CapturePage(marker, true);
    }
}

namespace {

// A copy taken out of a group stands on the page by itself: it no longer
// names the group as its owner (which it would otherwise outlive) and takes
// the place the member had on the page.
void ShapeDataLeaveGroup(const Qel::Shape::Form& source, Qel::Shape::Form& copy)
{
    // A form without an owner already stands on the page, so its clone's transform is right as it
    // is.
    if (!source.GetOwner()) return;
    // A member's own transform is relative to its group. The world transform is read from the
    // source, which still has its owner, and replaces the clone's relative one.
    const Qel::Shape::Transformation onPage = Qel::Shape::GetWorldTransform(source);
    copy.SetOwner(nullptr);
    copy.SetTransform(onPage);
}

// The one selected table that has selected cells.
Qel::Shape::Table::Table* ShapeDataSelectedCells(IZorMarker* marker, Qel::Shape::Form** form = nullptr)
{
    IZorShapeScan* selection = marker ? marker->GetSelection() : nullptr;
    if (!selection || selection->GetCount() != 1) return nullptr;
    // More than one selected form gives null, even when one of them is a table with selected
    // cells. On success form receives the selected form around the table; on null it is left as
    // the caller set it.
    Qel::Shape::Form* selected = selection->GetFormAt(0);
    Qel::Shape::Table::Table* table = Qel::Shape::Table::TableFromForm(selected);
    if (!table || !table->GetCellSelection().valid) return nullptr;
    if (form) *form = selected;
    return table;
}

// Whether the page themes differ (a missing theme differs from a present one).
int ShapeDataThemesDiffer(const Qel::Shape::Theme* a, const Qel::Shape::Theme* b)
{
    // Two missing themes count as equal (0) and a single missing one as different (1); only two
    // present themes are compared by value.
    if (!a || !b) return a != b ? 1 : 0;
    return *a == *b ? 0 : 1;
}

// The one selected form when it is an empty content placeholder and the
// forms are one picture or one table.
Qel::Shape::Form* ShapeDataPasteTarget(IZorMarker* marker, const Qel::Shape::Forms& forms)
{
    if (forms.GetCount() != 1) return nullptr;
    const int kind = ClassifyShape(forms.GetAt(0).Get());
    if (kind != kShapeKindPicture && kind != kShapeKindTable) return nullptr;
    // Null here sends Paste down its ordinary path, where the forms are added to the page as new
    // shapes.
    return ZorEmptyPicturePlaceholder(marker);
}

// The forms' theme-dependent formatting fixed to what it is on the page.
void ShapeDataFreezeFormatting(CZorBaseSlide& page, const Qel::Shape::Forms& forms)
{
    const SharePtr<Qel::Shape::Theme> theme = page.GetTheme();
    const Qel::Shape::ColorMap* colorMap = page.GetColorMap();
    for (const Qel::Shape::Forms::FormPtr& form : forms)
        if (IZorShape* shape = form.Get() ? AsZorShape(form.Get()) : nullptr)
            shape->ApplyThemeFormatting(theme.Get(), colorMap);
}

} // namespace

// Ties a pasted form to the target page's text settings: master and page type for the style
// lookup, the page's default and other text styles for forms that are not placeholders, and the
// page's kinsoku holder when it has one. Forms that are not IZorShape are left as they are.
void CZorClipboardShapeData::FitFormToPage(CZorBaseSlide& page, Qel::Shape::Form& form)
{
    IZorShape* shape = AsZorShape(&form);
    if (!shape) return;
    shape->SetTextStyleContext(page.GetMasterId(), page.GetPageType());
    if (!AsPlaceholder(&form))
        AttachTextSite(form, page.GetTextStyle(kTextStyleDefault), page.GetTextStyle(kTextStyleOther));
    if (const SharePtr<KinsokuHolder> kinsoku = page.GetKinsoku(); !kinsoku.IsEmpty())
        shape->SetTextOwner(kinsoku);
}

// Offers this payload to the paste options together with the pasted form. Does nothing when there
// is no paste options object; otherwise the target is set even if no options are wanted, with 0 as
// its last argument.
void CZorClipboardShapeData::RegisterShapePasteOptions(IZorMarker*, const SharePtr<Qel::Shape::Form>& first,
                                                       int themesDiffer)
{
    IZorPasteOptions* options = GetZorPasteOptions();
    if (!options) return;
    options->SetTarget(this, ownedByPasteOptions, PasteOptionsWanted(themesDiffer) ? 1 : 0);
    options->SetPastedShape(first);
}

// Captures just the selected cells as a table of their own. The copied range is wrapped twice,
// first in a graphic frame and then in a shape, so that the content page holds it like any other
// table.
bool CZorClipboardShapeData::CaptureTableCells(IZorMarker* marker)
{
    CZorBaseSlide* content = GetContentPage();
    Qel::Shape::Form* selected = nullptr;
    Qel::Shape::Table::Table* table = ShapeDataSelectedCells(marker, &selected);
    if (!content || !table) return false;
    std::unique_ptr<Qel::Shape::Table::Table> cells = Qel::Shape::Table::CopyCellRangeAsTable(*table);
    if (!cells) return false;
    // Where the source table stands, as large as the copied cells.
    Qel::Shape::Transformation placement = selected->GetTransform();
    float width = 0.0f;
    float height = 0.0f;
    // The size is summed from the copied grid, not taken from the source table: two copied columns
    // of 100 and 150 give a width of 250. A missing row adds no height. This has to happen before
    // cells is moved into the frame.
    for (const float column : cells->GetData().grid)
        width += column;
    for (uint32_t row = 0; row < cells->GetRowCount(); ++row)
        if (const auto& line = cells->GetRow(row); line.Get()) height += line->height;
    placement.frame.width = width;
    placement.frame.height = height;
    cells->SetTransform(placement);
    auto frame = SharePtr<Qel::Shape::Form>::Adopt(
        Qel::Shape::GraphicFrame::CreateGraphicFrame(SharePtr<Qel::Shape::Form>::Adopt(std::move(cells))));
    std::unique_ptr<CZorShape> shape = frame.Get() ? NewZorShape(frame) : nullptr;
    if (!shape) return false;
    shape->SetTransform(placement);
    // The shape is newly made and has no id from the source page, so it is given fresh ones,
    // unlike the clones in CaptureShapes, which keep theirs.
    content->GetContent().GetForms().Append(Qel::Shape::IdPolicy::AssignTree,
                                            Qel::Shape::Forms::FormPtr::Adopt(std::move(shape)));
    return true;
}

// Pastes the held table into the selected cells of the target table. The result has three
// meanings: -1 when no cells are selected, so that Paste goes on and adds the table as a shape; 0
// when cells are selected but nothing was pasted; 1 when it was. Only -1 leads on to the shape
// path.
int CZorClipboardShapeData::PasteTableCells(IZorMarker* marker)
{
    Qel::Shape::Form* targetForm = nullptr;
    Qel::Shape::Table::Table* target = ShapeDataSelectedCells(marker, &targetForm);
    if (!target) return -1;
    // A copy of the selection, so the range checked below is the same one that is pasted into.
    const Qel::Shape::Table::CellSelection range = target->GetCellSelection();
    // Rows and columns count from zero: in a table of 3 rows the last valid row is 2, so a
    // selection reaching row 3 no longer fits. The user is told, and the 0 ends the paste.
    if (range.LastRow() >= target->GetRowCount() || range.LastColumn() >= target->GetColumnCount()) {
        RuzuResourceMessageBox(MB_OK | MB_ICONEXCLAMATION, FormatsResourceModule(), 13272);
        return 0;
    }
    CZorBaseSlide* content = GetContentPage();
    if (!content) return 0;
    content->EnsureLoaded();
    const Qel::Shape::Forms& held = content->GetContent().GetForms();
    // The payload's first form has to be a table; anything else ends the paste with 0 before an
    // edit is begun.
    Qel::Shape::Table::Table* source =
        held.GetCount() > 0 ? Qel::Shape::Table::TableFromForm(held.GetAt(0).Get()) : nullptr;
    if (!source) return 0;
    ShapeEditArea edit;
    // Every early return lies above this line, so the edit begun here always reaches EndShapeEdit.
    BeginShapeEdit(edit, marker, 0);
    // Recorded before the paste below changes the table.
    if (CZorUndoRecorder* recorder = marker->GetUndoRecorder()) recorder->RecordTable(267, 267);
    Qel::Shape::Table::PasteTableIntoRange(*source, *target, range);
    // The pasted cells' texts are the target page's: its kind (the styles
    // they draw with) and its master's faces.
    if (CZorBaseSlide* page = ShapeDataCurrentPage(marker))
        if (IZorShape* shape = targetForm ? AsZorShape(targetForm) : nullptr)
            shape->SetTextStyleContext(page->GetMasterId(), page->GetPageType());
    RegisterPasteOptions(marker);
    EndShapeEdit(edit);
    marker->SetModified(1);
    return 1;
}

// Clones the selection onto the content page built by CaptureContentPage. With cells selected in a
// table, just those cells are taken, and a failure there fails the capture instead of falling back
// to the whole table.
bool CZorClipboardShapeData::CaptureShapes(IZorMarker* marker)
{
    if (m_kind == kZorClipTableShapes && ShapeDataSelectedCells(marker)) return CaptureTableCells(marker);
    CZorBaseSlide* content = GetContentPage();
    IZorShapeScan* selection = marker->GetSelection();
    if (!content || !selection) return false;
    Qel::Shape::Forms& forms = content->GetContent().GetForms();
    // Forms that are missing or cannot be cloned are skipped; the capture fails only if none is
    // left at the end.
    for (int i = 0; i < selection->GetCount(); ++i) {
        Qel::Shape::Form* form = selection->GetFormAt(i);
        if (!form) continue;
        std::unique_ptr<Qel::Shape::Form> copy = form->Clone();
        if (!copy) continue;
        ShapeDataLeaveGroup(*form, *copy);
        forms.Append(Qel::Shape::IdPolicy::Keep, Qel::Shape::Forms::FormPtr::Adopt(std::move(copy)));
    }
    // The copies' objects belong to the payload's document from now on, and
    // their texts take the content page's text styles.
    RelinkOleObjects(GetDocument(), forms);
    content->AttachTextSites(content->GetTextStyle(kTextStyleDefault),
                             content->GetTextStyle(kTextStyleOther));
    return forms.GetCount() > 0;
}

// Empties the private presentation, builds the content page and then fills it, in that order.
// Returns this object, not a new one, or null as soon as a step fails.
CZorClipboardData* CZorClipboardShapeData::Capture(IZorMarker* marker)
{
    if (!marker || !ResetDocument(marker)) return nullptr;
    if (!CaptureContentPage(marker) || !CaptureShapes(marker)) return nullptr;
    return this;
}

// Pastes the held shapes onto the current page: into selected table cells, into an empty
// placeholder, or as new shapes. The payload's forms are never placed themselves, only copies of
// them, so the same payload can be pasted again. Returns 1 when something was pasted and 0
// otherwise.
int CZorClipboardShapeData::Paste(IZorMarker* marker)
{
    // Lives until the method returns, so it spans the whole paste on every path, including the
    // early returns.
    const CZorPasteUndoStep step(marker);
    if (m_kind == kZorClipTableShapes)
        if (const int cells = PasteTableCells(marker); cells >= 0) return cells;
    CZorBaseSlide* page = ShapeDataCurrentPage(marker);
    CZorBaseSlide* content = GetContentPage();
    if (!page || !content) return 0;
    content->EnsureLoaded();
    page->EnsureLoaded();
    const Qel::Shape::Forms& source = content->GetContent().GetForms();
    Qel::Shape::Forms pasted;
    // One picture or table goes into a selected empty content placeholder.
    Qel::Shape::Form* placeholder = ShapeDataPasteTarget(marker, source);
    if (placeholder) {
        for (const auto& form : source)
            if (std::unique_ptr<Qel::Shape::Form> copy = form.Get() ? form->Clone() : nullptr)
                pasted.Append(Qel::Shape::IdPolicy::Keep, Qel::Shape::Forms::FormPtr::Adopt(std::move(copy)));
    } else {
        // The rules are chosen by the type of the page the shapes came from and by the page they
        // go to; they fill pasted from source.
        std::unique_ptr<CZorInsertShapes> rules = CreateInsertShapes(content->GetPageType(), page, 1);
        if (!rules) return 0;
        rules->InsertShapes(pasted, source);
    }
    // Checked before the selection is dropped, so a paste that yields nothing leaves the user's
    // selection alone. The GetAt(0) calls below also rely on it.
    if (pasted.GetCount() == 0) return 0;
    // Keeping the source formatting, the copies carry the look they had on
    // the content page: their text, and their fill, line and effects taken
    // from the theme's style matrix and colour scheme made explicit, so that
    // the destination's theme no longer changes them. Using the destination's
    // formatting the copies keep their references and follow the target
    // page's theme, colour map and text styles.
    if (pasteMode == PASTE_KEEP_SOURCE) {
        // Both calls resolve against the content page, so they must come before FitFormToPage ties
        // the forms to the target page's styles.
        CopyFlattenedText(content, pasted);
        ShapeDataFreezeFormatting(*content, pasted);
    }
    for (const Qel::Shape::Forms::FormPtr& form : pasted)
        if (form.Get()) FitFormToPage(*page, *form);
    // From here on the copies' OLE objects belong to the target document; in the payload they were
    // linked to the private one.
    RelinkOleObjects(marker, pasted);
    const int themesDiffer = ShapeDataThemesDiffer(content->GetTheme().Get(), page->GetTheme().Get());
    // The view lets go of what it had selected: the pasted shapes take its
    // place.
    ShapeDataDropSelection(marker);
    if (placeholder) {
        // The shape handler fills it (one undo step) or refuses: then
        // nothing was pasted.
        CZorShapeHandler* handler = marker->GetShapeHandler();
        // The handler reports success with 0. The placeholder is asked as well whether it now has
        // content, and only both together count as a paste.
        if (!handler ||
            handler->PasteIntoPlaceholder(pasted.GetAt(0).Get(), placeholder, content, page) != 0 ||
            !AsPlaceholder(placeholder)->HasContent())
            return 0;
        marker->SetModified(1);
        // The paste options take a shared handle, but only a plain pointer to the placeholder is
        // at hand; the page's own list supplies the handle.
        SharePtr<Qel::Shape::Form> filled;
        for (const auto& form : page->GetContent().GetForms())
            if (form.Get() == placeholder) filled = form;
        RegisterShapePasteOptions(marker, filled, themesDiffer);
        return 1;
    }
    // A table from another program's clipboard lands in the middle of the
    // view.
    if (m_kind == kZorClipTableShapes && foreign && pasted.GetAt(0).Get()) {
        // The origin is taken as the centre, so half the size is subtracted: with origin.x at 400
        // and a width of 100, the table starts at x = 350 and ends at 450.
        ZorSiteOrigin origin;
        marker->GetSiteOrigin(origin);
        Qel::Shape::Transformation placement = pasted.GetAt(0)->GetTransform();
        placement.frame.x = static_cast<float>(origin.x) - placement.frame.width / 2;
        placement.frame.y = static_cast<float>(origin.y) - placement.frame.height / 2;
        pasted.GetAt(0)->SetTransform(placement);
    }
    Qel::Shape::Forms& target = page->GetContent().GetForms();
    // Moved off shapes at the same place before they land, so that the one
    // recorded addition also redoes their place (the move's own undo result
    // is not needed).
    static_cast<void>(OffsetPastedForms(target, pasted));
    // Collected after the last change of place, so the handler receives the forms where they are
    // to stay.
    const Qel::Shape::FormHandles range(pasted.begin(), pasted.end());
    // The shape handler adds them as one undo step, and they become the
    // selection.
    CZorShapeHandler* handler = marker->GetShapeHandler();
    if (!handler || !handler->AddPastedForms(page, range, kZorInsertDescription)) return 0;
    // Only pages that are active slides have their forms updated; for other page types the cast
    // gives null and the step is skipped.
    if (auto* active = dynamic_cast<CZorActiveSlide*>(page)) active->UpdateForms();
    if (page->GetPlaceholderSync()) UpdatePlaceholders(*page, 35);
    marker->SetModified(1);
    RegisterShapePasteOptions(marker, pasted.GetAt(0), themesDiffer);
    return 1;
}

// Supplies the forms that RenderPicture measures and draws; the ink payload supplies its strokes
// instead.
const Qel::Shape::Forms* CZorClipboardShapeData::PictureForms()
{
    CZorBaseSlide* content = GetContentPage();
    return content ? &content->GetContent().GetForms() : nullptr;
}

const Qel::Shape::Forms* CZorClipboardSlideInkData::PictureForms()
{
    CZorBaseSlide* content = GetContentPage();
    return content && content->GetPageType() == kPageSlide ? &static_cast<CZorSlidePage*>(content)->GetInk()
                                                           : nullptr;
}

// Draws the payload into an image just large enough for its forms. A first pass unites their drawn
// bounds to size the surface, and a second pass draws them in list order. The image is empty when
// there is no content, nothing has valid bounds, the size is out of range or the surface cannot be
// made.
SharePtr<Qel::Shape::Render::Image>
CZorClipboardShapeData::RenderPicture(const Qel::Shape::Render::ResolvedColor* background)
{
    CZorBaseSlide* content = GetContentPage();
    if (!content) return {};
    content->EnsureLoaded();
    const Qel::Shape::Forms* forms = PictureForms();
    if (!forms) return {};
    const SharePtr<Qel::Shape::Theme> theme = content->GetTheme();
    // The same flags serve measuring and drawing, so the bounds match what is drawn.
    const Qel::Type::Flag flags(0x200, 0);
    Qel::Shape::OptRectF bounds;
    for (const Qel::Shape::Forms::FormPtr& form : *forms) {
        if (!form.Get()) continue;
        Qel::Shape::OptRectF drawn;
        form->GetDrawnBounds(drawn, theme.Get(), flags);
        Qel::Shape::OptRectF::Unite(bounds, drawn);
    }
    if (!bounds.valid) return {};
    // Document units to 96-dpi pixels, each side rounded half away from
    // zero, with a pixel to spare on every side.
    const float toPixels = 96.0f / Qel::Shape::ShapeEngine::Instance()->unitsPerInch;
    // A drawing one inch wide gives 96 + 2 = 98 pixels. The absolute value covers bounds with a
    // negative width or height.
    const float width = std::round(std::fabs(bounds.width) * toPixels) + 2.0f;
    const float height = std::round(std::fabs(bounds.height) * toPixels) + 2.0f;
    // A picture of more than 16384 pixels a side is none the clipboard
    // could hand out.
    if (!(width <= 16384.0f) || !(height <= 16384.0f)) return {};
    const Qel::Shape::Render::SizeI size{static_cast<LONG>(width), static_cast<LONG>(height)};
    // The left and top edges in pixels, less the one-pixel margin. With x = 50 and a width of -20
    // the left edge is 30, which is why the smaller of the two ends is taken.
    const Qel::Shape::PointF origin{std::min(bounds.x, bounds.x + bounds.width) * toPixels - 1.0f,
                                    std::min(bounds.y, bounds.y + bounds.height) * toPixels - 1.0f};
    auto surface = std::make_unique<Qel::Shape::Surface>(size, origin, content->GetColorMap(), theme.Get());
    if (!surface->GetImpl()) return {};
    if (background) {
        const Qel::Shape::Render::SolidBrush brush(*background);
        // The background is filled from the surface's own corner, so the offset is set to zero for
        // it. The saved state comes back when restore leaves this block, before the forms are
        // drawn with the offset they need.
        std::unique_ptr<Qel::Shape::Render::SurfaceRestorerImplBase> restore = surface->SaveState();
        surface->SetOffset(0.0f, 0.0f);
        if (brush.GetImpl())
            surface->GetImpl()->FillRect(Qel::Shape::OptRect{1, 0, 0, size.width, size.height},
                                         brush.GetImpl());
    }
    for (const Qel::Shape::Forms::FormPtr& form : *forms)
        if (form.Get()) form->Draw(*surface, flags);
    return SharePtr<Qel::Shape::Render::Image>::Adopt(
        Qel::Shape::Render::Surface::DetachSurfaceImage(std::move(surface)));
}

// Like the shapes' version, but reads the editor selection and fills the slide's ink list. The
// cast holds because CaptureContentPage builds a slide for inks.
bool CZorClipboardSlideInkData::CaptureShapes(IZorMarker* marker)
{
    CZorBaseSlide* content = GetContentPage();
    IZorShapeScan* selection = marker->GetEditorSelection();
    if (!content || !selection || selection->GetCount() == 0) return false;
    Qel::Shape::Forms& inks = static_cast<CZorSlidePage*>(content)->GetInk();
    for (int i = 0; i < selection->GetCount(); ++i) {
        Qel::Shape::Form* form = selection->GetFormAt(i);
        if (!form) continue;
        std::unique_ptr<Qel::Shape::Form> copy = form->Clone();
        if (!copy) continue;
        ShapeDataLeaveGroup(*form, *copy);
        inks.Append(Qel::Shape::IdPolicy::Keep, Qel::Shape::Forms::FormPtr::Adopt(std::move(copy)));
    }
    return inks.GetCount() > 0;
}

CZorClipboardData* CZorClipboardSlideInkData::Capture(IZorMarker* marker)
{
    if (!marker || !ResetDocument(marker)) return nullptr;
    if (!CaptureContentPage(marker) || !CaptureShapes(marker)) return nullptr;
    return this;
}

// Adds copies of the held strokes to the current slide's ink list and selects them; pages other
// than slides take none. It works on the list directly, without the shape handler, so it makes its
// own undo record.
int CZorClipboardSlideInkData::Paste(IZorMarker* marker)
{
    const CZorPasteUndoStep step(marker);
    CZorBaseSlide* page = ShapeDataCurrentPage(marker);
    CZorBaseSlide* content = GetContentPage();
    if (!page || !content || page->GetPageType() != kPageSlide) return 0;
    const Qel::Shape::Forms& source = static_cast<CZorSlidePage*>(content)->GetInk();
    if (source.GetCount() == 0) return 0;
    Qel::Shape::FormHandles copies;
    for (const auto& ink : source)
        if (ink.Get()) copies.push_back(Qel::Shape::Forms::FormPtr::Adopt(ink->Clone()));
    // The recorder gets the same form handles that are then added to the page, and gets them
    // before the list changes.
    if (CZorUndoRecorder* recorder = marker->GetUndoRecorder())
        recorder->RecordSlideInks(static_cast<CZorSlidePage*>(page), copies, 165, 287);
    Qel::Shape::Forms& inks = static_cast<CZorSlidePage*>(page)->GetInk();
    // The old count is the index of the first pasted stroke: with 3 strokes on the page and 2
    // pasted, the loop below selects indexes 3 and 4. This holds only while the strokes are
    // appended in the order of copies.
    const int before = inks.GetCount();
    for (const auto& ink : copies)
        inks.Append(Qel::Shape::IdPolicy::AssignTree, ink);
    marker->SetModified(1);
    // The pasted inks become the selection, each at its place after the
    // page's earlier inks.
    ShapeDataDropSelection(marker);
    ShapeEditArea edit;
    BeginShapeEdit(edit, marker, 0);
    marker->SiteCommand(1, 1);
    for (size_t i = 0; i < copies.size(); ++i) {
        SharePtr<Qel::Shape::Form> ink = copies[i];
        marker->SelectEditorForm(before + static_cast<int>(i), &ink, 0);
    }
    RegisterPasteOptions(marker);
    EndShapeEdit(edit);
    return 1;
}
