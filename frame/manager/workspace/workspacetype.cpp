/*
 * Measures and places the workspace bars for a horizontal or a vertical orientation, which is read
 * from the registry on first use and then kept for the run. MeasureBar and PlaceBar ask
 * GetOrientation and pass the bar's face to the layout object of that orientation, made when first
 * needed. The vertical layout further divides its work by the face's state. ChangeOrientation
 * switches a running frame by saving, destroying, loading and laying out the bars through the
 * owner.
 */
#include "frame/manager/workspace/workspacetype.h"

#include "frame/toolbox/slidingtoolbox.h"
#include "platform/registry/registry.h"
#include "platform/ui/skin.h"

#include <algorithm>

namespace {

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The horizontal placing: the window gets the rectangle with the margins
// taken off its client area; storeSize keeps the rectangle's size as the
// bar's; insetLeft/insetRight say which side margins apply.
void PlaceAcross(IQelWorkspaceBarFace& face, const RECT& rect, bool storeSize, bool insetLeft,
                 bool insetRight)
{
    IQelWorkspaceBarWindow* window = face.GetBarWindow();
    if (!window) return;
    // An unchanged rectangle is skipped only while the window's layout is current; a stale layout
    // is placed again even in the same spot.
    if (SameRect(rect, window->GetRect()) && window->IsLayoutCurrent()) return;
    const RECT insets = face.GetInsets();
    // With side insets of 4, a rectangle from 0 to 200 gives a client area from 4 to 196, or from
    // 0 to 196 without insetLeft. Top and bottom insets always apply.
    RECT client = rect;
    if (insetLeft) client.left += insets.left;
    client.top += insets.top;
    if (insetRight) client.right -= insets.right;
    client.bottom -= insets.bottom;
    window->SetClientRect(client);
    window->MoveTo(rect);
    face.SetPlacement(window->GetPlacement(rect));
    // An inverted rectangle stores 0 rather than a negative size.
    if (storeSize)
        face.SetSize(
            SIZE{std::max<LONG>(0, rect.right - rect.left), std::max<LONG>(0, rect.bottom - rect.top)});
    window->Refresh(true);
}

SIZE MeasureAcross(IQelWorkspaceBarFace& face)
{
    if (!face.IsBarShown()) return SIZE{0, 0};
    const SIZE stored = face.GetStoredSize();
    IQelWorkspaceBarWindow* window = face.GetBarWindow();
    // The window's preferred size is asked for only when its layout is stale and a stored
    // dimension is 0: {0, 120} is measured anew, while {300, 120} is returned as stored.
    if (!window || window->IsLayoutCurrent() || (stored.cx && stored.cy)) return stored;
    return window->GetPreferredSize();
}

} // namespace

SIZE CQelHorizonLayout::Measure(IQelWorkspaceBarFace& face)
{
    return MeasureAcross(face);
}

void CQelHorizonLayout::Place(IQelWorkspaceBarFace& face, const RECT& rect)
{
    PlaceAcross(face, rect, true, true, true);
}

void CQelHorizonLayout::PlaceInsetForSlider(IQelWorkspaceBarFace& face, const RECT& rect)
{
    face.SetRect(rect);
}

QelWorkspaceSlideMetrics QelSkinWorkspaceSlideMetrics()
{
    return QelWorkspaceSlideMetrics{QelSkinPartMetric(65571, 1), QelSkinPartMetric(65572, 1),
                                    QelSkinPartMetric(65574, 1)};
}

SIZE CQelVerticalLayout::SlideSize(IQelWorkspaceBarFace& face) const
{
    if (!face.IsBarShown()) return SIZE{0, 0};
    const QelWorkspaceSlideMetrics metrics = Metrics();
    // A margin of 4, a width of 20 and a height of 100 give 32 by 108.
    return SIZE{metrics.margin + metrics.width + 8, metrics.height + 8};
}

SIZE CQelVerticalLayout::Measure(IQelWorkspaceBarFace& face)
{
    switch (face.GetState()) {
    case 0: {
        if (!face.IsBarShown()) return SIZE{0, 0};
        SIZE size = face.GetStoredSize();
        // The width comes from the metrics plus 2; only the height is the bar's stored one.
        size.cx = Metrics().width + 2;
        return size;
    }
    case 1:
        return SlideSize(face);
    case 2:
        return face.IsFloatingState() ? SlideSize(face) : MeasureAcross(face);
    default:
        return SIZE{0, 0};
    }
}

