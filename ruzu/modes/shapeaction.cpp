/*
 * Turns a point on the current page into a show command for the view. Both actions follow the same
 * path: take the current page, hit-test its shapes against the caller's surface, pack what was
 * found into a parameter set and hand that set over as the last step. They differ in the search:
 * the trigger action tries the shapes named by the slide's timeline, while the hyperlink action
 * walks the page's shapes from the top down. A hyperlink is first translated into a nested set of
 * its own, and an empty result there ends the click before any text is marked as followed. The
 * tooltip path makes its own surface, so it needs only the view and a point.
 */
#include "ruzu/modes/shapeaction.h"

#include "commands/ruzuactionids.h"
#include "commands/ruzuhyperlinkset.h"
#include "document/pages/animationrecords.h"
#include "document/pages/slidepage.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"
#include "foundation/record/hyperlinksound.h"
#include "ruzu/modes/stateeditor.h"
#include "ruzu/navigation/ruzumarker.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/framebuffers.h"
#include "ruzu/render/ruzuhittest.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "shape/style/shapesurface.h"
#include "shape/style/theme.h"
#include "text/model/texthyperlink.h"

#include <vector>

namespace Stsa {

namespace RuzuShapeActionImpl {

constexpr DWORD kTriggerSet = ZorRuzuCommandSetId::Trigger;
// The outer set of the hyperlink command. A set of type kHyperlinkSet is nested in it under
// kHyperlinkItem, so the two ids are not interchangeable.
constexpr DWORD kHyperlinkCommandSet = ZorHyperlinkSetId::Command;
constexpr DWORD kHyperlinkSet = ZorHyperlinkSetId::Link;
// Both commands carry the id of the clicked shape under this key.
constexpr DWORD kShapeItem = ZorHyperlinkCommandKey::Shape;
constexpr DWORD kHyperlinkItem = ZorHyperlinkCommandKey::Link;

// The ids of the shapes that trigger a sequence of the page's slide, in
// group order (a shape with two sequences comes twice).
std::vector<int> TriggerShapeIds(CZorRuzuPage* page)
{
    std::vector<int> ids;
    CZorSlidePage* slide = page ? page->GetSlide() : nullptr;
    // The cast gives null for a missing timeline and for one of another type, so both read as a
    // slide without triggers.
    auto* timeline = slide ? dynamic_cast<AnimationTimeline*>(slide->GetTimeline()) : nullptr;
    if (!timeline) return ids;
    // Groups triggered by shape 5, by no shape, by shape 8 and again by shape 5 give 5, 8, 5.
    for (int i = 0; i < timeline->GroupCount(); ++i)
        if (const AnimationGroup* group = timeline->GroupAt(i);
            group && group->triggerKind == AnimationGroup::kShapeTrigger)
            ids.push_back(group->triggerShape);
    return ids;
}

// The shape is shown (a built text once a piece of it appeared) and the
// point is on what of it is shown.
bool HitsShownShape(RuzuActionContext& context, CZorRuzuPage& page, CZorRuzuShape& shape, POINT point)
{
    // The hit test needs somewhere to report a paragraph; the value is not read here.
    int paragraph = -1;
    // The order matters: the surface is dereferenced in the last operand, so its null check has to
    // come first.
    return context.surface && IsRuzuShapeShown(page, shape) &&
           HitTestRuzuShapeOnPage(page, *context.surface, context.zoom, shape, point, &paragraph);
}

// Compares the first seven characters without regard to case: "MAILTO:x" matches, "mailto" without
// the colon does not.
bool StartsWithMailto(const CQelStringW& target)
{
    const std::u16string text = target.GetString();
    // Keeps the indexes 0 to 6 of the loop inside the text.
    if (text.size() < 7) return false;
    const char16_t* want = u"mailto:";
    for (size_t i = 0; i < 7; ++i) {
        char16_t c = text[i];
        // Folds A to Z only, independent of the locale: 'M' is 77, and 77 - 65 + 97 is 109, 'm'.
        // Other characters are compared as they are.
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
        if (c != want[i]) return false;
    }
    return true;
}

// The index of the slide in its document among the show's documents; 0
// when the show does not hold it.
int SlideIndexInShow(const CZorRuzuMarker* marker, const CZorSlidePage* slide)
{
    if (!marker || !slide) return 0;
    // The index counts within one document and not across the show: with documents of 3 and 4
    // slides, the second slide of the second document gives 1, not 4.
    for (const auto& document : marker->GetDocuments()) {
        const auto& pages = document->GetPages();
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i]->GetSlidePage() == slide) return int(i);
    }
    return 0;
}

} // namespace RuzuShapeActionImpl

