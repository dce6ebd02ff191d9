/*
 * Holds the common part of the clipboard payloads and chooses which payload class a copy needs. On
 * copy, MakeClipboardData picks the kind from the view, the selection and the page type, lets the
 * payload capture its content and notes the source document. Payloads can keep their content in a
 * private document that ResetDocument sets up with the source's defaults. On paste, masters are
 * cloned out of that document, their embedded objects are tied to the target's site, and the
 * clones are inserted at the end of the list. The item and value getters read from the payload's
 * content page.
 */
#include "editing/clipboard/clipboarddata.h"

#include "document/model/textservices.h"
#include "document/operations/pagequeries.h"
#include "document/pages/docpages.h"
#include "document/pages/presentation.h"
#include "document/pages/slidebackground.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/shapes/oleobject.h"
#include "document/shapes/shapefactory.h"
#include "editing/clipboard/pagedata.h"
#include "editing/clipboard/shapedata.h"
#include "editing/clipboard/textdata.h"
#include "formats/engine/optionkeys.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izoractors.h"
#include "formats/marker/izormarker.h"
#include "formats/marker/markerrecords.h"
#include "formats/marker/markersite.h"
#include "shape/form/forms.h"
#include "shape/form/graphicframe.h"
#include "shape/form/holders.h"
#include "shape/render/surface.h"
#include "shape/style/theme.h"

using Qel::Memory::SharePtr;

CZorClipboardData::CZorClipboardData() : m_document(CreateDocument())
{
    m_document.reset();
}

namespace {

// Both pointers are borrowed: nothing here deletes them, and null means that none is registered,
// which the callers in this code test for.
IZorPasteOptions* g_zorPasteOptions = nullptr;
IZorPasteViews* g_zorPasteViews = nullptr;

} // namespace

IZorPasteViews* GetZorPasteViews()
{
    return g_zorPasteViews;
}

void SetZorPasteViews(IZorPasteViews* views)
{
    g_zorPasteViews = views;
}

IZorPasteOptions* GetZorPasteOptions()
{
    return g_zorPasteOptions;
}

void SetZorPasteOptions(IZorPasteOptions* options)
{
    g_zorPasteOptions = options;
}

CZorClipboardData::~CZorClipboardData()
{
    // A payload the button does not own may be its target: the button lets
    // go of it first.
    if (!ownedByPasteOptions)
        if (IZorPasteOptions* options = GetZorPasteOptions()) options->Reset();
}

// The option counts as on when there is no engine or when it can't be read. Even then the button
// is wanted only if themesDiffer is exactly 1.
bool CZorClipboardData::PasteOptionsWanted(int themesDiffer)
{
    LONG option = 1;
    IZorEngine* engine = GetZorEngine();
    IZorGlobal* global = engine ? engine->GetGlobal() : nullptr;
    // A failed read may have left something else in option, so the default is set again.
    if (!global || !global->GetOption(kOptionGroupEdit, ZorEditOption::SmartTag, &option)) option = 1;
    return option != 0 && themesDiffer == 1;
}

void CZorClipboardData::RegisterPasteOptions(IZorMarker*)
{
    if (IZorPasteOptions* options = GetZorPasteOptions()) options->SetTarget(this, ownedByPasteOptions, 0);
}

// Kinds count from 1 and the table from 0, so kind 1 takes the first entry and kind 13 the last;
// anything outside gives an empty string. The order of the table has to match the kind numbers.
// Data is found on the clipboard by name, so changing a text breaks the exchange with programs
// that use the old one.
CQelStringW ZorClipboardFormatName(int kind)
{
    static const WCHAR* const kNames[] = {
        u"Tolvira 2010 Native::Slide Pages",
        u"Tolvira 2010 Native::Slide Masters",
        u"Tolvira 2010 Native::Slide Layouts",
        u"Tolvira 2010 Native::Slide Shapes",
        u"Tolvira 2010 Native::Slide Master Shapes",
        u"Tolvira 2010 Native::Slide Layout Shapes",
        u"Tolvira 2010 Native::Note Master Shapes",
        u"Tolvira 2010 Native::Note Slide Shapes",
        u"Tolvira 2010 Native::Handout Master Shapes",
        u"Tolvira 2010 Native::Text",
        u"Tolvira 2010 Native::Table Shapes",
        u"Tolvira 2010 Native::Outline Data",
        u"Tolvira 2010 Native::Slide Inks",
    };
    if (kind < 1 || kind > 13) return CQelStringW();
    return CQelStringW(kNames[kind - 1]);
}

CQelStringW CZorClipboardData::GetFormatName()
{
    return ZorClipboardFormatName(GetKind());
}

// Null until ResetDocument has run, because the constructor leaves the payload without a document.
PresentationModel* CZorClipboardData::PrivatePresentation() const
{
    return m_document ? m_document->GetPresentation() : nullptr;
}

