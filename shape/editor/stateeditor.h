// The object that decides what mouse and keyboard input in a view does while
// an editing state of the shape engine lasts. The concrete state editors are
// told apart by their run-time class. A view keeps its current one in an
// editor holder, which remembers the one it replaced (the select editor) so
// that a tool can hand the view back to it.
#pragma once

#include <memory>

namespace Qel::Shape {

class StateEditor
{
public:
    virtual ~StateEditor() = default;
};

namespace Editor {

// The view's default tool: selecting forms. Its refresh flag asks the view
// to bring its handles up to date before the next input, as it is set when
// another tool hands the view back to it.
class SelectStateEditor : public StateEditor
{
public:
    bool NeedsRefresh() const { return m_refresh; }
    void SetRefresh(bool refresh) { m_refresh = refresh; }

private:
    bool m_refresh = false;
};

// The view's current state editor and the one it took the place of.
class EditorHolder
{
public:
    EditorHolder() = default;
    EditorHolder(const EditorHolder&) = delete;
    EditorHolder& operator=(const EditorHolder&) = delete;

    StateEditor* GetCurrent() const { return m_current.get(); }
    StateEditor* GetPrevious() const { return m_previous.get(); }
    // The editor becomes current; the current one is kept as the previous
    // (a select editor that is current stays the previous one while other
    // tools follow each other).
    void Set(std::unique_ptr<StateEditor> editor);
    // The previous editor is current again and the current one goes; false
    // (nothing changed) when there is none. A select editor taken back gets
    // its refresh flag.
    bool RestorePrevious();

private:
    std::unique_ptr<StateEditor> m_current;
    std::unique_ptr<StateEditor> m_previous;
};

} // namespace Editor
} // namespace Qel::Shape
