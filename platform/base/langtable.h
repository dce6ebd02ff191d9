// The table of Windows language ids with their language tags (Windows locale
// names such as "ko-KR"), scripts (ISO 15924 codes, several joined by ";")
// and ANSI code pages: constant data, read-only. Lookups scan the rows in
// order and take the first match; a few ids and tags occur more than once,
// so the order of the rows decides those lookups.
#pragma once

#include "platform/base/wintypes.h"

#include <cstddef>

struct QelLanguageRow
{
    LANGID langId;
    const WCHAR* tag;     // never null; may be empty
    const WCHAR* scripts; // never null; empty where the language has none set
    int codePage;         // 0 when the language has no ANSI code page
};

// The rows in table order.
const QelLanguageRow* QelLanguageRows();
size_t QelLanguageRowCount();
// The first row with the id, or with the tag (ASCII letters compared without
// regard to case); null when none.
const QelLanguageRow* QelFindLanguageById(LANGID langId);
const QelLanguageRow* QelFindLanguageByTag(const WCHAR* tag);
