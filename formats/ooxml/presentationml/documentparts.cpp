#include "formats/ooxml/presentationml/documentparts.h"

#include "formats/ooxml/presentationml/comments.h"
#include "formats/ooxml/presentationml/docproperties.h"
#include "formats/ooxml/presentationml/presentationprops.h"
#include "formats/ooxml/presentationml/slideroots.h"
#include "formats/ooxml/presentationml/viewprops.h"
#include "formats/ooxml/timing/slidetiming.h"
#include "formats/ooxml/vml/vmlexport.h"
#include "formats/ooxml/vml/vmlimport.h"

void RegisterDocumentPartReaders(PartElementReaders& readers)
{
    RegisterSlideRootReaders(readers);
    RegisterCommentReaders(readers);
    RegisterPropertiesReaders(readers);
    RegisterPresentationPropertiesReaders(readers);
    RegisterViewPropertiesReaders(readers);
    RegisterTimingReaders(readers);
    readers.legacyDrawing = &ImportLegacyDrawingRoot;
}

void RegisterDocumentPartWriters(PartElementWriters& writers)
{
    RegisterSlideRootWriters(writers);
    RegisterCommentWriters(writers);
    RegisterPropertiesWriters(writers);
    RegisterPresentationPropertiesWriters(writers);
    RegisterViewPropertiesWriters(writers);
    RegisterTimingWriters(writers);
    writers.legacyDrawing = [](CCommonSlidePartBase& part, CZorBaseSlide& page) {
        return ExportSlideInk(part, page);
    };
}
