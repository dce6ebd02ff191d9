#include "ruzu/view/ruzuview.h"

#include "commands/ruzuactionids.h"
#include "document/model/pageplacement.h"
#include "document/pages/animationrecords.h"
#include "document/pages/slidepage.h"
#include "document/pages/slidetransition.h"
#include "editing/comments/commentballoon.h"
#include "editing/comments/commentmanager.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izormarker.h"
#include "foundation/params/qelparameterset.h"
#include "foundation/string/qelstring.h"
#include "platform/base/firstpaint.h"
#include "platform/base/log.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/window.h"
#include "platform/win/dc.h"
#include "platform/win/resource.h"
#include "ruzu/animation/ruzutimeline.h"
#include "ruzu/modes/pointerstateeditor.h"
#include "ruzu/modes/shapeaction.h"
#include "ruzu/navigation/ruzumarker.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/extruzulibrary.h"
#include "ruzu/render/ruzuhittest.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "ruzu/view/ruzucommentsite.h"
#include "ruzu/view/ruzukeytable.h"
#include "ruzu/view/ruzutoolbar.h"
#include "ruzu/view/ruzuviewaccessible.h"
#include "ruzu/view/ruzuviewcontainer.h"
#include "ruzu/view/ruzuviewsite.h"
#include "ruzu/view/viewmedia.h"
#include "shape/form/shapeengine.h"
#include "shape/style/shapesurface.h"
#include "shape/style/theme.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <glib.h>
#include <new>
#include <stdexcept>
#include <string_view>

namespace Stsa {

namespace RuzuViewImpl {

constexpr UINT kTitleString = 15006;
constexpr UINT_PTR kAutoAdvanceTimer = 5000;
constexpr UINT kAutoAdvanceStep = 500;
constexpr DWORD kGoToPageSet = 12456;
constexpr DWORD kPageItem = ZorRuzuCommandKey::Page;

// The coming page's picture stands in a frame of two pixels.
RECT PreviewFrameOf(const RECT& corner)
{
    constexpr LONG kFrame = 2;
    return RECT{corner.left - kFrame, corner.top - kFrame, corner.right + kFrame, corner.bottom + kFrame};
}

// The page's transition record; null without one.
const CNextTransitionInfo* TransitionOf(const CZorRuzuPage* page)
{
    const CZorSlidePage* slide = page ? page->GetSlidePage() : nullptr;
    return slide ? dynamic_cast<const CNextTransitionInfo*>(slide->GetTransition()) : nullptr;
}

LONG Hundredths(float zoom)
{
    return LONG(std::lround(double(zoom) * 100.0));
}

// The modifier keys held down, as the key table names them.
DWORD HeldModifiers()
{
    DWORD modifiers = 0;
    if (GetKeyState(VK_SHIFT) & 0x8000) modifiers |= QEL_HOTKEY_SHIFT;
    if (GetKeyState(VK_CONTROL) & 0x8000) modifiers |= QEL_HOTKEY_CONTROL;
    if (GetKeyState(VK_MENU) & 0x8000) modifiers |= QEL_HOTKEY_ALT;
    return modifiers;
}

// The client point of a pointer message.
POINT PointOf(LPARAM lParam)
{
    return POINT{SHORT(LOWORD(DWORD_PTR(lParam))), SHORT(HIWORD(DWORD_PTR(lParam)))};
}

} // namespace RuzuViewImpl

RECT RuzuRectFromParameterSet(IQelParameterSet* set)
{
    if (!set) return RECT{};
    const CQelParameterSet held(set);
    return RECT{ParamGetInt(held, ZorRuzuNotifyKey::DirtyLeft), ParamGetInt(held, ZorRuzuNotifyKey::DirtyTop),
                ParamGetInt(held, ZorRuzuNotifyKey::DirtyRight),
                ParamGetInt(held, ZorRuzuNotifyKey::DirtyBottom)};
}

CQelParameterSet RuzuParameterSetFromRect(const RECT& rect)
{
    CQelParameterSet set;
    set.Attach(CreateParameterSet(ZorRuzuNotifySetId::Rect));
    if (!set) return set;
    ParamSetInt(set, ZorRuzuNotifyKey::DirtyLeft, rect.left, PARAM_INT32);
    ParamSetInt(set, ZorRuzuNotifyKey::DirtyTop, rect.top, PARAM_INT32);
    ParamSetInt(set, ZorRuzuNotifyKey::DirtyRight, rect.right, PARAM_INT32);
    ParamSetInt(set, ZorRuzuNotifyKey::DirtyBottom, rect.bottom, PARAM_INT32);
    return set;
}

ZorRuzuAction RuzuMediaKeyAction(int virtualKey)
{
    switch (virtualKey) {
    case VK_BROWSER_BACK:
        return kRuzuActionInkThickPen;
    case VK_MEDIA_NEXT_TRACK:
        return kRuzuActionNextStep;
    case VK_MEDIA_PREV_TRACK:
        return kRuzuActionPreviousStep;
    case VK_MEDIA_PLAY_PAUSE:
        return kRuzuActionBlackScreen;
    default:
        return kRuzuActionNone;
    }
}

ZorRuzuAction CZorRuzuKeyEntry::OnKey(int key, int pageCount, int* target, int* missing)
{
    if (missing) *missing = -1;
    int digit = -1;
    if (key >= '0' && key <= '9') digit = key - '0';
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) digit = key - VK_NUMPAD0;
    if (digit >= 0) {
        // A number too long for any show stays too large.
        const int typed = m_typed < 0 ? 0 : m_typed;
        m_typed = typed > (INT_MAX - 9) / 10 ? typed : typed * 10 + digit;
        return kRuzuActionNone;
    }
    const int typed = m_typed;
    m_typed = -1;
    if (key == VK_ESCAPE) return kRuzuActionEnd;
    if (key != VK_RETURN) return kRuzuActionNone;
    if (typed < 0) return kRuzuActionNextStepPastTransition;
    const int index = typed - 1;
    // The last entry is the end page, which a number never reaches.
    if (index >= 0 && index < pageCount - 1) {
        if (target) *target = index;
        return kRuzuActionGoToPage;
    }
    if (missing) *missing = typed;
    return kRuzuActionNone;
}

UINT CZorRuzuRunRuzuView::CurrentBreakScreen()
{
    ::IZorRuzuStateEditor* current = m_holder ? m_holder->GetCurrentEditor() : nullptr;
    const UINT id = current ? current->GetCommandId() : 0;
    return id == kRuzuActionBlackScreen || id == kRuzuActionWhiteScreen ? id : 0;
}

