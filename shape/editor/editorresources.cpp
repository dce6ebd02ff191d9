#include "shape/editor/editorresources.h"

#include "platform/ui/window.h"

namespace Qel::Shape {

EditorResources::EditorResources(const CQelStringW& folder) : m_folder(folder)
{
    m_cursors.reserve(kCursorCount);
    // The standard shapes belong to the window system: never destroyed here.
    for (UINT id : {QEL_IDC_ARROW, QEL_IDC_SIZENWSE, QEL_IDC_SIZENS, QEL_IDC_SIZENESW, QEL_IDC_SIZEWE})
        m_cursors.emplace_back(QelStandardCursor(id), false);
    m_cursors.resize(kCursorCount);
}

Memory::SharedCursor EditorResources::GetCursorAt(int index) const
{
    if (index < 0 || index >= int(m_cursors.size())) return Memory::SharedCursor();
    return m_cursors[size_t(index)];
}

} // namespace Qel::Shape
