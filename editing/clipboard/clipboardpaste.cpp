/*
 * Puts outside content into the document a marker edits: a picture file, plain text, a read
 * document or a ready-made form. Single forms go through the marker's shape handler, whose insert
 * calls return 0 on success, so the methods here turn that round and answer 1 for done and 0 for
 * not done. A whole document is wrapped in a payload of the asked kind, which then pastes itself.
 * One static object serves both the clipboard paste and the HTML placement interface and holds no
 * state between calls.
 */
#include "editing/clipboard/clipboardpaste.h"

#include "document/pages/baseslide.h"
#include "document/pages/presentation.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "editing/clipboard/clipboarddata.h"
#include "editing/services/markeredits.h"
#include "editing/shapes/shapehandler.h"
#include "formats/marker/markersite.h"
#include "foundation/string/qelstring.h"
#include "shape/core/units.h"
#include "shape/form/form.h"
#include "shape/style/theme.h"
#include "shape/style/transformation.h"
#include "text/edit/textchanger.h"
#include "text/fonts/fontmanager.h"
#include "text/model/textobject.h"

#include <memory>

// The marker must not be null here; PastePictureFile has already checked it by the time it calls.
Qel::Shape::Form* ZorEmptyPicturePlaceholder(IZorMarker* marker)
{
    IZorShapeScan* selection = marker->GetSelection();
    if (!selection || selection->GetCount() != 1) return nullptr;
    Qel::Shape::Form* form = selection->GetFormAt(0);
    CZorPlaceholder* placeholder = form ? AsPlaceholder(form) : nullptr;
    if (!placeholder) return nullptr;
    const int type = placeholder->GetType();
    // The range test takes in each type numbered from kPhObject to kPhMedia, so the order of those
    // enumerators matters. A placeholder that already has content is refused, which keeps a paste
    // from replacing it.
    if (!((type >= kPhObject && type <= kPhMedia) || type == kPhPicture) || placeholder->HasContent())
        return nullptr;
    return form;
}

int CZorClipboardPasteSite::PastePictureFile(IZorMarker* marker, const CQelStringW& path)
{
    CZorShapeHandler* handler = marker ? marker->GetShapeHandler() : nullptr;
    if (!handler) return 0;
    std::unique_ptr<Qel::Shape::Form> picture = handler->CreatePictureShapeFromFile(path, 1);
    if (!picture) return 0;
    if (Qel::Shape::Form* placeholder = ZorEmptyPicturePlaceholder(marker)) {
        // The form is moved into the call, so after a refusal the pointer is empty and the picture
        // has to be made from the file a second time.
        if (handler->PutPictureIntoPlaceholder(std::move(picture), placeholder, 1, 1) == 0) return 1;
        // The placeholder refused it: the picture goes onto the page.
        picture = handler->CreatePictureShapeFromFile(path, 1);
        if (!picture) return 0;
    }
    return handler->InsertPictureForm(std::move(picture)) == 0 ? 1 : 0;
}

