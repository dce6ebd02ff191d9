// The p:iterate child of a time node's common data in a slide's timing tree:
// the node's effect plays over its text by element, word or letter, with an
// interval (p:tmAbs, an absolute time, or p:tmPct, a percentage) between
// the pieces. It writes into the animation event the timing import is
// filling (the part's current event).
#pragma once

#include "formats/ooxml/package/elementreaders.h"
#include "formats/ooxml/presentationml/importhelper.h"

class CZOR_TLIterateData : public CSDImportHelper<CZOR_TLIterateData>
{
public:
    CZOR_TLIterateData(OOXMLElement* source, CPartBase* part) : CSDImportHelper(source, part) {}
    void RegisterHandlers() override;

    // Stores the iterate type (el, wd, lt as 0, 1, 2; anything else as 0) in
    // the current event, then reads the interval children in document order
    // (the later one stays). A failed walk raises the part's status to the
    // timing failure (4), which discards the slide's animations. Without a
    // current event (an iterate ahead of the first effect) there is nothing
    // to fill: the element is skipped and the result is 1.
    int ImportWithAttributes();

    // p:tmAbs: the time in milliseconds as the interval (an indefinite time
    // as 1000). p:tmPct: the percentage (thousandths of a percent in the
    // file) as the interval, 0 when not above 0.
    int OnTimeAbsolute(OOXMLElement* element);
    int OnTimePercentage(OOXMLElement* element);
};
