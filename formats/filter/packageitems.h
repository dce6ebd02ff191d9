// The package filter items: design templates (VMTP), the program's theme
// files (ZTHEME), OOXML presentations (PPTX), templates (POTX), shows (PPSX)
// and themes (THMX), OpenDocument presentations (ODP) and the PDF export.
// Each recognises its files by their content through the OOXML document
// probe (and VMTP and POTX also by their extension).
#pragma once

#include "formats/filter/builtinitems.h"
#include "formats/ooxml/package/ooxmlfilterbase.h"

class CZorFilterItemPackage : public CZorBuiltInFilterItem, public CZorFilterItemOOXMLBase
{
public:
    explicit CZorFilterItemPackage(int row) : CZorBuiltInFilterItem(row) {}
    int Detect(const WCHAR* path) override;
    // Presentations, templates and shows: the package read into the marker's
    // document through the OOXML import.
    int ImportEx(IZorMarker* marker, const WCHAR* path, WCHAR* options, int capacity) override;
    // The path becomes the working path; an encrypted package is decrypted
    // with the password first (0 when that fails).
    int PrepareImport(IZorMarker* marker, const WCHAR* path, const WCHAR* password) override;

private:
    bool IsPresentationRow() const;
};

// Whether a row of the built-in table is a package item, and a new item for it.
bool IsPackageFilterRow(int row);
CZorFilterItem* CreatePackageFilterItem(int row);