CZorRuzuRunRuzuView::CZorRuzuRunRuzuView()
    : m_animations(std::make_unique<CZorShapeAnimationManager>(m_buffers, this)),
      m_transitions(std::make_unique<CZorHWTransitionManager>(m_buffers, this)),
      m_holder(std::make_unique<CZorRuzuStateEditorHolder>(this)),
      m_media(std::make_unique<CZorRuzuViewMedia>(*this))
{
    // The view's own first mode: the default pointer with the arrow.
    m_holder->SetEditor(std::make_shared<CZorRuzuDefaultStateEditor>(
                            this, std::make_unique<CZorRuzuCursor>(RuzuArrowCursor()),
                            std::make_shared<RuzuToolSettings>(), 0),
                        true);
}

CZorRuzuRunRuzuView::~CZorRuzuRunRuzuView()
{
    StopDrawingAhead();
    m_stoppingPage = true;
    m_destroying = true;
    m_editorTimer.Stop();
    m_media.reset();
    m_holder.reset();
    m_transitions.reset();
    m_animations.reset();
    // A window that was made but not handed over goes with the view.
    if (m_window && IsWindow(m_window)) {
        QelSetWindowProc(m_window, nullptr);
        DestroyWindow(m_window);
    }
}

CZorRuzuRunRuzuView* CZorRuzuRunRuzuView::Open(CZorRuzuViewContainer& container, const RECT& rect,
                                               const std::shared_ptr<CZorRuzuMarker>& marker,
                                               IZorRuzuViewSite* site, DWORD style, COLORREF background)
{
    std::unique_ptr<CZorRuzuRunRuzuView> view(new CZorRuzuRunRuzuView);
    CZorRuzuRunRuzuView* shown = view.get();
    container.AddView(shown);
    if (!shown->Create(rect, marker, site, style, background) ||
        !QelAdoptWindowProc(shown->m_window, std::move(view))) {
        container.ForgetView(shown);
        return nullptr;
    }
    return shown;
}

bool CZorRuzuRunRuzuView::Create(const RECT& rect, const std::shared_ptr<CZorRuzuMarker>& marker,
                                 IZorRuzuViewSite* site, DWORD style, COLORREF background)
{
    using namespace RuzuViewImpl;
    if (m_window) return true;
    m_site = site;
    m_marker = marker;
    m_background = background;
    m_zoom = 0.0f;
    CQelStringW title;
    title.LoadShortString(QelGetProgramInstance(), kTitleString);
    QelWindowCreate create;
    create.className = u"CZorRuzuView";
    create.title = title.GetString();
    create.style = style;
    create.rect = RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    create.proc = this;
    m_toolbar = std::make_unique<CZorRuzuToolbarHost>(site, marker.get());
    if (!m_comments) {
        m_commentSite = std::make_unique<CZorRuzuViewCommentSite>(this);
        m_comments = std::make_unique<CZorCommentManager>(m_commentSite.get());
    }
    if (!QelCreateWindow(create) || !m_window) return false;
    // Screen readers reach the page and the toolbar.
    m_pageAccessible = std::make_unique<CZorRuzuPageAccessible>(this);
    m_toolbarAccessible = std::make_unique<CZorRuzuToolbarAccessible>(this);
    QelSetWindowAccessibleChildren(m_window, {m_pageAccessible.get(), m_toolbarAccessible.get()});
    if (m_marker) m_autoRunning = 1;
    (void)QelShowFullScreen(m_window, rect);
    return true;
}

void CZorRuzuRunRuzuView::Activate()
{
    if (m_container && m_container->GetActiveView() != this) m_container->SetActiveView(this);
    if (m_window) SetFocus(m_window);
}

void CZorRuzuRunRuzuView::SetToolbarHideOnly()
{
    if (m_toolbar) m_toolbar->GetToolbar().SetHideOnly(1);
}

IZorRuzuMarker* CZorRuzuRunRuzuView::GetRuzuMarker()
{
    return m_marker.get();
}

IZorViewComment* CZorRuzuRunRuzuView::GetCommentManager()
{
    return m_comments.get();
}

Qel::Shape::PointF CZorRuzuRunRuzuView::GetPageOrigin() const
{
    const RECT page = GetPageRect();
    if (page.right <= page.left || !(m_zoom > 0.0f)) return Qel::Shape::PointF{};
    return Qel::Shape::PointF{float(page.left) / m_zoom, float(page.top) / m_zoom};
}

void CZorRuzuRunRuzuView::Execute(ZorRuzuAction action, IQelParameterSet* set)
{
    if (m_container && m_container->GetActiveView() != this) m_container->SetActiveView(this);
    // A trigger shape's sequence plays here, in the view that shows it.
    if (action == kRuzuActionShapeTrigger) {
        const CQelParameterSet held(set);
        if (set) TriggerShape(int(ParamGetInt(held, ZorRuzuCommandKey::TriggerShape)));
        return;
    }
    if (action == kRuzuActionNone || !m_site) return;
    // The action may end the show and with it this view: nothing of the
    // view is touched after it.
    const bool withSet = action == kRuzuActionGoToPage || action == kRuzuActionShapeHyperlink;
    m_site->RunAction(action, withSet ? set : nullptr);
}

void CZorRuzuRunRuzuView::Notify(int code, IQelParameterSet* set)
{
    // A page move or step leaves the break screen first (in every view).
    if ((code == kRuzuNotifyShowPage || code == kRuzuNotifyNextStep || code == kRuzuNotifyPreviousStep ||
         code == kRuzuNotifyNextStepPastTransition) &&
        m_holder && m_holder->GetMode() == kRuzuModeBreak)
        m_holder->Exit();
    switch (code) {
    case kRuzuNotifyLayout:
        LayoutForWindow();
        if (m_toolbar) m_toolbar->Layout(m_window, GetPageRect());
        if (m_comments) m_comments->Reset();
        break;
    case kRuzuNotifyStopPage:
        StopPage();
        break;
    case kRuzuNotifyShowPage:
        StopPage();
        RuzuCurrentPage();
        // The mode starts afresh on the page (the spotlight's pictures of the
        // old one go).
        if (m_holder) m_holder->Reset();
        break;
    case kRuzuNotifyRepaint:
    case kRuzuNotifyInvalidate: {
        RepaintPageRect(RuzuRectFromParameterSet(set), code == kRuzuNotifyRepaint);
        if (code == kRuzuNotifyRepaint && m_holder) m_holder->Reset();
        break;
    }
    case kRuzuNotifyRefreshCursor:
        // The mode looks at the pointer again where it stands: its pointer
        // shows at once.
        if (m_window && GetFocus() == m_window && m_buffers.GetPage()) {
            ApplyEditorCursor();
            POINT where{};
            if (GetPointerClientPos(&where))
                PostMessageW(m_window, WM_MOUSEMOVE, 0,
                             MAKELPARAM(WORD(SHORT(where.x)), WORD(SHORT(where.y))));
        }
        break;
    case kRuzuNotifyStartAnimation: {
        // A hyperlink's animation trigger: the shape's sequence plays here.
        const CQelParameterSet held(set);
        if (set) TriggerShape(int(ParamGetInt(held, ZorRuzuNotifyKey::TriggerShape)));
        break;
    }
    case kRuzuNotifyPause:
        m_autoPaused = 1;
        if (m_state == 3 && m_animations->GetStartAnimation()) m_animations->GetStartAnimation()->PauseAll();
        m_transitions->Pause();
        m_media->Notify(code, set);
        break;
    case kRuzuNotifyResume:
        m_autoPaused = 0;
        // Whatever the page now, the engine must not stay paused.
        if (m_animations->GetStartAnimation()) m_animations->GetStartAnimation()->ResumeAll();
        m_transitions->Resume();
        m_media->Notify(code, set);
        break;
    case kRuzuNotifyNextStep:
        NextStep(0);
        break;
    case kRuzuNotifyPreviousStep:
        PreviousStep();
        break;
    case kRuzuNotifyNextStepPastTransition:
        NextStep(1);
        break;
    case kRuzuNotifyMovedForward:
        m_backwardTransition = 0;
        break;
    case kRuzuNotifyMovedBackward:
        m_backwardTransition = 1;
        break;
    case kRuzuNotifyAutoAdvanceOff:
        // Automatic advance switched off, then on again.
        m_autoRunning = 0;
        break;
    case kRuzuNotifyAutoAdvanceOn:
        m_autoRunning = 1;
        break;
    case kRuzuNotifyPlayMedia:
    case kRuzuNotifyPlaySound:
        m_media->Notify(code, set);
        break;
    default:
        break;
    }
}