int RuzuShapeId(const CZorRuzuShape& shape)
{
    int id = 0;
    return shape.GetId(&id) ? id : 0;
}

std::unique_ptr<Qel::Shape::Surface> MakeRuzuHitSurface(CZorRuzuPage* page)
{
    CZorSlidePage* slide = page ? page->GetSlide() : nullptr;
    if (!slide) return nullptr;
    // The share pointer holds the theme while the surface is built from its raw pointer.
    const Qel::Memory::SharePtr<Qel::Shape::Theme> theme = slide->GetTheme();
    // One pixel is enough, since the hit tests only measure against this surface and it is not
    // what the view displays.
    auto surface = std::make_unique<Qel::Shape::Surface>(
        Qel::Shape::Render::SizeI{1, 1}, Qel::Shape::PointF{0.0f, 0.0f}, slide->GetColorMap(), theme.Get());
    // A surface without an implementation counts as a failure, so callers have a single null to
    // test. The move is spelled out because a conditional expression does not move a local
    // implicitly.
    return surface->GetImpl() ? std::move(surface) : nullptr;
}

CZorRuzuPage* CZorRuzuShapeAction::CurrentPage() const
{
    // A page without a shape container counts as no page. Callers rely on this and use
    // GetRuzuShapes() of the result without a check of their own.
    CZorRuzuPage* page = m_pages ? m_pages->GetPage() : nullptr;
    return page && page->GetRuzuShapes() ? page : nullptr;
}

CZorRuzuShape* CZorRuzuShapeAnimationLinkAction::FindShapeAt(RuzuActionContext& context, POINT point)
{
    using namespace RuzuShapeActionImpl;
    CZorRuzuPage* page = CurrentPage();
    if (!page) return nullptr;
    CZorRuzuShapeContainer* shapes = page->GetRuzuShapes();
    // Triggers answer in the timeline's order, not in drawing order: a
    // trigger under another shape is still found.
    for (int id : TriggerShapeIds(page)) {
        // The timeline may name an id for which the page has no show shape; the cast then gives
        // null and the search goes on with the next id.
        auto* shape = dynamic_cast<CZorRuzuShape*>(shapes->FindShape(id, 0));
        if (shape && HitsShownShape(context, *page, *shape, point)) return shape;
    }
    return nullptr;
}

bool CZorRuzuShapeAnimationLinkAction::ActAt(int, RuzuActionContext& context, POINT point)
{
    using namespace RuzuShapeActionImpl;
    CZorRuzuShape* shape = FindShapeAt(context, point);
    // False tells the caller that nothing was done here, so the tracker goes on to its next
    // action.
    if (!shape || !m_target) return false;
    CQelParameterSet set;
    set.Attach(CreateParameterSet(kTriggerSet));
    if (!set) return false;
    ParamSetInt(set, kShapeItem, RuzuShapeId(*shape), PARAM_INT32);
    // The command comes last and the shape is not used after it, because running it may change the
    // page. True is returned whatever the command did.
    m_target->ExecuteRuzuCommand(kRuzuActionShapeTrigger, set.Get());
    return true;
}

CZorRuzuShape* CZorRuzuShapeHyperlinkAction::FindLinkAt(RuzuActionContext& context, POINT point,
                                                        CZorRuzuShape** top)
{
    using namespace RuzuShapeActionImpl;
    // Cleared first, so that each early return with null also leaves a null top.
    if (top) *top = nullptr;
    CZorRuzuPage* page = CurrentPage();
    if (!page || !context.surface) return nullptr;
    const auto& shapes = page->GetRuzuShapes()->GetShapes();
    // The topmost visible shape under the point is the only candidate: a
    // shape without a link over one with a link answers nothing.
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
        CZorRuzuShape& shape = **it;
        // Hidden shapes and shapes missed by the point do not block the ones below them.
        if (!HitsShownShape(context, *page, shape, point)) continue;
        const HyperlinkInfo* link = GetRuzuHyperlinkAt(*context.surface, context.zoom, shape, point);
        if (!HasClickEffect(link)) return nullptr;
        // Set only once a link with an effect is found, so a non-null result comes with a non-null
        // top. For a group G with member M under the point, top is G and the result is M; for a
        // shape outside a group both are that shape.
        if (top) *top = &shape;
        // In a group, the member under the point answers.
        CZorRuzuShape* member = GetRuzuMemberAt(*context.surface, context.zoom, shape, point);
        return member ? member : &shape;
    }
    return nullptr;
}

