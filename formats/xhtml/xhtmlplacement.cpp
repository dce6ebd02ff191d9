/*
 * Forwards slide work to one shared site pointer, testing marker and site first, so that a paste
 * without an installed site places nothing. The paste centre needs no site: it asks the marker
 * itself. The step class brackets a paste in the marker's undo group.
 */
#include "formats/xhtml/xhtmlplacement.h"

#include "document/pages/presentation.h"
#include "formats/marker/izormarker.h"
#include "shape/core/matrix3.h"
#include "shape/form/form.h"

namespace {

// Borrowed: nothing here deletes the site, so whoever installs it keeps it alive or sets null
// before it goes.
IZorHtmlPlacementSite* g_placementSite = nullptr;

} // namespace

IZorHtmlPlacementSite* GetZorHtmlPlacementSite()
{
    return g_placementSite;
}

void SetZorHtmlPlacementSite(IZorHtmlPlacementSite* site)
{
    g_placementSite = site;
}

int ZorAddShapeToCurrentSlide(IZorMarker* marker, const Qel::Memory::SharePtr<Qel::Shape::Form>& shape)
{
    if (!marker || shape.IsEmpty() || !g_placementSite) return 0;
    // Checked first so that InsertShape is not called without a slide to insert on.
    if (!g_placementSite->GetCurrentSlide(marker)) return 0;
    return g_placementSite->InsertShape(marker, shape) ? 1 : 0;
}

CZorBaseSlide* ZorHtmlCurrentSlide(IZorMarker* marker)
{
    return marker && g_placementSite ? g_placementSite->GetCurrentSlide(marker) : nullptr;
}

CZorTextObject* ZorHtmlCreateShapeText(IZorMarker* marker, Qel::Shape::Form& shape)
{
    return marker && g_placementSite ? g_placementSite->CreateShapeText(marker, shape) : nullptr;
}

Qel::Shape::PointF ZorHtmlPasteCentre(IZorMarker* marker)
{
    Qel::Shape::PointF centre;
    if (!marker) return centre;
    // The site's origin record gives the extent of its view; without one
    // the slide's size does.
    ZorSiteOrigin origin;
    marker->GetSiteOrigin(origin);
    float width = float(origin.x), height = float(origin.y);
    // The slide size takes over only when both values are zero: an origin of 800 by 0 stays and
    // gives the centre 400, 0.
    if (PresentationModel* presentation = marker->GetPresentation(); presentation && !origin.x && !origin.y) {
        width = float(presentation->SlideSize().cx);
        height = float(presentation->SlideSize().cy);
    }
    centre.x = width / 2;
    centre.y = height / 2;
    return centre;
}

CZorHtmlPasteStep::CZorHtmlPasteStep(IZorMarker* marker) : m_marker(marker)
{
    if (m_marker) m_marker->BeginUndoGroup();
}

CZorHtmlPasteStep::~CZorHtmlPasteStep()
{
    if (m_marker) m_marker->EndUndoGroup();
}