int CZorRuzuRunRuzuView::OpenPopupMenu(int kind, POINT screen)
{
    return m_site && !m_destroying ? m_site->RuzuPopupMenu(0, kind, screen) : 0;
}

RECT CZorRuzuRunRuzuView::GetPageRect() const
{
    if (!m_window || !m_buffers.HasBitmaps() || !m_marker || !m_marker->GetRuzuPage()) return RECT{};
    RECT client{};
    client = QelGetClientRect(m_window);
    const SIZE size = m_buffers.GetFrameBitmapSize();
    // The page placed in the client area at the zoom: its offset in the
    // window is the negated origin of that area.
    const CZorRuzuPage& page = *m_marker->GetRuzuPage();
    Qel::Shape::OptRectF area;
    PlacePageInView(Qel::Shape::SizeF{page.GetWidth(), page.GetHeight()}, PixelPair{},
                    PixelPair{client.right, client.bottom}, area, m_zoom);
    const Qel::Shape::PointF offset = UnitsToPixelsF(-area.x, -area.y, m_zoom);
    const LONG left = LONG(std::lround(double(offset.x) * m_zoom));
    const LONG top = LONG(std::lround(double(offset.y) * m_zoom));
    return RECT{left, top, left + size.cx, top + size.cy};
}

RECT CZorRuzuRunRuzuView::GetPagePreviewRect() const
{
    const ZorRuzuRunSettings* settings = m_marker ? m_marker->GetRuzuSettings() : nullptr;
    const RECT page = GetPageRect();
    const LONG width = (page.right - page.left) / 5, height = (page.bottom - page.top) / 5;
    if (!settings || settings->pagePreview == 0 || width <= 0 || height <= 0) return RECT{};
    const LONG margin = std::max<LONG>(8, width / 16);
    return RECT{page.right - margin - width, page.bottom - margin - height, page.right - margin,
                page.bottom - margin};
}

void CZorRuzuRunRuzuView::OnPagePreviewChanged()
{
    // Off, the corner shows the page again; on, the coming page is drawn
    // ahead first when it is not yet.
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
    StartDrawingAhead();
}

void CZorRuzuRunRuzuView::PaintPagePreview(HDC dc)
{
    constexpr COLORREF kFrameColor = RGB(255, 255, 255);
    const RECT corner = GetPagePreviewRect();
    CZorRuzuPage* coming = corner.right > corner.left ? ShownPageBeside(1) : nullptr;
    if (!coming || !m_buffers.HasPageAhead(coming)) return;
    QelPaintFillRect(dc, RuzuViewImpl::PreviewFrameOf(corner), kFrameColor);
    m_buffers.BlitPageAhead(dc, coming, corner);
}

float CZorRuzuRunRuzuView::FitZoom() const
{
    const CZorRuzuPage* page = m_marker ? m_marker->GetRuzuPage() : nullptr;
    if (!page || !m_window) return 1.0f;
    return FitZoomOf(*page);
}

float CZorRuzuRunRuzuView::FitZoomOf(const CZorRuzuPage& page) const
{
    using namespace RuzuViewImpl;
    if (!m_window) return 1.0f;
    RECT client{};
    client = QelGetClientRect(m_window);
    const float zoom = ::FitZoom(PixelPair{client.right, client.bottom}, PixelPair{},
                                 Qel::Shape::SizeF{page.GetWidth(), page.GetHeight()});
    return std::isfinite(zoom) ? zoom : 0.0f;
}

bool CZorRuzuRunRuzuView::FrameFitsPage(const CZorRuzuPage& page) const
{
    if (!m_buffers.HasBitmaps()) return false;
    const SIZE size = m_buffers.GetFrameBitmapSize();
    return size.cx == UnitsToDevicePixels(page.GetWidth(), m_zoom) &&
           size.cy == UnitsToDevicePixels(page.GetHeight(), m_zoom);
}

bool CZorRuzuRunRuzuView::FitFrameToPage(const CZorRuzuPage& page)
{
    if (FrameFitsPage(page)) return false;
    // Two slide sizes may share their fitted zoom (a 16:9 and a 4:3 deck of
    // the same height): the frame is made anew whatever the zoom.
    const float zoom = FitZoomOf(page);
    m_zoom = zoom;
    m_buffers.SetZoom(zoom);
    if (!(zoom > 0.0f)) return true;
    m_buffers.CreateFrameBitmaps(UnitsToDevicePixels(page.GetWidth(), zoom),
                                 UnitsToDevicePixels(page.GetHeight(), zoom));
    if (m_holder) m_holder->OnZoomChanged();
    if (m_toolbar && m_window) m_toolbar->Layout(m_window, GetPageRect());
    return true;
}

void CZorRuzuRunRuzuView::SetZoom(float zoom)
{
    using namespace RuzuViewImpl;
    if (m_buffers.HasBitmaps() && Hundredths(zoom) == Hundredths(m_zoom)) return;
    m_zoom = zoom;
    m_buffers.SetZoom(zoom);
    const CZorRuzuPage* page = m_marker ? m_marker->GetRuzuPage() : nullptr;
    if (!page || !(zoom > 0.0f)) return;
    m_buffers.CreateFrameBitmaps(UnitsToDevicePixels(page->GetWidth(), zoom),
                                 UnitsToDevicePixels(page->GetHeight(), zoom));
}

