// The show's media: one process-wide play manager plays sounds, movies and
// Flash movies for every show view. A player asks it to play a file, with
// or without a window area, and gets back a play entry that it can pause,
// resume, stop or move; the manager owns the entries it lists. Sounds and
// movies play through the platform's media player; a movie's pictures are
// painted by the show view over its page at the entry's window rectangle.
// Flash movies cannot be hosted: the Flash kind is never available, so a
// Flash request plays nothing.
//
// Also the media of a show shape's click action: the shape keeps its
// current play entry, and playing again restarts it, or resumes it when it
// was paused.
//
// Everything runs on the user-interface thread.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <functional>
#include <memory>
#include <vector>

class CQelMediaPlayer;

namespace Stsa {

class CZorRuzuPage;
class CZorRuzuShape;

// Media kinds of play requests and entries.
constexpr int kZorMediaVideo = 10;
constexpr int kZorMediaAudio = 11;
constexpr int kZorMediaFlash = 12;

// Loop flag; a second flag kept with the entry and never read again; kind.
struct ZorPlayRequest
{
    int loop = 0;
    int second = 0;
    int kind = 0;
};

// Notifications of a medium (code and two values); answers 1.
class IQelMediaEvent
{
public:
    virtual int OnMediaEvent(const void* record, int code, LPARAM first, LPARAM second) = 0;

protected:
    ~IQelMediaEvent() = default;
};

// One playable medium.
class CZorMedia
{
public:
    virtual ~CZorMedia() = default;
    // Opens the file; with a parent window, its pictures are shown in the
    // rectangle (window pixels) of that window.
    virtual bool Open(const CQelStringW& path, HWND parent, const RECT* rect) = 0;
    virtual bool Play() = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    virtual bool Stop() = 0;
    virtual bool Close() = 0;
    virtual int GetCurrentFrame() { return 0; }
    // What the medium's notifications name it by.
    virtual const void* GetMediaRecord() const { return this; }
    virtual bool IsPlayOnce() const = 0;
    virtual int GetVolume(int* volume) = 0;
    virtual int SetVolume(int volume) = 0;
    // The sound's balance, -100 (left) to 100 (right); 0 when the medium
    // cannot place its sound.
    virtual int GetBalance(int* balance) = 0;
    virtual int SetBalance(int balance) = 0;
    virtual void SetLoop(int loop) = 0;
    virtual void SetEventSink(IQelMediaEvent* sink) = 0;
    virtual void ClearEventSink() = 0;
    // Moves the picture area (window pixels).
    virtual bool SetWindowPosition(const RECT& rect) = 0;
    // Paints the newest picture into the window's paint (nothing for a
    // sound or for another window).
    virtual void PaintPicture(HDC dc, HWND window) { (void)dc, (void)window; }
};

// Sounds and movies through the platform's media player.
class CZorMultiMediaAdaptor final : public CZorMedia
{
public:
    CZorMultiMediaAdaptor();
    ~CZorMultiMediaAdaptor() override;
    bool Open(const CQelStringW& path, HWND parent, const RECT* rect) override;
    bool Play() override;
    bool Pause() override;
    bool Resume() override { return Play(); }
    bool Stop() override;
    bool Close() override;
    bool IsPlayOnce() const override { return m_loop == 0; }
    int GetVolume(int* volume) override;
    int SetVolume(int volume) override;
    int GetBalance(int* balance) override;
    int SetBalance(int balance) override;
    void SetLoop(int loop) override { m_loop = loop; }
    void SetEventSink(IQelMediaEvent* sink) override { m_sink = sink; }
    void ClearEventSink() override { m_sink = nullptr; }
    bool SetWindowPosition(const RECT& rect) override;
    void PaintPicture(HDC dc, HWND window) override;
    // The picture area (window pixels); empty for a sound.
    const RECT& GetRect() const { return m_rect; }

private:
    static void OnPicture(void* context);
    std::unique_ptr<CQelMediaPlayer> m_player;
    HWND m_parent = nullptr;
    RECT m_rect{};
    int m_loop = 0;
    IQelMediaEvent* m_sink = nullptr;
};

// A Flash movie: this system has no Flash player, so it never opens.
class CZorFlashAdaptor final : public CZorMedia
{
public:
    bool Open(const CQelStringW&, HWND, const RECT*) override { return false; }
    bool Play() override { return false; }
    bool Pause() override { return false; }
    bool Resume() override { return false; }
    bool Stop() override { return false; }
    bool Close() override { return true; }
    bool IsPlayOnce() const override { return m_loop == 0; }
    int GetVolume(int* volume) override;
    int SetVolume(int) override { return 0; }
    int GetBalance(int* balance) override;
    int SetBalance(int) override { return 0; }
    void SetLoop(int loop) override { m_loop = loop; }
    void SetEventSink(IQelMediaEvent*) override {}
    void ClearEventSink() override {}
    bool SetWindowPosition(const RECT&) override { return true; }

private:
    int m_loop = 0;
};

// Kind 10 or 11: a media-player adaptor; 12: a Flash adaptor; else none.
[[nodiscard]] std::unique_ptr<CZorMedia> CreateMediaAdaptor(int kind);

struct ZorPlayEntry
{
    int kind = 0;
    std::unique_ptr<CZorMedia> media;
    ZorPlayRequest request;
    int paused = 0;
};

class CZorMediaPlayMgrImpl final : public IQelMediaEvent
{
public:
    using Factory = std::function<std::unique_ptr<CZorMedia>(int kind)>;

