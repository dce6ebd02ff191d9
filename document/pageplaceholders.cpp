/*
 * Ties placeholders to their page and carries changes from a placeholder to those that depend on
 * it. A change resets the inherited values of each dependent and is then handed to the slide's
 * PropagatePlaceholderChange with that dependent, which takes it further. The flags select the
 * route: to the given placeholder alone, to a rebinding of text styles, or to the dependents. The
 * rest finds placeholders by index, with the parent page as a second place to look, and supplies
 * the prompt string for a page type and placeholder type.
 */
#include "document/pageplaceholders.h"

#include "document/baseslide.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "document/strings.h"
#include "foundation/string/qelstring.h"
#include "platform/win/resource.h"

void AttachPlaceholderToSlide(CZorPlaceholder* placeholder, CZorBaseSlide& slide)
{
    if (!placeholder) return;
    const ParentLinkRef link = slide.GetParentLink();
    // The change is reported only when the parent link really differs, so attaching again to the
    // same page raises no further notice. AttachToPage runs in either case.
    if (placeholder->GetParentLinkRef().Get() != link.Get()) {
        placeholder->SetParentLinkRef(link);
        placeholder->Changed(0, true);
    }
    placeholder->AttachToPage(&slide);
}

void AddFormToSlide(const Qel::Shape::Forms::FormPtr& form, CZorBaseSlide& slide,
                    Qel::Shape::IdPolicy idPolicy)
{
    if (!form.Get()) return;
    // For a plain shape AsPlaceholder gives null and the attaching does nothing, so any kind of
    // form can be added. A placeholder is attached before it enters the list.
    AttachPlaceholderToSlide(AsPlaceholder(form.Get()), slide);
    slide.GetContent().GetForms().Append(idPolicy, form);
}

void UpdatePlaceholders(CZorBaseSlide& slide, uint32_t flags)
{
    slide.EnsureLoaded();
    for (CZorPlaceholder* placeholder : slide.OwnPlaceholders()) {
        placeholder->ResetInherited(flags);
        // A fresh copy for each placeholder, so that nothing the call does to its argument carries
        // over to the next one.
        uint32_t passed = flags;
        slide.PropagatePlaceholderChange(passed, placeholder);
    }
}

// The tests run in a fixed order and the first that applies ends the call. A pending slide returns
// its nonzero state and is not touched; the other paths return 0.
int ApplyPlaceholderChange(uint32_t flags, CZorBaseSlide& slide, CZorPlaceholder* parent)
{
    if (!slide.GetPlaceholderSync()) return 0;
    if (const int pending = slide.IsPending()) return pending;
    if (flags & kPhChangeThisOnly) {
        // The bit is taken off before the change is passed on, and no dependents are looked up
        // here. If the rebind bit is set as well, this branch still wins and passes that bit
        // along.
        uint32_t passed = flags & ~uint32_t(kPhChangeThisOnly);
        slide.PropagatePlaceholderChange(passed, parent);
        return 0;
    }
    if (flags & kPhChangeRebindStyles) {
        ReattachShapeTextStyles(slide, slide.GetTextStyle(kTextStyleDefault));
        // Only the rebind bit travels on, without a placeholder; other bits in the flags are
        // dropped.
        uint32_t passed = kPhChangeRebindStyles;
        slide.PropagatePlaceholderChange(passed, nullptr);
        return 0;
    }
    if (!parent) return 0;
    for (CZorPlaceholder* placeholder : slide.FindDependentPlaceholders(*parent)) {
        placeholder->ResetInherited(flags);
        uint32_t passed = flags;
        slide.PropagatePlaceholderChange(passed, placeholder);
    }
    return 0;
}

void ReattachShapeTextStyles(CZorBaseSlide& slide, IZorTextStyles* defaultStyle)
{
    IZorTextStyles* other = slide.GetTextStyle(kTextStyleOther);
    // Placeholders are left out, and only forms directly on the slide are visited, not the members
    // of groups.
    for (const Qel::Shape::Forms::FormPtr& form : slide.GetContent().GetForms())
        if (form.Get() && !AsPlaceholder(form.Get())) AttachTextSite(*form, defaultStyle, other);
}

void NotifyShapesOfMaster(CZorBaseSlide& slide)
{
    slide.EnsureLoaded();
    const GUID master = slide.GetMasterId();
    const int pageType = slide.GetPageType();
    for (const Qel::Shape::Forms::FormPtr& form : slide.GetContent().GetForms())
        if (IZorShape* shape = AsZorShape(form.Get())) shape->SetTextStyleContext(master, pageType);
}