void CZorRuzuRunRuzuView::LayoutForWindow()
{
    const float fit = FitZoom();
    if (m_zoom == 0.0f || RuzuViewImpl::Hundredths(m_zoom) > RuzuViewImpl::Hundredths(fit) ||
        !m_buffers.HasBitmaps())
        SetZoom(fit);
}

void CZorRuzuRunRuzuView::RuzuCurrentPage()
{
    using namespace RuzuViewImpl;
    CZorRuzuPage* page = m_marker ? m_marker->GetRuzuPage() : nullptr;
    if (!page) return;
    if (m_comments) m_comments->Reset();
    ShowRuzuPage(page, false);
}

void CZorRuzuRunRuzuView::ShowRuzuPage(CZorRuzuPage* page, bool restart)
{
    using namespace RuzuViewImpl;
    try {
        if (!m_buffers.HasBitmaps()) SetZoom(FitZoom());
        // Each deck of a list is fitted and centred for its own slide size.
        FitFrameToPage(*page);
        // Fresh shapes and timelines the engine can play.
        BuildRuzuTimeline(*m_marker);
        // A page that starts again plays no transition (nor its sound).
        m_media->OnPageShown(page, restart ? nullptr : TransitionOf(page));
        const CZorRuzuPage* from = m_backwardTransition ? m_marker->GetPreviousPage() : page;
        const CNextTransitionInfo* transition = restart ? nullptr : TransitionOf(from);
        if (transition && transition->transitionId != 0) {
            m_buffers.CaptureBeforeImage();
            m_buffers.RenderPage(page, m_background);
            m_transitions->Start(*transition, m_backwardTransition);
            // A transition that neither plays nor waits for its first look
            // ends here.
            if (m_state != 2 && !m_transitions->IsPolling()) OnTransitionFinished();
        } else {
            m_buffers.RenderPage(page, m_background);
            StartPageAnimations();
        }
    } catch (const std::exception& e) {
        QelLogWarning(std::string("the show page could not be drawn: ") + e.what());
    }
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
}

void CZorRuzuRunRuzuView::OnTransitionFinished()
{
    if (m_stoppingPage) return;
    // The mode's pointer comes back with the page.
    ApplyEditorCursor();
    m_state = 1;
    if (!m_marker || !m_marker->GetRuzuPage()) {
        Execute(kRuzuActionEnd, nullptr);
        return;
    }
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
    StartPageAnimations();
    // A toolbar that shows is drawn again over the new page.
    if (m_toolbar && m_toolbar->GetToolbar().IsShown()) m_toolbar->GetToolbar().Ruzu(1);
}

void CZorRuzuRunRuzuView::StartPageAnimations()
{
    if (m_animations->StartPageAnimations()) return;
    m_state = 1;
    StartAutoAdvance();
}

void CZorRuzuRunRuzuView::OnAllGroupsDone()
{
    if (m_stoppingPage) return;
    m_state = 1;
    StartAutoAdvance();
}

void CZorRuzuRunRuzuView::RedrawPageRect(const RECT& rect)
{
    RepaintPageRect(rect, true);
    // The show's other views draw what the engine left there too.
    RedrawOtherViews(rect);
}

void CZorRuzuRunRuzuView::RedrawOtherViews(const RECT& rect)
{
    CQelParameterSet set = RuzuParameterSetFromRect(rect);
    NotifyRuzuViews(kRuzuNotifyRepaint, set.Get(), false);
}

void CZorRuzuRunRuzuView::RefreshFrameUI()
{
    IZorMarker* owner = m_marker ? m_marker->GetOwnerMarker() : nullptr;
    IZorEngine* engine = owner ? owner->GetEngine() : nullptr;
    if (IZorEngineSite* site = engine ? engine->GetSite() : nullptr) site->RefreshFrameUI();
}

void CZorRuzuRunRuzuView::NotifyRuzuViews(int code, IQelParameterSet* set, bool includeSelf)
{
    if (!m_container || !m_marker) {
        if (includeSelf) Notify(code, set);
        return;
    }
    std::vector<IZorRuzuView*> views;
    m_container->GetViewsOf(views, m_marker.get());
    for (IZorRuzuView* view : views)
        if (view && (includeSelf || view != this)) view->Notify(code, set);
}

void CZorRuzuRunRuzuView::RepaintPageRect(const RECT& rect, bool compose)
{
    const bool empty = rect.right <= rect.left || rect.bottom <= rect.top;
    if (compose) m_buffers.RenderFrame(empty ? nullptr : &rect);
    if (!m_window) return;
    if (empty) {
        InvalidateRect(m_window, nullptr, FALSE);
        return;
    }
    const RECT window = PageRectToWindowRect(rect);
    InvalidateRect(m_window, &window, FALSE);
}

RECT CZorRuzuRunRuzuView::PageRectToWindowRect(const RECT& rect) const
{
    const RECT page = GetPageRect();
    const RECT device = PageRectToDeviceRect(rect, 0.0f, 0.0f, m_zoom);
    return RECT{device.left + page.left, device.top + page.top, device.right + page.left,
                device.bottom + page.top};
}

SIZE CZorRuzuRunRuzuView::GetViewClientSize() const
{
    RECT client{};
    if (m_window) client = QelGetClientRect(m_window);
    return SIZE{client.right, client.bottom};
}

void CZorRuzuRunRuzuView::InvalidateDeviceRect(const RECT& rect)
{
    if (m_window) InvalidateRect(m_window, &rect, FALSE);
}

int CZorRuzuRunRuzuView::StartViewTimer(UINT id, UINT milliseconds)
{
    if (!m_window) return 0;
    return m_engineTimer.Start(id, milliseconds, &CZorRuzuRunRuzuView::EngineTimerCallback, this) ? 1 : 0;
}

int CZorRuzuRunRuzuView::StopViewTimer(UINT)
{
    m_engineTimer.Stop();
    return 1;
}

void CZorRuzuRunRuzuView::EngineTimerCallback(void* context, UINT_PTR id)
{
    auto* view = static_cast<CZorRuzuRunRuzuView*>(context);
    if (view->m_animations) view->m_animations->OnEngineTimer(UINT(id));
}

bool CZorRuzuRunRuzuView::TriggerShape(int shapeId)
{
    CZorRuzuPage* page = m_buffers.GetPage();
    CZorSlidePage* slide = page ? page->GetSlide() : nullptr;
    auto* timeline = slide ? dynamic_cast<AnimationTimeline*>(slide->GetTimeline()) : nullptr;
    if (!timeline || m_state == 2 || timeline->ShapeGroups().TriggerGroupCount(shapeId) == 0) return false;
    return m_animations->TriggerShapeAnimation(shapeId) != 0;
}