void CQelVerticalLayout::Place(IQelWorkspaceBarFace& face, const RECT& rect)
{
    IQelWorkspaceBarWindow* window = face.GetBarWindow();
    if (!window) return;
    switch (face.GetState()) {
    case 0:
        // In this state the client area is the whole rectangle, without insets, and the slider
        // gets the same rectangle.
        window->MoveTo(rect);
        window->SetClientRect(rect);
        face.SetPlacement(window->GetPlacement(rect));
        face.PlaceSlider(rect);
        break;
    case 1: {
        // Only the edge away from the frame's side keeps a margin.
        const bool atLeftEdge = window->GetPlacement(rect) != 0;
        // The size is not stored here: state 0 takes its height from the stored size and state 2
        // may return it whole, so the slide size must not overwrite it.
        PlaceAcross(face, rect, false, !atLeftEdge, atLeftEdge);
        break;
    }
    case 2:
        // An open sliding pane is closed before the bar is placed with both side margins and its
        // size stored.
        if (face.IsSlidingPaneOpen()) {
            window->Refresh(false);
            face.CloseSlidingPane();
        }
        PlaceAcross(face, rect, true, true, true);
        break;
    default:
        break;
    }
}

void CQelVerticalLayout::PlaceInsetForSlider(IQelWorkspaceBarFace& face, const RECT& rect)
{
    // Only the face's rectangle changes; the window is not moved. With a margin of 6, side 0 moves
    // a left edge of 0 to 6, side 2 moves a right edge of 200 to 194, and other sides keep the
    // rectangle.
    RECT inset = rect;
    const int side = face.GetDockSide();
    const int margin = Metrics().margin;
    if (side == 0) inset.left += margin;
    if (side == 2) inset.right -= margin;
    face.SetRect(inset);
}

int CQelWorkspaceType::GetOrientationCaptionId(int index)
{
    // The table needs one entry per orientation, because the bounds test uses the orientation
    // count and not the table's size.
    static const int kCaptions[] = {22221, 22220};
    if (index < 0 || index >= kQelWorkspaceOrientationCount) return -1;
    return kCaptions[index];
}

int CQelWorkspaceType::GetOrientation()
{
    if (m_loaded) return m_orientation;
    // Marked before the read, so a missing key or value is not looked up again in this run.
    m_loaded = true;
    m_orientation = QEL_WORKSPACE_HORIZONTAL;
    const std::u16string key = m_owner ? m_owner->GetWorkspaceRegistryName() : std::u16string();
    DWORD value = 0;
    if (!key.empty()) {
        // The comparison is unsigned, so a stored 0xFFFFFFFF is rejected and cannot turn into -1.
        CQelRegistry registry(key.c_str(), HKEY_CURRENT_USER);
        // A value this program never writes reads as the horizontal default.
        if (registry.GetDwordValue(nullptr, kValueName, &value) &&
            value < DWORD(kQelWorkspaceOrientationCount))
            m_orientation = int(value);
    }
    GetLayout(m_orientation);
    return m_orientation;
}

// False means either an orientation out of range, which changes nothing, or a failed write, after
// which the new orientation is in force. Without a registry name there is nothing to store and the
// answer is true.
bool CQelWorkspaceType::SetOrientation(int orientation)
{
    if (orientation < 0 || orientation >= kQelWorkspaceOrientationCount) return false;
    // Keeps a later GetOrientation from replacing this choice with the stored value.
    m_loaded = true;
    m_orientation = orientation;
    GetLayout(orientation);
    const std::u16string key = m_owner ? m_owner->GetWorkspaceRegistryName() : std::u16string();
    if (key.empty()) return true;
    CQelRegistry registry(key.c_str(), HKEY_CURRENT_USER);
    // The orientation holds for this run even when it cannot be stored; the
    // next start then finds the previous value.
    return registry.WriteDwordValue(nullptr, kValueName, DWORD(orientation)) != FALSE;
}

