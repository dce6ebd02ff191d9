#include "shape/editor/editorengine.h"

#include "foundation/process/qelprocessobjectgetter.h"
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

FormFactory& EditorEngine::GetFormFactory()
{
    if (!m_formFactory) m_formFactory = FormFactory::Create();
    return *m_formFactory;
}

void EditorEngine::SetFormFactory(std::unique_ptr<FormFactory> factory)
{
    m_formFactory = std::move(factory);
}

} // namespace Qel::Shape