// Starts a fresh private document with the source's default text style, first slide number, slide
// size and notes size, but without any pages. Without a source presentation it returns false and
// keeps the document it had.
bool CZorClipboardData::ResetDocument(IZorMarker* marker)
{
    PresentationModel* source = marker ? marker->GetPresentation() : nullptr;
    if (!source) return false;
    m_document = CreateDocument();
    auto presentation = std::make_unique<PresentationModel>();
    // The style is cloned because the private presentation takes ownership of the one it is given,
    // while the source keeps its own.
    if (IZorTextStyles* style = source->GetDefaultTextStyle())
        presentation->SetDefaultTextStyle(style->Clone());
    presentation->firstSlideNum = source->firstSlideNum;
    presentation->SetSlideSize(source->SlideSize());
    SlideSizeRecord notes;
    source->GetNotesSize(notes);
    presentation->SetNotesSize(notes);
    m_document->SetPresentation(std::move(presentation));
    return true;
}

Qel::Shape::Theme* CZorClipboardData::GetContentTheme()
{
    CZorBaseSlide* page = GetContentPage();
    return page ? page->GetTheme().Get() : nullptr;
}

std::unique_ptr<SlideBackground> CZorClipboardData::GetContentBackground()
{
    CZorBaseSlide* page = GetContentPage();
    return page ? page->GetBackground() : nullptr;
}

// This version draws nothing and returns an empty image.
SharePtr<Qel::Shape::Render::Image> CZorClipboardData::RenderPicture(const Qel::Shape::Render::ResolvedColor*)
{
    return {};
}

// Clones one master and makes it ready for the target list, without inserting it. An empty result
// means that the clone failed.
SharePtr<CZorSlideMaster> CopyMasterForPaste(CZorSlideMaster& master,
                                             Qel::Memory::SharePtrList<CZorSlideMaster>& targets)
{
    std::unique_ptr<CZorSlideMaster> copy = CZorSlideMaster::Clone(master);
    if (!copy) return {};
    std::vector<CZorBaseSlide*> list;
    for (const auto& target : targets.GetItems())
        if (target.Get()) list.push_back(target.Get());
    // The name is made unique against the masters already in the target, so pasting a master into
    // its own document doesn't give two of the same name.
    copy->SetName(MakeUniquePageName(list, *copy));
    // A pasted master is kept by the document even while no slide uses it.
    copy->preserve = 1;
    copy->LoadPendingLayouts();
    return SharePtr<CZorSlideMaster>::Adopt(std::move(copy));
}

// Appends a copy of each private master and selects the inserted ones. If none gets in, the
// earlier selection is put back. The result is 1 once the source and the target exist, even if no
// master was inserted.
int CZorClipboardData::PasteMasters(IZorMarker* marker)
{
    PresentationModel* source = PrivatePresentation();
    IZorPresentation* actor = marker ? marker->GetPresentationActor() : nullptr;
    if (!source || !actor || !marker->GetPagesContainer()) return 0;
    CZorDocPages* pages = marker->GetPagesContainer()->GetPages(kZorPagesSlideMasters);
    if (!pages) return 0;
    // Saved before the selection is cleared, since it is needed again if nothing can be inserted.
    const std::vector<int32_t> keptSelection = pages->GetSelection();
    const int keptCurrent = pages->GetCurrentIndex();
    pages->ClearSelection();
    auto& targets = const_cast<Qel::Memory::SharePtrList<CZorSlideMaster>&>(actor->GetMasterList());
    // New masters go to the end. The index advances only after a successful insert, so one that
    // fails leaves no gap.
    int index = static_cast<int>(targets.GetCount());
    bool first = true;
    for (const auto& master : source->GetMasters().GetItems()) {
        if (!master.Get()) continue;
        SharePtr<CZorSlideMaster> copy = CopyMasterForPaste(*master, targets);
        if (!copy.Get()) continue;
        // Done before the insert, so the embedded objects already have the target's site when the
        // master joins the list.
        RelinkMasterOleObjects(marker, *copy);
        if (!actor->InsertMaster(copy, index)) continue;
        // Inserting may itself have changed the selection, so it is cleared once more before the
        // first pasted master is selected. Later ones are added to it.
        if (first) pages->ClearSelection();
        pages->SelectPage(copy.Get(), first ? TRUE : FALSE);
        first = false;
        ++index;
    }
    if (pages->GetSelection().empty()) {
        for (int32_t selected : keptSelection)
            pages->Select(selected, FALSE);
        if (keptCurrent >= 0) pages->Select(keptCurrent, TRUE);
        // Selecting the old current page may have added it to the selection. With pages 1 and 3
        // selected and page 2 current, page 2 would be left selected too, so the selection is
        // cleared and filled again from the kept list.
        if (std::find(keptSelection.begin(), keptSelection.end(), keptCurrent) == keptSelection.end()) {
            pages->ClearSelection();
            for (int32_t selected : keptSelection)
                pages->Select(selected, FALSE);
        }
    }
    if (ZorMarkerThemeList* themes = marker->GetThemeList()) themes->refresh = 1;
    return 1;
}

