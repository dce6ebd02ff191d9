// Pasting another program's picture or text into a marker's document: the
// clipboard paste site the picture and text filter items call.
#pragma once

#include "formats/filter/clipboardcontent.h"
#include "formats/xhtml/xhtmlplacement.h"

// Also the placement site of the HTML imports: their shapes go onto the
// page the marker edits through its shape handler.
class CZorClipboardPasteSite final : public IZorClipboardPasteSite, public IZorHtmlPlacementSite
{
public:
    int PastePictureFile(IZorMarker* marker, const CQelStringW& path) override;
    int PastePlainText(IZorMarker* marker, const CQelStringW& text) override;
    int PasteDocument(IZorMarker* marker, int kind, CZorDocumentPtr document, bool foreign) override;
    CZorBaseSlide* GetCurrentSlide(IZorMarker* marker) override;
    int InsertShape(IZorMarker* marker, const Qel::Memory::SharePtr<Qel::Shape::Form>& shape) override;
    int IsEditingText(IZorMarker* marker) override;
    CZorTextObject* CreateShapeText(IZorMarker* marker, Qel::Shape::Form& shape) override;
};

class IZorMarker;
namespace Qel::Shape {
class Form;
}

// The one selected form when it is an empty placeholder that takes a
// picture or a table (the content placeholders and the picture
// placeholder); null otherwise.
Qel::Shape::Form* ZorEmptyPicturePlaceholder(IZorMarker* marker);

// Installs the process's paste site (later calls do nothing).
void InstallZorClipboardPasteSite();
