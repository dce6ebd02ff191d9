/*
 * Plays sounds and movies for shapes through adaptors that one manager owns in its list of
 * entries. PlayShapeMedia finds the file, turns the media type into a kind and goes through
 * PlayMedia or PlayMediaInWindow into Start, which makes the adaptor, opens it, plays it and lists
 * the entry. A shape holds a bare pointer to its entry, so the list has to be asked with IsPlaying
 * before that pointer is read. New movie pictures only invalidate their window area; PaintPictures
 * draws them later.
 */
#include "ruzu/media/mediaplaymanager.h"

#include "platform/base/convert.h"
#include "platform/media/mediaplayer.h"
#include "platform/ui/window.h"
#include "platform/win/dc.h"
#include "ruzu/render/ruzuhittest.h"
#include "ruzu/render/ruzushape.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace Stsa {

namespace MediaPlayManagerImpl {

bool IsRegularFile(const CQelStringW& path)
{
    // An empty path and a folder both answer false; a link counts by its target, because stat
    // follows it.
    if (path.IsEmpty()) return false;
    struct stat info
    {};
    const std::string file = QelUtf16ToUtf8(std::u16string_view(path.GetString(), size_t(path.GetLength())));
    return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int LastSeparator(const CQelStringW& path)
{
    // Both separators count, so paths from either kind of system work. In C:\clips\a.avi the
    // answer is 8 and the name starts at 9; without a separator it is -1, and adding 1 gives the
    // whole path.
    int last = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path.GetString()[i] == u'/' || path.GetString()[i] == u'\\') last = i;
    return last;
}

} // namespace MediaPlayManagerImpl

// ---- media-player adaptor

CZorMultiMediaAdaptor::CZorMultiMediaAdaptor() : m_player(std::make_unique<CQelMediaPlayer>()) {}

CZorMultiMediaAdaptor::~CZorMultiMediaAdaptor()
{
    Close();
}

bool CZorMultiMediaAdaptor::Open(const CQelStringW& path, HWND parent, const RECT* rect)
{
    // An adaptor holds one file at a time; Close must come before another Open.
    if (m_player->IsOpen()) return false;
    const std::string file = QelUtf16ToUtf8(std::u16string_view(path.GetString(), size_t(path.GetLength())));
    // The parent window decides whether pictures are wanted. A sound comes without one and keeps
    // an empty rectangle, which the repaint tests below rely on.
    const bool pictures = parent != nullptr;
    if (!m_player->Open(file, pictures)) return false;
    m_parent = parent;
    m_rect = pictures && rect ? *rect : RECT{};
    // The callback comes last because OnPicture reads the parent and the rectangle.
    if (pictures) m_player->SetFrameCallback(&CZorMultiMediaAdaptor::OnPicture, this);
    return true;
}

void CZorMultiMediaAdaptor::OnPicture(void* context)
{
    auto* self = static_cast<CZorMultiMediaAdaptor*>(context);
    if (self->m_parent && self->m_rect.right > self->m_rect.left)
        InvalidateRect(self->m_parent, &self->m_rect, FALSE);
}

bool CZorMultiMediaAdaptor::Play()
{
    // SetLoop only stores the flag; it reaches the player here, so a change counts from the next
    // Play or Resume.
    m_player->SetLoop(m_loop != 0);
    return m_player->Play();
}

bool CZorMultiMediaAdaptor::Pause()
{
    return m_player->Pause();
}

bool CZorMultiMediaAdaptor::Stop()
{
    return m_player->Stop();
}

bool CZorMultiMediaAdaptor::Close()
{
    // The callback is unhooked first, so that closing the player cannot call back into this
    // adaptor.
    m_player->SetFrameCallback(nullptr, nullptr);
    m_player->Close();
    // The old area is invalidated while the parent is still known, so the page shows again where
    // the picture was. A second Close finds no parent and repaints nothing.
    if (m_parent && m_rect.right > m_rect.left) InvalidateRect(m_parent, &m_rect, FALSE);
    m_parent = nullptr;
    m_rect = RECT{};
    return true;
}

int CZorMultiMediaAdaptor::GetVolume(int* volume)
{
    if (!volume || !m_player->IsOpen()) return 0;
    *volume = int(m_player->GetVolume() * 100.0 + 0.5);
    return 1;
}

int CZorMultiMediaAdaptor::SetVolume(int volume)
{
    return m_player->SetVolume(double(std::clamp(volume, 0, 100)) / 100.0) ? 1 : 0;
}

