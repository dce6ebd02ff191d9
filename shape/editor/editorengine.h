// The process-wide editor engine ("Qel_Editor_Engine") of the shape editor
// services. The application initialises it at start-up before the engines
// that depend on it (the table engine does nothing before it is initialised),
// with its resolution, resource folder, forms loader, form factory and
// contents cursor manager, and gives it the loaders of the galleries' files.
#pragma once

#include "foundation/memory/sharedcursor.h"
#include "foundation/memory/shareptr.h"
#include "foundation/process/qelprocessobjectgetter.h"
#include "foundation/string/qelstring.h"
#include "shape/core/emu.h"
#include "shape/editor/contentscursormanager.h"
#include "shape/editor/schemeloaders.h"
#include "shape/form/formdata.h"
#include "shape/form/formsloader.h"

#include <memory>

namespace Qel::Shape {

class EditorResources;

// What the galleries of the shape editor ("Colors", "Fonts", "Effects" and
// the shapes) read their files through; the file formats make them at
// start-up (app/startup/engines.cpp), and the picture-style gallery reads its
// shapes through the forms loader. Empty in a program that starts no
// engines.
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

    // Starts the shape engine with the resolution, the forms loader and the
    // folder when nothing started it yet, loads the editor's resources from
    // the folder (an empty folder: only the standard cursors), keeps the
    // form factory (empty: the library's own) and the contents cursor
    // manager, and marks the engine initialised. Terminate drops the
    // resources and the two shared objects and stops the shape engine when
    // this engine started it.
    void Initialize(float resolution = kEmuPerInchF, const CQelStringW& resourceFolder = CQelStringW(),
                    const Memory::SharePtr<FormsLoader>& loader = {},
                    const Memory::SharePtr<FormFactory>& factory = {},
                    const Memory::SharePtr<Editor::ContentsCursorManager>& cursorManager = {});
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
    // What gives the pointer over a form's contents; empty when none was
    // given.
    const Memory::SharePtr<Editor::ContentsCursorManager>& GetContentsCursorManager() const
    {
        return m_cursorManager;
    }
    // The application's manager in place of the one held (none: null), kept
    // until Terminate.
    void SetContentsCursorManager(const Memory::SharePtr<Editor::ContentsCursorManager>& manager)
    {
        m_cursorManager = manager;
    }

    // The width in pixels of a handle image kind (0 active corner, 11 crop
    // corner); 0 without resources or without that picture.
    int GetHandleImageWidth(int kind) const;

    const GalleryLoaders& GetGalleryLoaders() const { return m_galleryLoaders; }
    void SetGalleryLoaders(GalleryLoaders loaders) { m_galleryLoaders = std::move(loaders); }

private:
    // Made and destroyed only by the process-object getter of Instance().
    friend void* QelNewProcessObject<EditorEngine>();
    friend void QelDeleteProcessObject<EditorEngine>(void*);
    EditorEngine();
    ~EditorEngine();

    bool m_initialised = false;
    std::unique_ptr<EditorResources> m_resources;
    bool m_startedShapeEngine = false;
    Memory::SharePtr<FormFactory> m_formFactory;
    Memory::SharePtr<Editor::ContentsCursorManager> m_cursorManager;
    GalleryLoaders m_galleryLoaders;
};

} // namespace Qel::Shape
