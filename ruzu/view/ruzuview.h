// CZorRuzuRunRuzuView: the full-screen window a show runs in. It shows the
// navigator's current page scaled to fit and centred on the background
// colour, turns show command numbers into the frame's show actions, answers
// the show's notifications (show the current page again, next and previous
// step, pause and resume ...), and takes the presenter's keys, clicks and
// wheel turns (through its holder of interaction modes). A page's slide
// transition plays through the transition manager, its click groups through
// the shape animation manager. The view owns its frame pictures; its window
// keeps the view and deletes it when the window ends.
#pragma once

#include "commands/ruzuhost.h"
#include "foundation/params/qelparameterset.h"
#include "platform/ui/window.h"
#include "platform/win/timer.h"
#include "ruzu/animation/shapeanimationmanager.h"
#include "ruzu/animation/transitionmanager.h"
#include "ruzu/modes/stateeditor.h"
#include "ruzu/render/framebuffers.h"

#include <memory>
#include <vector>

class CZorCommentManager;

namespace Stsa {

class CZorRuzuMarker;
class CZorRuzuPage;
class CZorRuzuPageAccessible;
class CZorRuzuToolbarAccessible;
class CZorRuzuToolbarHost;
class CZorRuzuViewCommentSite;
class CZorRuzuViewContainer;
class CZorRuzuViewMedia;
class IZorRuzuViewSite;

// The rectangle of a repaint notification's set (empty without a set), and
// a new set for a rectangle (empty when none can be made).
RECT RuzuRectFromParameterSet(IQelParameterSet* set);
CQelParameterSet RuzuParameterSetFromRect(const RECT& rect);

class CZorRuzuRunRuzuView final : public IQelOwnedWindowProc,
                                  public IZorRuzuView,
                                  public IZorRuzuAnimationManagerSite,
                                  public IZorRuzuTransitionManagerSite,
                                  public IZorRuzuStateEditorView
{
public:
    CZorRuzuRunRuzuView(const CZorRuzuRunRuzuView&) = delete;
    CZorRuzuRunRuzuView& operator=(const CZorRuzuRunRuzuView&) = delete;

    // Makes a view in the container with its window over the rectangle
    // (screen coordinates). The window keeps the view and deletes it when it
    // ends. Null when no window results (the view is gone again and out of
    // the container).
    static CZorRuzuRunRuzuView* Open(CZorRuzuViewContainer& container, const RECT& rect,
                                     const std::shared_ptr<CZorRuzuMarker>& marker, IZorRuzuViewSite* site,
                                     DWORD style, COLORREF background);
    HWND GetWindow() const { return m_window; }
    void SetContainer(CZorRuzuViewContainer* container) { m_container = container; }
    CZorRuzuViewContainer* GetContainer() const { return m_container; }
    CZorRuzuMarker* GetMarker() const { return m_marker.get(); }
    // The on-screen toolbar; null before Create.
    CZorRuzuToolbarHost* GetToolbar() const { return m_toolbar.get(); }
    // The page's top-left corner divided by the zoom (page pixels, 96 per
    // inch): a page point p lies at zoom x (p + origin) in the window.
    // (0, 0) without a page.
    Qel::Shape::PointF GetPageOrigin() const;
    // Makes this view the container's active view and gives it the focus.
    void Activate();
    // From now on the on-screen toolbar only ever hides.
    void SetToolbarHideOnly();

    // Runs the show action through the site (a shape's trigger plays in
    // this view).
    void Execute(ZorRuzuAction action, IQelParameterSet* set);
    // Opens the show's popup menu of the kind at the screen point through
    // the site; non-zero when it opened.
    int OpenPopupMenu(int kind, POINT screen);

    // Notifies every view of the same show, this one only when asked.
    void NotifyRuzuViews(int code, IQelParameterSet* set, bool includeSelf);

    // IZorRuzuView.
    IZorRuzuMarker* GetRuzuMarker() override;
    ::IZorRuzuStateEditorHolder* GetStateEditorHolder() override { return m_holder.get(); }
    CZorRuzuStateEditorHolder* GetHolder() const { return m_holder.get(); }
    IZorViewComment* GetCommentManager() override;
    void Notify(int code, IQelParameterSet* set) override;

    // 0 new, 1 page shown, 2 transition playing, 3 click groups playing.
    int GetRuzuState() const override { return m_state; }
    void SetRuzuState(int state) override;
    float GetZoom() const override { return m_zoom; }
    COLORREF GetBackgroundColor() const { return m_background; }
    RuzuFrameBuffers& GetFrameBuffers() { return m_buffers; }
    // The current page's rectangle in the window; empty without a page.
    RECT GetPageRect() const;
    // Where the coming page's picture stands while the show's page preview
    // is on: a fifth of the page in its lower-right corner. Empty when the
    // preview is off or there is no page.
    RECT GetPagePreviewRect() const;
    // The show's page-preview state changed: the corner is drawn again.
    void OnPagePreviewChanged();
    // A rectangle of the page (page units) where the window shows it (the
    // page's zoom and its place in the window): the one transform of a
    // dirty rectangle, for repaints and the media windows over shapes.
    RECT PageRectToWindowRect(const RECT& rect) const;
    // Repaints what the window shows of a page rectangle (an empty one: the
    // whole window), composing the frame there first when asked.
    void RepaintPageRect(const RECT& rect, bool compose);
    CZorShapeAnimationManager* GetAnimationManager() const { return m_animations.get(); }
    CZorHWTransitionManager* GetTransitionManager() const { return m_transitions.get(); }
    // Starts the sequence of the trigger shape with the id; false when it
    // triggers none.
    bool TriggerShape(int shapeId);

    // IZorRuzuAnimationManagerSite.
    void OnAllGroupsDone() override;
    void PlayEffectSound(const AnimationEvent& event) override;
    void StartShapeMedia(int shapeId, int loop) override;
    void PauseShapeMedia(int shapeId, int loop) override;
    void StopShapeMedia(int shapeId) override;
    void MoveShapeMedia(int shapeId) override;
    // Renders and repaints the rectangle here and has the show's other views
    // do the same (notification 4).
    void RedrawPageRect(const RECT& rect) override;
    void RedrawOtherViews(const RECT& rect) override;
    // Through the navigator's owner, its engine and the engine's site.
    void RefreshFrameUI() override;
    float GetViewZoom() const override { return m_zoom; }
    RECT GetViewPageRect() const override { return GetPageRect(); }
    SIZE GetViewClientSize() const override;
    void InvalidateDeviceRect(const RECT& rect) override;
    int StartViewTimer(UINT id, UINT milliseconds) override;
    int StopViewTimer(UINT id) override;

    // IZorRuzuStateEditorView.
    void RequestNotification(int code) override;
    void MirrorPointer(int kind, POINT pagePoint, int extra) override;
    void MirrorKey(int kind, int key, int repeat, int flags) override;
    HWND GetEditorWindow() override { return m_window; }
    CZorRuzuMarker* GetEditorMarker() override { return m_marker.get(); }
    RuzuFrameBuffers* GetEditorFrameBuffers() override { return &m_buffers; }
    CZorRuzuStateEditorHolder* GetEditorHolder() override { return m_holder.get(); }
    float GetEditorZoom() override { return m_zoom > 0.0f ? m_zoom : 1.0f; }
    Qel::Shape::PointF GetEditorPageOrigin() override { return GetPageOrigin(); }
    RECT GetEditorPageRect() override { return GetPageRect(); }
    COLORREF GetEditorBackground() override { return m_background; }
    void ExecuteRuzuCommand(ZorRuzuAction action, IQelParameterSet* set) override { Execute(action, set); }
    void ShowRuzuToolbar(bool shown) override;
    void SetEditorCursor(HCURSOR cursor) override;
    bool GetPointerClientPos(POINT* point) override;
    void SetPointerClientPos(POINT point) override;
    void SetEditorCapture(bool captured) override;
    bool HasEditorCapture() override { return m_captured; }
    bool HasEditorFocus() override;
    void TakeEditorFocus() override;
    void RedrawPage(const RECT* pageRect) override;
    void InvalidateClient(const RECT* rect) override;
    void ShowPointerTip(const RECT& area, const CQelStringW& text) override;
    void StartEditorTimer(UINT id, UINT milliseconds) override;
    void StopEditorTimer(UINT id) override;

    // IZorRuzuTransitionManagerSite.
    void OnTransitionFinished() override;
    HWND GetTransitionWindow() const override { return m_window; }

    // IQelWindowProc.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND window) override;

    // A view goes with its window (which its destructor destroys when it
    // goes first).
    ~CZorRuzuRunRuzuView() override;

private:
    // The black or white screen up now (its command), else 0.
    UINT CurrentBreakScreen();
    CZorRuzuRunRuzuView();
    // Makes the window; false when no window results.
    bool Create(const RECT& rect, const std::shared_ptr<CZorRuzuMarker>& marker, IZorRuzuViewSite* site,
                DWORD style, COLORREF background);
    void LayoutForWindow();
    float FitZoom() const;
    // The zoom that fits the page into the window.
    float FitZoomOf(const CZorRuzuPage& page) const;
    void SetZoom(float zoom);
    // Whether the frame has the size of the page at the zoom in force.
    bool FrameFitsPage(const CZorRuzuPage& page) const;
    // A page of another size than the frame (the next deck of a list of
    // another slide size) gets a frame of its own size, fitted and centred;
    // true when the frame changed.
    bool FitFrameToPage(const CZorRuzuPage& page);
    void RuzuCurrentPage();
    void StopPage();
    // Once the page stands still, the pages on both sides are drawn ahead on
    // an idle source, one per idle call.
    void StartDrawingAhead();
    void StopDrawingAhead();
    bool DrawNextPageAhead();
    // Once those are drawn, the nearest kPreparedPages other shown pages are
    // prepared (drawn and thrown away, what their drawing keeps staying for
    // a jump to them): the next of them not prepared yet, or null.
    static constexpr int kPreparedPages = 8;
    CZorRuzuPage* PageToPrepare(const std::vector<CZorRuzuPage*>& wanted) const;
    // The page that shows `step` pages after (or before, step -1) the
    // marker's position, past hidden pages; null at the ends.
    CZorRuzuPage* ShownPageBeside(int step) const;
    // Builds the page's timeline and shows it: with its transition, or
    // (restart) at once with its animations from the first group.
    void ShowRuzuPage(CZorRuzuPage* page, bool restart);
    void NextStep(int flag);
    // Back one step: the previous page, or the page from its start when a
    // click played one of its groups.
    void PreviousStep();
    bool HasEarlierClickGroup() const;
    void StartAutoAdvance();
    void OnTimer(UINT_PTR id);
    static void TimerCallback(void* context, UINT_PTR id);
    void Paint();
    // The coming page's picture, framed, in its corner; nothing until the
    // page was drawn ahead (which repaints the corner).
    void PaintPagePreview(HDC dc);
    // The steps of WindowProc, one for each message the window acts on; the
    // pointer steps return the message's result. A step that may end the
    // show (and this view with it) touches nothing of the view after that.
    void OnCreate(HWND window);
    void OnSize();
    void OnKey(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnLeftButtonDown(HWND window, LPARAM lParam);
    LRESULT OnLeftButtonDoubleClick(LPARAM lParam);
    static bool IsCommentBalloon(HWND window);
    LRESULT OnPointerMove(HWND window, LPARAM lParam);
    LRESULT OnLeftButtonUp(HWND window, LPARAM lParam);
    LRESULT OnRightButtonDown(HWND window, LPARAM lParam);
    void OnWheel(HWND window, WPARAM wParam, LPARAM lParam);
    // A swipe (WM_QEL_SWIPE): 1 for the four kinds, each a wheel turn.
    LRESULT OnGesture(HWND window, QelSwipeKind kind);
    void OnClose(HWND window);
    void OnDestroy();
    // The page's click groups, or its automatic advance when it has none.
    void StartPageAnimations();
    static void EngineTimerCallback(void* context, UINT_PTR id);
    static void EditorTimerCallback(void* context, UINT_PTR id);
    // After an editor saw a pointer event: its cursor becomes the window's.
    void ApplyEditorCursor();

    HWND m_window = nullptr;
    IZorRuzuViewSite* m_site = nullptr;
    CZorRuzuViewContainer* m_container = nullptr;
    std::shared_ptr<CZorRuzuMarker> m_marker;
    RuzuFrameBuffers m_buffers;
    // The idle source that draws the pages after and before the current
    // one ahead (0 when none waits).
    unsigned m_aheadIdle = 0;
    int m_state = 0;
    float m_zoom = 1.0f;
    COLORREF m_background = 0;
    int m_backwardTransition = 0;
    CZorRuzuKeyEntry m_keys;
    std::unique_ptr<CZorRuzuToolbarHost> m_toolbar;
    // What screen readers see under the window's drawing area: the page
    // and the toolbar (listed while the window lives).
    std::unique_ptr<CZorRuzuPageAccessible> m_pageAccessible;
    std::unique_ptr<CZorRuzuToolbarAccessible> m_toolbarAccessible;
    // The slide comments: the site first, the manager made with it (and
    // gone before it).
    std::unique_ptr<CZorRuzuViewCommentSite> m_commentSite;
    std::unique_ptr<CZorCommentManager> m_comments;
    // Set when the focus left while a comment was edited: the next release
    // is no click on the page.
    bool m_ignoreNextRelease = false;
    // The automatic advance: 500 ms ticks counted up to the target.
    CQelTimer m_autoTimer;
    unsigned m_autoElapsed = 0;
    unsigned m_autoTarget = 0;
    int m_autoRunning = 1;
    int m_autoPaused = 0;
    // Set while a tick runs: a tick that arrives meanwhile is dropped.
    bool m_inTick = false;
    // The animation engine's window timer.
    CQelTimer m_engineTimer;
    bool m_stoppingPage = false;
    // Declared after the pictures and the timer they use.
    std::unique_ptr<CZorShapeAnimationManager> m_animations;
    std::unique_ptr<CZorHWTransitionManager> m_transitions;
    // The interaction modes' window timer (the pointer's rest), their
    // pointer capture and the pointer shape they chose.
    CQelTimer m_editorTimer;
    bool m_captured = false;
    bool m_destroying = false;
    // The interaction modes; the first editor is the default pointer.
    std::unique_ptr<CZorRuzuStateEditorHolder> m_holder;
    // Sounds and shape media of the page; gone first.
    std::unique_ptr<CZorRuzuViewMedia> m_media;
};

} // namespace Stsa
