// Stsa::CZorRuzuViewMedia: the media of one show view, as the view uses
// them: the page media (sounds, shape media) and the view's answers to what
// they ask (its window, its page and zoom, the show's document). The view
// forwards its media notifications, the start and stop of a page, the
// animation manager's media requests and its painting here.
#pragma once

#include "ruzu/media/mediaplaymanager.h"
#include "ruzu/media/pagemedia.h"
#include "ruzu/media/pictureanimator.h"

#include <memory>

class IQelParameterSet;

namespace Stsa {

class CNextTransitionInfo;
class CZorRuzuRunRuzuView;

class CZorRuzuViewMedia final : public IZorRuzuMediaView,
                                public IZorRuzuPageMediaView,
                                public IZorRuzuPictureView
{
public:
    explicit CZorRuzuViewMedia(CZorRuzuRunRuzuView& view);
    ~CZorRuzuViewMedia();
    CZorRuzuViewMedia(const CZorRuzuViewMedia&) = delete;
    CZorRuzuViewMedia& operator=(const CZorRuzuViewMedia&) = delete;

    RuzuPageMedia& GetPageMedia() { return *m_media; }
    RuzuPictureAnimator& GetPictures() { return *m_pictures; }
    // Notifications 7 (pause), 8 (resume), 17 (a shape's medium: shape id
    // 0x7000, media type 0x7001, path 0x7002) and 18 (sound: stop flag
    // 0x7000, path 0x7001); false for other codes.
    bool Notify(int code, IQelParameterSet* set);
    // The page came up with its transition settings (may be null): its
    // transition sound plays and its pictures start to move.
    void OnPageShown(CZorRuzuPage* page, const CNextTransitionInfo* transition);
    // The page stops: its shape media and pictures stop.
    void OnPageStopped();
    void Paint(HDC dc);

    // IZorRuzuMediaView.
    HWND GetMediaWindow() const override;
    RECT PageRectToWindowRect(const RECT& page) const override;
    CQelStringW GetRuzuDocumentPath() const override;
    CZorRuzuPage* GetMediaPage() const override;
    // IZorRuzuPageMediaView.
    CZorDocument* GetMediaDocument() const override;
    // IZorRuzuPictureView.
    void RedrawPictureRect(const RECT& pageRect, bool pagePicture) override;
    bool IsShapeInPagePicture(const CZorRuzuShape& shape) const override;

private:
    CZorRuzuRunRuzuView& m_view;
    std::unique_ptr<RuzuPageMedia> m_media;
    std::unique_ptr<RuzuPictureAnimator> m_pictures;
};

} // namespace Stsa
