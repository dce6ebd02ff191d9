// The shape actions of the default pointer: it asks the trigger action and
// then the hyperlink action what lies under the pointer, gives the hand
// over shapes that act on a click, runs the click action on release, and
// marks a shape highlighted while the button is held on its
// highlight-on-click hyperlink.
#pragma once

#include "ruzu/modes/shapeaction.h"

#include <memory>
#include <vector>

namespace Stsa {

class CZorRuzuShapeActionTracker
{
public:
    CZorRuzuShapeActionTracker(IZorRuzuStateEditorView* view, RuzuFrameBuffers* pages);
    ~CZorRuzuShapeActionTracker();
    CZorRuzuShapeActionTracker(const CZorRuzuShapeActionTracker&) = delete;
    CZorRuzuShapeActionTracker& operator=(const CZorRuzuShapeActionTracker&) = delete;

    // Points are client pixels of the view window.
    CZorRuzuShape* FindShapeAt(POINT client);
    int CanActAt(POINT client);
    void ActAt(POINT client);
    int GetHighlightAt(POINT client);
    void RuzuTipAt(POINT client);
    void UpdatePressedHighlight(POINT client);
    // 1 when the tracker was armed: it disarms, clears the highlight and
    // acts at the point; 0 otherwise.
    int ClickAt(POINT client);
    void ClearActions() { m_actions.clear(); }

    HCURSOR GetHandCursor() const { return m_hand; }
    int IsArmed() const { return m_armed; }
    void SetArmed(int armed) { m_armed = armed ? 1 : 0; }
    CZorRuzuShape* GetHighlightedShape() const { return m_highlighted; }

private:
    // The hit-test context of the current page; false without a page with
    // shapes.
    bool Prepare(POINT client, POINT* page, std::unique_ptr<Qel::Shape::Surface>* surface,
                 RuzuActionContext* context);
    void RepaintAround(const CZorRuzuShape* first, const CZorRuzuShape* second);

    IZorRuzuStateEditorView* m_view;
    RuzuFrameBuffers* m_pages;
    HCURSOR m_hand;
    int m_armed = 0;
    CZorRuzuShape* m_highlighted = nullptr;
    // The serial of the page's shapes m_highlighted was found in.
    uint64_t m_highlightedSerial = 0;
    std::vector<std::shared_ptr<IZorRuzuShapeAction>> m_actions;
};

} // namespace Stsa
