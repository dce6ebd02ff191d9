// The process-wide editor engine ("Qel_Editor_Engine") of the shape editor
// services. The application initialises it at start-up before the engines
// that depend on it (the table engine does nothing before it is initialised),
// and gives it the loaders of the galleries' files.
#pragma once

#include "foundation/memory/sharedcursor.h"
#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "shape/editor/schemeloaders.h"
#include "shape/form/formsloader.h"

#include <memory>

namespace Qel::Shape {

class Contents;
class EditorResources;
class FormFactory;

namespace Editor {
class ContentsCursorManager;
}

// What the galleries of the shape editor ("Colors", "Fonts", "Effects" and
// the shapes) read their files through; the file formats make them at
// start-up. Empty until then.
struct GalleryLoaders
{
    Memory::SharePtr<UI::FormatSchemeLoader> formatScheme;
    Memory::SharePtr<UI::FontSchemesLoader> fontSchemes;
    Memory::SharePtr<UI::ColorSchemesLoader> colorSchemes;
    Memory::SharePtr<FormsLoader> forms;
};

class EditorEngine
{
public:
    // The engine, created on first use (not initialised).
    static EditorEngine* Instance();

    EditorEngine(const EditorEngine&) = delete;
    EditorEngine& operator=(const EditorEngine&) = delete;

    // Loads the editor's resources from the folder and marks the engine
    // initialised; Terminate drops the resources again.
    void Initialize(const CQelStringW& resourceFolder = CQelStringW());
    void Terminate();
    bool IsInitialized() const { return m_initialised; }

    // The editor's cursor of the index (31 stands for 0, the arrow); empty
    // while the engine has no resources or past the last cursor.
    Memory::SharedCursor GetCursor(int index) const;
    const EditorResources* GetResources() const { return m_resources.get(); }

    // The factory that wraps new forms (a new table's frame) in the shapes of
    // the application; the library's own factory until one is set.
    FormFactory& GetFormFactory();
    void SetFormFactory(std::unique_ptr<FormFactory> factory);

    // The width in pixels of a handle image kind (0 active corner, 11 crop
    // corner); 0 while no handle images are loaded, as now: the program
    // ships no editor resource library.
    int GetHandleImageWidth(int) const { return 0; }

    // The cursor over a form's contents from the application's contents
    // cursor manager; empty without one (the editor then shows its default).
    Memory::SharedCursor GetContentsCursor(const Contents& contents) const;
    void SetContentsCursorManager(std::shared_ptr<Editor::ContentsCursorManager> manager);

    const GalleryLoaders& GetGalleryLoaders() const { return m_galleryLoaders; }
    void SetGalleryLoaders(GalleryLoaders loaders) { m_galleryLoaders = std::move(loaders); }

private:
    friend struct EditorEngineAccess;
    EditorEngine();
    ~EditorEngine();

    bool m_initialised = false;
    std::unique_ptr<EditorResources> m_resources;
    std::unique_ptr<FormFactory> m_formFactory;
    std::shared_ptr<Editor::ContentsCursorManager> m_contentsCursors;
    GalleryLoaders m_galleryLoaders;
};

} // namespace Qel::Shape
