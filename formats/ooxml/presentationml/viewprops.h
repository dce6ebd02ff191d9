// p:viewPr: the last view, the settings of the normal, slide, outline, notes
// text, sorter and notes views (scales, origins, splitters, guides) and the
// grid spacing, to and from the document's ViewProperties. The grid spacing
// is EMU in the file; guide positions are rounded to the nearest file unit
// on writing, so that values never drift from save to save.
#pragma once

#include "formats/ooxml/package/elementreaders.h"

class ViewProperties;

int ImportViewProperties(OOXMLElement* root, CPartBase& part, CZorDocument& document);
// Reads into a record (the document's reader hands it to the document).
int ReadViewProperties(OOXMLElement* root, CPartBase& part, ViewProperties& view);
int ExportViewProperties(OOXMLElement* root, CPartBase& part, CZorDocument& document);
int WriteViewProperties(OOXMLElement* root, const ViewProperties& view);

void RegisterViewPropertiesReaders(PartElementReaders& readers);
void RegisterViewPropertiesWriters(PartElementWriters& writers);
