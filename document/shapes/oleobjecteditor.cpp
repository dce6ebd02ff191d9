#include "document/shapes/oleobjecteditor.h"

#include "document/shapes/oleobject.h"
#include "shape/editor/editorengine.h"

Qel::Memory::SharedCursor CZorOleObjectEditor::GetCursor() const
{
    return Qel::Shape::EditorEngine::Instance()->GetCursor(6);
}

bool CZorOleObjectEditor::OnLButtonDblClk()
{
    return m_object.Activate();
}
