/*
 * Chooses a cursor by ruling contents out step by step: each failed test returns a cursor object
 * without a handle, and only text with a document reaches the choice between the two I-beams.
 */
#include "editing/shapes/contentscursormanager.h"

#include "platform/ui/window.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"

Qel::Memory::SharedCursor CZorContentsCursorManager::GetCursor(const Qel::Shape::Contents* contents)
{
    // A null contents also ends here, since dynamic_cast of null gives null.
    const auto* text = dynamic_cast<const CZorTextObject*>(contents);
    if (!text) return Qel::Memory::SharedCursor();
    if (text->GetPlainText().GetLength() < 1 && !text->IsInTableCell()) return Qel::Memory::SharedCursor();
    const CZorTextDocument* document = text->GetDocument();
    if (!document) return Qel::Memory::SharedCursor();
    const UINT id = document->GetVertical() != 0 ? QEL_IDC_VERTICAL_IBEAM : QEL_IDC_IBEAM;
    // Standard cursors belong to the window layer: the handle does not own it.
    return Qel::Memory::SharedCursor(QelStandardCursor(id), false);
}
