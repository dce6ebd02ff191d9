#include "formats/ooxml/vml/vmlsetup.h"

#include "formats/ooxml/package/elementreaders.h"
#include "formats/ooxml/vml/vmlexport.h"
#include "formats/ooxml/vml/vmlimport.h"

void RegisterVmlReaders(PartElementReaders& readers)
{
    readers.legacyDrawing = &ImportLegacyDrawingRoot;
}

void RegisterVmlWriters(PartElementWriters& writers)
{
    writers.legacyDrawing = [](CCommonSlidePartBase& part, CZorBaseSlide& page) {
        return ExportSlideInk(part, page);
    };
}