CZorRuzuShape* CZorRuzuShapeHyperlinkAction::FindShapeAt(RuzuActionContext& context, POINT point)
{
    return FindLinkAt(context, point, nullptr);
}

bool CZorRuzuShapeHyperlinkAction::ActAt(int, RuzuActionContext& context, POINT point)
{
    using namespace RuzuShapeActionImpl;
    CZorRuzuShape* top = nullptr;
    CZorRuzuShape* shape = FindLinkAt(context, point, &top);
    if (!shape || !top || !m_target) return false;
    // The link is asked of the top-level shape and not of the member, as in FindLinkAt, so both
    // calls look at the same link.
    CQelParameterSet link = BuildHyperlinkParameterSet(
        GetRuzuHyperlinkAt(*context.surface, context.zoom, *top, point), m_target->GetEditorMarker());
    // Tested before the text is marked: a link whose action cannot be put into a set must not turn
    // to the followed colour.
    if (!link) return false;
    CQelParameterSet set;
    set.Attach(CreateParameterSet(kHyperlinkCommandSet));
    if (!set) return false;
    // A followed text link shows in the followed-link colour from then on.
    CZorTextHyperLink* range = GetRuzuTextLinkRangeAt(*context.surface, context.zoom, *top, point);
    // Has to be read before SetVisited, which would make it false each time. A second click on the
    // same link then skips the drawing below.
    const bool newlyVisited = range && !range->IsVisited();
    if (range) range->SetVisited(true);
    // The text shows the followed colour at once, also while the link's
    // program or message is up and when the page stays on screen (an
    // address, a file, a sound): the page picture, which holds it, is drawn
    // again.
    if (CZorRuzuPage* page = CurrentPage(); newlyVisited && page && m_pages && m_pages->GetPage() == page) {
        // The page picture is renewed before the window is asked to redraw, otherwise the window
        // would show the old colour again.
        m_pages->RenderPage(page, m_target->GetEditorBackground());
        m_target->RedrawPage(nullptr);
    }
    // The shape is the member clicked in a group (a medium of the link then
    // plays at the member).
    ParamSetInt(set, kShapeItem, RuzuShapeId(*shape), PARAM_INT32);
    if (!ParamSetSubSet(set, kHyperlinkItem, link.Get())) return false;
    // Sent after the marking and drawing, which work on the shapes of the current page: the
    // command may replace that page.
    m_target->ExecuteRuzuCommand(kRuzuActionShapeHyperlink, set.Get());
    return true;
}

int CZorRuzuShapeHyperlinkAction::GetHighlightAt(RuzuActionContext& context, POINT point)
{
    CZorRuzuShape* top = nullptr;
    CZorRuzuShape* shape = FindLinkAt(context, point, &top);
    // Only a shape whose own click link highlights shrinks while pressed.
    if (!shape || !top || !shape->HasHighlightClick()) return 0;
    // The flag of the shape's own link is not enough. Where the point lies on a link without the
    // flag, for instance one on a piece of text, the answer is 0 although the shape passed the
    // test above.
    const HyperlinkInfo* link = GetRuzuHyperlinkAt(*context.surface, context.zoom, *top, point);
    return link && link->highlightClick ? 1 : 0;
}

bool CZorRuzuShapeHyperlinkAction::RuzuTipAt(IZorRuzuStateEditorView& view, POINT point)
{
    // Without a current page the surface is null too, so this one check covers both cases.
    std::unique_ptr<Qel::Shape::Surface> surface = MakeRuzuHitSurface(CurrentPage());
    if (!surface) return false;
    RuzuActionContext context{surface.get(), view.GetEditorZoom()};
    CZorRuzuShape* top = nullptr;
    CZorRuzuShape* shape = FindLinkAt(context, point, &top);
    if (!shape || !top) return false;
    const CQelStringW text = GetHyperlinkTooltip(GetRuzuHyperlinkAt(*surface, context.zoom, *top, point));
    // An empty text counts as no tooltip, which lets the tracker ask further and finally hide the
    // one on display.
    if (text.IsEmpty()) return false;
    // A member has no bounds of its own: its frame on the slide.
    RECT bounds = top->GetStartBounds();
    // The group's bounds stay in use when the member cannot tell its frame.
    if (RECT member{}; shape != top && shape->GetWorldBounds(&member)) bounds = member;
    const Qel::Shape::PointF origin = view.GetEditorPageOrigin();
    // The bounds are in page pixels; the tip needs them moved by the page origin and scaled by the
    // zoom.
    const RECT area = PageRectToDeviceRect(bounds, origin.x, origin.y, context.zoom);
    view.ShowPointerTip(area, text);
    return true;
}

