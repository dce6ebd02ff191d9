// The package filter items: design templates (VMTP), the program's theme
// files (ZTHEME), OOXML presentations (PPTX), templates (POTX), shows (PPSX)
// and themes (THMX), OpenDocument presentations (ODP) and the PDF export.
// Each recognises its files by their content through the OOXML document
// probe (and VMTP and POTX also by their extension).
#pragma once

#include "formats/filter/builtinitems.h"
#include "ooxml/sdinfo.h"

class CZorFilterItemPackage : public CZorBuiltInFilterItem
{
public:
    explicit CZorFilterItemPackage(int row) : CZorBuiltInFilterItem(row) {}
    int Detect(const WCHAR* path) override;
    // The probe record of the last file this item detected.
    const sd::CSDInfo& GetDocInfo() const { return m_docInfo; }

protected:
    sd::CSDInfo m_docInfo;
};

// Whether a row of the built-in table is a package item, and a new item for it.
bool IsPackageFilterRow(int row);
CZorFilterItem* CreatePackageFilterItem(int row);
