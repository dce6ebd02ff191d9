// What a click on a shape of the running show does: a shape that triggers
// an animation sequence starts it, a shape with a click hyperlink follows
// it. Each action finds its shape under a point of the page, tells whether
// it can act there and acts by handing a show command with a parameter set
// to the view (112 for a trigger, 113 for a hyperlink); the hyperlink
// action also tells the hyperlink's tooltip and whether the hyperlink under
// the point highlights while pressed. The actions keep nothing between
// calls: each call reads the current page of the frame buffers.
#pragma once

#include "foundation/params/qelparameterset.h"
#include "platform/base/wintypes.h"

#include <memory>

class HyperlinkInfo;
struct HyperlinkSound;
namespace Qel::Shape {
class Surface;
}

namespace Stsa {

class CZorRuzuMarker;
class CZorRuzuShape;
class CZorRuzuPage;
class IZorRuzuStateEditorView;
class RuzuFrameBuffers;

// What the hit tests of one call draw against: a surface of the current
// page and the view's zoom.
struct RuzuActionContext
{
    Qel::Shape::Surface* surface = nullptr;
    float zoom = 1.0f;
};

// Points are page pixels (the unit of the show shapes' bounds).
class IZorRuzuShapeAction
{
public:
    virtual ~IZorRuzuShapeAction() = default;
    virtual CZorRuzuShape* FindShapeAt(RuzuActionContext& context, POINT point) = 0;
    virtual bool CanActAt(RuzuActionContext& context, POINT point) = 0;
    // reserved is 0 and unused.
    virtual bool ActAt(int reserved, RuzuActionContext& context, POINT point) = 0;
    virtual int GetHighlightAt(RuzuActionContext& context, POINT point) = 0;
    // Shows the tooltip of what lies at the point; true when one shows.
    virtual bool RuzuTipAt(IZorRuzuStateEditorView& view, POINT point) = 0;
};

class CZorRuzuShapeAction : public IZorRuzuShapeAction
{
public:
    CZorRuzuShapeAction(RuzuFrameBuffers* pages, IZorRuzuStateEditorView* target)
        : m_pages(pages), m_target(target)
    {}

protected:
    CZorRuzuPage* CurrentPage() const;
    RuzuFrameBuffers* m_pages;
    IZorRuzuStateEditorView* m_target;
};

// Parameter set 12457 with the trigger shape's id in item 0x7000.
class CZorRuzuShapeAnimationLinkAction final : public CZorRuzuShapeAction
{
public:
    using CZorRuzuShapeAction::CZorRuzuShapeAction;
    CZorRuzuShape* FindShapeAt(RuzuActionContext& context, POINT point) override;
    bool CanActAt(RuzuActionContext& context, POINT point) override
    {
        return FindShapeAt(context, point) != nullptr;
    }
    bool ActAt(int reserved, RuzuActionContext& context, POINT point) override;
    int GetHighlightAt(RuzuActionContext&, POINT) override { return 0; }
    bool RuzuTipAt(IZorRuzuStateEditorView&, POINT) override { return false; }
};

// Parameter set 12460: the shape's id in item 0x7000, the hyperlink set in
// item 0x7001.
class CZorRuzuShapeHyperlinkAction final : public CZorRuzuShapeAction
{
public:
    using CZorRuzuShapeAction::CZorRuzuShapeAction;
    CZorRuzuShape* FindShapeAt(RuzuActionContext& context, POINT point) override;
    bool CanActAt(RuzuActionContext& context, POINT point) override
    {
        return FindShapeAt(context, point) != nullptr;
    }
    bool ActAt(int reserved, RuzuActionContext& context, POINT point) override;
    int GetHighlightAt(RuzuActionContext& context, POINT point) override;
    bool RuzuTipAt(IZorRuzuStateEditorView& view, POINT point) override;

private:
    // The shape whose link a click at the point follows (in a group the
    // member under the point), and into top the page's shape hit there;
    // null when the link there does nothing.
    CZorRuzuShape* FindLinkAt(RuzuActionContext& context, POINT point, CZorRuzuShape** top);
};

// The hyperlink parameter set (12417) of a hyperlink: its highlight and
// end-sound flags, its action kind and the set of its action (show jumps,
// slide jumps by the slide's index in its document among the show's
// documents, custom shows, presentations, files, programs, addresses and
// linked and kept media files, the sound a shape keeps with its own set
// and sound set). Without a hyperlink: kind 0 and both flags 0. Empty
// (nothing to send) for an action it cannot carry: plain media, a kept
// sound without its sound, or an action kind it does not know.
CQelParameterSet BuildHyperlinkParameterSet(const HyperlinkInfo* link,
                                            const CZorRuzuMarker* marker = nullptr);
// The sound set (12427) of a sound under the item of the set.
void AddHyperlinkSoundItems(const CQelParameterSet& set, DWORD item, const HyperlinkSound& sound);

// A surface the hit tests of the page's shapes measure against (the page's
// colour map and theme); null without a slide.
[[nodiscard]] std::unique_ptr<Qel::Shape::Surface> MakeRuzuHitSurface(CZorRuzuPage* page);

// The shape's id (its form's), 0 without one.
int RuzuShapeId(const CZorRuzuShape& shape);

} // namespace Stsa
