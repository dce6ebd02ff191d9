/*
 * Builds the text that a shape without contents receives when the shape library asks for it.
 * Create walks from the engine site to the active marker, its document and the current page, makes
 * a text object from what it finds there, then attaches the page's styles, sets the draw colour
 * and writes the body settings. A missing link on the way to the page, or an incomplete text
 * object, ends in null.
 */
#include "formats/engine/contentsfactory.h"

#include "document/model/textservices.h"
#include "document/pages/baseslide.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izormarker.h"
#include "shape/style/color.h"
#include "text/fonts/fontmanager.h"
#include "text/model/textdocument.h"
#include "text/model/textdrawattribute.h"
#include "text/model/textobject.h"

std::unique_ptr<CZorContentsFactory> CreateContentsFactory(IZorEngineSite* host)
{
    return std::make_unique<CZorContentsFactory>(host);
}

int CZorContentsFactory::GetLineBreakMode() const
{
    if (!m_host) return 0;
    const int kind = m_host->GetDocumentKind();
    // The || binds before the ?:, so kinds 2 and 4 give 2 and others, such as 3, give 0.
    return kind == 2 || kind == 4 ? 2 : 0;
}

std::unique_ptr<Qel::Shape::Contents> CZorContentsFactory::Create(Qel::Shape::ContentsSite& owner)
{
    IZorMarker* marker = m_host ? m_host->GetActiveMarker() : nullptr;
    // The pointers used further down without a test, the document interface above all, rest on
    // this check.
    if (!marker || !marker->GetDocumentInterface() || !marker->GetSite()) return nullptr;
    IZorDocPages* pages = marker->GetCurrentPages();
    CZorBaseSlide* page = pages ? pages->GetCurrentPage() : nullptr;
    if (!page) return nullptr;

    // The text's owner object is the document's text resource: the
    // presentation's line-breaking rules, by which its lines break.
    CZorDocument* document = marker->GetDocumentInterface()->GetDocument();
    const Qel::Memory::SharePtr<KinsokuHolder>* rules = document ? document->GetKinsokuSettings() : nullptr;
    // A plain address inside the shared holder: no share is taken here. Without a document or
    // rules the text is created with null.
    void* resource = rules && rules->Get() ? &(*rules)->settings : nullptr;
    CZorTextFontManager* fonts = TextFontManagerObject();
    std::unique_ptr<CZorTextObject> text =
        CZorTextObject::Create(fonts ? &fonts->GetFaceNameTable() : nullptr, &owner, resource,
                               page->GetPageType(), MasterFaceKey(page->GetMasterId()));
    if (!text || !text->GetDocument() || !text->GetDrawAttribute()) return nullptr;
    // The text takes its level styles from the page's other texts (its
    // text site of kind 3).
    if (IZorTextStyles* styles = page->GetTextStyle(kTextStyleOther))
        CZorTextObject::AttachSiteObject(*text, styles);
    text->GetDrawAttribute()->SetColor(
        std::make_unique<Qel::Shape::Color>(GetSlideBackgroundColor(*page, marker->GetCurrentTheme())));
    // Wrapped, and the shape grows to fit its text.
    CQelParameterSet& body = text->GetDocument()->BaseSet();
    ParamSetInt(body, ZorBodyKey::AutofitKind, 2, PARAM_ULONG);
    ParamSetInt(body, ZorBodyKey::WordWrap, 1, PARAM_LONG);
    return text;
}
