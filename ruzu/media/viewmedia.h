// Stsa::CZorRuzuViewMedia: the media of one show view, as the view uses
// them: the page media (sounds, shape media) and the view's answers to what
// they ask (its window, its page and zoom, the show's document). The view
// forwards its media notifications, the start and stop of a page, the
// animation manager's media requests and its painting here.
#pragma once

#include "ruzu/media/mediaplaymanager.h"
#include "ruzu/media/pagemedia.h"

#include <memory>

class IQelParameterSet;

namespace Stsa {

class CNextTransitionInfo;
class CZorRuzuRunRuzuView;

class CZorRuzuViewMedia final : public IZorRuzuMediaView, public IZorRuzuPageMediaView
{
public:
    explicit CZorRuzuViewMedia(CZorRuzuRunRuzuView& view);
    ~CZorRuzuViewMedia();
    CZorRuzuViewMedia(const CZorRuzuViewMedia&) = delete;
    CZorRuzuViewMedia& operator=(const CZorRuzuViewMedia&) = delete;

    RuzuPageMedia& GetPageMedia() { return *m_media; }
    // Notifications 7 (pause), 8 (resume), 17 (a shape's medium: shape id
    // 0x7000, media type 0x7001, path 0x7002) and 18 (sound: stop flag
    // 0x7000, path 0x7001); false for other codes.
    bool Notify(int code, IQelParameterSet* set);
    // The page came up with its transition settings (may be null).
    void OnPageShown(const CNextTransitionInfo* transition);
    // The page stops: its shape media stop.
    void OnPageStopped();
    void Paint(HDC dc);

    // IZorRuzuMediaView.
    HWND GetMediaWindow() const override;
    RECT PageRectToWindowRect(const RECT& page) const override;
    CQelStringW GetRuzuDocumentPath() const override;
    CZorRuzuPage* GetMediaPage() const override;
    // IZorRuzuPageMediaView.
    CZorDocument* GetMediaDocument() const override;

private:
    CZorRuzuRunRuzuView& m_view;
    std::unique_ptr<RuzuPageMedia> m_media;
};

} // namespace Stsa
