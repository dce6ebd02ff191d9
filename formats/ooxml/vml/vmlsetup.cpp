/*
 * Fills the part element registries with the functions that read and write legacy VML drawings, so
 * callers reach them through the registries' members.
 */
#include "formats/ooxml/vml/vmlsetup.h"

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/vml/vmlexport.h"
#include "formats/ooxml/vml/vmlgroupdrawing.h"
#include "formats/ooxml/vml/vmlimport.h"
#include "formats/ooxml/vml/vmloleobject.h"

void RegisterVmlReaders(PartElementReaders& readers)
{
    readers.legacyDrawing = &ImportLegacyDrawingRoot;
    readers.oleObjectLegacyPicture = &ImportOleObjectLegacyPicture;
    readers.legacyShapePreview = &ImportLegacyShapePreview;
    readers.legacyShapeDrawing = &ImportLegacyGroupDrawing;
}

void RegisterVmlWriters(PartElementWriters& writers)
{
    writers.legacyDrawing = [](CCommonSlidePartBase& part, CZorBaseSlide& page) {
        // The ink result is stored first so that the read drawing is exported even when the ink
        // gave 0; the result is 1 only when both are nonzero.
        const int ink = ExportSlideInk(part, page);
        return ExportReadLegacyDrawing(part, page) && ink;
    };
    writers.oleObjectLegacyDrawing = &ExportOleObjectLegacyDrawing;
}
