/*
 * Makes new slides and notes slides by copying a template's placeholders, and rebuilds a slide on
 * another layout by merging the old slide's shapes into the new one. Creation goes through
 * CreatePlaceholdersFromTemplate, which copies, fills and attaches each placeholder and then
 * appends it to the page. A merge is run by SlideMerge: its passes move copies of the forms from
 * source and target into one ordered list, which then replaces the target's forms and yields the
 * map from old to new ids. The passes depend on their order, because the earlier ones remove from
 * the source what they have used.
 */
#include "document/operations/slidefromlayout.h"

#include "document/operations/pageoperations.h"
#include "document/operations/placeholdertransfer.h"
#include "document/pages/defaulttext.h"
#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/pageplaceholders.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidepage.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/shapetrees.h"
#include "shape/form/form.h"
#include "shape/form/worldtransform.h"
#include "text/model/textobject.h"

#include <vector>

using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using Qel::Shape::Forms;
using Qel::Shape::Transformation;

namespace {

// An index out of range, such as the -1 of a failed search, gives null, as does a form that is no
// placeholder.
CZorPlaceholder* PlaceholderAt(CZorBaseSlide& page, int index)
{
    Forms& forms = page.GetContent().GetForms();
    return index >= 0 && index < forms.GetCount() ? AsPlaceholder(forms.GetAt(index).Get()) : nullptr;
}

// A copy of the form standing alone: taken out of any group that held it.
Forms::FormPtr Detached(const Forms::FormPtr& form)
{
    Forms::FormPtr copy = Forms::FormPtr::Adopt(CloneForm(form));
    if (copy.Get()) copy->SetOwner(nullptr);
    return copy;
}

// A plain shape showing no text (in practice an empty placeholder showing
// its prompt).
bool IsEmptyPlaceholder(CZorPlaceholder& placeholder)
{
    return !placeholder.HasContent();
}

} // namespace

// ---- New pages ----

std::unique_ptr<CZorSlidePage> CreateSlideFromLayout(CZorSlideLayout* layout, CZorDocument* document)
{
    if (!layout) return nullptr;
    layout->EnsureLoaded();
    auto slide = std::make_unique<CZorSlidePage>(layout);
    // Without a document or its kinsoku settings every copy comes back null, so the slide is still
    // returned but has no placeholders.
    CreatePlaceholdersFromTemplate(document, *slide, *layout);
    return slide;
}

std::unique_ptr<CZorNotesSlide> CreateNotesSlideFromMaster(CZorNotesMaster* notesMaster,
                                                           CZorDocument* document)
{
    if (!notesMaster) return nullptr;
    auto notes = std::make_unique<CZorNotesSlide>(notesMaster);
    CreatePlaceholdersFromTemplate(document, *notes, *notesMaster);
    return notes;
}

void CreatePlaceholdersFromTemplate(CZorDocument* document, CZorBaseSlide& page, CZorBaseSlide& templatePage)
{
    templatePage.EnsureLoaded();
    const bool headerFooter = templatePage.HasHeaderFooter();
    for (CZorPlaceholder* source : templatePage.OwnPlaceholders()) {
        std::unique_ptr<CZorPlaceholder> copy;
        if (IsHeaderFooterClass(source->GetType())) {
            // Two tests must pass: the template page's own header and footer setting, and the one
            // for this placeholder. Failing either skips the placeholder.
            if (!headerFooter || !IsHeaderFooterPlaceholderShown(templatePage, *source)) continue;
            copy = CreatePlaceholderFromTemplate(&page, *source, document, false);
        } else {
            copy = CreatePlaceholderFromTemplate(&page, *source, document, true);
        }
        // A null copy is skipped. Otherwise ownership passes from the unique_ptr to the form
        // handle, and AddFormToSlide attaches and appends the placeholder.
        if (copy)
            AddFormToSlide(Forms::FormPtr::Adopt(std::unique_ptr<Form>(std::move(copy))), page,
                           Qel::Shape::IdPolicy::AssignTop);
    }
}