// The balance can be negative, so it is rounded with lround: -0.3 gives -30, where adding a half
// and cutting would give -29.
int CZorMultiMediaAdaptor::GetBalance(int* balance)
{
    if (!balance || !m_player->IsOpen() || !m_player->CanSetBalance()) return 0;
    *balance = int(std::lround(m_player->GetBalance() * 100.0));
    return 1;
}

int CZorMultiMediaAdaptor::SetBalance(int balance)
{
    return m_player->SetBalance(double(std::clamp(balance, -100, 100)) / 100.0) ? 1 : 0;
}

bool CZorMultiMediaAdaptor::SetWindowPosition(const RECT& rect)
{
    if (!m_parent) return false;
    // Both the old and the new area are invalidated, so the page comes back where the picture no
    // longer lies.
    if (m_rect.right > m_rect.left) InvalidateRect(m_parent, &m_rect, FALSE);
    m_rect = rect;
    InvalidateRect(m_parent, &m_rect, FALSE);
    return true;
}

void CZorMultiMediaAdaptor::PaintPicture(HDC dc, HWND window)
{
    if (!m_parent || window != m_parent) return;
    const int width = m_rect.right - m_rect.left, height = m_rect.bottom - m_rect.top;
    cairo_t* cr = QelGetDeviceContextCairo(dc);
    QelVideoFrame frame;
    // Until the player has a picture to give, nothing is painted and the page stays visible.
    if (!cr || width <= 0 || height <= 0 || !m_player->GetFrame(frame)) return;
    // The surface uses the frame's pixels without copying them, so it must be destroyed before the
    // frame goes out of scope. Each pixel takes 4 bytes, hence the row length.
    cairo_surface_t* picture =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(frame.pixels.data()),
                                            CAIRO_FORMAT_RGB24, frame.width, frame.height, frame.width * 4);
    if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS) {
        cairo_save(cr);
        // The clip is set before the translation and scaling, while the coordinates are still
        // window pixels.
        cairo_rectangle(cr, m_rect.left, m_rect.top, width, height);
        cairo_clip(cr);
        cairo_translate(cr, m_rect.left, m_rect.top);
        // The picture is stretched to fill the area, each axis on its own: 640 by 480 in an area
        // of 320 by 320 is scaled by 0.5 across and about 0.67 down.
        cairo_scale(cr, double(width) / frame.width, double(height) / frame.height);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_surface_destroy(picture);
}

int CZorFlashAdaptor::GetVolume(int* volume)
{
    if (volume) *volume = 0;
    return 0;
}

int CZorFlashAdaptor::GetBalance(int* balance)
{
    if (balance) *balance = 0;
    return 0;
}

std::unique_ptr<CZorMedia> CreateMediaAdaptor(int kind)
{
    if (kind == kZorMediaVideo || kind == kZorMediaAudio) return std::make_unique<CZorMultiMediaAdaptor>();
    if (kind == kZorMediaFlash) return std::make_unique<CZorFlashAdaptor>();
    return nullptr;
}

// ---- manager

CZorMediaPlayMgrImpl::CZorMediaPlayMgrImpl() : CZorMediaPlayMgrImpl(QelMediaIsAvailable(), false, nullptr) {}

// An empty factory, which the default constructor passes as null, falls back to
// CreateMediaAdaptor.
CZorMediaPlayMgrImpl::CZorMediaPlayMgrImpl(bool libraryAvailable, bool flashAvailable, Factory factory)
    : m_libraryAvailable(libraryAvailable), m_flashAvailable(flashAvailable),
      m_factory(factory ? std::move(factory) : Factory(&CreateMediaAdaptor))
{}

CZorMediaPlayMgrImpl::~CZorMediaPlayMgrImpl()
{
    for (std::unique_ptr<ZorPlayEntry>& entry : m_entries) {
        if (!entry->media) continue;
        // The sink is this manager, so it is cleared before Stop to keep late notifications away
        // from an object being destroyed.
        entry->media->ClearEventSink();
        entry->media->Stop();
        entry->media->Close();
    }
    m_entries.clear();
}

bool CZorMediaPlayMgrImpl::IsKindAvailable(int kind) const
{
    return kind == kZorMediaFlash ? m_flashAvailable : m_libraryAvailable;
}

bool CZorMediaPlayMgrImpl::IsListed(const ZorPlayEntry* entry) const
{
    // Only addresses are compared and the entry is not read, so a pointer to an entry already
    // removed may be asked about.
    return entry && std::any_of(m_entries.begin(), m_entries.end(),
                                [entry](const std::unique_ptr<ZorPlayEntry>& e) { return e.get() == entry; });
}

