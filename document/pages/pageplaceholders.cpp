/*
 * Connects placeholders with their pages, carries changes down the page hierarchy, finds
 * placeholders and supplies their prompt texts. A change travels by recursion:
 * PropagatePlaceholderChange of a page, as in the notes master, calls ApplyPlaceholderChange for
 * dependent pages, which reset their matching placeholders and propagate again with those as the
 * new parents. Pages with placeholder sync switched off stop the change. Prompts go from page and
 * placeholder type to a string id, then through a cache to the string resource.
 */
#include "document/pages/pageplaceholders.h"

#include "document/model/strings.h"
#include "document/pages/baseslide.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "foundation/string/qelstring.h"

#include <map>

void AttachPlaceholderToSlide(CZorPlaceholder* placeholder, CZorBaseSlide& slide)
{
    // AddFormToSlide passes the result of AsPlaceholder for any form, so null simply means an
    // ordinary shape.
    if (!placeholder) return;
    const ParentLinkRef link = slide.GetParentLink();
    // The change is reported only if the link really differs, so attaching again to the same
    // parent is quiet. The page itself is attached either way.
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
    // The placeholder gets its page and parent link before the form enters the list, so the list
    // does not hold a half-connected one.
    AttachPlaceholderToSlide(AsPlaceholder(form.Get()), slide);
    slide.GetContent().GetForms().Append(idPolicy, form);
}

void UpdatePlaceholders(CZorBaseSlide& slide, uint32_t flags)
{
    slide.EnsureLoaded();
    for (CZorPlaceholder* placeholder : slide.OwnPlaceholders()) {
        placeholder->ResetInherited(flags);
        // The callee takes the flags by reference and may alter them, so each placeholder starts
        // from a fresh copy.
        uint32_t passed = flags;
        slide.PropagatePlaceholderChange(passed, placeholder);
    }
}

// Handles a change coming from a parent page. Returns 0, or the page's pending state if it was
// skipped for not being loaded.
int ApplyPlaceholderChange(uint32_t flags, CZorBaseSlide& slide, CZorPlaceholder* parent)
{
    if (!slide.GetPlaceholderSync()) return 0;
    // A pending page is not loaded just to be told of a change, and the pages below it are not
    // told either.
    if (const int pending = slide.IsPending()) return pending;
    if (flags & kPhChangeThisOnly) {
        // This page resets nothing and passes the change on without the bit. Flags of
        // kPhChangeThisOnly plus F leave here as F, so the next level down handles F normally.
        uint32_t passed = flags & ~uint32_t(kPhChangeThisOnly);
        slide.PropagatePlaceholderChange(passed, parent);
        return 0;
    }
    // Must come before the test for a null parent, because a rebind concerns whole pages and is
    // sent on with no placeholder. Other bits in the flags are dropped.
    if (flags & kPhChangeRebindStyles) {
        ReattachShapeTextStyles(slide, slide.GetTextStyle(kTextStyleDefault));
        uint32_t passed = kPhChangeRebindStyles;
        slide.PropagatePlaceholderChange(passed, nullptr);
        return 0;
    }
    if (!parent) return 0;
    for (CZorPlaceholder* placeholder : slide.FindDependentPlaceholders(*parent)) {
        placeholder->ResetInherited(flags);
        uint32_t passed = flags;
        // The placeholder just reset now plays the parent for the pages below.
        slide.PropagatePlaceholderChange(passed, placeholder);
    }
    return 0;
}

void ReattachShapeTextStyles(CZorBaseSlide& slide, IZorTextStyles* defaultStyle)
{
    IZorTextStyles* other = slide.GetTextStyle(kTextStyleOther);
    // Only shapes that are not placeholders are attached here.
    for (const Qel::Shape::Forms::FormPtr& form : slide.GetContent().GetForms())
        if (form.Get() && !AsPlaceholder(form.Get())) AttachTextSite(*form, defaultStyle, other);
}

void NotifyShapesOfMaster(CZorBaseSlide& slide)
{
    // Load before reading the forms, or shapes of a pending page would miss the new context.
    slide.EnsureLoaded();
    const GUID master = slide.GetMasterId();
    const int pageType = slide.GetPageType();
    for (const Qel::Shape::Forms::FormPtr& form : slide.GetContent().GetForms())
        if (IZorShape* shape = AsZorShape(form.Get())) shape->SetTextStyleContext(master, pageType);
}

