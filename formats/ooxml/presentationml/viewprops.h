// p:viewPr: the last view, the settings of the normal, slide, outline, notes
// text, sorter and notes views (scales, origins, splitters, guides; the
// outline view's list of slides, which names the slides as loaded) and the
// grid spacing, to and from the document's ViewProperties. The grid spacing
// is EMU in the file; guide positions are rounded to the nearest file unit
// on writing, so that values never drift from save to save.
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/partbase.h"

class ViewProperties;

int ImportViewProperties(OOXMLElement* root, CPartBase& part, CZorDocument& document);
// Reads into a record (the document's reader hands it to the document).
int ReadViewProperties(OOXMLElement* root, CPartBase& part, ViewProperties& view);
int ExportViewProperties(OOXMLElement* root, CPartBase& part, CZorDocument& document);
// Writes a record; with the package parts of the slides written (a package
// export), the outline view's slide list names those of its slides that
// are written, through relationships of the root's part.
int WriteViewProperties(OOXMLElement* root, const ViewProperties& view,
                        const SlideExportParts* slides = nullptr);

void RegisterViewPropertiesReaders(PartElementReaders& readers);
void RegisterViewPropertiesWriters(PartElementWriters& writers);
