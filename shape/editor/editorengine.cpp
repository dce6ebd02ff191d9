/*
 * Runs the life cycle of the process-wide editor engine and gives out its cursors, handle image
 * widths and form factory. Initialize makes sure the shape engine runs before it loads the
 * editor's resources, and Terminate lets them go in the opposite order. Without resources the
 * getters answer with an empty cursor or 0.
 */
#include "shape/editor/editorengine.h"

#include "foundation/process/qelprocessobjectgetter.h"
#include "platform/win/resource.h"
#include "shape/editor/editorresources.h"
#include "shape/form/formdata.h"
#include "shape/form/shapeengine.h"

#include <new>

namespace Qel::Shape {

EditorEngine* EditorEngine::Instance()
{
    static CQelProcessObjectGetter getter(u"Qel_Editor_Engine", &QelNewProcessObject<EditorEngine>,
                                          &QelDeleteProcessObject<EditorEngine>);
    auto* engine = static_cast<EditorEngine*>(getter.Get());
    // Callers may use the returned pointer unchecked, since failure throws.
    if (!engine) throw std::bad_alloc();
    return engine;
}

// Defined here, where EditorResources is a complete type, as the unique_ptr member needs for its
// deletion.
EditorEngine::EditorEngine() = default;
EditorEngine::~EditorEngine() = default;

void EditorEngine::Initialize(float resolution, const CQelStringW& resourceFolder,
                              const Memory::SharePtr<FormsLoader>& loader,
                              const Memory::SharePtr<FormFactory>& factory,
                              const Memory::SharePtr<Editor::ContentsCursorManager>& cursorManager)
{
    // The shape engine is started once: a second start would replace the
    // preset catalog and theme that the program's start-up made.
    ShapeEngine* shapes = ShapeEngine::Instance();
    if (!shapes->initialised) {
        shapes->Initialize(loader, resolution > 0 ? resolution : kEmuPerInchF, resourceFolder,
                           QelGetProgramInstance());
        m_startedShapeEngine = true;
    }
    m_resources = std::make_unique<EditorResources>(resourceFolder);
    // An empty factory keeps one set earlier, whereas the cursor manager below is replaced even by
    // an empty one.
    if (!factory.IsEmpty()) m_formFactory = factory;
    m_cursorManager = cursorManager;
    m_initialised = true;
}

void EditorEngine::Terminate()
{
    m_resources.reset();
    m_formFactory.Release();
    m_cursorManager.Release();
    // A shape engine that was already running at Initialize is left running; clearing the flag
    // keeps a second Terminate from stopping it again.
    if (m_startedShapeEngine) {
        ShapeEngine::Instance()->Uninitialize();
        m_startedShapeEngine = false;
    }
    m_initialised = false;
}

int EditorEngine::GetHandleImageWidth(int kind) const
{
    return m_resources ? m_resources->GetHandleImageWidth(kind) : 0;
}

Memory::SharedCursor EditorEngine::GetCursor(int index) const
{
    if (!m_resources) return Memory::SharedCursor();
    // The cursor table lists indices 0 to 30, so 31 would find no cursor without this mapping.
    return m_resources->GetCursorAt(index == 31 ? 0 : index);
}

FormFactory& EditorEngine::GetFormFactory()
{
    // Also makes a new library factory when asked after Terminate has released the old one.
    if (m_formFactory.IsEmpty()) m_formFactory = Memory::SharePtr<FormFactory>::Adopt(FormFactory::Create());
    return *m_formFactory.Get();
}

void EditorEngine::SetFormFactory(std::unique_ptr<FormFactory> factory)
{
    m_formFactory = Memory::SharePtr<FormFactory>::Adopt(std::move(factory));
}

} // namespace Qel::Shape
