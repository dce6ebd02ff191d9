/*
 * Runs the small paste options button: it draws the button, follows the mouse over it and can
 * repeat the paste in another mode. SetTarget gives it the clipboard payload, OnPasted notes the
 * newest undo step, and a click runs a command. RepasteAs takes the noted step back if it is still
 * the newest, then pastes again. Draw sets the rectangles that HitTest and the mouse methods use,
 * so nothing can be hit before the first Draw. Two flags, one for a running click and one for a
 * repeated paste, hold off resets that would drop the target halfway.
 */
#include "app/window/smarttag.h"

#include "app/settings/viewerservices.h"
#include "app/window/viewerframe.h"
#include "commands/action.h"
#include "editing/clipboard/clipboarddata.h"
#include "editing/clipboard/textdata.h"
#include "editing/undo/undomanager.h"
#include "foundation/file/filenames.h"
#include "foundation/file/imagenames.h"
#include "foundation/string/qelstring.h"
#include "platform/base/log.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/window.h"
#include "platform/win/moduledef.h"
#include "platform/win/resource.h"
#include "shape/form/form.h"
#include "shape/form/shapeengine.h"
#include "shape/render/surface.h"
#include "shape/style/renderconverters.h"

#include <limits>
#include <utility>

namespace ZorSmartTagImpl {

constexpr UINT kTooltipTarget = 10005;
constexpr UINT kTooltipSource = 10006;
constexpr UINT kTooltipTextOnly = 10008;

// Sizes that stand in for pictures that are not installed, so that the
// button still lays out and answers the mouse.
constexpr Qel::Shape::Render::SizeI kFallbackButton{20, 16};
// Layout starts the buttons at x 6 and y 9. Two fallback buttons, each 20 wide, end at 46, within
// this width of 52; three end at 66, within 76. Their height of 16 ends at 25, within 30.
constexpr Qel::Shape::Render::SizeI kFallbackBackground2{52, 30};
constexpr Qel::Shape::Render::SizeI kFallbackBackground3{76, 30};

HMODULE Resources()
{
    const QEL_MODULE_DEF* module = QelGetModuleDef(0);
    return module && module->resourceInstance ? module->resourceInstance : QelGetProgramInstance();
}

// The arrow over the button (nothing without a window).
void SetArrowCursor(HWND window)
{
    if (window && !QelSetWindowCursor(window, QelStandardCursor(QEL_IDC_ARROW)))
        QelLogWarning("the pointer over the paste options button could not be set");
}

} // namespace ZorSmartTagImpl

// The right and bottom edges are outside, so neighbouring buttons never both answer: one at x 6,
// 20 wide, takes 6 to 25, and the next starts at 26.
bool ZorSmartTagRect::Contains(int px, int py) const
{
    // In 64 bits, so that left + width cannot overflow.
    return valid && px >= x && int64_t(px) < int64_t(x) + width && py >= y &&
           int64_t(py) < int64_t(y) + height;
}

CZorSmartTagManager::CZorSmartTagManager() = default;

CZorSmartTagManager::~CZorSmartTagManager()
{
    if (m_owns) delete m_target;
}

std::array<CQelStringW, 11> CZorSmartTagManager::ImageNames(const CQelStringW& language)
{
    // The eleven pane pictures from the source's hover picture to the
    // three-button background, in the order of the list of pane images.
    std::array<CQelStringW, 11> names;
    // Adds i to the first enum value, so the pane images must stay consecutive; the position in
    // this array is also the index into m_images.
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = GetPaneImageName(PaneImage(int(PaneImage::SourceHover) + int(i)), language);
    return names;
}

int CZorSmartTagManager::GetPasteMode() const
{
    return m_target ? m_target->pasteMode : -1;
}

void CZorSmartTagManager::SetTarget(CZorClipboardData* data, int owns, int enabled)
{
    if (m_busy) return;
    // Setting the same payload again keeps its recorded paste step and only renews the flags;
    // another payload drops the old one and forgets the step.
    if (m_target != data) {
        DropTarget();
        m_pasteStep = PasteStep{};
    }
    m_target = data;
    m_owns = owns;
    m_enabled = enabled;
    // Formatted text also offers a paste as text only (for plain text it
    // would paste the same).
    auto* text =
        data && data->GetKind() == kZorClipText ? dynamic_cast<CZorClipboardTextData*>(data) : nullptr;
    m_threeButtons = text && text->ClassifyTextForPasteOptions() == 2 ? 1 : 0;
}

