/*
 * Read-mostly queries over pages: finding placeholders, extracting and counting text, matching
 * layouts between masters and choosing names that are free. The placeholder searches share one
 * first-match helper, the two text counts share one walk over top-level shapes, and the naming
 * functions share one numbering loop that differs only in its clash test. Many queries load a
 * pending page before reading it. Returned placeholders and layouts are borrowed pointers that
 * stay owned by their page or master.
 */
#include "document/operations/pagequeries.h"

#include "document/model/doctextbody.h"
#include "document/model/textliststyles.h"
#include "document/pages/baseslide.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "text/model/docbodyprops.h"
#include "text/model/docliststyle.h"
#include "text/model/doctextprops.h"
#include "text/model/doctextruns.h"

#include <map>
#include <string>

using Qel::Memory::SharePtr;

namespace {

constexpr int kSlidePageType = 1;

bool IsBlank(WCHAR c)
{
    // Everything up to 32 counts as blank, which includes the carriage return and vertical tab
    // that PlainText puts between paragraphs and lines.
    return c <= 32 || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x3000 || c == 0xFEFF;
}

// The text of a run or field; empty for a line break.
CQelStringW RunText(const IZorDocTextRun& run)
{
    if (run.GetKind() == IZorDocTextRun::kRegular)
        return static_cast<const CZorDocRegularTextRun&>(run).GetText();
    if (run.GetKind() == IZorDocTextRun::kField) return static_cast<const CZorDocTextField&>(run).GetText();
    // A line break has no text of its own. PlainText handles that kind before calling here, while
    // the counting functions rely on the empty answer.
    return {};
}

// The body's characters: runs and fields, line breaks and paragraph ends as
// control characters.
std::u16string PlainText(const DocTextBody& body)
{
    std::u16string text;
    bool first = true;
    for (const DocTextBody::ParagraphPtr& paragraph : body.GetParagraphs()) {
        if (!paragraph.Get()) continue;
        // The separator goes before each paragraph except the first one present, so the text never
        // ends in an extra one. Null paragraphs add no separator.
        if (!first) text.push_back(u'\r');
        first = false;
        for (const SharePtr<IZorDocTextRun>& run : paragraph->GetRuns()) {
            if (!run.Get()) continue;
            if (run->GetKind() == IZorDocTextRun::kLineBreak) {
                text.push_back(u'\v');
                continue;
            }
            const CQelStringW t = RunText(*run);
            text.append(t.GetString(), size_t(t.GetLength()));
        }
    }
    return text;
}

// The page is loaded first, then the first placeholder in the page's own order that passes the
// test wins; null when none does.
template <class Test>
CZorPlaceholder* FirstPlaceholder(CZorBaseSlide& page, Test test)
{
    page.EnsureLoaded();
    for (CZorPlaceholder* placeholder : page.OwnPlaceholders())
        if (test(*placeholder)) return placeholder;
    return nullptr;
}

// Visits only the forms directly in the page's tree; this loop does not descend into a form that
// holds others. Forms that are no slide shapes and shapes without a text body are skipped.
template <class Each>
void ForEachTopLevelBody(CZorBaseSlide& page, Each each)
{
    page.EnsureLoaded();
    const Qel::Shape::Forms& forms = page.GetContent().GetForms();
    for (int i = 0; i < forms.GetCount(); ++i) {
        const SharePtr<Qel::Shape::Form> form = forms.GetAt(i);
        IZorShape* shape = AsZorShape(form.Get());
        if (!shape) continue;
        if (const DocTextBody* body = shape->GetTextBody(true)) each(*body);
    }
}

// Counts placeholders per type, leaving out the header and footer class, so two pages that differ
// only in those have equal makeups. One placeholder of type 1 and two of type 2 give {1:1, 2:2}.
std::map<int32_t, int> PlaceholderMakeup(CZorBaseSlide& page)
{
    page.EnsureLoaded();
    std::map<int32_t, int> counts;
    for (CZorPlaceholder* placeholder : page.OwnPlaceholders())
        if (!IsHeaderFooterClass(placeholder->GetType())) ++counts[placeholder->GetType()];
    return counts;
}

CQelStringW NumberedName(int counter, const CQelStringW& name)
{
    const std::string digits = std::to_string(counter) + "_";
    // The prefix holds only ASCII digits and an underscore, so widening it character by character
    // is exact.
    CQelStringW result(std::u16string(digits.begin(), digits.end()).c_str());
    result += name;
    return result;
}

// The number is always put before the original name, not before the last candidate: when "Plan"
// and "1_Plan" clash, the result is "2_Plan". The loop has no upper limit, so the clash test must
// accept some candidate; a test against a finite list of names does.
template <class Clashes>
CQelStringW FirstFreeName(const CQelStringW& name, Clashes clashes)
{
    if (!clashes(name)) return name;
    for (int counter = 1;; ++counter) {
        const CQelStringW candidate = NumberedName(counter, name);
        if (!clashes(candidate)) return candidate;
    }
}

} // namespace