std::unique_ptr<CZorPlaceholder> CreatePlaceholderFromTemplate(CZorBaseSlide* page,
                                                               CZorPlaceholder& templatePlaceholder,
                                                               CZorDocument* document, bool inheritText)
{
    // Tested before anything is created, so a failed call leaves the page unchanged.
    if (!page || !document || !document->GetKinsokuSettings()) return nullptr;
    std::unique_ptr<CZorPlaceholder> copy = NewPlaceholderFromRecord(templatePlaceholder);
    for (unsigned lock = 0; lock < Qel::Shape::LockCount; ++lock)
        copy->SetLocked(lock, templatePlaceholder.IsLocked(lock));
    // The page is passed along because the copy is not attached to it until the next step.
    MakePlaceholderText(*copy, &templatePlaceholder, inheritText, *page);
    AttachPlaceholderToSlide(copy.get(), *page);
    return copy;
}

void MakePlaceholderText(CZorPlaceholder& placeholder, CZorPlaceholder* templatePlaceholder, bool inheritText,
                         CZorBaseSlide& page)
{
    SharePtr<Qel::Shape::Contents> contents;
    placeholder.GetContents(contents);
    // Text that is already there is kept, so a second call leaves the placeholder unchanged.
    if (dynamic_cast<CZorTextObject*>(contents.Get())) return;
    if (!CreatePageText(placeholder, page)) return;
    CreatePlaceholderText(inheritText, templatePlaceholder, placeholder);
}

// ---- Matching ----

int FindSourcePlaceholderOfType(CZorBaseSlide& page, int32_t type, bool mode2, bool needContent)
{
    const Forms& forms = page.GetContent().GetForms();
    for (int i = 0; i < forms.GetCount(); ++i) {
        CZorPlaceholder* placeholder = AsPlaceholder(forms.GetAt(i).Get());
        if (!placeholder || placeholder->GetType() != type) continue;
        // Empty placeholders are passed over only when needContent is set and mode2 is not. With
        // both set, an empty one matches as well.
        if (needContent && !mode2 && !placeholder->HasContent()) continue;
        return i;
    }
    return -1;
}

// The first compatible placeholder in form order wins, not the closest one. Unlike the search by
// exact type, this one passes over empty placeholders in every mode.
int FindFittingSourcePlaceholder(CZorBaseSlide& page, int32_t type)
{
    const Forms& forms = page.GetContent().GetForms();
    for (int i = 0; i < forms.GetCount(); ++i) {
        CZorPlaceholder* placeholder = AsPlaceholder(forms.GetAt(i).Get());
        if (!placeholder || !placeholder->HasContent()) continue;
        if (IsPlaceholderTypeCompatible(type, placeholder->GetType(), placeholder->HasText())) return i;
    }
    return -1;
}

// ---- Merging ----

namespace {

// One form of the merged slide. fromSource tells whether its id belongs to an old shape and so has
// to go into the id map, or to a form of the new layout, which has no old id to map.
struct MergeEntry
{
    Forms::FormPtr form;
    bool fromSource;
};

// The state of a single merge. The order of m_merged becomes the form order of the finished slide,
// so the order in which the passes append decides where a shape ends up.
class SlideMerge
{
public:
    SlideMerge(CZorSlidePage& target, CZorSlidePage& source, float slideWidth, int mode)
        : m_target(target), m_source(source), m_width(slideWidth), m_mode(mode)
    {}

    void Run(ShapeIdMap& idMap);

private:
    void TakeLeadingShapes();
    void FillNewPlaceholders();
    void PlaceRemainingPlaceholders();
    void TakeFollowingShapes();
    // The copy of the source placeholder p takes the template's record, type
    // and (by the mode) look, text formatting and placement.
    Forms::FormPtr Transferred(const Forms::FormPtr& p, CZorPlaceholder& templatePlaceholder);
    Forms::FormPtr Leftover(const Forms::FormPtr& p);
    void Append(const Forms::FormPtr& form, bool fromSource)
    {
        // A null form is dropped here, which lets the passes append the result of a copy without
        // testing it.
        if (form.Get()) m_merged.push_back({form, fromSource});
    }

