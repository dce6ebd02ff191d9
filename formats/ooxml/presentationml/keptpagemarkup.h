// What a page's content element (p:cSld) holds that the page's readers do
// not read: its custom data (tags), controls and extensions, kept with the
// page together with the parts they name and written back at their places.
#pragma once

#include "formats/ooxml/base/elementreaders.h"

class CZorBaseSlide;

// Keeps the children of cSld other than the background and the shape tree on
// the page, and the shape tree's extensions, with the related parts their
// relationship ids lead to (nothing kept when there are none).
void KeepPageMarkup(OOXMLElement* cSld, CZorBaseSlide& page);

// Writes the kept parts from cSld's part again and the kept children into
// cSld, with the ids of the parts renamed where they changed.
void WritePageMarkup(OOXMLElement* cSld, const CZorBaseSlide& page);

// Writes the kept extensions of the shape tree into the tree, once its
// shapes are written.
void WriteShapeTreeMarkup(OOXMLElement* tree, const CZorBaseSlide& page);
