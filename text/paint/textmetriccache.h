// TextMetricCache: the text metrics of GDI fonts by face name and cell
// height, kept for the process so that the painters' internal-leading
// queries do not make a font each time. A lookup empties the whole list
// first when it holds more than 1000 records.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/gdiplus/gdi.h"

class TextMetricCache
{
public:
    // The metrics of the face at the cell height (made on first use).
    static TEXTMETRICW Get(const CQelStringW& face, LONG height);
    // Records held now.
    static size_t Size();
    static void Clear();
};
