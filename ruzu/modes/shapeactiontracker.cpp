/*
 * Connects the pointer with the shape actions. Each query turns the client point into a page
 * point, builds a fresh hit surface and asks the actions in list order until one answers. Next to
 * that the tracker keeps the state of a press: while it is armed, UpdatePressedHighlight moves the
 * highlight along with the pointer, and ClickAt disarms, clears the highlight and only then acts.
 * The highlighted shape is held as a plain pointer, so it is checked against the current page's
 * shapes before use.
 */
#include "ruzu/modes/shapeactiontracker.h"

#include "ruzu/modes/stateeditor.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/framebuffers.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "shape/style/shapesurface.h"

#include <algorithm>

namespace Stsa {

CZorRuzuShapeActionTracker::CZorRuzuShapeActionTracker(IZorRuzuStateEditorView* view, RuzuFrameBuffers* pages)
    : m_view(view), m_pages(pages), m_hand(RuzuHandCursor())
{
    m_actions.clear();
    // The order is the priority: where a trigger and a hyperlink lie under the same point, the
    // sequence starts and the link is not followed, because ActAt stops at the first action that
    // succeeds.
    m_actions.push_back(std::make_shared<CZorRuzuShapeAnimationLinkAction>(pages, view));
    m_actions.push_back(std::make_shared<CZorRuzuShapeHyperlinkAction>(pages, view));
}

CZorRuzuShapeActionTracker::~CZorRuzuShapeActionTracker() = default;

// The outputs are ready for use only when this returns true. The context points into the surface
// handed back, so the caller must keep that surface as long as it uses the context.
bool CZorRuzuShapeActionTracker::Prepare(POINT client, POINT* page,
                                         std::unique_ptr<Qel::Shape::Surface>* surface,
                                         RuzuActionContext* context)
{
    CZorRuzuPage* current = m_pages ? m_pages->GetPage() : nullptr;
    if (!m_view || !current || !current->GetRuzuShapes()) return false;
    *surface = MakeRuzuHitSurface(current);
    if (!*surface) return false;
    *page = RuzuClientToPage(*m_view, client);
    *context = RuzuActionContext{surface->get(), m_view->GetEditorZoom()};
    return true;
}

CZorRuzuShape* CZorRuzuShapeActionTracker::FindShapeAt(POINT client)
{
    POINT page{};
    std::unique_ptr<Qel::Shape::Surface> surface;
    RuzuActionContext context;
    if (!Prepare(client, &page, &surface, &context)) return nullptr;
    for (const auto& action : m_actions)
        if (CZorRuzuShape* shape = action->FindShapeAt(context, page)) return shape;
    return nullptr;
}

int CZorRuzuShapeActionTracker::CanActAt(POINT client)
{
    POINT page{};
    std::unique_ptr<Qel::Shape::Surface> surface;
    RuzuActionContext context;
    if (!Prepare(client, &page, &surface, &context)) return 0;
    for (const auto& action : m_actions)
        if (action->CanActAt(context, page)) return 1;
    return 0;
}

void CZorRuzuShapeActionTracker::ActAt(POINT client)
{
    POINT page{};
    std::unique_ptr<Qel::Shape::Surface> surface;
    RuzuActionContext context;
    if (!Prepare(client, &page, &surface, &context)) return;
    // The actions are kept alive while one runs: its command may change
    // the page.
    const std::vector<std::shared_ptr<IZorRuzuShapeAction>> actions = m_actions;
    // An action that returns false leaves the point to the next one; after a success nothing more
    // of the page is touched.
    for (const auto& action : actions)
        if (action->ActAt(0, context, page)) return;
}

int CZorRuzuShapeActionTracker::GetHighlightAt(POINT client)
{
    POINT page{};
    std::unique_ptr<Qel::Shape::Surface> surface;
    RuzuActionContext context;
    if (!Prepare(client, &page, &surface, &context)) return 0;
    for (const auto& action : m_actions)
        if (const int highlight = action->GetHighlightAt(context, page)) return highlight;
    return 0;
}

void CZorRuzuShapeActionTracker::RuzuTipAt(POINT client)
{
    // Prepare is not used here, since each action makes its own surface for a tooltip and needs
    // just the page point.
    CZorRuzuPage* current = m_pages ? m_pages->GetPage() : nullptr;
    if (!m_view || !current || !current->GetRuzuShapes()) return;
    const POINT page = RuzuClientToPage(*m_view, client);
    for (const auto& action : m_actions)
        if (action->RuzuTipAt(*m_view, page)) return;
    // Nothing here has a tooltip: the one shown goes.
    m_view->ShowPointerTip(RECT{}, CQelStringW());
}

void CZorRuzuShapeActionTracker::RepaintAround(const CZorRuzuShape* first, const CZorRuzuShape* second)
{
    if (!m_view || (!first && !second)) return;
    RECT box{};
    bool any = false;
    for (const CZorRuzuShape* shape : {first, second}) {
        if (!shape) continue;
        const RECT& b = shape->GetStartBounds();
        // One pixel more on each side: 10, 10, 20, 20 becomes 9, 9, 21, 21.
        const RECT grown{b.left - 1, b.top - 1, b.right + 1, b.bottom + 1};
        // The first frame is taken as it is, since joining it with the empty box would stretch the
        // area to the page's corner at 0, 0. Joining 9, 9, 21, 21 with 29, 4, 41, 16 gives 9, 4,
        // 41, 21.
        box = any ? RECT{std::min(box.left, grown.left), std::min(box.top, grown.top),
                         std::max(box.right, grown.right), std::max(box.bottom, grown.bottom)}
                  : grown;
        any = true;
    }
    m_view->RedrawPage(&box);
}

void CZorRuzuShapeActionTracker::UpdatePressedHighlight(POINT client)
{
    // The page's shapes are made anew per visit: a mark on a shape of an
    // earlier visit is forgotten, never touched (also when a new shape lies
    // at its address).
    CZorRuzuPage* current = m_pages ? m_pages->GetPage() : nullptr;
    // Pointer and serial are checked together, because a new shape can have the address of an old
    // one but not its serial.
    if (m_highlighted && (!current || !current->GetRuzuShapes() ||
                          !current->GetRuzuShapes()->HoldsShape(m_highlighted, m_highlightedSerial)))
        m_highlighted = nullptr;
    // From here on this is null or a shape of the current page, so it may be called.
    CZorRuzuShape* previous = m_highlighted;
    if (m_armed && GetHighlightAt(client)) {
        // The page's shape draws pressed, also for a link of a member.
        CZorRuzuShape* shape = current ? current->GetRuzuShapes()->TopLevelOf(FindShapeAt(client)) : nullptr;
        // While the pointer moves within the same shape nothing is repainted.
        if (shape && shape != previous) {
            if (previous) previous->SetHighlighted(0);
            shape->SetHighlighted(1);
            m_highlighted = shape;
            RepaintAround(shape, previous);
        } else if (!shape && previous) {
            previous->SetHighlighted(0);
            m_highlighted = nullptr;
            RepaintAround(previous, nullptr);
        }
        m_highlighted = shape;
        // Stored together with the pointer, as the check at the next call needs both.
        if (shape) m_highlightedSerial = current->GetRuzuShapes()->GetSerial();
        return;
    }
    // Reached when the tracker is not armed or the pointer has left the highlighting link.
    if (previous) {
        previous->SetHighlighted(0);
        m_highlighted = nullptr;
        RepaintAround(previous, nullptr);
    }
}

int CZorRuzuShapeActionTracker::ClickAt(POINT client)
{
    if (!m_armed) return 0;
    // Disarmed first, so that the update below takes its clearing path, and a further ClickAt
    // while the command runs returns 0.
    m_armed = 0;
    UpdatePressedHighlight(client);
    // Comes after the highlight is cleared, since the command may change the page that holds the
    // marked shape.
    ActAt(client);
    // Reports that the tracker was armed, even when nothing under the point acted.
    return 1;
}

} // namespace Stsa
