// COOXMLTheme_Import: reads a theme package (a theme manager main part that
// relates a presentation with slide masters, their themes and layouts, and
// no slides) into a document, whose masters, layouts and themes become the
// package's.
#pragma once

#include "formats/ooxml/base/filterbase.h"

#include <memory>

class CPresentationPart;
class CSlideLayoutPart;
class CThemePart;

class COOXMLTheme_Import : public COOXMLFilterBase
{
public:
    COOXMLTheme_Import();

    // From the theme package document the importer owns. False when the
    // package has no presentation, no slide master, or a master without
    // layouts: the document then gets no (or only some) new masters.
    bool ImportThemeDocument(CZorDocument* document);

protected:
    ~COOXMLTheme_Import() override;

private:
    bool ImportThemePresentation();
    bool ImportThemeMasters();

    PartRegistry<std::shared_ptr<CThemePart>> m_themeParts;
    PartRegistry<std::shared_ptr<CSlideLayoutPart>> m_layoutParts;
    std::shared_ptr<CPresentationPart> m_presentationPart;
};

// Opens the theme package at the path and imports it into the document.
bool ImportThemePackage(const WCHAR* path, CZorDocument* document);
