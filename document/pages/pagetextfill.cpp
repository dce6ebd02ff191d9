/*
 * Brings a text context up to date with a page by comparing before copying. Kinsoku rules, master
 * id, page type and object defaults are stored only when they differ, and each difference sets the
 * dirty flag, which is never cleared here. Theme and background colour are overwritten without
 * touching it.
 */
#include "document/pages/pagetextfill.h"

#include "document/pages/baseslide.h"
#include "document/pages/presentation.h"
#include "document/shapes/pagetextcontext.h"
#include "shape/style/objectdefaults.h"
#include "shape/style/theme.h"

using Qel::Memory::SharePtr;

namespace {

bool SameRules(const LineBreakRuleRecord& a, const LineBreakRuleRecord& b)
{
    return a.reserved == b.reserved && a.ownSets == b.ownSets &&
           a.lineStartProhibited == b.lineStartProhibited && a.lineEndProhibited == b.lineEndProhibited;
}

bool SameDefaults(const Qel::Shape::ObjectDefaults* a, const Qel::Shape::ObjectDefaults* b)
{
    if (!a || !b) return !a && !b;
    return *a == *b;
}

} // namespace

void FillPageTextContext(PageTextContext& context, CZorBaseSlide* page)
{
    if (!page) return;
    const SharePtr<KinsokuHolder> kinsoku = page->GetKinsoku();
    // A page without a kinsoku holder counts as one with default rules, so rules left from an
    // earlier page are replaced.
    const LineBreakRuleRecord rules = kinsoku.Get() ? kinsoku->settings : LineBreakRuleRecord();
    if (!SameRules(context.kinsoku, rules)) {
        context.kinsoku = rules;
        context.dirty = 1;
    }
    const GUID master = page->GetMasterId();
    if (!IsEqualGUID(master, context.masterId)) {
        context.masterId = master;
        context.dirty = 1;
    }
    const int pageType = page->GetPageType();
    if (pageType != context.pageType) {
        context.pageType = pageType;
        context.dirty = 1;
    }
    const SharePtr<Qel::Shape::Theme>& theme = page->GetTheme();
    const Qel::Shape::ObjectDefaults* defaults = theme.Get() ? theme->GetObjectDefaults(true) : nullptr;
    if (!SameDefaults(context.objectDefaults.get(), defaults)) {
        // The context keeps its own clone, so the next call compares values rather than theme
        // pointers.
        context.objectDefaults = Qel::Shape::ObjectDefaults::Clone(defaults);
        context.dirty = 1;
    }
    context.theme = theme;
    context.backgroundColor = GetSlideBackgroundColor(*page, theme.Get());
}
