// The background of a page (p:bg of p:cSld): an own fill (p:bgPr) or a
// reference into the theme's fill styles (p:bgRef), with the black-and-white
// mode of the background. The common slide data reader and writer call
// ImportBackground and ExportBackground.
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/importhelper.h"
#include "foundation/memory/uniqueptr.h"
#include "shape/core/colormap.h"

#include <memory>

namespace Qel::Shape {
class Brush;
class Effects;
struct StyleRef;
} // namespace Qel::Shape

class CZorBaseSlide;
class SlideBackground;

// p:bgPr: the last fill child read and its effect list; extensions are not
// read.
class CZOR_BackgroundProperties : public CSDImportHelper<CZOR_BackgroundProperties>
{
public:
    using CSDImportHelper::CSDImportHelper;
    void RegisterHandlers() override;
    std::unique_ptr<Qel::Shape::Brush> TakeFill() { return std::move(m_fill); }
    std::unique_ptr<Qel::Shape::Effects> TakeEffects() { return std::move(m_effects); }

private:
    int ReadFill(OOXMLElement* fill);
    int ReadEffects(OOXMLElement* effectList);

    std::unique_ptr<Qel::Shape::Brush> m_fill;
    std::unique_ptr<Qel::Shape::Effects> m_effects;
};

// p:bg: the fill of its p:bgPr, or the reference of its p:bgRef.
class CZOR_Background : public CSDImportHelper<CZOR_Background>
{
public:
    using CSDImportHelper::CSDImportHelper;
    void RegisterHandlers() override;
    std::unique_ptr<Qel::Shape::Brush> TakeFill() { return std::move(m_fill); }
    std::unique_ptr<Qel::Shape::StyleRef> TakeReference() { return std::move(m_reference); }
    std::unique_ptr<Qel::Shape::Effects> TakeEffects() { return std::move(m_effects); }

private:
    int ReadProperties(OOXMLElement* properties);
    int ReadReference(OOXMLElement* reference);

    std::unique_ptr<Qel::Shape::Brush> m_fill;
    std::unique_ptr<Qel::Shape::StyleRef> m_reference;
    std::unique_ptr<Qel::Shape::Effects> m_effects;
};

// The mode of a bwMode position (0 outside the table), and the position
// written for a mode (-1: none for unset and gray-outline; clr for a mode
// outside the table).
Qel::Shape::BlackWhiteMode BackgroundModeFromFile(int position);
int BackgroundModeToFile(Qel::Shape::BlackWhiteMode mode);

// Reads p:bg into the page's background (a failed walk raises the part's
// status to 2; what was read is still used). A background of both kinds
// ends with the reference; one of neither leaves the page's background as
// it was. 0 without an element.
int ImportBackground(OOXMLElement* bg, CPartBase& part, CZorBaseSlide& page);
// Writes the page's own background as p:bg of the p:cSld (nothing when it
// has no fill record): p:bgRef for a reference, else p:bgPr with the fill
// and the effect list.
void ExportBackground(OOXMLElement* cSld, CPartBase& part, const CZorBaseSlide& page);