    // Sounds and movies are available when the platform can play media;
    // Flash never is.
    CZorMediaPlayMgrImpl();
    // For tests: the availability of both back ends and the adaptor maker.
    CZorMediaPlayMgrImpl(bool libraryAvailable, bool flashAvailable, Factory factory);
    ~CZorMediaPlayMgrImpl();
    CZorMediaPlayMgrImpl(const CZorMediaPlayMgrImpl&) = delete;
    CZorMediaPlayMgrImpl& operator=(const CZorMediaPlayMgrImpl&) = delete;

    // Plays without pictures; null when nothing plays.
    ZorPlayEntry* PlayMedia(const ZorPlayRequest& request, const CQelStringW& path);
    // Plays with the pictures shown in the rectangle (window pixels) of the
    // window; null when nothing plays.
    ZorPlayEntry* PlayMediaInWindow(const ZorPlayRequest& request, const CQelStringW& path, HWND window,
                                    const RECT& rect);
    // The entry is still listed.
    bool IsPlaying(const ZorPlayEntry* entry) const;
    // Stops, closes and deletes a listed entry; false (and the entry kept)
    // when it does not stop or its kind is not available.
    bool StopMedia(ZorPlayEntry* entry);
    bool PauseMedia(ZorPlayEntry* entry);
    bool ResumeMedia(ZorPlayEntry* entry);
    // Resumes an entry only when it is still listed.
    void ResumeListedMedia(ZorPlayEntry* entry);
    bool IsKindAvailable(int kind) const;
    // Paints the pictures of the entries shown in the window.
    void PaintPictures(HDC dc, HWND window);
    int GetEntryCount() const { return int(m_entries.size()); }

    int OnMediaEvent(const void* record, int code, LPARAM first, LPARAM second) override;

private:
    ZorPlayEntry* Start(const ZorPlayRequest& request, const CQelStringW& path, HWND window,
                        const RECT* rect);
    bool IsListed(const ZorPlayEntry* entry) const;
    void Remove(const ZorPlayEntry* entry);

    std::vector<std::unique_ptr<ZorPlayEntry>> m_entries;
    bool m_libraryAvailable = false;
    bool m_flashAvailable = false;
    Factory m_factory;
};

// The process's manager, made on first use, gone at exit.
CZorMediaPlayMgrImpl* GetMediaPlayManager();

// What the shape media need of a show view.
class IZorRuzuMediaView
{
public:
    virtual HWND GetMediaWindow() const = 0;
    // A page rectangle (page pixels) in window pixels.
    virtual RECT PageRectToWindowRect(const RECT& page) const = 0;
    // The path of the show document of the navigator's current section.
    virtual CQelStringW GetRuzuDocumentPath() const = 0;
    // The page shown now; null without one.
    virtual CZorRuzuPage* GetMediaPage() const = 0;

protected:
    ~IZorRuzuMediaView() = default;
};

// The file to play: the path when a file is there, else the same file name
// in the folder of the show document when one is there, else the path.
CQelStringW FindShapeMediaFile(const CQelStringW& path, const CQelStringW& documentPath);

// Media type 1 movie, 2 sound, 3 Flash. A shape whose medium plays is
// stopped and started again from the beginning; a paused one resumes.
bool PlayShapeMedia(CZorRuzuShape& shape, int type, const CQelStringW& path, IZorRuzuMediaView& view,
                    int loop);
// The medium of the shape's click action.
bool PlayShapeMediaOfAction(CZorRuzuShape& shape, IZorRuzuMediaView& view, int loop);
// Pauses a playing medium, resumes a paused one, else plays the click
// action's.
bool ToggleShapeMedia(CZorRuzuShape& shape, IZorRuzuMediaView& view, int loop);
// Stops the shape's medium; the shape shows and is repainted.
bool StopShapeMedia(CZorRuzuShape& shape, IZorRuzuMediaView& view);
// Moves a movie's picture area with its shape.
bool MoveShapeMedia(CZorRuzuShape& shape, IZorRuzuMediaView& view);

} // namespace Stsa
