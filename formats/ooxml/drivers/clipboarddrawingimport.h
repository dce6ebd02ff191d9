// COOXMLFilter_GVML_Import: turns a clipboard drawing package (a small OOXML
// package whose main part is a DrawingML a:graphic, with a theme related to
// it) into a presentation of one slide: a master carrying the package's
// theme, one layout under it and one slide, which holds the drawing's shapes.
// Other programs put shapes, text and tables on the clipboard in this form.
#pragma once

#include "document/pages/document.h"
#include "formats/ooxml/base/filterbase.h"
#include "foundation/memory/shareptr.h"

#include <memory>

namespace OOXML {
class CClipBoardGVMLDoc;
class CSDObject;
} // namespace OOXML
namespace Qel::Shape {
class Theme;
}

class CThemePart;
class CZorSlidePage;

class COOXMLFilter_GVML_Import : public COOXMLFilterBase
{
public:
    COOXMLFilter_GVML_Import();

    // Builds the single-slide presentation in the document from the
    // clipboard drawing the filter owns (AdoptPackageDocument) and reads the
    // drawing onto the slide. Failures inside the drawing only raise the
    // status: the slide stays, with what could be read.
    void ImportClipboardDrawing(CZorDocument* document);
    // The slide made by the import (null before).
    CZorSlidePage* GetTargetPage() const { return m_page.Get(); }

protected:
    ~COOXMLFilter_GVML_Import() override;

private:
    // The theme the drawing part relates, or null.
    Qel::Memory::SharePtr<Qel::Shape::Theme> LoadClipboardTheme(OOXML::CSDObject* drawingRoot);
    int LoadClipboardDrawingPart(OOXML::CSDObject* drawingRoot);

    PartRegistry<std::shared_ptr<CThemePart>> m_themeParts;
    Qel::Memory::SharePtr<CZorSlidePage> m_page;
};

// The clipboard drawing package at the path read into a new document of one
// slide. Null when the file is no clipboard drawing package (it cannot be
// opened, or its main part is not a drawing).
[[nodiscard]] CZorDocumentPtr ImportClipboardDrawingPackage(const WCHAR* path);
