// Registers the element readers and writers of the slide-like parts (slide
// roots, common slide data, transitions), the comments and comment authors
// and the document's property parts.
#pragma once

#include "formats/ooxml/base/elementreaders.h"

void RegisterDocumentPartReaders(PartElementReaders& readers);
void RegisterDocumentPartWriters(PartElementWriters& writers);