void CZorRuzuRunRuzuView::PlayEffectSound(const AnimationEvent& event)
{
    m_media->GetPageMedia().PlayEffectSound(event);
}

void CZorRuzuRunRuzuView::StartShapeMedia(int shapeId, int loop)
{
    m_media->GetPageMedia().PlayShapeActionMediaById(shapeId, loop);
}

void CZorRuzuRunRuzuView::PauseShapeMedia(int shapeId, int loop)
{
    m_media->GetPageMedia().ToggleShapeMediaById(shapeId, loop);
}

void CZorRuzuRunRuzuView::StopShapeMedia(int shapeId)
{
    m_media->GetPageMedia().StopShapeMediaById(shapeId);
}

void CZorRuzuRunRuzuView::MoveShapeMedia(int shapeId)
{
    m_media->GetPageMedia().MoveShapeMediaById(shapeId);
}

void CZorRuzuRunRuzuView::StartDrawingAhead()
{
    StopDrawingAhead();
    if (!m_marker || !m_window || !m_buffers.HasBitmaps()) return;
    m_aheadIdle = g_idle_add(
        [](gpointer view) -> gboolean {
            return static_cast<CZorRuzuRunRuzuView*>(view)->DrawNextPageAhead() ? G_SOURCE_CONTINUE
                                                                                : G_SOURCE_REMOVE;
        },
        this);
}

void CZorRuzuRunRuzuView::StopDrawingAhead()
{
    if (m_aheadIdle) g_source_remove(m_aheadIdle);
    m_aheadIdle = 0;
}

CZorRuzuPage* CZorRuzuRunRuzuView::ShownPageBeside(int step) const
{
    if (!m_marker) return nullptr;
    const int count = m_marker->GetPageCount();
    // A few hidden pages are passed; a longer run of them is left to the
    // page change itself.
    constexpr int kLooked = 8;
    for (int i = m_marker->GetPosition() + step, looked = 0; i >= 0 && i < count && looked < kLooked;
         i += step, ++looked)
        if (CZorRuzuPage* page = m_marker->GetPageAt(i); page && page->IsShown()) return page;
    return nullptr;
}

bool CZorRuzuRunRuzuView::DrawNextPageAhead()
{
    if (!m_marker) {
        m_aheadIdle = 0;
        return false;
    }
    // The next page first (the likelier change), then the previous one, then
    // the pages the first- and last-page jumps reach: a jump is then a copy.
    const std::vector<CZorRuzuPage*> wanted{ShownPageBeside(1), ShownPageBeside(-1),
                                            m_marker->GetFirstShownPage(), m_marker->GetLastShownPage()};
    m_buffers.KeepPagesAhead(wanted);
    for (CZorRuzuPage* page : wanted) {
        // A page of another size is drawn when it comes, in its own frame.
        if (!page || page == m_buffers.GetPage() || m_buffers.HasPageAhead(page) || !FrameFitsPage(*page))
            continue;
        bool drawn = false;
        try {
            const std::unique_ptr<CZorRuzuShapeContainer> shapes = BuildRuzuShapesAhead(page);
            drawn = m_buffers.DrawPageAhead(page, shapes.get(), m_background);
        } catch (const std::bad_alloc&) {
            // The page is drawn when it comes.
            QelLogWarning("a show page could not be drawn ahead: out of memory");
        } catch (const std::logic_error& e) {
            QelLogWarning(std::string("a show page could not be drawn ahead: ") + e.what());
        }
        if (drawn) {
            // The coming page's picture can stand in its corner now.
            if (const RECT corner = GetPagePreviewRect();
                page == wanted.front() && corner.right > corner.left) {
                const RECT framed = RuzuViewImpl::PreviewFrameOf(corner);
                InvalidateRect(m_window, &framed, FALSE);
            }
            return true;
        }
        m_aheadIdle = 0;
        return false;
    }
    // Then the nearest other pages not prepared before, one an idle call.
    if (CZorRuzuPage* page = PageToPrepare(wanted)) {
        try {
            const std::unique_ptr<CZorRuzuShapeContainer> shapes = BuildRuzuShapesAhead(page);
            m_buffers.PreparePage(page, shapes.get(), m_background);
        } catch (const std::bad_alloc&) {
            QelLogWarning("a show page could not be prepared: out of memory");
        } catch (const std::logic_error& e) {
            QelLogWarning(std::string("a show page could not be prepared: ") + e.what());
        }
        return true;
    }
    m_aheadIdle = 0;
    return false;
}

CZorRuzuPage* CZorRuzuRunRuzuView::PageToPrepare(const std::vector<CZorRuzuPage*>& wanted) const
{
    if (!m_marker) return nullptr;
    const int count = m_marker->GetPageCount(), at = m_marker->GetPosition();
    int looked = 0;
    for (int distance = 2; distance < count; ++distance)
        for (const int i : {at + distance, at - distance}) {
            CZorRuzuPage* page = i >= 0 && i < count ? m_marker->GetPageAt(i) : nullptr;
            if (!page || !page->IsShown() || page == m_buffers.GetPage() ||
                std::find(wanted.begin(), wanted.end(), page) != wanted.end())
                continue;
            if (++looked > kPreparedPages) return nullptr;
            if (!m_buffers.IsPagePrepared(page)) return page;
        }
    return nullptr;
}

void CZorRuzuRunRuzuView::StartAutoAdvance()
{
    using namespace RuzuViewImpl;
    // The page stands still: its neighbours are drawn while it shows.
    StartDrawingAhead();
    const CNextTransitionInfo* transition = TransitionOf(m_marker ? m_marker->GetRuzuPage() : nullptr);
    if (!m_marker || !m_marker->UsesTimings() || !transition || !transition->hasAdvanceTime || !m_window)
        return;
    m_autoElapsed = 0;
    m_autoTarget = unsigned(std::max(transition->advanceTimeMs, 0));
    m_autoTimer.Start(kAutoAdvanceTimer, kAutoAdvanceStep, &CZorRuzuRunRuzuView::TimerCallback, this);
}

void CZorRuzuRunRuzuView::StopPage()
{
    StopDrawingAhead();
    m_stoppingPage = true;
    m_transitions->Stop();
    m_animations->StopPage();
    m_media->OnPageStopped();
    m_engineTimer.Stop();
    m_stoppingPage = false;
    m_autoTimer.Stop();
    m_autoElapsed = m_autoTarget = 0;
    m_autoPaused = 0;
    m_buffers.ForgetPage();
    m_state = 1;
}

