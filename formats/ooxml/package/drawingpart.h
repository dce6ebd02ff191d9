// The drawing part of a clipboard drawing package: its root a:graphic holds
// the shapes another program copied (a locked canvas or a table). The part
// reads them onto a target slide page; it also makes a page of its own under
// that slide's layout, which goes with the part.
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/filterbase.h"
#include "formats/ooxml/base/partbase.h"
#include "foundation/memory/shareptr.h"

class CZorSlidePage;

class CDrawingPart final : public CCommonSlidePartBase
{
public:
    // The shapes go to the target page (not owned); null gives no page.
    explicit CDrawingPart(CZorBaseSlide* targetPage);
    ~CDrawingPart() override;

    // The page the shapes are read onto: the target page.
    CZorBaseSlide* GetPage() override { return drawingPage; }
    // The part's own page: under the target's layout when the target is a
    // slide, else without layout. Whether the part now holds one.
    bool CreatePage();
    const Qel::Memory::SharePtr<CZorSlidePage>& GetOwnPage() const { return m_page; }

    // Reads the a:graphic root: its graphic data's shapes come onto the
    // target page. 0 when no page could be made (nothing is read); failures
    // inside the drawing only raise the status, which goes to the filter.
    int Load(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document);

private:
    Qel::Memory::SharePtr<CZorSlidePage> m_page;
};
