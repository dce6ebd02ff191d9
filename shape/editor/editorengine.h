// The process-wide editor engine ("Qel_Editor_Engine") of the shape editor
// services. The application initialises it at start-up before the engines
// that depend on it (the table engine does nothing before it is initialised).
#pragma once

#include <memory>

namespace Qel::Shape {

class FormFactory;

class EditorEngine
{
public:
    // The engine, created on first use (not initialised).
    static EditorEngine* Instance();

    EditorEngine(const EditorEngine&) = delete;
    EditorEngine& operator=(const EditorEngine&) = delete;

    void Initialize() { m_initialised = true; }
    void Terminate() { m_initialised = false; }
    bool IsInitialized() const { return m_initialised; }

    // The factory that wraps new forms (a new table's frame) in the shapes of
    // the application; the library's own factory until one is set.
    FormFactory& GetFormFactory();
    void SetFormFactory(std::unique_ptr<FormFactory> factory);

private:
    friend struct EditorEngineAccess;
    EditorEngine();
    ~EditorEngine();

    bool m_initialised = false;
    std::unique_ptr<FormFactory> m_formFactory;
};

} // namespace Qel::Shape