void CZorRuzuRunRuzuView::NextStep(int flag)
{
    using namespace RuzuViewImpl;
    CZorRuzuPage* page = m_marker ? m_marker->GetRuzuPage() : nullptr;
    if (!page) return;
    // A step during the transition ends it at once (its end starts the
    // page's groups); the step then goes on from the state that leaves.
    if (m_state == 2) m_transitions->Stop();
    // A step while click groups wait or play ends the one running or
    // starts the next; the page moves on when none is left.
    if (m_state == 3 && m_animations->GetStartAnimation() && m_animations->GetStartAnimation()->Next())
        return;
    // A slide that leaves only by time stays unless the step insists.
    const CNextTransitionInfo* transition = TransitionOf(page);
    if (transition && flag == 0 && transition->advanceOnClick == 0) return;
    Execute(kRuzuActionNextPage, nullptr);
}

bool CZorRuzuRunRuzuView::HasEarlierClickGroup() const
{
    // Only the timeline the page's start animation steps through counts: a
    // page whose groups have not started (its transition plays) has none.
    IZorRuzuStartAnimation* start = m_animations->GetStartAnimation();
    AnimationTimeline* timeline = start ? start->GetTimeline() : nullptr;
    if (!timeline || timeline != m_animations->GetCurrentTimeline()) return false;
    // The groups before the current one, all of them once every group was
    // played. A group that starts by itself plays again anyway and is not
    // a step: only a group a click started makes the page restart (else a
    // slide that opens with an automatic group could never be left
    // backwards).
    // A click group still playing counts as well: the step back then starts
    // the page over rather than leaving it (the group's end has not been
    // seen yet, for instance while the machine is busy).
    const AnimationGroup* current = start->CurrentGroup();
    if (current && current->triggerKind == AnimationGroup::kOnClick && start->CurrentGroupPlaying())
        return true;
    const int end = current ? timeline->IndexOf(current) : timeline->GroupCount();
    for (int i = end - 1; i >= 0; --i)
        if (const AnimationGroup* group = timeline->GroupAt(i);
            group && group->triggerKind == AnimationGroup::kOnClick)
            return true;
    return false;
}

void CZorRuzuRunRuzuView::PreviousStep()
{
    CZorRuzuPage* page = m_marker ? m_marker->GetRuzuPage() : nullptr;
    if (!page) return;
    // Nothing clicked on this page yet: a step back is a page back.
    if (!HasEarlierClickGroup()) {
        Execute(kRuzuActionPreviousPage, nullptr);
        return;
    }
    // Else the page starts over without its transition: its timeline built
    // again, its pictures, its frame and its animations from the first group.
    StopPage();
    ShowRuzuPage(page, true);
    // The show's other views show the page again too.
    NotifyRuzuViews(kRuzuNotifyShowPage, nullptr, false);
}

void CZorRuzuRunRuzuView::RequestNotification(int code)
{
    // Editors that go with the view ask nothing of it any more.
    if (!m_destroying) Notify(code, nullptr);
}

void CZorRuzuRunRuzuView::ShowRuzuToolbar(bool shown)
{
    if (!m_toolbar || m_destroying) return;
    CZorSlideRuzuToolbar& strip = m_toolbar->GetToolbar();
    if ((strip.IsShown() != 0) != shown) strip.Ruzu(shown ? 1 : 0);
}

void CZorRuzuRunRuzuView::SetEditorCursor(HCURSOR cursor)
{
    if (m_window && !m_destroying) QelSetWindowCursor(m_window, cursor);
}

void CZorRuzuRunRuzuView::ApplyEditorCursor()
{
    if (m_holder) SetEditorCursor(m_holder->GetCursor());
}

void CZorRuzuRunRuzuView::SetEditorCapture(bool captured)
{
    m_captured = captured;
    // Every move of a pen stroke counts while it is drawn.
    if (m_window && !m_destroying) (void)QelSetPointerMotionCompression(m_window, captured ? FALSE : TRUE);
}

bool CZorRuzuRunRuzuView::GetPointerClientPos(POINT* point)
{
    return m_window && QelGetCursorClientPos(m_window, point);
}

void CZorRuzuRunRuzuView::SetPointerClientPos(POINT point)
{
    if (m_window) (void)QelSetCursorClientPos(m_window, point);
}

bool CZorRuzuRunRuzuView::HasEditorFocus()
{
    return m_window && GetFocus() == m_window;
}

void CZorRuzuRunRuzuView::TakeEditorFocus()
{
    if (m_window) SetFocus(m_window);
}

void CZorRuzuRunRuzuView::RedrawPage(const RECT* pageRect)
{
    if (m_destroying) return;
    RedrawPageRect(pageRect ? *pageRect : RECT{});
}

void CZorRuzuRunRuzuView::InvalidateClient(const RECT* rect)
{
    if (m_window && !m_destroying) InvalidateRect(m_window, rect, FALSE);
}

void CZorRuzuRunRuzuView::ShowPointerTip(const RECT&, const CQelStringW& text)
{
    if (m_window && !m_destroying) QelSetWindowTooltip(m_window, text.IsEmpty() ? nullptr : text.GetString());
}

void CZorRuzuRunRuzuView::StartEditorTimer(UINT id, UINT milliseconds)
{
    if (m_window && !m_destroying)
        m_editorTimer.Start(id, milliseconds, &CZorRuzuRunRuzuView::EditorTimerCallback, this);
}

void CZorRuzuRunRuzuView::StopEditorTimer(UINT id)
{
    if (m_editorTimer.GetId() == id) m_editorTimer.Stop();
}

void CZorRuzuRunRuzuView::EditorTimerCallback(void* context, UINT_PTR id)
{
    auto* view = static_cast<CZorRuzuRunRuzuView*>(context);
    if (view->m_inTick || !view->m_holder) return;
    view->m_inTick = true;
    view->m_holder->OnTimer(id);
    view->m_inTick = false;
}

void CZorRuzuRunRuzuView::MirrorPointer(int kind, POINT pagePoint, int extra)
{
    if (!m_container || !m_marker) return;
    std::vector<IZorRuzuView*> views;
    m_container->GetViewsOf(views, m_marker.get());
    for (IZorRuzuView* view : views)
        if (view && view != this)
            if (auto* holder = dynamic_cast<CZorRuzuStateEditorHolder*>(view->GetStateEditorHolder()))
                holder->OnMirroredPointer(kind, pagePoint, extra);
}

void CZorRuzuRunRuzuView::MirrorKey(int kind, int key, int repeat, int flags)
{
    if (!m_container || !m_marker) return;
    std::vector<IZorRuzuView*> views;
    m_container->GetViewsOf(views, m_marker.get());
    for (IZorRuzuView* view : views)
        if (view && view != this)
            if (auto* holder = dynamic_cast<CZorRuzuStateEditorHolder*>(view->GetStateEditorHolder()))
                holder->OnMirroredKey(kind, key, repeat, flags);
}

