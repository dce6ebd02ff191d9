/*
 * Converts a text body's preset warp between its XML element and a TextWarp, carrying the preset
 * number and the adjust guides in both directions.
 */
#include "formats/ooxml/drawingml/textwarp.h"

#include "formats/ooxml/drawingml/shape/drawinggeometry.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "shape/render/guide.h"
#include "text/model/docbodyprops.h"

namespace El = OOXML::El;
namespace At = OOXML::At;

std::unique_ptr<TextWarp> ImportPresetTextWarp(const OOXMLElement* element)
{
    if (!element) return nullptr;
    auto warp = std::make_unique<TextWarp>();
    // A negative enum value falls back to 0, textNoShape: -1 is stored as 0, while 5 stays 5.
    const int preset = element->GetEnum(At::prst);
    warp->preset = preset < 0 ? 0 : preset;
    if (const OOXMLElement* adjust = element->GetFirstChild(El::a_avLst))
        Qel::Shape::OOXml::ReadGuides(adjust, *warp->guides);
    return warp;
}

void ExportPresetTextWarp(const TextWarp& warp, OOXMLElement* element)
{
    if (!element) return;
    element->SetEnum(At::prst, warp.preset);
    // Requested even when the warp holds no guides; only the filling of it depends on them.
    OOXMLElement* adjust = element->SetChild(El::a_avLst);
    if (adjust && warp.guides) Qel::Shape::OOXml::WriteGuides(*warp.guides, 0, adjust);
}
