/*
 * Forwards a double click on the selected object to its activation.
 */
#include "document/shapes/oleobjecteditor.h"

#include "document/shapes/oleobject.h"

bool CZorOleObjectEditor::OnLButtonDblClk()
{
    return m_object.Activate();
}