void CZorSmartTagManager::DropTarget()
{
    // Forgotten before it goes: a payload's destruction resets the button.
    CZorClipboardData* target = std::exchange(m_target, nullptr);
    if (std::exchange(m_owns, 0)) delete target;
}

void CZorSmartTagManager::Reset()
{
    // Either flag means that the target is in use further up the call chain, where dropping it
    // could delete a payload in the middle of its own Paste.
    if (m_busy || m_repasting) return;
    DropTarget();
    m_pasteStep = PasteStep{};
    m_index = -1;
    m_pastedShape = Qel::Memory::SharePtr<Qel::Shape::Form>();
    m_owns = m_threeButtons = m_enabled = 0;
    // The old area has to be invalidated before m_area is cleared below, and the window may be
    // gone by now.
    if (m_area.valid && m_window && IsWindow(m_window)) {
        const RECT area{m_area.x, m_area.y, m_area.x + m_area.width, m_area.y + m_area.height};
        InvalidateRect(m_window, &area, TRUE);
    }
    m_area = m_source = m_targetButton = m_textOnly = ZorSmartTagRect{};
    m_window = nullptr;
}

CZorSmartTagManager::PasteStep CZorSmartTagManager::NewestStep(IZorMarker* marker)
{
    PasteStep step;
    auto* undo = marker ? dynamic_cast<CZorUndoManager*>(marker->GetUndoManager()) : nullptr;
    if (!undo) return step;
    // Position 0 means that there is no step, which leaves item null; RepasteAs then undoes
    // nothing.
    int position = undo->LastGroupStart();
    step.marker = marker;
    step.item = position ? undo->GetUndoItem(&position) : nullptr;
    step.steps = undo->CountUndoGroups();
    return step;
}

void CZorSmartTagManager::OnPasted(IZorMarker* marker)
{
    m_pasteStep = m_target ? NewestStep(marker) : PasteStep{};
}

int CZorSmartTagManager::RepasteAs(IZorMarker* marker, int mode)
{
    if (!m_target) return 0;
    // The paste being replaced goes first, but only while nothing else was
    // done since: an older step is never taken back.
    const PasteStep newest = NewestStep(marker);
    auto* undo = marker ? dynamic_cast<CZorUndoManager*>(marker->GetUndoManager()) : nullptr;
    // Marker, item and count must all match what was noted after the paste. If the count was 5
    // then and an edit has since made it 6, the old paste stays and the new one is added to it. A
    // failed undo stops here, before the mode changes.
    if (undo && newest.item && m_pasteStep.marker == marker && newest.item == m_pasteStep.item &&
        newest.steps == m_pasteStep.steps && !undo->Undo(marker, 1))
        return 0;
    m_target->pasteMode = mode;
    // The paste records undo steps, and a new step lets go of the target:
    // not of the one pasting itself again.
    m_repasting = 1;
    const int pasted = m_target->Paste(marker);
    m_repasting = 0;
    // The new paste becomes the step that the next change of mode may take back.
    m_pasteStep = pasted ? NewestStep(marker) : PasteStep{};
    return pasted;
}

int CZorSmartTagManager::IsSlidePaste() const
{
    if (!m_enabled || !m_target) return 0;
    const int kind = m_target->GetKind();
    // A range test, so the kinds from kZorClipSlidePages to kZorClipSlideLayouts must stay
    // together in the enum.
    return kind >= kZorClipSlidePages && kind <= kZorClipSlideLayouts ? 1 : 0;
}

int CZorSmartTagManager::IsShapePaste() const
{
    if (!m_enabled || !m_target) return 0;
    const int kind = m_target->GetKind();
    return kind >= kZorClipSlideShapes && kind <= kZorClipTableShapes ? 1 : 0;
}

int CZorSmartTagManager::GetIndex() const
{
    return IsSlidePaste() ? m_index : -1;
}

void CZorSmartTagManager::SetIndex(int index)
{
    m_index = IsSlidePaste() ? index : -1;
}

void CZorSmartTagManager::SetPastedShape(const Qel::Memory::SharePtr<Qel::Shape::Form>& shape)
{
    m_pastedShape = IsShapePaste() ? shape : Qel::Memory::SharePtr<Qel::Shape::Form>();
}