void NotifyPlaceholderChanged(CZorBaseSlide& slide, uint32_t flags, CZorPlaceholder* placeholder)
{
    if (!slide.GetPlaceholderSync()) return;
    if (flags & kPhChangeThisOnly) {
        uint32_t passed = flags & ~uint32_t(kPhChangeThisOnly);
        slide.PropagatePlaceholderChange(passed, placeholder);
        return;
    }
    // Rebinding is not handled on this path, in contrast to ApplyPlaceholderChange, and without a
    // placeholder there are no dependents to find.
    if ((flags & kPhChangeRebindStyles) || !placeholder) return;
    for (CZorPlaceholder* dependent : slide.FindDependentPlaceholders(*placeholder)) {
        dependent->ResetInherited(flags);
        uint32_t passed = flags;
        slide.PropagatePlaceholderChange(passed, dependent);
    }
}

CZorPlaceholder* FindPlaceholderByIndex(CZorBaseSlide& page, CZorBaseSlide* parent,
                                        const CZorPlaceholder& key)
{
    page.EnsureLoaded();
    // A key without an index cannot be matched on the page itself, so the parent is asked instead.
    // A key with an index is looked up on this page alone, with no fallback to the parent.
    if (key.GetIndex() == kNoPlaceholderIndex) return parent ? parent->FindPlaceholder(key) : nullptr;
    for (CZorPlaceholder* placeholder : page.OwnPlaceholders())
        if (placeholder->GetIndex() == key.GetIndex()) return placeholder;
    return nullptr;
}

int HasPlaceholderByIndex(CZorBaseSlide& page, CZorBaseSlide* parent, const CZorPlaceholder& key,
                          const CZorPlaceholder* except)
{
    page.EnsureLoaded();
    if (key.GetIndex() != kNoPlaceholderIndex) {
        for (CZorPlaceholder* placeholder : page.OwnPlaceholders()) {
            if (placeholder->GetIndex() != key.GetIndex()) continue;
            // The exception is recognised by equal record and equal parent link, not by address,
            // so a copy that agrees in both is ignored too. A placeholder that differs in either
            // one counts as a match.
            if (!except || !(placeholder->GetRecord() == except->GetRecord()) ||
                placeholder->GetParentLinkRef().Get() != except->GetParentLinkRef().Get())
                return 1;
        }
    }
    // Reached when the key has no index or when no match counted on this page, so the parent has
    // the last word; without a parent the answer is 0.
    return parent ? parent->HasPlaceholder(key, except) : 0;
}

namespace {

// String resource ids of one placeholder type's prompts. They differ where slides and layouts word
// the prompt differently.
struct PromptRow
{
    int placeholderType;
    unsigned slide;  // slide pages
    unsigned design; // layouts and masters
};

// Notes pages show the body prompt and the header and footer prompts,
// handout masters only the header and footer prompts.
const PromptRow kPromptIds[] = {
    {kPhTitle, 14013, 14013},    {kPhBody, 14016, 14016},   {kPhCenteredTitle, 14020, 14013},
    {kPhSubTitle, 14014, 14014}, {kPhDate, 14032, 14032},   {kPhSlideNumber, 14033, 14033},
    {kPhFooter, 14023, 14023},   {kPhHeader, 14024, 14024}, {kPhObject, 14015, 14025},
    {kPhChart, 14021, 14028},    {kPhTable, 14018, 14027},  {kPhClipArt, 14044, 14031},
    {kPhDiagram, 14022, 14029},  {kPhMedia, 14019, 14030},  {kPhSlideImage, 14017, 14026},
    {kPhPicture, 14017, 14026},
};

} // namespace

// The page type picks the column, and 0 means that no prompt is shown. A centred title gives 14020
// on a slide but 14013 on a layout, while on a notes page it gives 0, being neither body nor
// header or footer.
unsigned PlaceholderPromptId(int pageType, int placeholderType)
{
    const PromptRow* row = nullptr;
    for (const PromptRow& r : kPromptIds)
        if (r.placeholderType == placeholderType) row = &r;
    if (!row) return 0;
    switch (pageType) {
    case kPageSlide:
        return row->slide;
    case kPageLayout:
    case kPageSlideMaster:
        return row->design;
    case kPageNotesSlide:
    case kPageNotesMaster:
        return placeholderType == kPhBody || IsHeaderFooterClass(placeholderType) ? row->slide : 0;
    case kPageHandoutMaster:
        return IsHeaderFooterClass(placeholderType) ? row->slide : 0;
    default:
        return 0;
    }
}

// On false the output string is left as it was. True means that an id exists for the pair; the
// result of loading the string is not tested.
bool GetPlaceholderPromptText(CQelStringW& out, int pageType, int placeholderType)
{
    const unsigned id = PlaceholderPromptId(pageType, placeholderType);
    if (id == 0) return false;
    EnsureDocumentStrings();
    out.LoadString(QelGetProgramInstance(), id);
    return true;
}
