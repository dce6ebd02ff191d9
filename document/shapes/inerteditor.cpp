/*
 * Takes the pointer from the shared editor engine, by number.
 */
#include "document/shapes/inerteditor.h"

#include "shape/editor/editorengine.h"

Qel::Memory::SharedCursor CZorInertObjectEditor::GetCursor() const
{
    return Qel::Shape::EditorEngine::Instance()->GetCursor(6);
}