void CZorSmartTagManager::GetButtonArea(ZorSmartTagAreaF& out) const
{
    out = ZorSmartTagAreaF{1, 0, 0, 0, 0};
    if (!m_area.valid) return;
    // Turns pixels at 96 per inch into shape units: at 1440 units per inch a pixel would be 15
    // units, and x 100 would become 1500.
    const float units = Qel::Shape::ShapeEngine::Instance()->unitsPerInch / 96.0f;
    out.x = float(m_area.x) * units;
    out.y = float(m_area.y) * units;
    out.width = float(m_area.width) * units;
    out.height = float(m_area.height) * units;
}

void CZorSmartTagManager::LoadImages()
{
    if (m_imagesLoaded) return;
    // Set before the loading, so pictures that fail to load are not tried again on every draw,
    // only after ReleaseImages.
    m_imagesLoaded = true;
    CQelStringW language;
    GetLanguageSuffix(language);
    const std::array<CQelStringW, 11> names = ImageNames(language);
    for (size_t i = 0; i < names.size(); ++i) {
        CQelStringW path;
        GetLocalizedIconPath(names[i], path);
        m_images[i] = Qel::Shape::Render::LoadImageFile(path);
    }
}

void CZorSmartTagManager::ReleaseImages()
{
    for (auto& image : m_images)
        image = Qel::Memory::SharePtr<Qel::Shape::Render::Image>();
    m_imagesLoaded = false;
}

Qel::Shape::Render::SizeI CZorSmartTagManager::PictureSize(int picture) const
{
    using namespace ZorSmartTagImpl;
    const auto& image = m_images[size_t(picture)];
    if (image.Get() && image->GetImpl())
        return {LONG(image->GetImpl()->GetWidth()), LONG(image->GetImpl()->GetHeight())};
    if (picture == kBackground2) return kFallbackBackground2;
    if (picture == kBackground3) return kFallbackBackground3;
    return kFallbackButton;
}

void CZorSmartTagManager::GetButtonSize(int& width, int& height)
{
    LoadImages();
    const Qel::Shape::Render::SizeI size = PictureSize(m_threeButtons ? kBackground3 : kBackground2);
    width = int(size.width);
    height = int(size.height);
}

// At (100, 50) with the fallback sizes the background spans x 100 to 152, the source button starts
// at (106, 59) and the target button at x 126. A text-only button would start at x 146, on a
// background 76 wide. Without that button its rectangle is left invalid, so it cannot be hit.
void CZorSmartTagManager::Layout(int x, int y)
{
    const auto rect = [](int left, int top, const Qel::Shape::Render::SizeI& size) {
        return ZorSmartTagRect{1, left, top, int(size.width), int(size.height)};
    };
    m_area = rect(x, y, PictureSize(m_threeButtons ? kBackground3 : kBackground2));
    m_source = rect(x + 6, y + 9, PictureSize(kSourceImage));
    m_targetButton = rect(m_source.x + m_source.width, y + 9, PictureSize(kTargetImage));
    m_textOnly = m_threeButtons
                     ? rect(m_targetButton.x + m_targetButton.width, y + 9, PictureSize(kTextOnlyImage))
                     : ZorSmartTagRect{};
}

void CZorSmartTagManager::DrawPicture(Qel::Shape::Render::Surface& surface, int picture,
                                      const ZorSmartTagRect& at)
{
    const auto& image = m_images[size_t(picture)];
    // A missing picture draws nothing, though its rectangle still answers the mouse.
    if (!image.Get() || !image->GetImpl() || !surface.GetImpl()) return;
    surface.GetImpl()->DrawImage(Qel::Shape::Point{at.x, at.y}, image->GetImpl(), 1.0f);
}

void CZorSmartTagManager::Draw(Qel::Shape::Render::Surface& surface, int x, int y, HWND window)
{
    if (!m_target) return;
    LoadImages();
    m_window = window;
    Layout(x, y);
    const std::unique_ptr<Qel::Shape::Render::SurfaceRestorerImplBase> state = surface.SaveState();
    // Layout's positions are window pixels; with no scale or offset the pictures land where
    // HitTest looks for them.
    surface.SetScale(1.0f);
    surface.SetOffset(0.0f, 0.0f);
    DrawPicture(surface, m_threeButtons ? kBackground3 : kBackground2, m_area);
    // The button of the current mode gets its selected picture and the others the plain one. Mode
    // 2 without a text-only button leaves just the background.
    switch (GetPasteMode()) {
    case 0:
        DrawPicture(surface, kSourceSelected, m_source);
        DrawPicture(surface, kTargetImage, m_targetButton);
        if (m_threeButtons) DrawPicture(surface, kTextOnlyImage, m_textOnly);
        break;
    case 1:
        DrawPicture(surface, kSourceImage, m_source);
        DrawPicture(surface, kTargetSelected, m_targetButton);
        if (m_threeButtons) DrawPicture(surface, kTextOnlyImage, m_textOnly);
        break;
    case 2:
        if (m_threeButtons) {
            DrawPicture(surface, kSourceImage, m_source);
            DrawPicture(surface, kTargetImage, m_targetButton);
            DrawPicture(surface, kTextOnlySelected, m_textOnly);
        }
        break;
    default:
        break;
    }
    // The hover picture goes last, over the one just drawn for the same button.
    if (m_hover == kHitTarget) DrawPicture(surface, kTargetHover, m_targetButton);
    if (m_hover == kHitSource) DrawPicture(surface, kSourceHover, m_source);
    if (m_hover == kHitTextOnly && m_threeButtons) DrawPicture(surface, kTextOnlyHover, m_textOnly);
}