void CZorRuzuRunRuzuView::TimerCallback(void* context, UINT_PTR id)
{
    static_cast<CZorRuzuRunRuzuView*>(context)->OnTimer(id);
}

void CZorRuzuRunRuzuView::OnTimer(UINT_PTR id)
{
    if (m_inTick) return;
    m_inTick = true;
    bool advance = false;
    if (id == RuzuViewImpl::kAutoAdvanceTimer && !m_autoPaused && m_autoRunning && !m_marker->IsPaused()) {
        m_autoElapsed += RuzuViewImpl::kAutoAdvanceStep;
        advance = m_autoElapsed >= m_autoTarget;
        if (advance) m_autoTimer.Stop();
    }
    if (m_holder) m_holder->OnTimer(id);
    m_inTick = false;
    // The move may end the show and this view with it: the last thing here.
    if (advance) Execute(kRuzuActionNextPage, nullptr);
}

void CZorRuzuRunRuzuView::SetRuzuState(int state)
{
    m_state = state;
    // The toolbar hides while a transition plays and shows with the click groups.
    if (m_toolbar) m_toolbar->OnRuzuState(state);
}

void CZorRuzuRunRuzuView::Paint()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_window, &paint);
    if (!dc) return;
    // On a HiDPI screen the frame holds the screen's pixels: the first paint
    // there (or on another screen) draws the page again at its scale.
    try {
        if (m_buffers.SetPixelScale(QelGetDeviceContextScale(dc))) StartDrawingAhead();
    } catch (const std::bad_alloc&) {
        QelLogWarning("the show page could not be drawn at the screen's scale: out of memory");
    }
    RECT client{};
    client = QelGetClientRect(m_window);
    const RECT page = GetPageRect();
    const bool hasPage = page.right > page.left && page.bottom > page.top && m_buffers.GetPage();
    if (!hasPage) {
        QelPaintFillRect(dc, client, m_background);
    } else {
        // The bands around the page: left, above, right, below.
        QelPaintFillRect(dc, RECT{0, 0, page.left, client.bottom}, m_background);
        QelPaintFillRect(dc, RECT{page.left, 0, client.right, page.top}, m_background);
        QelPaintFillRect(dc, RECT{page.right, page.top, client.right, client.bottom}, m_background);
        QelPaintFillRect(dc, RECT{page.left, page.bottom, page.right, client.bottom}, m_background);
        const ExtRuzuLibrary* transitions = QelGetExtRuzuLibrary();
        const bool drawn = m_state == 2 && transitions && transitions->PaintTransition &&
                           transitions->PaintTransition(m_window, dc, page);
        if (!drawn) m_buffers.BlitFrame(dc, page);
        if (!drawn) m_media->Paint(dc);
        if (!drawn) PaintPagePreview(dc);
        QelNoteSlidePainted();
    }
    // The comment marks and the toolbar lie over the page (the spotlight
    // hides the toolbar); the mode draws last.
    if (hasPage && m_comments && m_comments->IsVisible()) {
        Qel::Shape::Surface marks(dc, GetPageOrigin(), m_zoom, nullptr, nullptr);
        m_comments->Draw(marks);
        m_comments->DrawTracking(marks);
    }
    if (m_toolbar && (!m_holder || m_holder->GetMode() != kRuzuModeSpotlight))
        m_toolbar->Paint(dc, paint.rcPaint);
    if (m_holder) m_holder->Draw(dc, paint.rcPaint);
    EndPaint(m_window, &paint);
}

void CZorRuzuRunRuzuView::OnCreate(HWND window)
{
    m_window = window;
    LayoutForWindow();
    if (m_toolbar) m_toolbar->Layout(m_window, GetPageRect());
}

void CZorRuzuRunRuzuView::OnSize()
{
    const float fit = FitZoom();
    if (fit != m_zoom) {
        SetZoom(fit);
        if (m_buffers.GetPage() || (m_marker && m_marker->GetRuzuPage())) {
            StopPage();
            RuzuCurrentPage();
        }
        if (m_holder) {
            m_holder->OnZoomChanged();
            m_holder->Reset();
        }
    }
    if (m_toolbar) m_toolbar->Layout(m_window, GetPageRect());
}

void CZorRuzuRunRuzuView::OnKey(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The show's keys and the media keys run their show actions instead of
    // reaching the mode. The action may end the show and with it this view:
    // nothing of the view is touched after it.
    if (const ZorRuzuAction key = RuzuKeyAction(int(wParam), RuzuViewImpl::HeldModifiers());
        key != kRuzuActionNone) {
        // On a black or white screen another key (the next slide's, say) only
        // ends that screen: the show goes on where it was. The screens' own
        // keys switch between them, and the help and the end of the show keep
        // their keys.
        const UINT breakScreen = CurrentBreakScreen();
        if (breakScreen && key != kRuzuActionBlackScreen && key != kRuzuActionWhiteScreen &&
            key != kRuzuActionHelp && key != kRuzuActionEnd) {
            if (m_site) m_site->RunKeyAction(ZorRuzuAction(breakScreen));
            return;
        }
        if (m_site) m_site->RunKeyAction(key);
        return;
    }
    if (const ZorRuzuAction media = RuzuMediaKeyAction(int(wParam)); media != kRuzuActionNone) {
        Execute(media, nullptr);
        return;
    }
    if (message == WM_KEYDOWN && m_marker && m_holder)
        m_holder->OnKeyDown(int(wParam), int(LOWORD(DWORD_PTR(lParam))), int(HIWORD(DWORD_PTR(lParam))));
}

// The toolbar takes the pointer first (a press on one of its buttons holds it
// until the release), then the comments, then the show's interaction mode.
LRESULT CZorRuzuRunRuzuView::OnLeftButtonDown(HWND window, LPARAM lParam)
{
    const POINT point = RuzuViewImpl::PointOf(lParam);
    // While a transition plays the pointer hides and the press is the
    // transition's (its release ends it).
    if (m_transitions->IsRendering()) {
        SetEditorCursor(nullptr);
        return 1;
    }
    if (m_toolbar && m_toolbar->OnPress(point)) return 1;
    if (m_comments && m_comments->OnLButtonDown(point.x, point.y)) return 1;
    if (!m_marker || !m_holder) return 0;
    m_holder->OnLButtonDown(nullptr, point);
    if (IsWindow(window)) ApplyEditorCursor();
    return 0;
}

LRESULT CZorRuzuRunRuzuView::OnLeftButtonDoubleClick(LPARAM lParam)
{
    const POINT point = RuzuViewImpl::PointOf(lParam);
    if (m_toolbar && m_toolbar->OnPress(point)) {
        SetEditorCursor(RuzuArrowCursor());
        return 1;
    }
    // A double click on a comment's mark opens it for editing.
    return m_comments && m_comments->OnLButtonDblClk() ? 1 : 0;
}

