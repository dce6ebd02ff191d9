#include "shape/editor/editorengine.h"

#include "foundation/process/qelprocessobjectgetter.h"
#include "shape/editor/contentscursormanager.h"
#include "shape/editor/editorresources.h"
#include "shape/form/formdata.h"

#include <new>

namespace Qel::Shape {

struct EditorEngineAccess
{
    static void* Create() { return new (std::nothrow) EditorEngine(); }
    static void Destroy(void* engine) { delete static_cast<EditorEngine*>(engine); }
};

EditorEngine* EditorEngine::Instance()
{
    static CQelProcessObjectGetter getter(u"Qel_Editor_Engine", &EditorEngineAccess::Create,
                                          &EditorEngineAccess::Destroy);
    auto* engine = static_cast<EditorEngine*>(getter.Get());
    if (!engine) throw std::bad_alloc();
    return engine;
}

EditorEngine::EditorEngine() = default;
EditorEngine::~EditorEngine() = default;

void EditorEngine::Initialize(const CQelStringW& resourceFolder)
{
    m_resources = std::make_unique<EditorResources>(resourceFolder);
    m_initialised = true;
}

void EditorEngine::Terminate()
{
    m_resources.reset();
    m_initialised = false;
}

Memory::SharedCursor EditorEngine::GetCursor(int index) const
{
    if (!m_resources) return Memory::SharedCursor();
    return m_resources->GetCursorAt(index == 31 ? 0 : index);
}

FormFactory& EditorEngine::GetFormFactory()
{
    if (!m_formFactory) m_formFactory = FormFactory::Create();
    return *m_formFactory;
}

void EditorEngine::SetFormFactory(std::unique_ptr<FormFactory> factory)
{
    m_formFactory = std::move(factory);
}

Memory::SharedCursor EditorEngine::GetContentsCursor(const Contents& contents) const
{
    return m_contentsCursors ? m_contentsCursors->GetCursor(contents) : Memory::SharedCursor();
}

void EditorEngine::SetContentsCursorManager(std::shared_ptr<Editor::ContentsCursorManager> manager)
{
    m_contentsCursors = std::move(manager);
}

} // namespace Qel::Shape
