// How pages keep their shapes linked to the pages above them: adding forms,
// linking placeholders to their page and its parent, passing placeholder
// changes down to dependent pages, binding shape text to the master's styles
// and telling shapes their master.
#pragma once

#include "shape/form/forms.h"

#include <cstdint>

class CQelStringW;
class CZorBaseSlide;
class CZorPlaceholder;
class IZorPlaceholderPage;
class IZorTextStyles;

// Links the form when it is a placeholder, then appends it with the id
// policy (Qel::Shape::IdPolicy).
void AddFormToSlide(const Qel::Shape::Forms::FormPtr& form, CZorBaseSlide& slide,
                    Qel::Shape::IdPolicy idPolicy);
// Gives the placeholder the page's parent link (telling it when that changed)
// and attaches it to the page.
void AttachPlaceholderToSlide(CZorPlaceholder* placeholder, CZorBaseSlide& slide);
// Every own placeholder drops the inherited parts the flags select, then the
// page passes the change on.
void UpdatePlaceholders(CZorBaseSlide& slide, uint32_t flags);
// Applies a change of a parent placeholder to a dependent page: 0 when done
// or not applicable, else the page's pending answer.
int ApplyPlaceholderChange(uint32_t flags, CZorBaseSlide& slide, CZorPlaceholder* parent);
// Every own form that is no placeholder is bound to the default style and
// the page's other-text style.
void ReattachShapeTextStyles(CZorBaseSlide& slide, IZorTextStyles* defaultStyle);
// Every own form is told the page's master and page type.
void NotifyShapesOfMaster(CZorBaseSlide& slide);
// What a placeholder reports after a change of its own: with 0x04 only this
// page passes the change on (without 0x04); otherwise the placeholders that
// depend on it are reset and passed on. Nothing while the page's placeholder
// sync is off.
void NotifyPlaceholderChanged(CZorBaseSlide& slide, uint32_t flags, CZorPlaceholder* placeholder);

// The look-up of pages that answer by index (layouts, notes slides): a key
// without index goes to the parent page; any other is answered by the first
// own placeholder of its index only. The existence test falls back to the
// parent when no own placeholder other than except has the index.
CZorPlaceholder* FindPlaceholderByIndex(CZorBaseSlide& page, IZorPlaceholderPage* parent,
                                        const CZorPlaceholder& key);
int HasPlaceholderByIndex(CZorBaseSlide& page, IZorPlaceholderPage* parent, const CZorPlaceholder& key,
                          const CZorPlaceholder* except);

// The first own placeholder of the page of the type, a title type (title or
// centred title) matching either title type; null when none.
CZorPlaceholder* FindPlaceholderOfType(CZorBaseSlide& page, int32_t type);
// One more than the largest placeholder index on the page (placeholders
// without an index not counted), but at least 10; the page is loaded first.
uint32_t NextPlaceholderIndex(CZorBaseSlide& page);

// The prompt text of an empty placeholder of the type on a page of the kind:
// 1 with the text, 0 when the page kind shows none for it (a page kind
// outside 1 to 6 leaves the text as it was).
int GetPlaceholderPrompt(int pageType, int placeholderType, CQelStringW& out);
// The string resource id of that prompt; 0 when there is none.
unsigned PlaceholderPromptId(int pageType, int placeholderType);
// A program string through the process's cache of loaded strings: 1 with the
// text, 0 when the id has no string (the cache then stays as it was).
int LoadCachedString(unsigned id, CQelStringW& out);