namespace {

// Exactly one form must be selected, either a table itself or a frame that holds one. A table
// together with another shape counts as ordinary shapes.
bool ClipboardIsTableSelection(IZorShapeScan* selection)
{
    if (!selection || selection->GetCount() != 1) return false;
    Qel::Shape::Form* form = selection->GetFormAt(0);
    return form && (ClassifyShape(form) == kShapeKindTable || FramesTable(form));
}

// Gives 0 when there is no current page.
int ClipboardCurrentPageType(IZorMarker* marker)
{
    IZorDocPages* pages = marker->GetCurrentPages();
    CZorBaseSlide* page = pages ? pages->GetCurrentPage() : nullptr;
    return page ? page->GetPageType() : 0;
}

} // namespace

// The shape kinds share one class and differ in the kind passed to it. Outline data has no case
// here, as CreateClipboardData builds it directly. An unknown kind gives null.
std::unique_ptr<CZorClipboardData> CreateClipboardDataOfKind(int kind)
{
    switch (kind) {
    case kZorClipSlidePages:
        return std::make_unique<CZorClipboardSlidePageData>();
    case kZorClipSlideMasters:
        return std::make_unique<CZorClipboardSlideMasterData>();
    case kZorClipSlideLayouts:
        return std::make_unique<CZorClipboardSlideLayoutData>();
    case kZorClipSlideShapes:
    case kZorClipSlideMasterShapes:
    case kZorClipSlideLayoutShapes:
    case kZorClipNoteMasterShapes:
    case kZorClipNoteSlideShapes:
    case kZorClipHandoutMasterShapes:
    case kZorClipTableShapes:
        return std::make_unique<CZorClipboardShapeData>(kind);
    case kZorClipText:
        return std::make_unique<CZorClipboardTextData>();
    case kZorClipSlideInks:
        return std::make_unique<CZorClipboardSlideInkData>();
    default:
        return nullptr;
    }
}

// The order of the tests decides. Text being edited wins over the selection in each view but the
// outline, and in the slide view selected inks win over shapes. Null means that there is nothing
// to copy in this state.
std::unique_ptr<CZorClipboardData> CreateClipboardData(IZorMarker* marker)
{
    IZorMarkerSite* site = marker ? marker->GetSite() : nullptr;
    if (!site) return nullptr;
    const int view = site->GetViewMode();
    IZorSiteTextEditor* editor = site->GetTextEditor();
    if (editor && editor->HasActiveEdit() && view != ZorViewOutline)
        return CreateClipboardDataOfKind(kZorClipText);
    // Used in the slide and master views only; a single table on a notes or handout page is copied
    // under the shape kind of that page.
    const bool table = ClipboardIsTableSelection(marker->GetSelection());
    switch (view) {
    case ZorViewSlide: {
        IZorShapeScan* inks = marker->GetEditorSelection();
        if (inks && inks->GetCount() > 0) return CreateClipboardDataOfKind(kZorClipSlideInks);
        return CreateClipboardDataOfKind(table ? kZorClipTableShapes : kZorClipSlideShapes);
    }
    case ZorViewSlideList:
    case ZorViewSlideListAlt:
        return CreateClipboardDataOfKind(kZorClipSlidePages);
    case ZorViewNotesPage:
        return CreateClipboardDataOfKind(kZorClipNoteSlideShapes);
    case ZorViewMaster:
        // The master view shows both masters and layouts, so the page type decides between the two
        // kinds.
        switch (ClipboardCurrentPageType(marker)) {
        case kPageSlideMaster:
            return CreateClipboardDataOfKind(table ? kZorClipTableShapes : kZorClipSlideMasterShapes);
        case kPageLayout:
            return CreateClipboardDataOfKind(table ? kZorClipTableShapes : kZorClipSlideLayoutShapes);
        default:
            return nullptr;
        }
    case ZorViewHandoutMaster:
        return CreateClipboardDataOfKind(kZorClipHandoutMasterShapes);
    case ZorViewNotesMaster:
        return CreateClipboardDataOfKind(kZorClipNoteMasterShapes);
    case ZorViewOutline:
        return std::make_unique<CZorClipboardOutlineData>();
    // In the list the pages themselves are copied, where the master view above copies the shapes
    // on them.
    case ZorViewMasterList:
        switch (ClipboardCurrentPageType(marker)) {
        case kPageSlideMaster:
            return CreateClipboardDataOfKind(kZorClipSlideMasters);
        case kPageLayout:
            return CreateClipboardDataOfKind(kZorClipSlideLayouts);
        default:
            return nullptr;
        }
    default:
        return nullptr;
    }
}