int CZorClipboardPasteSite::PastePlainText(IZorMarker* marker, const CQelStringW& text)
{
    auto* editing = MarkerEdits(marker);
    CZorShapeHandler* handler = marker ? marker->GetShapeHandler() : nullptr;
    if (!editing || !handler || !editing->TextEditController()) return 0;
    // During text editing the text joins the text being edited and no box is made.
    if (editing->IsTextEditing()) return editing->InsertText(text) ? 1 : 0;
    editing->EndTextEdit(1);

    CZorBaseSlide* page = editing->EditedPage();
    if (!page) return 0;
    std::unique_ptr<CZorShape> box = CreateTextBox(marker->GetCurrentTheme());
    CZorTextFontManager* fonts = TextFontManagerObject();
    std::unique_ptr<CZorTextObject> body = CZorTextObject::Create(
        fonts ? &fonts->GetFaceNameTable() : nullptr, nullptr, nullptr, page->GetPageType(), FaceTableKey());
    if (!box || !body) return 0;
    CZorTextInsertChanger insert(text);
    insert.ApplyAtOffset(body.get(), 0);

    // The box starts as one inch square at the origin; the layout below works from this frame, and
    // the real position is only set once the size is known.
    Qel::Shape::Transformation placement = box->GetTransform();
    placement.frame.x = 0;
    placement.frame.y = 0;
    placement.frame.width = Qel::Shape::InchesToUnits(1.0f);
    placement.frame.height = Qel::Shape::InchesToUnits(1.0f);
    box->SetTransform(placement);
    CZorTextObject* boxText = body.get();
    box->SetContents(std::move(body));
    box->SetTextStyleContext(page->GetMasterId(), page->GetPageType());
    // Laid out once with the box as its host, the text sizes the box.
    boxText->SetHost(box.get());
    boxText->GetTextBounds();
    boxText->Relayout(0);
    // The host is set for this one layout only and taken away before the box goes to the page.
    boxText->SetHost(nullptr);
    placement = box->GetTransform();
    const float tallest = Qel::Shape::CentimetresToUnits(10.0f);
    // Long text is cut to a frame 10 cm high before centring, so the centre is that of the frame
    // really used.
    if (placement.frame.height > tallest) placement.frame.height = tallest;

    // Centred on the page (the site's origin record when it gives one).
    ZorSiteOrigin origin;
    marker->GetSiteOrigin(origin);
    float width = float(origin.x), height = float(origin.y);
    // The slide size steps in only when both origin values are 0. On a slide 960 units wide a box
    // 200 wide gets x = 480 - 100 = 380.
    if (PresentationModel* presentation = marker->GetPresentation(); presentation && !origin.x && !origin.y) {
        width = float(presentation->SlideSize().cx);
        height = float(presentation->SlideSize().cy);
    }
    placement.frame.x = width / 2 - placement.frame.width / 2;
    placement.frame.y = height / 2 - placement.frame.height / 2;
    box->SetTransform(placement);

    auto form = Qel::Memory::SharePtr<Qel::Shape::Form>::Adopt(std::move(box));
    if (handler->InsertShapeOnCurrentPage(form, 1, 1) != 0) return 0;
    editing->BeginTextEdit();
    return 1;
}

int CZorClipboardPasteSite::PasteDocument(IZorMarker* marker, int kind, CZorDocumentPtr document,
                                          bool foreign)
{
    std::unique_ptr<CZorClipboardData> payload = CreateClipboardDataOfKind(kind);
    if (!marker || !document || !payload) return 0;
    payload->SetDocument(std::move(document));
    // Set before Paste, because the payload passes this flag on when it hands itself to the
    // button.
    payload->ownedByPasteOptions = 1;
    payload->foreign = foreign ? 1 : 0;
    payload->pasteMode = PASTE_USE_DESTINATION;
    if (!payload->Paste(marker)) return 0;
    // The paste options button owns a pasted payload it was handed.
    if (IZorPasteOptions* options = GetZorPasteOptions()) {
        // Ownership leaves the unique_ptr only after a successful paste with a button installed;
        // in the other cases the payload is destroyed on return.
        payload.release();
        options->OnPasted(marker);
    }
    return 1;
}

CZorBaseSlide* CZorClipboardPasteSite::GetCurrentSlide(IZorMarker* marker)
{
    auto* editing = MarkerEdits(marker);
    return editing ? editing->EditedPage() : nullptr;
}

int CZorClipboardPasteSite::InsertShape(IZorMarker* marker,
                                        const Qel::Memory::SharePtr<Qel::Shape::Form>& shape)
{
    CZorShapeHandler* handler = marker ? marker->GetShapeHandler() : nullptr;
    if (!handler || shape.IsEmpty()) return 0;
    return handler->InsertShapeOnCurrentPage(shape, 1, 1) == 0 ? 1 : 0;
}

int CZorClipboardPasteSite::IsEditingText(IZorMarker* marker)
{
    auto* editing = MarkerEdits(marker);
    return editing && editing->IsTextEditing() ? 1 : 0;
}

CZorTextObject* CZorClipboardPasteSite::CreateShapeText(IZorMarker* marker, Qel::Shape::Form& shape)
{
    auto* editing = MarkerEdits(marker);
    if (!editing || !editing->AttachTextObject(&shape, 1)) return nullptr;
    Qel::Memory::SharePtr<Qel::Shape::Contents> contents;
    if (auto* slideShape = AsZorShape(&shape)) slideShape->GetContents(contents);
    // The local reference ends with this call, so the result is valid only while the shape keeps
    // its contents. Contents of another class give null.
    return dynamic_cast<CZorTextObject*>(contents.Get());
}

void InstallZorClipboardPasteSite()
{
    static CZorClipboardPasteSite site;
    SetZorClipboardPasteSite(&site);
    SetZorHtmlPlacementSite(&site);
}