// The order matters: the layout is saved and the bars destroyed while the old orientation still
// holds, and the load comes after the switch so that it finds the new one. Only the result of the
// final relayout is returned. Asking for the present orientation runs the same cycle.
bool CQelWorkspaceType::ChangeOrientation(int orientation)
{
    if (orientation < 0 || orientation >= kQelWorkspaceOrientationCount) return false;
    if (!m_owner) return SetOrientation(orientation);
    // The present arrangement is kept under the present orientation's name.
    GetOrientation();
    static_cast<void>(m_owner->SaveWorkspaceDockLayout());
    m_owner->DestroyWorkspaceBars();
    // A failed settings write still switches this run's orientation.
    static_cast<void>(SetOrientation(orientation));
    // A missing or damaged layout of the new orientation falls back to the
    // set's default layout inside the load.
    static_cast<void>(m_owner->LoadWorkspaceDockLayout());
    return m_owner->RelayoutWorkspace();
}

std::u16string CQelWorkspaceType::GetOrientationName(int orientation)
{
    if (orientation == QEL_WORKSPACE_HORIZONTAL) return u"HORIZON";
    if (orientation == QEL_WORKSPACE_VERTICAL) return u"VERTICAL";
    return u"Default";
}

std::u16string CQelWorkspaceType::GetOrientationName() const
{
    // Reads the member without loading it, so the stored orientation shows only after
    // GetOrientation or SetOrientation has run.
    return GetOrientationName(m_orientation);
}

bool CQelWorkspaceType::AcceptsDockSide(int dockSide) const
{
    // The vertical orientation takes sides 0 and 2 only, the two for which the vertical layout
    // insets a slider. This too reads the member without loading it.
    if (m_orientation != QEL_WORKSPACE_VERTICAL) return true;
    return dockSide == 0 || dockSide == 2;
}

IQelWorkspaceLayout* CQelWorkspaceType::GetLayout(int orientation)
{
    if (orientation < 0 || orientation >= kQelWorkspaceOrientationCount) return nullptr;
    // Each layout is made once and stays owned here, so callers must not delete the pointer, and
    // it remains valid after a change of orientation.
    auto& layout = m_layouts[orientation];
    if (!layout) {
        if (orientation == QEL_WORKSPACE_VERTICAL)
            layout = std::make_unique<CQelVerticalLayout>();
        else
            layout = std::make_unique<CQelHorizonLayout>();
    }
    return layout.get();
}

SIZE CQelWorkspaceType::MeasureBar(IQelWorkspaceBarFace& face)
{
    // GetOrientation answers a range-checked value, so GetLayout cannot return null here.
    return GetLayout(GetOrientation())->Measure(face);
}

void CQelWorkspaceType::PlaceBar(IQelWorkspaceBarFace& face, const RECT& rect)
{
    GetLayout(GetOrientation())->Place(face, rect);
}

void CQelWorkspaceType::PlaceBarInsetForSlider(IQelWorkspaceBarFace& face, const RECT& rect)
{
    GetLayout(GetOrientation())->PlaceInsetForSlider(face, rect);
}

CQelToolboxHolder::CQelToolboxHolder(CQelToolBox* toolbox, std::unique_ptr<CQelSlidingToolboxWindow> sliding)
    : m_toolbox(toolbox), m_sliding(std::move(sliding))
{}

CQelToolboxHolder::~CQelToolboxHolder() = default;

std::unique_ptr<CQelToolboxHolder> CQelWorkspaceType::CreateToolboxHost(IQelFrameBarManager* manager,
                                                                        CQelToolBox* toolbox) const
{
    if (!toolbox) return nullptr;
    std::unique_ptr<CQelSlidingToolboxWindow> sliding;
    // In the horizontal orientation the holder gets a null sliding window.
    if (IsVertical()) sliding = std::make_unique<CQelSlidingToolboxWindow>(manager, toolbox);
    return std::make_unique<CQelToolboxHolder>(toolbox, std::move(sliding));
}

// Gives the caller a new layout of its own on each call, apart from those kept in m_layouts.
std::unique_ptr<IQelWorkspaceLayout> CQelWorkspaceType::CreateToolboxLayout() const
{
    if (IsVertical()) return std::make_unique<CQelVerticalLayout>();
    return std::make_unique<CQelHorizonLayout>();
}