bool IsHeaderFooterPlaceholder(const CZorPlaceholder* placeholder)
{
    // Null answers false, which lets callers pass the result of AsPlaceholder unchecked.
    return placeholder && IsHeaderFooterClass(placeholder->GetType());
}

bool IsSlidePage(CZorBaseSlide* page)
{
    return page && page->GetPageType() == kSlidePageType;
}

CZorPlaceholder* FindPlaceholderOfExactType(CZorBaseSlide& page, int32_t type)
{
    return FirstPlaceholder(page, [type](CZorPlaceholder& p) { return p.GetType() == type; });
}

CZorPlaceholder* FindPlaceholderByIdx(CZorBaseSlide& page, const CZorPlaceholder& key)
{
    const uint32_t idx = key.GetIndex();
    // Only the index is compared; the key's type plays no part, and the key may belong to another
    // page.
    return FirstPlaceholder(page, [idx](CZorPlaceholder& p) { return p.GetIndex() == idx; });
}

CZorPlaceholder* FindTitlePlaceholder(CZorBaseSlide& page)
{
    return FirstPlaceholder(page, [](CZorPlaceholder& p) { return IsTitleClass(p.GetType()); });
}

// Title and content types match any member of their class, while header and footer types and type
// 14 match exactly. Any other type collects nothing. Results are appended, so entries already in
// the vector stay.
void CollectPlaceholdersOfClass(CZorBaseSlide& page, int32_t type, std::vector<CZorPlaceholder*>& out)
{
    page.EnsureLoaded();
    for (CZorPlaceholder* placeholder : page.OwnPlaceholders()) {
        const int32_t t = placeholder->GetType();
        bool take = false;
        if (IsTitleClass(type))
            take = IsTitleClass(t);
        else if (IsContentClass(type))
            take = IsContentClass(t);
        else if (IsHeaderFooterClass(type) || type == 14)
            take = t == type;
        if (take) out.push_back(placeholder);
    }
}

CQelStringW GetSlideTitleText(CZorBaseSlide& page)
{
    page.EnsureLoaded();
    for (CZorPlaceholder* placeholder : page.OwnPlaceholders()) {
        // A title that is empty or entirely blank does not end the search; a later title
        // placeholder can still supply the text.
        if (!IsTitleClass(placeholder->GetType()) || !placeholder->HasText()) continue;
        const DocTextBody* body = placeholder->GetTextBody(true);
        if (!body) continue;
        std::u16string text = PlainText(*body);
        // Each blank becomes one space and inner runs are not collapsed. Text " A\vB " turns into
        // " A B ", where begin is 1 and end is 3, so the substring of length 3 is "A B".
        for (char16_t& c : text)
            if (IsBlank(c)) c = u' ';
        const size_t begin = text.find_first_not_of(u' ');
        if (begin == std::u16string::npos) continue;
        const size_t end = text.find_last_not_of(u' ');
        const std::u16string trimmed = text.substr(begin, end - begin + 1);
        return CQelStringW(trimmed.c_str(), int(trimmed.size()));
    }
    return {};
}

int CountTextParagraphs(CZorBaseSlide& page)
{
    int count = 0;
    ForEachTopLevelBody(page, [&count](const DocTextBody& body) {
        for (const DocTextBody::ParagraphPtr& paragraph : body.GetParagraphs()) {
            if (!paragraph.Get()) continue;
            for (const SharePtr<IZorDocTextRun>& run : paragraph->GetRuns()) {
                // One run with text is enough, and the break keeps a paragraph with several such
                // runs from counting more than once. Paragraphs holding only line breaks are not
                // counted.
                if (run.Get() && !RunText(*run).IsEmpty()) {
                    ++count;
                    break;
                }
            }
        }
    });
    return count;
}

int CountWordsInText(const CQelStringW& text)
{
    // Tokens between spaces and tabs that hold something: blanks alone are
    // no words, however many of them there are.
    int words = 0;
    bool inWord = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const bool separator = text[i] == u' ' || text[i] == u'\t';
        // A word is counted at its first character, when the previous one was a separator or the
        // text began. For "a  b" the count rises at "a" and at "b", and the second space changes
        // nothing.
        if (!separator && !inWord) ++words;
        inWord = !separator;
    }
    return words;
}

int CountTextWords(CZorBaseSlide& page)
{
    int count = 0;
    ForEachTopLevelBody(page, [&count](const DocTextBody& body) {
        for (const DocTextBody::ParagraphPtr& paragraph : body.GetParagraphs()) {
            if (!paragraph.Get()) continue;
            for (const SharePtr<IZorDocTextRun>& run : paragraph->GetRuns())
                if (run.Get()) count += CountWordsInText(RunText(*run));
        }
    });
    return count;
}

