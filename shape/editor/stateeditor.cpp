#include "shape/editor/stateeditor.h"

#include <typeinfo>

namespace Qel::Shape::Editor {

namespace {

// The plain select editor, not one of the tools built on it.
bool IsPlainSelectEditor(const StateEditor* editor)
{
    return editor && typeid(*editor) == typeid(SelectStateEditor);
}

} // namespace

void EditorHolder::Set(std::unique_ptr<StateEditor> editor)
{
    if (!m_previous || IsPlainSelectEditor(m_current.get())) m_previous = std::move(m_current);
    m_current = std::move(editor);
}

bool EditorHolder::RestorePrevious()
{
    if (!m_previous) return false;
    m_current = std::move(m_previous);
    if (auto* select = dynamic_cast<SelectStateEditor*>(m_current.get())) select->SetRefresh(true);
    return true;
}

} // namespace Qel::Shape::Editor
