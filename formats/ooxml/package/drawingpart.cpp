/*
 * Reads a drawing's root element onto a target slide page and also makes a page of its own. Load
 * sets the document and filter first, makes that page, then runs the graphic importer with this
 * part as its context, and finally merges the collected status into the filter.
 */
#include "formats/ooxml/package/drawingpart.h"

#include "document/pages/slidepage.h"
#include "formats/ooxml/drawingml/graphicframe.h"
#include "shape/form/form.h"

#include <memory>

CDrawingPart::CDrawingPart(CZorBaseSlide* targetPage) : CCommonSlidePartBase(PartKindDrawing)
{
    drawingPage = targetPage;
}

CDrawingPart::~CDrawingPart() = default;

bool CDrawingPart::CreatePage()
{
    if (!drawingPage) return false;
    // The cast holds only for slide pages, so the page type is checked first.
    CZorSlideLayout* layout = drawingPage->GetPageType() == kPageSlide
                                  ? static_cast<CZorSlidePage*>(drawingPage)->GetLayout()
                                  : nullptr;
    m_page = Qel::Memory::SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(layout));
    return m_page.Get() != nullptr;
}

int CDrawingPart::Load(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document)
{
    SetDocument(document);
    SetFilter(&filter);
    drawingRoot = root;
    if (!CreatePage()) return 0;
    TakeNameFrom(root);
    if (!root) {
        RaiseLoadStatus(PartLoadPartFailed);
    } else {
        CZORD_GraphicalObject importer(root, *this);
        if (!importer.Import()) RaiseLoadStatus(PartLoadPartFailed);
    }
    filter.MergePartStatus(*this);
    return 1;
}
