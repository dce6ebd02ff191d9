/*
 * Helpers that tie pages, shapes and text together. One follows a page up to the page holding its
 * master-level styles, and others give a shape a text object set up from its page, mark drawn
 * shapes, replace a background or wrap an undo snapshot. The last fills the properties of a new
 * document. Most of them accept a missing page, layout or shape and then answer null or do
 * nothing.
 */
#include "document/operations/pageoperations.h"

#include "document/model/docglobals.h"
#include "document/model/docsummary.h"
#include "document/model/strings.h"
#include "document/model/textservices.h"
#include "document/operations/textundodata.h"
#include "document/pages/baseslide.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/shapefactory.h"
#include "platform/base/systemtime.h"
#include "shape/style/color.h"
#include "text/fonts/fontmanager.h"
#include "text/model/textobject.h"

namespace {

// The application version a new document's properties carry.
constexpr const char16_t* kNewDocumentAppVersion = u"8.11.2.1132";
// The content status text of a new document.
constexpr UINT kNewDocumentContentStatusId = 117;

CZorBaseSlide* MasterOfLayout(CZorSlideLayout* layout)
{
    // Callers pass the result of a lookup or a cast straight in, so null is an expected input
    // here.
    if (!layout) return nullptr;
    // The layout is loaded before its master is asked for, since a pending layout may not know it
    // yet.
    layout->EnsureLoaded();
    return layout->GetMaster();
}

} // namespace

CZorBaseSlide* GetMasterOfPage(CZorBaseSlide* page)
{
    if (!page) return nullptr;
    switch (page->GetPageType()) {
    case kPageSlide: {
        auto* slide = dynamic_cast<CZorSlidePage*>(page);
        // Two steps up: from the slide to its layout, then to that layout's master. A slide
        // without a layout gives null.
        return slide ? MasterOfLayout(slide->GetLayout()) : nullptr;
    }
    case kPageLayout:
        return MasterOfLayout(dynamic_cast<CZorSlideLayout*>(page));
    case kPageNotesSlide: {
        auto* notes = dynamic_cast<CZorNotesSlide*>(page);
        return notes ? notes->GetNotesMaster() : nullptr;
    }
    case kPageSlideMaster:
    case kPageNotesMaster:
        return page;
    default:
        return nullptr;
    }
}

CZorTextObject* CreatePageText(IZorShape& shape, CZorBaseSlide& page)
{
    // The background is worked out from the page and its theme on each call, which is why a loop
    // over many shapes should use the overload that takes the colour.
    return CreatePageText(shape, page, GetSlideBackgroundColor(page, page.GetTheme().Get()));
}

CZorTextObject* CreatePageText(IZorShape& shape, CZorBaseSlide& page, const Qel::Shape::Color& background)
{
    shape.SetContents(CZorTextObject::Create(&TextFontManagerObject()->GetFaceNameTable(), &shape, nullptr,
                                             page.GetPageType(), MasterFaceKey(page.GetMasterId())));
    // The contents are read back from the shape instead of keeping the created pointer, so the
    // code below works on what the shape really holds. If that is no text object, the
    // line-breaking rules and the colour are left unset.
    Qel::Memory::SharePtr<Qel::Shape::Contents> contents;
    shape.GetContents(contents);
    auto* text = dynamic_cast<CZorTextObject*>(contents.Get());
    if (!text) return nullptr;
    shape.SetTextOwner(page.GetKinsoku());
    if (CZorTextDrawAttribute* draw = text->GetDrawAttribute())
        draw->SetColor(std::make_unique<Qel::Shape::Color>(background));
    // The pointer is borrowed: the local share ends here and the shape's contents keep the object.
    return text;
}

void MarkUserDrawn(CZorBaseSlide* page, Qel::Shape::Form* form)
{
    if (!page) return;
    const int kind = page->GetPageType();
    // Slides and notes pages leave here, so their shapes keep whatever mark they had.
    if (kind != kPageLayout && kind != kPageSlideMaster) return;
    if (IZorShape* shape = AsZorShape(form)) shape->SetUserDrawn(1);
}

void SetBackgroundFill(SlideContent& tree, const Qel::Memory::UniquePtr<Qel::Shape::Brush>& brush)
{
    tree.SetBackground(SlideBackground::FromBrush(brush));
}

Qel::Memory::SharePtr<Qel::Shape::Data> MakeTextUndoData(CZorBaseSlide* page, IZorShape* shape,
                                                         const Qel::Type::Flag& request)
{
    if (!shape) return {};
    // Adopt takes over the reference that the creating call returns.
    return Qel::Memory::SharePtr<Qel::Shape::Data>::Adopt(
        CZorTextUndoData::CreateTextUndoData(page, shape, request));
}

std::unique_ptr<DocumentSummary> NewDocumentSummary()
{
    auto summary = std::make_unique<DocumentSummary>();
    summary->title = CQelStringW();
    // This is a reference into the summary, so the later write of the version also lands in the
    // returned record.
    DocumentAppInfo& application = summary->GetApplication();
    // Without the globals, the creator, manager and company stay as the summary was constructed.
    if (IZorDocGlobals* globals = GetDocGlobals())
        globals->GetUserInformation(summary->creator, application.manager, application.company);
    CQelStringW status;
    // A string that cannot be loaded gives length 0, and the content status then keeps its initial
    // value.
    if (status.LoadString(DocumentResourceModule(), kNewDocumentContentStatusId) > 0)
        summary->contentStatus = status;
    auto created = std::make_unique<SYSTEMTIME>();
    GetLocalTime(created.get());
    summary->SetCreated(std::move(created));
    summary->SetRevision(std::make_unique<int32_t>(0));
    application.appVersion = CQelStringW(kNewDocumentAppVersion);
    return summary;
}