void RemoveHeaderFooterPlaceholders(CZorBaseSlide& slide)
{
    slide.EnsureLoaded();
    const Qel::Shape::Forms& forms = slide.GetContent().GetForms();
    // Goes from the last form to the first, because removing one shifts those behind it and would
    // make a forward loop skip a form.
    for (int i = forms.GetCount() - 1; i >= 0; --i) {
        // The local share keeps the form alive while it is taken out of the tree.
        const SharePtr<Qel::Shape::Form> form = forms.GetAt(i);
        if (IsHeaderFooterPlaceholder(AsPlaceholder(form.Get()))) slide.GetContent().RemoveFormAt(i);
    }
}

std::vector<CZorSlideLayout*> LayoutsOfType(CZorSlideMaster& master, int32_t type)
{
    std::vector<CZorSlideLayout*> out;
    for (const SharePtr<CZorSlideLayout>& layout : master.GetLayouts().GetItems()) {
        if (!layout.Get()) continue;
        // Each layout is loaded before its type is read, as the comparison depends on loaded data.
        layout->EnsureLoaded();
        if (layout->layoutType == type) out.push_back(layout.Get());
    }
    return out;
}

CZorSlideLayout* FindLayoutByTypeAndName(CZorSlideLayout& layout, CZorSlideMaster& master)
{
    const CQelStringW name = layout.GetName();
    for (CZorSlideLayout* candidate : LayoutsOfType(master, layout.layoutType))
        if (candidate->GetName() == name) return candidate;
    return nullptr;
}

bool SamePlaceholderMakeup(CZorBaseSlide& a, CZorBaseSlide& b)
{
    // Both the types and their counts must agree; the order of the placeholders on the pages does
    // not matter.
    return PlaceholderMakeup(a) == PlaceholderMakeup(b);
}

// A layout with the same type and name is preferred, but only if its placeholders agree too.
// Otherwise the first layout of that type with the same makeup is taken, whatever its name, and
// null means that the master has none.
CZorSlideLayout* FindCompatibleLayout(CZorSlideLayout& layout, CZorSlideMaster& master)
{
    if (CZorSlideLayout* named = FindLayoutByTypeAndName(layout, master))
        if (SamePlaceholderMakeup(*named, layout)) return named;
    for (CZorSlideLayout* candidate : LayoutsOfType(master, layout.layoutType))
        if (SamePlaceholderMakeup(*candidate, layout)) return candidate;
    return nullptr;
}

// Looks for type and name first, then for type alone. The index counts null entries, so it fits
// the master's own list. Only the owner check gives -1; 0 stands both for a match at the front and
// for no match, so it cannot be read as proof of one.
int IndexOfMatchingLayout(CZorSlideMaster& master, CZorSlideLayout& layout, bool ownerCheck)
{
    if (ownerCheck && layout.GetMaster() != &master) return -1;
    const std::vector<SharePtr<CZorSlideLayout>>& items = master.GetLayouts().GetItems();
    const CQelStringW name = layout.GetName();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].Get() && items[i]->layoutType == layout.layoutType && items[i]->GetName() == name)
            return int(i);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].Get() && items[i]->layoutType == layout.layoutType) return int(i);
    return 0;
}

bool IsFirstLayoutOfMaster(CZorSlideLayout& layout)
{
    CZorSlideMaster* master = layout.GetMaster();
    // Passing false skips the owner check, which would be redundant since the master was just
    // taken from this layout.
    return master && IndexOfMatchingLayout(*master, layout, false) == 0;
}

// Names are compared with the pages' names as they are, and null entries in the list are ignored.
CQelStringW MakeUniqueName(const std::vector<CZorBaseSlide*>& list, const CQelStringW& name)
{
    return FirstFreeName(name, [&list](const CQelStringW& candidate) {
        for (CZorBaseSlide* page : list)
            if (page && page->GetName() == candidate) return true;
        return false;
    });
}

// A name clashes only with a page that differs in content. If the list holds an equal page called
// "Intro", the page keeps "Intro"; if that page differs, it becomes "1_Intro".
CQelStringW MakeUniquePageName(const std::vector<CZorBaseSlide*>& list, CZorBaseSlide& page)
{
    auto* active = dynamic_cast<CZorActiveSlide*>(&page);
    auto identical = [&page, active](CZorBaseSlide& other) {
        // The page may itself be in the list and must not clash with its own name.
        if (&other == &page) return true;
        auto* otherActive = dynamic_cast<CZorActiveSlide*>(&other);
        // Timeline and transition are compared only when both pages are active slides; otherwise
        // the general comparison alone decides.
        const bool sameTiming = !active || !otherActive ||
                                (active->GetTimeline() == otherActive->GetTimeline() &&
                                 active->GetTransition() == otherActive->GetTransition());
        return sameTiming && CZorBaseSlide::Equals(page, other);
    };
    return FirstFreeName(page.GetName(), [&](const CQelStringW& candidate) {
        for (CZorBaseSlide* other : list)
            if (other && other->GetName() == candidate && !identical(*other)) return true;
        return false;
    });
}
