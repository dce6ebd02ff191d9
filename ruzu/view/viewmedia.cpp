/*
 * Connects one show view to its sounds, shape media and moving pictures. Notifications, page
 * changes and paint requests pass from the view to the two owned players, which call back through
 * the interfaces implemented here. Redraws and page queries all use the page held by the view's
 * frame buffers.
 */
#include "ruzu/view/viewmedia.h"

#include "commands/ruzuactionids.h"
#include "document/pages/document.h"
#include "formats/marker/izormarker.h"
#include "foundation/params/qelparameterset.h"
#include "ruzu/navigation/ruzumarker.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "ruzu/view/ruzuview.h"

namespace Stsa {

CZorRuzuViewMedia::CZorRuzuViewMedia(CZorRuzuRunRuzuView& view)
    : m_view(view), m_media(std::make_unique<RuzuPageMedia>(*this, *this)),
      m_pictures(std::make_unique<RuzuPictureAnimator>(*this))
{}

CZorRuzuViewMedia::~CZorRuzuViewMedia()
{
    // Playback stops while both players and the view reference still exist, since the players hold
    // references to this object.
    if (m_media) m_media->StopAllMedia();
}

bool CZorRuzuViewMedia::Notify(int code, IQelParameterSet* set)
{
    const CQelParameterSet held(set);
    switch (code) {
    case kRuzuNotifyPause:
        m_media->PauseAllMedia();
        return true;
    case kRuzuNotifyResume:
        m_media->ResumeAllMedia();
        return true;
    case kRuzuNotifyPlayMedia: {
        // A play request without parameters still counts as handled, although nothing plays.
        if (!held.Get()) return true;
        const WCHAR* path = ParamGetString(held, ZorRuzuNotifyKey::MediaPath);
        m_media->PlayShapeMediaById(ParamGetInt(held, ZorRuzuNotifyKey::MediaShape),
                                    ParamGetInt(held, ZorRuzuNotifyKey::MediaType),
                                    path ? CQelStringW(path) : CQelStringW());
        return true;
    }
    case kRuzuNotifyPlaySound: {
        if (!held.Get()) return true;
        const WCHAR* text = ParamGetString(held, ZorRuzuNotifyKey::SoundPath);
        const CQelStringW path = text ? CQelStringW(text) : CQelStringW();
        // A missing path is passed as null and an empty one as a pointer to empty text, so the two
        // stay distinct. The pointer is to a local and ends with this call.
        m_media->PlaySoundCommand(text ? &path : nullptr, ParamGetInt(held, ZorRuzuNotifyKey::SoundStop));
        return true;
    }
    default:
        return false;
    }
}

void CZorRuzuViewMedia::OnPageShown(CZorRuzuPage* page, const CNextTransitionInfo* transition)
{
    m_pictures->PreparePictures(page);
    m_pictures->StartPictures();
    if (transition) m_media->PlayTransitionSound(*transition);
}

void CZorRuzuViewMedia::OnPageStopped()
{
    m_pictures->StopPictures();
    m_media->StopAllMedia();
}

void CZorRuzuViewMedia::RedrawPictureRect(const RECT& pageRect, bool pagePicture)
{
    RuzuFrameBuffers& buffers = m_view.GetFrameBuffers();
    // A transition draws its own frames; the picture shows its new frame
    // with the next full drawing.
    if (!buffers.GetPage() || m_view.GetRuzuState() == 2) return;
    // A picture that is part of the page picture needs the whole page rendered again; otherwise
    // only the frame within the rectangle is.
    if (pagePicture)
        buffers.RenderPage(buffers.GetPage(), m_view.GetBackgroundColor());
    else
        buffers.RenderFrame(&pageRect);
    const RECT area = PageRectToWindowRect(pageRect);
    if (HWND window = m_view.GetWindow()) InvalidateRect(window, &area, FALSE);
}

bool CZorRuzuViewMedia::IsShapeInPagePicture(const CZorRuzuShape& shape) const
{
    CZorRuzuPage* page = GetMediaPage();
    CZorRuzuShapeContainer* shapes = page ? page->GetRuzuShapes() : nullptr;
    // Without a page or a shape container the answer is true; otherwise it is true unless the
    // shape is in the dynamic layer.
    return !shapes || !shapes->IsInDynamicLayer(shape);
}

void CZorRuzuViewMedia::Paint(HDC dc)
{
    m_media->PaintPictures(dc);
}

HWND CZorRuzuViewMedia::GetMediaWindow() const
{
    return m_view.GetWindow();
}

RECT CZorRuzuViewMedia::PageRectToWindowRect(const RECT& page) const
{
    return m_view.PageRectToWindowRect(page);
}

CQelStringW CZorRuzuViewMedia::GetRuzuDocumentPath() const
{
    CZorRuzuMarker* marker = m_view.GetMarker();
    CZorRuzuPage* page = GetMediaPage();
    if (!marker || !page) return CQelStringW();
    // The marker can hold several documents, so the path is that of the first one containing the
    // current page; null entries are skipped.
    for (const std::unique_ptr<CZorRuzuDocument>& document : marker->GetDocuments())
        if (document && document->IndexOfPage(page) >= 0) return document->GetPath();
    return CQelStringW();
}

CZorRuzuPage* CZorRuzuViewMedia::GetMediaPage() const
{
    return m_view.GetFrameBuffers().GetPage();
}

CZorDocument* CZorRuzuViewMedia::GetMediaDocument() const
{
    // Goes from the marker through its owner, whatever the current page is; a missing link gives
    // null.
    CZorRuzuMarker* marker = m_view.GetMarker();
    IZorMarker* owner = marker ? marker->GetOwnerMarker() : nullptr;
    IZorDocument* document = owner ? owner->GetDocumentInterface() : nullptr;
    return document ? document->GetDocument() : nullptr;
}

} // namespace Stsa
