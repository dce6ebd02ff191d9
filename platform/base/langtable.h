// The table of Windows language ids with their language tags (Windows locale
// names such as "ko-KR") and ANSI code pages: constant, filled before the
// program's entry point, read-only afterwards. Lookups scan the rows in order
// and take the first match; a few ids and tags occur more than once, so the
// order of the rows decides those lookups.
#pragma once

#include "platform/base/wintypes.h"

#include <cstddef>

struct QelLanguageRow
{
    LANGID langId;
    const WCHAR* tag; // never null; may be empty
    int codePage;     // 0 when the language has no ANSI code page
};

// The rows in table order.
const QelLanguageRow* QelLanguageRows();
size_t QelLanguageRowCount();
// The first row with the id or the tag (exact comparison), or null.
const QelLanguageRow* QelFindLanguageById(LANGID langId);
const QelLanguageRow* QelFindLanguageByTag(const WCHAR* tag);