int CZorSmartTagManager::HitTest(int x, int y) const
{
    if (!m_target || !m_area.valid || !m_source.valid || !m_targetButton.valid) return kHitNone;
    // The buttons lie inside the area, so they are tested first; kHitArea is left for the border
    // around them.
    if (m_source.Contains(x, y)) return kHitSource;
    if (m_targetButton.Contains(x, y)) return kHitTarget;
    if (m_threeButtons && m_textOnly.Contains(x, y)) return kHitTextOnly;
    if (m_area.Contains(x, y)) return kHitArea;
    return kHitNone;
}

void CZorSmartTagManager::RunCommand(UINT command)
{
    if (m_runner) {
        m_runner(command);
        return;
    }
    IZorViewerEngine* engine = GetViewerEngine();
    CZorViewerFrame* frame = GetMainFrame();
    if (!engine) return;
    // Without a main frame the command still runs, with a null marker.
    const QelCommandRecord record{command, frame ? frame->GetActiveMarker() : nullptr};
    engine->GetActionManager()->ExecuteCommand(&record);
}

// With perform 0 this only tells whether the point is on the button. Otherwise a click anywhere on
// it is taken, even on the border or on the mode already in use, where no command runs.
int CZorSmartTagManager::OnClick(int x, int y, int perform)
{
    if (!m_target) return 0;
    const int hit = HitTest(x, y);
    if (hit == kHitNone) return 0;
    if (!perform) return 1;
    // Held until the command is done, so that SetTarget and Reset calls made during it leave the
    // target alone.
    m_busy = 1;
    const int mode = GetPasteMode();
    if (hit == kHitTarget && mode != 1) RunCommand(kCommandTarget);
    if (hit == kHitSource && mode != 0) RunCommand(kCommandSource);
    if (hit == kHitTextOnly && mode != 2) RunCommand(kCommandTextOnly);
    ZorSmartTagImpl::SetArrowCursor(m_window);
    m_busy = 0;
    return 1;
}

int CZorSmartTagManager::OnSetCursor(int x, int y)
{
    if (HitTest(x, y) == kHitNone) return 0;
    ZorSmartTagImpl::SetArrowCursor(m_window);
    return 1;
}

void CZorSmartTagWindowTooltip::Track(HWND window, int x, int y, const RECT& rect, const WCHAR* text)
{
    if (!window) return;
    const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
    if (!QelSetWindowItemTooltip(window, inside ? text : nullptr, &rect))
        QelLogWarning("the paste options button's tooltip could not be set");
}

int CZorSmartTagManager::OnMouseMove(HWND window, int x, int y)
{
    using namespace ZorSmartTagImpl;
    if (!m_target || !m_tooltip) return 0;
    const int hit = HitTest(x, y);
    const ZorSmartTagRect* button = hit == kHitTarget     ? &m_targetButton
                                    : hit == kHitSource   ? &m_source
                                    : hit == kHitTextOnly ? &m_textOnly
                                                          : nullptr;
    if (button) {
        SetArrowCursor(window);
        const UINT id = hit == kHitTarget   ? kTooltipTarget
                        : hit == kHitSource ? kTooltipSource
                                            : kTooltipTextOnly;
        CQelStringW text;
        text.LoadShortString(Resources(), id);
        const RECT rect{button->x, button->y, button->x + button->width, button->y + button->height};
        m_tooltip->Track(window, x, y, rect, text.GetString());
    }
    // Repaints only when the hit changes; the new value is stored below, and Draw reads it at the
    // next paint.
    if (hit != m_hover && window) InvalidateRect(window, nullptr, FALSE);
    m_hover = hit;
    return hit;
}
