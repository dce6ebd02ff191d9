// The package filter items: design templates (VMTP), the program's theme
// files (ZTHEME), OOXML presentations (PPTX), templates (POTX), shows (PPSX)
// and themes (THMX), OpenDocument presentations (ODP, through an installed
// converter) and the PDF export.
// Each recognises its files by their content through the OOXML document
// probe (and VMTP and POTX also by their extension).
#pragma once

#include "formats/filter/builtinitems.h"
#include "formats/ooxml/drivers/ooxmlfilterbase.h"

#include <memory>

class CZorFilterItemPackage : public CZorBuiltInFilterItem, public CZorFilterItemOOXMLBase
{
public:
    explicit CZorFilterItemPackage(int row) : CZorBuiltInFilterItem(row) {}
    [[nodiscard]] int Detect(CZorFileSource& source) override;
    // Presentations, templates and shows: the package read into the marker's
    // document through the OOXML import.
    // Themes: the theme package's masters, layouts and themes read into the
    // document. OpenDocument presentations: converted into a private
    // temporary package, which is read.
    [[nodiscard]] int ImportEx(IZorMarker* marker, CZorFileSource& source, WCHAR* options,
                               int capacity) override;
    // Presentations, templates and shows: the document written as a package
    // of the item's kind (encrypted when the document has an open password).
    // OpenDocument: a private temporary package converted into the target.
    // PDF: the marker prints into the file. Themes: the document's theme
    // written as a theme package (formats/ooxml/drivers/themeexport.h).
    [[nodiscard]] int Export(IZorMarker* marker, const WCHAR* path, const WCHAR* options) override;
    // The source's path becomes the working path; an encrypted package is
    // decrypted with the password first (0 when that fails).
    [[nodiscard]] int PrepareImport(IZorMarker* marker, CZorFileSource& source,
                                    const WCHAR* password) override;

private:
    bool IsPresentationRow() const;
    [[nodiscard]] int ImportOpenDocument(IZorMarker* marker, CZorFileSource& source);
    [[nodiscard]] int ExportOpenDocument(IZorMarker* marker, const WCHAR* path);
};

// Whether a row of the built-in table is a package item, and a new item for it.
bool IsPackageFilterRow(int row);
std::unique_ptr<CZorFilterItem> CreatePackageFilterItem(int row);
