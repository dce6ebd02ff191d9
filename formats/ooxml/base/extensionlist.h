// The extensions of a slide shape's element (p:extLst) that the program does
// not interpret, kept from load to save: each p:ext's uri and its content as
// XML text, written back unchanged and in order.
#pragma once

#include "formats/ooxml/base/elementreaders.h"

#include <memory>

class CZOR_UserExtensionLst;

// The shape element's p:extLst: a list of every p:ext that has a uri (its
// content moved out of the element); null when the element has no p:extLst
// or the list has no children.
std::unique_ptr<CZOR_UserExtensionLst> ImportUserExtensions(OOXMLElement* shape);

// Writes the list into the shape element as p:extLst (an empty one for an
// empty list; nothing without a list).
void ExportUserExtensions(const CZOR_UserExtensionLst* list, OOXMLElement* shape);