    CZorSlidePage& m_target;
    CZorSlidePage& m_source;
    // Used by Leftover to choose the left or right edge.
    float m_width;
    int m_mode;
    // The target's forms to fill or keep, in their order. The handles keep them alive once the
    // target's list has been cleared.
    std::vector<Forms::FormPtr> m_layoutForms;
    std::vector<MergeEntry> m_merged;
    // Old ids of the empty placeholders left out of the merge, entered in the map at the end.
    std::vector<uint32_t> m_dropped;
};

void SlideMerge::Run(ShapeIdMap& idMap)
{
    m_target.EnsureLoaded();
    Forms& targetForms = m_target.GetContent().GetForms();
    for (const Forms::FormPtr& form : targetForms) {
        // Header and footer placeholders of the new slide that show their
        // prompt are left to the old slide's own, which find their layout
        // counterparts below (else the slide would show two of a kind).
        CZorPlaceholder* placeholder = AsPlaceholder(form.Get());
        if (placeholder && IsHeaderFooterClass(placeholder->GetType()) && IsEmptyPlaceholder(*placeholder))
            continue;
        m_layoutForms.push_back(form);
    }
    // The list is emptied because the merged forms are appended to it later in their final order;
    // m_layoutForms still holds the layout's forms.
    targetForms.Clear();
    m_source.EnsureLoaded();
    // Read before any pass runs, because the passes take the placeholders off the source and the
    // answer is needed again after them.
    const bool sourceHasPlaceholder = !m_source.OwnPlaceholders().empty();

    TakeLeadingShapes();
    if (sourceHasPlaceholder) {
        FillNewPlaceholders();
        PlaceRemainingPlaceholders();
    }
    TakeFollowingShapes();
    // With no old placeholders the two placeholder passes were skipped, so nothing has added the
    // layout's forms yet. They go behind all the old shapes, except in the attributes-only mode,
    // which leaves them out.
    if (!sourceHasPlaceholder && m_mode != kTransferAttributesOnly)
        for (const Forms::FormPtr& form : m_layoutForms)
            Append(Detached(form), false);

    Forms merged;
    std::vector<int32_t> fromSource;
    for (const MergeEntry& entry : m_merged) {
        // This interim list keeps the ids the forms came with, so that the old ids can be
        // collected before the target hands out new ones.
        merged.Append(Qel::Shape::IdPolicy::Keep, entry.form);
        fromSource.push_back(entry.fromSource ? 1 : 0);
    }
    std::vector<uint32_t> oldIds;
    std::vector<int32_t> kept;
    CollectFormIdPairs(oldIds, kept, fromSource, merged);
    for (const Forms::FormPtr& form : merged)
        targetForms.Append(Qel::Shape::IdPolicy::AssignTree, form);
    // Old and new ids are paired by position, so both lists have to be collected from the same
    // forms in the same order, with nothing added or removed in between.
    std::vector<uint32_t> newIds;
    CollectFormIds(newIds, targetForms);

    // The forms were appended directly rather than through AddFormToSlide, so the placeholders
    // still have to be attached to the target. This comes before UpdatePlaceholders resets what
    // they inherit.
    for (CZorPlaceholder* placeholder : m_target.OwnPlaceholders())
        AttachPlaceholderToSlide(placeholder, m_target);
    if (m_target.GetPlaceholderSync())
        UpdatePlaceholders(m_target, kPhChangeResetOwn | kPhChangeResetText | kPhChangeMenuLayout);

    // Only positions from the source are mapped. For three single shapes marked 1, 0, 1, the first
    // and third pairs enter the map and the second, a layout form, does not.
    for (size_t i = 0; i < oldIds.size() && i < newIds.size(); ++i)
        if (kept[i]) idMap.emplace(oldIds[i], newIds[i]);
    // Entered after the kept shapes. As emplace does not overwrite, an id that is already mapped
    // to a new shape keeps that mapping.
    for (uint32_t id : m_dropped)
        idMap.emplace(id, kDroppedShapeId);
}

void SlideMerge::TakeLeadingShapes()
{
    Forms& forms = m_source.GetContent().GetForms();
    // Index 0 is read each time because removing the form moves the next one into its place. The
    // loop stops at the first placeholder, so shapes in front of it in the list stay in front; on
    // a slide without placeholders it takes everything.
    while (forms.GetCount() > 0) {
        const Forms::FormPtr form = forms.GetAt(0);
        if (AsPlaceholder(form.Get())) break;
        Append(Detached(form), true);
        m_source.GetContent().RemoveFormAt(0);
    }
}

void SlideMerge::FillNewPlaceholders()
{
    const bool mode2 = m_mode == kTransferAttributesOnly;
    for (const Forms::FormPtr& form : m_layoutForms) {
        CZorPlaceholder* wanted = AsPlaceholder(form.Get());
        if (!wanted) {
            Append(Detached(form), false);
            continue;
        }
        // An exact match of the type is preferred, and only without one is a compatible type
        // accepted.
        int index = FindSourcePlaceholderOfType(m_source, wanted->GetType(), mode2, true);
        if (index < 0) index = FindFittingSourcePlaceholder(m_source, wanted->GetType());
        if (index < 0) {
            // An unmatched layout placeholder stays on the slide as it is, except in the
            // attributes-only mode.
            if (!mode2) Append(Detached(form), false);
            continue;
        }
        const Forms::FormPtr found = m_source.GetContent().GetForms().GetAt(index);
        Append(Transferred(found, *wanted), true);
        // Removing the used placeholder stops it from matching again. With two body placeholders
        // on both sides, the first pair is matched and then the second, instead of the first old
        // one filling both.
        m_source.GetContent().RemoveFormAt(index);
    }
}

void SlideMerge::PlaceRemainingPlaceholders()
{
    // A copy of the list: each remaining form is visited once while the
    // placeholders leave the slide.
    const std::vector<Forms::FormPtr> remaining = m_source.GetContent().GetForms().GetForms();
    CZorSlideLayout* layout = m_target.GetLayout();
    for (const Forms::FormPtr& form : remaining) {
        CZorPlaceholder* p = AsPlaceholder(form.Get());
        if (!p) continue;
        if (IsHeaderFooterClass(p->GetType())) {
            // The layout's placeholder only serves as a template here, so it is accepted without
            // content. Without a layout the index is -1 and the placeholder goes to the edge as a
            // leftover.
            const int index = layout ? FindSourcePlaceholderOfType(*layout, p->GetType(), false, false) : -1;
            if (CZorPlaceholder* home = layout ? PlaceholderAt(*layout, index) : nullptr) {
                Append(Transferred(form, *home), true);
            } else {
                Append(Leftover(form), true);
            }
        } else if (IsEmptyPlaceholder(*p)) {
            // Only the id is noted; no copy reaches the merged slide.
            m_dropped.push_back(p->GetId());
        } else {
            Append(Leftover(form), true);
        }
        // Dropped placeholders are removed too, so that TakeFollowingShapes does not pick them up
        // as ordinary shapes.
        m_source.GetContent().RemoveForm(form);
    }
}

// Runs after the other passes, so what it finds are the shapes that stood behind the first
// placeholder, in their old order.
void SlideMerge::TakeFollowingShapes()
{
    for (const Forms::FormPtr& form : m_source.GetContent().GetForms())
        Append(Detached(form), true);
}

Forms::FormPtr SlideMerge::Transferred(const Forms::FormPtr& p, CZorPlaceholder& templatePlaceholder)
{
    // The transfer changes the copy, not the form on the source slide.
    Forms::FormPtr copy = Detached(p);
    TransferPlaceholderContent(AsPlaceholder(copy.Get()), &templatePlaceholder, m_mode);
    return copy;
}

Forms::FormPtr SlideMerge::Leftover(const Forms::FormPtr& p)
{
    Forms::FormPtr copy = Detached(p);
    CZorPlaceholder* placeholder = AsPlaceholder(copy.Get());
    if (!placeholder) return copy;
    // Read from the old placeholder, which is still on the source slide at this point; its size
    // and vertical position carry over to the copy.
    Transformation placement = AsPlaceholder(p.Get())->GetTransform();
    placement.flags = 0;
    Qel::Shape::OptRectF& frame = placement.frame;
    // The centre of the frame decides the side. On a slide 960 wide, a frame 200 wide at x 600 has
    // its centre at 700, beyond 480, and moves to 760, flush right; at x 100 the centre is 200 and
    // it moves to 0. A centre exactly in the middle goes left.
    frame.x = frame.x + frame.width / 2 > m_width / 2 ? m_width - frame.width : 0.0f;
    {
        // The guard covers only the move; the braces end it before the index is changed.
        Qel::Shape::LockGuard unlocked(*placeholder);
        placeholder->SetTransform(placement);
    }
    // Without an index it follows the master's placeholder of its type.
    placeholder->SetIndex(kNoPlaceholderIndex);
    return copy;
}

} // namespace

void MergeSlideContent(CZorSlidePage* target, CZorSlidePage* source, float slideWidth, int mode,
                       ShapeIdMap& idMap, bool /*skipHeaderFooter*/)
{
    // Merging a slide with itself is refused because Run clears the target's forms before it reads
    // the source's.
    if (!target || !source || target == source) return;
    SlideMerge(*target, *source, slideWidth, mode).Run(idMap);
}
