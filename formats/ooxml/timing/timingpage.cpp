/*
 * Asks the part's document for its slide size; both outputs are zeroed first.
 */
#include "formats/ooxml/timing/timingpage.h"

#include "document/pages/document.h"
#include "formats/ooxml/base/partbase.h"

void GetPartSlideSize(CPartBase* part, float& width, float& height)
{
    width = height = 0;
    if (CZorDocument* document = part ? part->GetDocument() : nullptr) document->GetSlideSizeF(width, height);
}