bool CZorRuzuRunRuzuView::IsCommentBalloon(HWND window)
{
    WCHAR name[1024] = {};
    return window && GetClassNameW(window, name, 1024) > 0 &&
           std::u16string_view(name) == std::u16string_view(CZorCommentWnd::kClassName);
}

LRESULT CZorRuzuRunRuzuView::OnPointerMove(HWND window, LPARAM lParam)
{
    const POINT point = RuzuViewImpl::PointOf(lParam);
    if (m_transitions->IsRendering()) {
        SetEditorCursor(nullptr);
        return 1;
    }
    if (m_toolbar && m_toolbar->OnMove(point)) return 1;
    if (m_comments && m_comments->OnMouseMove(point.x, point.y)) return 1;
    if (!m_marker || !m_holder) return 0;
    m_holder->OnMouseMove(nullptr, point);
    if (IsWindow(window)) ApplyEditorCursor();
    return 0;
}

LRESULT CZorRuzuRunRuzuView::OnLeftButtonUp(HWND window, LPARAM lParam)
{
    if (m_toolbar && m_toolbar->OnRelease()) return 0;
    if ((m_comments && m_comments->OnLButtonUp()) || m_ignoreNextRelease) {
        m_ignoreNextRelease = false;
        return 1;
    }
    // A click during a transition ends it at once and reaches no mode.
    if (m_transitions->IsRendering()) {
        m_transitions->Stop();
        if (IsWindow(window)) SetEditorCursor(RuzuArrowCursor());
        return 1;
    }
    if (!m_marker || !m_holder) return 0;
    // The release may end the show and this view with it.
    m_holder->OnLButtonUp(nullptr, RuzuViewImpl::PointOf(lParam));
    if (IsWindow(window)) ApplyEditorCursor();
    return 0;
}

LRESULT CZorRuzuRunRuzuView::OnRightButtonDown(HWND window, LPARAM lParam)
{
    // A memo's own menu first; else the show's popup menu, and the show
    // pauses while it is open (the command chosen resumes it).
    POINT screen = RuzuViewImpl::PointOf(lParam);
    RECT origin{};
    if (QelGetWindowScreenRect(window, &origin)) {
        screen.x += origin.left;
        screen.y += origin.top;
    }
    if (m_comments && m_comments->OnContextMenu(screen.x, screen.y, ZorRuzuMenuKind::Memo)) return 1;
    m_ignoreNextRelease = false;
    const bool sections = m_marker && m_marker->GetSectionCount() >= 2;
    OpenPopupMenu(sections ? ZorRuzuMenuKind::ContextSections : ZorRuzuMenuKind::Context, screen);
    if (m_site) m_site->RunAction(kRuzuActionPause, nullptr);
    return 0;
}

void CZorRuzuRunRuzuView::OnWheel(HWND window, WPARAM wParam, LPARAM lParam)
{
    if (!m_marker || !m_holder) return;
    m_holder->OnMouseWheel(nullptr, POINT{SHORT(LOWORD(DWORD_PTR(lParam))), SHORT(HIWORD(DWORD_PTR(lParam)))},
                           int(LOWORD(wParam)), int(SHORT(HIWORD(wParam))));
    if (IsWindow(window)) ApplyEditorCursor();
}

LRESULT CZorRuzuRunRuzuView::OnGesture(HWND window, QelSwipeKind kind)
{
    // A swipe to the right or downwards is a wheel turn up (back), to the
    // left or upwards one down (on).
    int delta = 0;
    switch (kind) {
    case QelSwipeKind::Right:
    case QelSwipeKind::Down:
        delta = 120;
        break;
    case QelSwipeKind::Left:
    case QelSwipeKind::Up:
        delta = -120;
        break;
    default:
        return 0;
    }
    if (m_marker && m_holder) {
        m_holder->OnMouseWheel(nullptr, POINT{0, 0}, 0, delta);
        if (IsWindow(window)) ApplyEditorCursor();
    }
    return 1;
}

void CZorRuzuRunRuzuView::OnClose(HWND window)
{
    if (m_site) m_site->OnViewClosing(this);
    // The host may have destroyed this window already.
    if (IsWindow(window)) ::DestroyWindow(window);
}

void CZorRuzuRunRuzuView::OnDestroy()
{
    // The accessible objects leave the window's listing before they go.
    if (m_window) QelSetWindowAccessibleChildren(m_window, {});
    if (m_comments) m_comments->CloseBalloons();
    StopPage();
    if (m_container) m_container->ForgetView(this);
    m_container = nullptr;
}

LRESULT CZorRuzuRunRuzuView::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        return 0;
    case WM_SIZE:
        OnSize();
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        OnKey(message, wParam, lParam);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return 0;
    case WM_LBUTTONDOWN:
        return OnLeftButtonDown(window, lParam);
    case WM_MOUSEMOVE:
        return OnPointerMove(window, lParam);
    case WM_RBUTTONDOWN:
        return OnRightButtonDown(window, lParam);
    case WM_KILLFOCUS:
        if (m_comments && m_comments->IsEditing()) m_ignoreNextRelease = true;
        return 0;
    case WM_ACTIVATE:
        // The focus left for the window that took it (the window system
        // names it once it handed the focus on): a comment balloon keeps the
        // comment windows, anything else closes them.
        if (LOWORD(wParam) == WA_INACTIVE && m_comments && !IsCommentBalloon(HWND(lParam)))
            m_comments->CloseBalloons();
        return 0;
    case WM_LBUTTONDBLCLK:
        return OnLeftButtonDoubleClick(lParam);
    case WM_LBUTTONUP:
        return OnLeftButtonUp(window, lParam);
    case WM_MOUSEWHEEL:
        OnWheel(window, wParam, lParam);
        return 0;
    case WM_QEL_SWIPE:
        return OnGesture(window, QelSwipeKind(int(wParam)));
    case WM_CLOSE:
        OnClose(window);
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case kRuzuAccessiblePressMessage:
        // A screen reader pressed a toolbar button: as a press at the
        // button's middle (the command may end the show and this view).
        if (m_toolbar) {
            CZorSlideRuzuToolbar& toolbar = m_toolbar->GetToolbar();
            const int index = int(wParam);
            if (toolbar.IsButtonEnabled(index)) {
                const RECT cell = toolbar.GetButtonRect(index);
                m_toolbar->OnToolbarCommand(POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2},
                                            toolbar.GetButtons()[size_t(index)].code);
            }
        }
        return 0;
    default:
        return 0;
    }
}

void CZorRuzuRunRuzuView::OnFinalMessage(HWND window)
{
    if (window == m_window) m_window = nullptr;
}

} // namespace Stsa