void AddHyperlinkSoundItems(const CQelParameterSet& set, DWORD item, const HyperlinkSound& sound)
{
    CQelParameterSet sub;
    if (!ParamCreateSubSet(set, item, ZorHyperlinkSetId::Sound, sub)) return;
    namespace Sound = ZorHyperlinkSoundKey;
    ParamSetString(sub, Sound::Path, sound.path.GetString());
    ParamSetString(sub, Sound::Name, sound.name.GetString());
    ParamSetInt(sub, Sound::Gallery, sound.builtIn ? 1 : 0, PARAM_UINT8);
    // The cache id is present for kind 1 only, and the Stored item tells a reader whether to
    // expect it: kind 1 gives an id and Stored 1, any other kind no id and Stored 0.
    if (sound.kind == 1) ParamSetInt(sub, Sound::CacheId, sound.cacheId, PARAM_UINT32);
    ParamSetInt(sub, Sound::Stored, sound.kind == 1 ? 1 : 0, PARAM_UINT8);
}

CQelParameterSet BuildHyperlinkParameterSet(const HyperlinkInfo* link, const CZorRuzuMarker* marker)
{
    using namespace RuzuShapeActionImpl;
    CQelParameterSet set;
    set.Attach(CreateParameterSet(kHyperlinkSet));
    if (!set) return set;
    // Written also without a link, as 0, so a reader finds both flags in each set that is returned
    // filled.
    ParamSetInt(set, ZorHyperlinkSetKey::HighlightClick, link && link->highlightClick ? 1 : 0, PARAM_UINT8);
    ParamSetInt(set, ZorHyperlinkSetKey::EndSound, link && link->endSound ? 1 : 0, PARAM_UINT8);
    CQelParameterSet sub;
    if (const HyperlinkSound* sound = link ? link->GetSound() : nullptr)
        AddHyperlinkSoundItems(set, ZorHyperlinkSetKey::SoundSet, *sound);
    const IZorHyperlinkAction* action = link ? link->GetAction() : nullptr;
    // Without an action the kind is "none" and the casts below all fail on the null pointer, so
    // the set goes out with its flags and kind and no action set.
    const int kind = action ? action->GetKind() : kHyperlinkActionNone;
    ParamSetInt(set, ZorHyperlinkSetKey::ActionKind, kind, PARAM_UINT32);
    // The class of the action picks the branch and at most one runs, which is why they can share
    // the one variable for the sub set.
    if (const auto* jump = dynamic_cast<const CZorHyperlinkRuzuJumpAction*>(action)) {
        if (ParamCreateSubSet(set, ZorHyperlinkSetKey::JumpSet, ZorHyperlinkSetId::Jump, sub))
            ParamSetInt(sub, ZorHyperlinkActionKey::Value, jump->jumpType, PARAM_UINT32);
    } else if (const auto* slide = dynamic_cast<const CZorHyperlinkSlideJumpAction*>(action)) {
        if (ParamCreateSubSet(set, ZorHyperlinkSetKey::SlideSet, ZorHyperlinkSetId::Slide, sub))
            ParamSetInt(sub, ZorHyperlinkActionKey::Value, SlideIndexInShow(marker, slide->slide),
                        PARAM_UINT32);
    } else if (const auto* custom = dynamic_cast<const CZorHyperlinkCustomRuzuAction*>(action)) {
        if (ParamCreateSubSet(set, ZorHyperlinkSetKey::CustomRuzuSet, ZorHyperlinkSetId::CustomRuzu, sub)) {
            ParamSetInt(sub, ZorHyperlinkActionKey::Value, custom->customRuzuId, PARAM_UINT32);
            ParamSetInt(sub, ZorHyperlinkActionKey::CustomRuzuReturn, custom->returnFlag ? 1 : 0,
                        PARAM_UINT8);
        }
    } else if (const auto* presentation = dynamic_cast<const CZorHyperlinkPresAction*>(action)) {
        // Shares the file set with plain file targets; the action kind written above is what
        // distinguishes them.
        if (ParamCreateSubSet(set, ZorHyperlinkSetKey::FileSet, ZorHyperlinkSetId::File, sub))
            ParamSetString(sub, ZorHyperlinkActionKey::Value, presentation->path.GetString());
    } else if (const auto* target = dynamic_cast<const CZorHyperlinkTargetAction*>(action)) {
        // One class serves several kinds, so here the kind decides: a file and a program get a set
        // each, and any other kind is sent as an address.
        if (kind == kHyperlinkActionFile) {
            if (ParamCreateSubSet(set, ZorHyperlinkSetKey::FileSet, ZorHyperlinkSetId::File, sub))
                ParamSetString(sub, ZorHyperlinkActionKey::Value, target->target.GetString());
        } else if (kind == kHyperlinkActionProgram) {
            if (ParamCreateSubSet(set, ZorHyperlinkSetKey::ProgramSet, ZorHyperlinkSetId::Program, sub))
                ParamSetString(sub, ZorHyperlinkActionKey::Value, target->target.GetString());
        } else if (ParamCreateSubSet(set, ZorHyperlinkSetKey::TargetSet, ZorHyperlinkSetId::Target, sub)) {
            // The flag marks mail targets, and the target itself goes along unshortened:
            // "mailto:x" gives 1 and "mailto:x".
            ParamSetInt(sub, ZorHyperlinkActionKey::Value, StartsWithMailto(target->target) ? 1 : 0,
                        PARAM_UINT8);
            ParamSetString(sub, ZorHyperlinkActionKey::Target, target->target.GetString());
        }
    } else if (const auto* wav = dynamic_cast<const CZorHyperlinkWavAudioFileAction*>(action)) {
        // The sound the shape keeps: its name and flag, and the sound itself.
        if (!wav->sound.Get()) return CQelParameterSet();
        if (ParamCreateSubSet(set, ZorHyperlinkSetKey::MediaSet, ZorHyperlinkSetId::Media, sub)) {
            ParamSetInt(sub, ZorHyperlinkActionKey::Value, kHyperlinkMediaWavAudio, PARAM_UINT8);
            CQelParameterSet inner;
            // The nesting is media set, inner set, sound set: the name and flag sit beside the
            // sound set and not in it.
            if (ParamCreateSubSet(sub, ZorHyperlinkActionKey::MediaInner, ZorHyperlinkSetId::WavSound,
                                  inner)) {
                ParamSetString(inner, ZorHyperlinkWavKey::Name, wav->name.GetString());
                ParamSetInt(inner, ZorHyperlinkWavKey::BuiltIn, wav->builtIn, PARAM_UINT8);
                AddHyperlinkSoundItems(inner, ZorHyperlinkWavKey::SoundSet, *wav->sound);
            }
        }
    } else if (const auto* media = dynamic_cast<const CZorHyperlinkMediaFileAction*>(action);
               media && media->GetMediaKind() >= 3 && media->GetMediaKind() <= 6) {
        // Reached for the media kinds 3 to 6 only; a media action of another kind fails the
        // condition and ends in the last branch with an empty set.
        if (ParamCreateSubSet(set, ZorHyperlinkSetKey::MediaSet, ZorHyperlinkSetId::Media, sub)) {
            ParamSetInt(sub, ZorHyperlinkActionKey::Value, media->GetMediaKind(), PARAM_UINT8);
            CQelParameterSet file;
            if (ParamCreateSubSet(sub, ZorHyperlinkActionKey::MediaInner, ZorHyperlinkSetId::MediaFile,
                                  file)) {
                namespace File = ZorHyperlinkMediaFileKey;
                ParamSetInt(file, File::Stored, media->stored ? 1 : 0, PARAM_UINT8);
                // Either the cache id or the path is written, never both, and the Stored flag
                // tells which one to read.
                if (media->stored)
                    ParamSetInt(file, File::CacheId, media->cacheId, PARAM_UINT32);
                else
                    ParamSetString(file, File::Path, media->path.GetString());
            }
        }
    } else if (action) {
        // Nothing this set can carry: no set, nothing is sent.
        return CQelParameterSet();
    }
    return set;
}

} // namespace Stsa
