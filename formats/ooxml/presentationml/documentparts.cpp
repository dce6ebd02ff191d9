/*
 * Gathers the registrations of the slide roots, comments, document, presentation and view
 * properties, and timing into one call for reading and one for writing. Both functions only pass
 * the caller's table on to each module, so a new module needs a line in each to work both ways.
 */
#include "formats/ooxml/presentationml/documentparts.h"

#include "formats/ooxml/presentationml/comments.h"
#include "formats/ooxml/presentationml/docproperties.h"
#include "formats/ooxml/presentationml/presentationprops.h"
#include "formats/ooxml/presentationml/slideroots.h"
#include "formats/ooxml/presentationml/viewprops.h"
#include "formats/ooxml/timing/slidetiming.h"

void RegisterDocumentPartReaders(PartElementReaders& readers)
{
    RegisterSlideRootReaders(readers);
    RegisterCommentReaders(readers);
    RegisterPropertiesReaders(readers);
    RegisterPresentationPropertiesReaders(readers);
    RegisterViewPropertiesReaders(readers);
    RegisterTimingReaders(readers);
}

void RegisterDocumentPartWriters(PartElementWriters& writers)
{
    RegisterSlideRootWriters(writers);
    RegisterCommentWriters(writers);
    RegisterPropertiesWriters(writers);
    RegisterPresentationPropertiesWriters(writers);
    RegisterViewPropertiesWriters(writers);
    RegisterTimingWriters(writers);
}
