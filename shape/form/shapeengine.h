// The process-wide shape engine ("Qel_Shape_Engine"): the document resolution
// (units per inch), the default theme that ends every theme lookup, and the
// catalog of preset forms from which new shapes and connectors are made.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/process/qelprocessobjectgetter.h"
#include "foundation/string/qelstring.h"
#include "shape/core/emu.h"
#include "shape/core/shapeenvironment.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Qel::Shape {

class ContentsFactory;
class Form;
class FormsLoader;
class Theme;

// The preset forms read from the catalog library ("catalog.dll", resource
// "XML_BINARY" 101) through a forms loader, indexed by preset id.
class PresetCatalog
{
public:
    PresetCatalog(const Qel::Memory::SharePtr<FormsLoader>& loader, const CQelStringW& libraryPath,
                  HMODULE stringModule);
    ~PresetCatalog();

    // Reads the catalog: the library's resource bytes handed to the loader,
    // which counts its forms; the entries are replaced by that many, each
    // made by the loader when first asked for. A missing library, resource
    // or loader leaves the entries as they were.
    void Load();

    // A new form of the preset: a clone of the catalog's form, given the
    // theme's object defaults when a theme is passed (a shape without paths
    // of its own placed as a one-inch square at the origin). A missing
    // catalog, an index past its end, a failed clone or a form that is no
    // shape give a default shape. An empty catalog is read again on every
    // request.
    [[nodiscard]] std::unique_ptr<Form> CreateForm(int presetId, const Theme* theme);
    // A new connector of a connector preset (100 to 109): null for any other
    // id, or when the catalog's form of the id is no connector.
    [[nodiscard]] std::unique_ptr<Form> CreateConnection(int presetId, const Theme* theme);

    // The display name of a preset from the string module; empty when missing.
    CQelStringW GetPresetName(int presetId) const;
    // A text of the string module (24766: the name of a group); empty when
    // missing.
    CQelStringW GetString(unsigned id) const;

    // Catalog position and name string id of a preset (any other id: 0 and 24576).
    static unsigned IndexOfPreset(int presetId);
    static unsigned NameStringId(int presetId);

    const CQelStringW& GetLibraryPath() const { return m_libraryPath; }
    size_t GetCount() const { return m_entries.size(); }
    // The entry at a catalog index (made on first use), or an empty handle
    // past the end.
    Qel::Memory::SharePtr<Form> GetEntry(unsigned index);

private:
    void LoadLocked();
    Qel::Memory::SharePtr<Form> EntryLocked(unsigned index);

    std::mutex m_mutex;
    Qel::Memory::SharePtr<FormsLoader> m_loader;
    CQelStringW m_libraryPath;
    HMODULE m_stringModule;
    std::vector<Qel::Memory::SharePtr<Form>> m_entries;
    std::vector<bool> m_made;
    bool m_loaderReported = false;
};

class ShapeEngine
{
public:
    // The engine, created on first use with its defaults. Callers use the
    // result without testing it.
    static ShapeEngine* Instance();

    ~ShapeEngine();

    // Stores the resolution and the folder of the program's libraries and
    // makes a new (not yet loaded) preset catalog. Non-zero on success.
    int Initialize(const Qel::Memory::SharePtr<FormsLoader>& loader, float unitsPerInch,
                   const CQelStringW& folder, HMODULE stringModule);
    // Drops the default theme and the catalog; the resolution stays. The
    // folder is forgotten, so that a later start without one reads the
    // program's own folder rather than a stale one.
    int Uninitialize();

    // A new reference to the default theme; empty before initialisation.
    Qel::Memory::SharePtr<Theme> GetDefaultTheme() const;

    CQelStringW GetResourceFolder() const;
    // The absolute path of a library of the program's library folder (the
    // folder given at initialisation, else the program's shared data).
    CQelStringW GetLibraryPath(const WCHAR* fileName) const;
    // Replaces (and destroys) the catalog.
    void SetCatalog(std::unique_ptr<PresetCatalog> catalog);

    bool initialised = false;
    // The resolution and the resource folder are the process's shape
    // environment (shape/core/shapeenvironment.h), which the layers below the
    // engine read.
    float& unitsPerInch = ShapeEnvironment::Instance()->unitsPerInch;
    // The built-in theme every theme lookup ends at.
    Qel::Memory::SharePtr<Theme> defaultTheme;
    std::unique_ptr<PresetCatalog> catalog;
    CQelStringW& resourceFolder = ShapeEnvironment::Instance()->resourceFolder;
    // The factory a shape asks for new contents when it has none and needs
    // some (the program installs its own; empty: shapes stay without).
    Qel::Memory::SharePtr<ContentsFactory> contentsFactory;

private:
    // Made and destroyed only by the process-object getter of Instance().
    friend void* QelNewProcessObject<ShapeEngine>();
    friend void QelDeleteProcessObject<ShapeEngine>(void*);
    ShapeEngine();
};

} // namespace Qel::Shape