// A payload whose capture fails is thrown away, so a result that is not null holds captured
// content. The marker needs no test of its own here, since a null marker already gives no payload.
std::unique_ptr<CZorClipboardData> MakeClipboardData(IZorMarker* marker)
{
    std::unique_ptr<CZorClipboardData> data = CreateClipboardData(marker);
    if (!data || !data->Capture(marker)) return nullptr;
    data->SetSourceDocument(marker->GetDocumentInterface());
    return data;
}

// An index below 0 or past the last form gives an empty pointer, as does a payload without a
// content page.
Qel::Memory::SharePtr<Qel::Shape::Form> CZorClipboardData::GetItem(int index)
{
    CZorBaseSlide* page = GetContentPage();
    if (!page || index < 0) return {};
    const Qel::Shape::Forms& forms = page->GetContent().GetForms();
    if (index >= forms.GetCount()) return {};
    return forms.GetAt(index);
}

// The counted pointer from GetItem ends with this call, so the result is good only as long as the
// content page keeps the form.
IZorShape* CZorClipboardData::GetItemShape(int index)
{
    return AsZorShape(GetItem(index).Get());
}

DocTextBody* CZorClipboardData::GetItemContents(int index)
{
    IZorShape* shape = GetItemShape(index);
    return shape ? shape->GetTextBody(false) : nullptr;
}

// The output is cleared first, so an unknown key returns false with an empty value. A missing
// content page still counts as an answer: the item count is then 0 and marked as set.
bool CZorClipboardData::GetValue(ZorClipboardValue& out, int key)
{
    out = ZorClipboardValue();
    switch (key) {
    case kZorClipValueItemCount: {
        CZorBaseSlide* page = GetContentPage();
        out.value = page ? page->GetContent().GetForms().GetCount() : 0;
        break;
    }
    case kZorClipValuePasteMode:
        out.value = pasteMode;
        break;
    case kZorClipValueForeign:
        out.value = foreign;
        break;
    default:
        return false;
    }
    out.set = 1;
    return true;
}

// Opens the undo group for the lifetime of this object, so each way out of a paste closes it
// again. The marker has to outlive the object.
CZorPasteUndoStep::CZorPasteUndoStep(IZorMarker* marker) : m_marker(marker)
{
    if (m_marker) m_marker->BeginUndoGroup();
}

CZorPasteUndoStep::~CZorPasteUndoStep()
{
    if (m_marker) m_marker->EndUndoGroup();
}

namespace {

// Sets the site on an embedded object framed by this form, then goes down through the children, so
// objects inside nested groups are reached too.
void ClipboardRelinkForm(Qel::Shape::Form& form, IUnknown* site)
{
    if (const Qel::Shape::GraphicFrame* frame = Qel::Shape::GraphicFrameHolder(form).Get()) {
        const SharePtr<Qel::Shape::Form> graphic = frame->GetGraphic();
        if (auto* object = dynamic_cast<CZorOleObject*>(graphic.Get())) object->SetSite(site);
    }
    for (int i = 0; i < form.GetChildCount(); ++i) {
        SharePtr<Qel::Shape::Form> child;
        form.GetChild(child, i);
        if (child.Get()) ClipboardRelinkForm(*child, site);
    }
}

} // namespace

// Without a document the site is null, and that null is passed on to the objects.
void RelinkOleObjects(CZorDocument* document, const Qel::Shape::Forms& forms)
{
    IUnknown* site = document ? document->GetContainerSite() : nullptr;
    for (const Qel::Shape::Forms::FormPtr& form : forms)
        if (form.Get()) ClipboardRelinkForm(*form, site);
}

void RelinkOleObjects(IZorMarker* marker, const Qel::Shape::Forms& forms)
{
    IZorDocument* document = marker ? marker->GetDocumentInterface() : nullptr;
    // A null marker leaves the objects alone, while a marker without a document still runs the
    // relink, with a null site.
    if (marker) RelinkOleObjects(document ? document->GetDocument() : nullptr, forms);
}

void RelinkOleObjects(IZorMarker* marker, CZorBaseSlide& page)
{
    // Forms that are not loaded yet would be missed by the walk, so the page is loaded first.
    page.EnsureLoaded();
    RelinkOleObjects(marker, page.GetContent().GetForms());
}

// Layouts are pages with forms of their own, which the call for the master does not reach, so each
// is relinked separately.
void RelinkMasterOleObjects(IZorMarker* marker, CZorSlideMaster& master)
{
    RelinkOleObjects(marker, master);
    for (const SharePtr<CZorSlideLayout>& layout : master.GetLayouts().GetItems())
        if (layout.Get()) RelinkOleObjects(marker, *layout);
}