void CZorMediaPlayMgrImpl::Remove(const ZorPlayEntry* entry)
{
    // Erasing destroys the entry together with its medium; the caller's pointer must not be read
    // afterwards.
    m_entries.erase(
        std::remove_if(m_entries.begin(), m_entries.end(),
                       [entry](const std::unique_ptr<ZorPlayEntry>& e) { return e.get() == entry; }),
        m_entries.end());
}

ZorPlayEntry* CZorMediaPlayMgrImpl::Start(const ZorPlayRequest& request, const CQelStringW& path, HWND window,
                                          const RECT* rect)
{
    auto entry = std::make_unique<ZorPlayEntry>();
    entry->kind = request.kind;
    entry->request = request;
    entry->media = m_factory(request.kind);
    if (!entry->media || !IsKindAvailable(request.kind)) return nullptr;
    entry->media->SetLoop(request.loop);
    if (!entry->media->Open(path, window, rect)) return nullptr;
    // The bare pointer is taken before the move empties the unique_ptr. It stays valid as the
    // vector grows, because the vector moves the owners and not the entries.
    ZorPlayEntry* listed = entry.get();
    m_entries.push_back(std::move(entry));
    if (!listed->media->Play()) {
        listed->media->Close();
        Remove(listed);
        return nullptr;
    }
    // The sink is set only once playing has begun, so a failed start has none to clear.
    listed->media->SetEventSink(this);
    return listed;
}

ZorPlayEntry* CZorMediaPlayMgrImpl::PlayMedia(const ZorPlayRequest& request, const CQelStringW& path)
{
    return Start(request, path, nullptr, nullptr);
}

ZorPlayEntry* CZorMediaPlayMgrImpl::PlayMediaInWindow(const ZorPlayRequest& request, const CQelStringW& path,
                                                      HWND window, const RECT& rect)
{
    return Start(request, path, window, &rect);
}

bool CZorMediaPlayMgrImpl::IsPlaying(const ZorPlayEntry* entry) const
{
    // Playing here means listed: a paused entry counts, and so does one that has run to its end,
    // until StopMedia removes it.
    return IsListed(entry);
}

bool CZorMediaPlayMgrImpl::StopMedia(ZorPlayEntry* entry)
{
    // The list test comes first because the kind may be read only from an entry that still exists.
    if (!IsListed(entry) || !IsKindAvailable(entry->kind)) return false;
    entry->media->ClearEventSink();
    if (!entry->media->Stop()) return false;
    entry->media->Close();
    Remove(entry);
    return true;
}

bool CZorMediaPlayMgrImpl::PauseMedia(ZorPlayEntry* entry)
{
    if (!IsListed(entry) || !IsKindAvailable(entry->kind)) return false;
    entry->paused = 1;
    return entry->media->Pause();
}

bool CZorMediaPlayMgrImpl::ResumeMedia(ZorPlayEntry* entry)
{
    if (!IsListed(entry) || !IsKindAvailable(entry->kind)) return false;
    entry->paused = 0;
    return entry->media->Resume();
}

void CZorMediaPlayMgrImpl::ResumeListedMedia(ZorPlayEntry* entry)
{
    if (!IsListed(entry) || !IsKindAvailable(entry->kind)) return;
    entry->paused = 0;
    entry->media->Play();
}

void CZorMediaPlayMgrImpl::PaintPictures(HDC dc, HWND window)
{
    // Entries are painted in the order they were started, so a later movie covers an earlier one
    // where they overlap.
    for (const std::unique_ptr<ZorPlayEntry>& entry : m_entries)
        if (entry->kind == kZorMediaVideo && entry->media) entry->media->PaintPicture(dc, window);
}

int CZorMediaPlayMgrImpl::OnMediaEvent(const void*, int, LPARAM, LPARAM)
{
    // No listener takes the entries of notified media.
    return 1;
}

CZorMediaPlayMgrImpl* GetMediaPlayManager()
{
    static const std::unique_ptr<CZorMediaPlayMgrImpl> manager = std::make_unique<CZorMediaPlayMgrImpl>();
    return manager.get();
}

// ---- shape media

CQelStringW FindShapeMediaFile(const CQelStringW& path, const CQelStringW& documentPath)
{
    using namespace MediaPlayManagerImpl;
    if (IsRegularFile(path)) return path;
    // With the path C:\clips\a.avi and the document /shows/talk, the folder part is /shows/ and
    // the file tried is /shows/a.avi. A document path without a folder, or a media path without a
    // file name, leaves the path as it was.
    const int folderEnd = LastSeparator(documentPath);
    if (folderEnd < 0) return path;
    const CQelStringW name = path.Mid(LastSeparator(path) + 1);
    if (name.IsEmpty()) return path;
    CQelStringW nearby;
    nearby.Format(u"%s%s", documentPath.Left(folderEnd + 1).GetString(), name.GetString());
    return IsRegularFile(nearby) ? nearby : path;
}

