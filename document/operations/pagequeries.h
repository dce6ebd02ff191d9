// Queries over a page's shapes: placeholders by type, class or index, the
// title text of a slide, text statistics, removing header and footer
// placeholders, the layout of another master that matches a layout, and
// unique names for masters and layouts added to a list. Pending pages are
// loaded first; forms are read in list order.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"

#include <cstdint>
#include <vector>

class CZorBaseSlide;
class CZorPlaceholder;
class CZorSlideLayout;
class CZorSlideMaster;

// Placeholder classes are those of placeholder.h (IsTitleClass ...).
bool IsHeaderFooterPlaceholder(const CZorPlaceholder* placeholder);
// A slide page (page type 1); false for null.
bool IsSlidePage(CZorBaseSlide* page);

// The first placeholder of exactly the type; null when none.
CZorPlaceholder* FindPlaceholderOfExactType(CZorBaseSlide& page, int32_t type);
// The first placeholder with the placeholder's idx (type ignored).
CZorPlaceholder* FindPlaceholderByIdx(CZorBaseSlide& page, const CZorPlaceholder& placeholder);
// The first placeholder of type title or centred title.
CZorPlaceholder* FindTitlePlaceholder(CZorBaseSlide& page);
// The page's placeholders of the type's class: the title or content class,
// exactly the type for 4 to 7 and 14, none for 9 and 12.
void CollectPlaceholdersOfClass(CZorBaseSlide& page, int32_t type, std::vector<CZorPlaceholder*>& out);

// The text of the first title placeholder whose plain text is not empty:
// blanks and control characters become spaces, then both ends are trimmed.
CQelStringW GetSlideTitleText(CZorBaseSlide& page);
// Paragraphs of the page's top-level shapes that hold a run or field with
// text.
int CountTextParagraphs(CZorBaseSlide& page);
// Words of the page's top-level shapes: the tokens between spaces and tabs
// that are not empty, per run and field.
int CountTextWords(CZorBaseSlide& page);
// The words of one text (what CountTextWords counts per run).
int CountWordsInText(const CQelStringW& text);
// Removes every placeholder of types 4 to 7 from the slide.
void RemoveHeaderFooterPlaceholders(CZorBaseSlide& slide);

// Layouts of the master with the layout type, in the master's order.
std::vector<CZorSlideLayout*> LayoutsOfType(CZorSlideMaster& master, int32_t type);
CZorSlideLayout* FindLayoutByTypeAndName(CZorSlideLayout& layout, CZorSlideMaster& master);
// The same number of placeholders of each type (types 4 to 7 not counted).
bool SamePlaceholderMakeup(CZorBaseSlide& a, CZorBaseSlide& b);
// The same-named layout of the type when its placeholders match, else the
// first of the type whose placeholders match; null when none.
CZorSlideLayout* FindCompatibleLayout(CZorSlideLayout& layout, CZorSlideMaster& master);
// The position of the first layout of the type and name, else of the type,
// else 0; -1 with the owner check when the layout belongs to another master.
int IndexOfMatchingLayout(CZorSlideMaster& master, CZorSlideLayout& layout, bool ownerCheck);
bool IsFirstLayoutOfMaster(CZorSlideLayout& layout);

// The name, else the first of "1_name", "2_name" ... no page of the list has.
CQelStringW MakeUniqueName(const std::vector<CZorBaseSlide*>& list, const CQelStringW& name);
// The same for a page added to the list; a page of the list that is the same
// page or an identical one (equal content, the same timeline and transition)
// does not count as a clash.
CQelStringW MakeUniquePageName(const std::vector<CZorBaseSlide*>& list, CZorBaseSlide& page);
