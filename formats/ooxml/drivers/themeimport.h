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
class CZorFileSource;

class COOXMLTheme_Import : public COOXMLFilterBase
{
public:
    COOXMLTheme_Import();

    // From the theme package document the importer owns. False when the
    // package has no presentation, no slide master, or a master without
    // layouts: the document then gets no (or only some) new masters.
    bool ImportThemeDocument(CZorDocument* document);
    // From a new package of the built-in default catalogue: the document
    // gets the default master with its layouts and theme. Its pages are not
    // copied from a package on save (there is none): every page is written
    // through the model. False when the catalogue cannot be read.
    bool ImportDefaultThemeDocument(CZorDocument* document);

protected:
    ~COOXMLTheme_Import() override;

private:
    bool ImportInto(CZorDocument* document, int passThrough);
    bool ImportThemePresentation();
    bool ImportThemeMasters();

    PartRegistry<std::shared_ptr<CThemePart>> m_themeParts;
    PartRegistry<std::shared_ptr<CSlideLayoutPart>> m_layoutParts;
    std::shared_ptr<CPresentationPart> m_presentationPart;
};

// Opens the theme package at the path and imports it into the document.
[[nodiscard]] bool ImportThemePackage(const WCHAR* path, CZorDocument* document);
// The same for a file already opened on the open road (not opened again).
[[nodiscard]] bool ImportThemePackage(CZorFileSource& source, CZorDocument* document);
// Gives the document the built-in default master, layouts and theme.
[[nodiscard]] bool ImportDefaultPresentation(CZorDocument* document);