namespace MediaPlayManagerImpl {

void RepaintShape(CZorRuzuShape& shape, IZorRuzuMediaView& view)
{
    const RECT area = view.PageRectToWindowRect(shape.GetBounds());
    if (HWND window = view.GetMediaWindow()) InvalidateRect(window, &area, FALSE);
}

} // namespace MediaPlayManagerImpl

bool PlayShapeMedia(CZorRuzuShape& shape, int type, const CQelStringW& path, IZorRuzuMediaView& view,
                    int loop)
{
    CZorMediaPlayMgrImpl* manager = GetMediaPlayManager();
    if (ZorPlayEntry* entry = shape.GetMediaEntry()) {
        if (manager->IsPlaying(entry)) {
            // A paused medium goes on where it was; the path, type and loop of this call are not
            // used then.
            if (entry->paused) return manager->ResumeMedia(entry);
            if (manager->StopMedia(entry)) {
                shape.SetVisible(1);
                // StopMedia has deleted the entry, so the shape must let go of its pointer.
                shape.SetMediaEntry(nullptr);
                MediaPlayManagerImpl::RepaintShape(shape, view);
            }
        } else {
            shape.SetMediaEntry(nullptr);
        }
    }
    // Any other type gives kind 0, for which nothing is started and the answer is false.
    const int kind = type == 1 ? kZorMediaVideo : type == 2 ? kZorMediaAudio : type == 3 ? kZorMediaFlash : 0;
    const CQelStringW file = FindShapeMediaFile(path, view.GetRuzuDocumentPath());
    ZorPlayEntry* entry = nullptr;
    if (kind == kZorMediaAudio) {
        entry = manager->PlayMedia(ZorPlayRequest{loop, loop ? 1 : 0, kind}, file);
    } else if (kind != 0) {
        // The movie plays in the frame of the shape's form (its shadow or
        // glow left out).
        RECT frame{};
        if (!shape.GetWorldBounds(&frame)) frame = shape.GetBounds();
        const RECT area = view.PageRectToWindowRect(frame);
        entry = manager->PlayMediaInWindow(ZorPlayRequest{loop, 0, kind}, file, view.GetMediaWindow(), area);
    }
    if (!entry) return false;
    shape.SetMediaEntry(entry);
    return true;
}

bool PlayShapeMediaOfAction(CZorRuzuShape& shape, IZorRuzuMediaView& view, int loop)
{
    return PlayShapeMedia(shape, GetRuzuShapeMediaClass(shape), GetRuzuShapeMediaPath(shape), view, loop);
}

bool ToggleShapeMedia(CZorRuzuShape& shape, IZorRuzuMediaView& view, int loop)
{
    CZorMediaPlayMgrImpl* manager = GetMediaPlayManager();
    ZorPlayEntry* entry = shape.GetMediaEntry();
    if (entry && manager->IsPlaying(entry))
        return entry->paused ? manager->ResumeMedia(entry) : manager->PauseMedia(entry);
    // The entry is null or no longer listed here; clearing it lets PlayShapeMedia begin afresh.
    shape.SetMediaEntry(nullptr);
    return PlayShapeMediaOfAction(shape, view, loop);
}

bool StopShapeMedia(CZorRuzuShape& shape, IZorRuzuMediaView& view)
{
    ZorPlayEntry* entry = shape.GetMediaEntry();
    if (entry && !GetMediaPlayManager()->IsPlaying(entry)) shape.SetMediaEntry(nullptr);
    // For an entry no longer listed, StopMedia answers false without reading it, so the shape is
    // not repainted.
    if (!entry || !GetMediaPlayManager()->StopMedia(entry)) return false;
    shape.SetVisible(1);
    shape.SetMediaEntry(nullptr);
    MediaPlayManagerImpl::RepaintShape(shape, view);
    return true;
}

bool MoveShapeMedia(CZorRuzuShape& shape, IZorRuzuMediaView& view)
{
    ZorPlayEntry* entry = shape.GetMediaEntry();
    if (!entry || !GetMediaPlayManager()->IsPlaying(entry)) return false;
    // A sound has no picture area to move.
    if (entry->kind != kZorMediaVideo && entry->kind != kZorMediaFlash) return false;
    return entry->media->SetWindowPosition(view.PageRectToWindowRect(shape.GetBounds()));
}

} // namespace Stsa