// Counterpart of ApplyPlaceholderChange without the pending check, so the lookup of dependents may
// load the page. A rebind has no effect here unless kPhChangeThisOnly is also set; then it is
// passed on.
void NotifyPlaceholderChanged(CZorBaseSlide& slide, uint32_t flags, CZorPlaceholder* placeholder)
{
    if (!slide.GetPlaceholderSync()) return;
    if (flags & kPhChangeThisOnly) {
        uint32_t passed = flags & ~uint32_t(kPhChangeThisOnly);
        slide.PropagatePlaceholderChange(passed, placeholder);
        return;
    }
    if ((flags & kPhChangeRebindStyles) || !placeholder) return;
    for (CZorPlaceholder* dependent : slide.FindDependentPlaceholders(*placeholder)) {
        dependent->ResetInherited(flags);
        uint32_t passed = flags;
        slide.PropagatePlaceholderChange(passed, dependent);
    }
}

CZorPlaceholder* FindPlaceholderByIndex(CZorBaseSlide& page, IZorPlaceholderPage* parent,
                                        const CZorPlaceholder& key)
{
    page.EnsureLoaded();
    // Only a key without an index is handed to the parent. A key with index 11 on a page holding
    // 10 and 12 gives null, and the parent is not asked.
    if (key.GetIndex() == kNoPlaceholderIndex) return parent ? parent->FindPlaceholder(key) : nullptr;
    for (CZorPlaceholder* placeholder : page.OwnPlaceholders())
        if (placeholder->GetIndex() == key.GetIndex()) return placeholder;
    return nullptr;
}

int HasPlaceholderByIndex(CZorBaseSlide& page, IZorPlaceholderPage* parent, const CZorPlaceholder& key,
                          const CZorPlaceholder* except)
{
    page.EnsureLoaded();
    if (key.GetIndex() != kNoPlaceholderIndex) {
        for (CZorPlaceholder* placeholder : page.OwnPlaceholders()) {
            if (placeholder->GetIndex() != key.GetIndex()) continue;
            // The excepted placeholder is recognised by content: record, text body and parent link
            // must all agree. One that shares its index but has another text body still counts as
            // a hit.
            if (!except || !(placeholder->GetRecord() == except->GetRecord()) ||
                placeholder->GetTextBodyHandle().Get() != except->GetTextBodyHandle().Get() ||
                placeholder->GetParentLinkRef().Get() != except->GetParentLinkRef().Get())
                return 1;
        }
    }
    // Unlike the search above, the parent is asked even when the key has an index that this page
    // lacks.
    return parent ? parent->HasPlaceholder(key, except) : 0;
}

CZorPlaceholder* FindPlaceholderOfType(CZorBaseSlide& page, int32_t type)
{
    page.EnsureLoaded();
    // All title types count as one class, so a search for one of them accepts another. The first
    // match in page order wins.
    const bool title = IsTitleClass(type);
    for (CZorPlaceholder* placeholder : page.OwnPlaceholders())
        if (placeholder->GetType() == type || (title && IsTitleClass(placeholder->GetType())))
            return placeholder;
    return nullptr;
}

uint32_t NextPlaceholderIndex(CZorBaseSlide& page)
{
    page.EnsureLoaded();
    // Numbering starts at 10, and lower indexes do not affect it. Indexes 1, 12 and 10 give 13,
    // since 12 raises the value and 10 no longer does; an empty page gives 10.
    uint32_t next = 10;
    for (CZorPlaceholder* placeholder : page.OwnPlaceholders()) {
        const uint32_t index = placeholder->GetIndex();
        // The marker for no index must be left out, or it would be counted as a real number.
        if (index != kNoPlaceholderIndex && index >= next) next = index + 1;
    }
    return next;
}

namespace {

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

// Returns 0 where a page type shows no prompt for the placeholder. A chart gives 14021 on a slide,
// 14028 on a layout and 0 on a notes page; a centred title gives 14020 on a slide but shares 14013
// with the title on layouts.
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

int LoadCachedString(unsigned id, CQelStringW& out)
{
    // Loaded prompts stay for the life of the process (UI thread only).
    static std::map<WORD, CQelStringW> cache;
    // String resource ids have 16 bits, so the cache is keyed by the same width that LoadString
    // gets.
    const WORD key = static_cast<WORD>(id);
    if (const auto it = cache.find(key); it != cache.end()) {
        out = it->second;
        return 1;
    }
    CQelStringW text;
    // A failed or empty load is not cached, so the next call tries again, and the caller's string
    // keeps its old value.
    if (text.LoadString(DocumentResourceModule(), key) <= 0) return 0;
    cache.emplace(key, text);
    out = text;
    return 1;
}

int GetPlaceholderPrompt(int pageType, int placeholderType, CQelStringW& out)
{
    // The range test relies on the page type constants running from slide to handout master. An id
    // of 0 is looked up like any other, and the caller must check the result before using the
    // text.
    if (pageType < kPageSlide || pageType > kPageHandoutMaster) return 0;
    return LoadCachedString(PlaceholderPromptId(pageType, placeholderType), out);
}
