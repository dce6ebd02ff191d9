#include "shape/form/shapeengine.h"

#include "foundation/process/qelprocessobjectgetter.h"
#include "platform/base/missingservice.h"
#include "platform/win/resource.h"
#include "shape/form/contents.h"
#include "shape/form/form.h"
#include "shape/form/formsloader.h"
#include "shape/form/holders.h"
#include "shape/form/libraryhandle.h"
#include "shape/form/shape.h"
#include "shape/form/streamdatautil.h"
#include "shape/form/worldtransform.h"
#include "shape/render/renderengine.h"
#include "shape/style/objectdefaults.h"
#include "shape/style/theme.h"

#include <mutex>
#include <new>

namespace Qel::Shape {

namespace {

constexpr UINT kCatalogResourceId = 101;

} // namespace

// ---- PresetCatalog ----

PresetCatalog::PresetCatalog(const Qel::Memory::SharePtr<FormsLoader>& loader, const CQelStringW& libraryPath,
                             HMODULE stringModule)
    : m_loader(loader), m_libraryPath(libraryPath), m_stringModule(stringModule)
{}

PresetCatalog::~PresetCatalog() = default;

void PresetCatalog::Load()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    LoadLocked();
}

void PresetCatalog::LoadLocked()
{
    if (m_loader.IsEmpty()) {
        // Said once: every request tries again.
        if (!m_loaderReported) QelReportMissingService("forms loader");
        m_loaderReported = true;
        return;
    }
    Qel::Util::LibraryHandle library;
    if (!library.Load(m_libraryPath)) return;
    Qel::Shape::StreamDataPtr data =
        LoadResourceData(u"XML_BINARY", MAKEINTRESOURCEW(kCatalogResourceId), library);
    if (IsEmpty(data)) return;
    // Only counted here: each preset's form is made the first time it is
    // asked for, so a deck that uses a handful of presets reads a handful.
    const unsigned n = m_loader->Index(data);
    m_entries.assign(n, Qel::Memory::SharePtr<Form>());
    m_made.assign(n, false);
}

Qel::Memory::SharePtr<Form> PresetCatalog::EntryLocked(unsigned index)
{
    if (index >= m_entries.size()) return Qel::Memory::SharePtr<Form>();
    if (!m_made[index]) {
        m_made[index] = true;
        m_entries[index] = m_loader.IsEmpty() ? Qel::Memory::SharePtr<Form>() : m_loader->Make(index);
    }
    return m_entries[index];
}

namespace {

std::unique_ptr<Form> DefaultShape()
{
    return Shape::Create(Qel::Memory::UniquePtr<Brush>(), Qel::Memory::UniquePtr<Pen>(),
                         Qel::Memory::UniquePtr<Effects>(), Qel::Memory::UniquePtr<Scene3D>(),
                         Qel::Memory::UniquePtr<Sp3D>());
}

} // namespace

std::unique_ptr<Form> PresetCatalog::CreateForm(int presetId, const Theme* theme)
{
    Qel::Memory::SharePtr<Form> entry;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // A catalog that is still empty is read again: a library registered
        // after a failed first attempt is found by the next request.
        if (m_entries.empty()) LoadLocked();
        entry = EntryLocked(IndexOfPreset(presetId));
    }
    if (!entry.Get()) return DefaultShape();
    std::unique_ptr<Form> clone = entry->Clone();
    if (!clone) return DefaultShape();
    // A form made for a theme takes the theme's object defaults (inherited
    // up to the engine's default theme) where it has no values of its own.
    if (theme)
        if (const ObjectDefaults* defaults = theme->GetObjectDefaults(true)) defaults->ApplyTo(*clone, false);
    Shape* found = ShapeHolder(*clone).Get();
    if (!found) return DefaultShape();
    Shape& shape = *found;
    const ShapeGeometry* geometry = shape.GetGeometry();
    if (!geometry || !geometry->pathList.Get()) {
        LockGuard guard(shape);
        const float inch = ShapeEngine::Instance()->unitsPerInch;
        shape.SetTransform(Transformation(0, OptRectF{1, 0, 0, inch, inch}, 0));
    }
    return clone;
}

std::unique_ptr<Form> PresetCatalog::CreateConnection(int presetId, const Theme* theme)
{
    if (presetId < 100 || presetId >= 110) return nullptr;
    std::unique_ptr<Form> form = CreateForm(presetId, theme);
    if (!form || !ConnectionHolder(*form).Get()) return nullptr;
    return form;
}

Qel::Memory::SharePtr<Form> PresetCatalog::GetEntry(unsigned index)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return EntryLocked(index);
}

CQelStringW PresetCatalog::GetPresetName(int presetId) const
{
    return GetString(NameStringId(presetId));
}

CQelStringW PresetCatalog::GetString(unsigned id) const
{
    WCHAR buffer[257] = {};
    const int n = LoadResourceString(m_stringModule, id, buffer, 257);
    if (n <= 0) return CQelStringW();
    return CQelStringW(buffer, n);
}

namespace {

struct PresetRange
{
    int first;
    int last;
    int indexOffset; // catalog index = id - indexOffset
    int nameOffset;  // name string id = id + nameOffset
};

// The catalog holds its forms in the order 100-109, 200-208, 900-911, 400-431,
// 500-505, 700-719, 800-815, 300-348, 600-627, 1000-1005; the name strings
// follow the numeric order of the ids.
constexpr PresetRange kPresetRanges[] = {
    {100, 109, 100, 24477}, {200, 208, 190, 24387},   {300, 348, 195, 24296}, {400, 431, 369, 24245},
    {500, 505, 437, 24177}, {600, 627, 446, 24083},   {700, 719, 631, 24011}, {800, 815, 711, 23931},
    {900, 911, 881, 23847}, {1000, 1005, 818, 23759},
};

const PresetRange* FindRange(int id)
{
    for (const PresetRange& r : kPresetRanges)
        if (id >= r.first && id <= r.last) return &r;
    return nullptr;
}

} // namespace

unsigned PresetCatalog::IndexOfPreset(int presetId)
{
    const PresetRange* r = FindRange(presetId);
    return r ? static_cast<unsigned>(presetId - r->indexOffset) : 0;
}

unsigned PresetCatalog::NameStringId(int presetId)
{
    const PresetRange* r = FindRange(presetId);
    return r ? static_cast<unsigned>(presetId + r->nameOffset) : 24576;
}

// ---- ShapeEngine ----

ShapeEngine::ShapeEngine()
{
    // The themes' lookups end at the engine's default theme.
    SetDefaultThemeSource([] { return ShapeEngine::Instance()->GetDefaultTheme(); });
}

ShapeEngine::~ShapeEngine()
{
    SetDefaultThemeSource(nullptr);
}

ShapeEngine* ShapeEngine::Instance()
{
    // Released at exit; the last holder destroys the engine.
    static CQelProcessObjectGetter getter(u"Qel_Shape_Engine", &QelNewProcessObject<ShapeEngine>,
                                          &QelDeleteProcessObject<ShapeEngine>);
    return static_cast<ShapeEngine*>(getter.Get());
}

int ShapeEngine::Initialize(const Qel::Memory::SharePtr<FormsLoader>& loader, float unitsPerInchValue,
                            const CQelStringW& folder, HMODULE stringModule)
{
    if (Render::RenderEngine* render = Render::GetRenderEngine())
        if (Render::RenderEngineImplBase* impl = render->GetEngineImpl()) impl->Startup();
    unitsPerInch = unitsPerInchValue;
    initialised = true;
    // Made after the resolution is set: its line widths and distances follow it.
    defaultTheme =
        Qel::Memory::SharePtr<Theme>::Adopt(CreateEngineDefaultTheme(Qel::Memory::SharePtr<Theme>()));
    resourceFolder = folder;
    const CQelStringW libraryPath = GetLibraryPath(u"catalog.dll");
    SetCatalog(
        std::unique_ptr<PresetCatalog>(new (std::nothrow) PresetCatalog(loader, libraryPath, stringModule)));
    return resourceFolder = folder;
}

int ShapeEngine::Uninitialize()
{
    defaultTheme.Release();
    catalog.reset();
    if (Render::RenderEngine* render = Render::GetRenderEngine())
        if (Render::RenderEngineImplBase* impl = render->GetEngineImpl()) impl->Shutdown();
    // The resolution and the folder keep their values: resources are still
    // found there after the shut-down.
    initialised = false;
    return 1;
}

Qel::Memory::SharePtr<Theme> ShapeEngine::GetDefaultTheme() const
{
    return defaultTheme;
}

CQelStringW ShapeEngine::GetResourceFolder() const
{
    return resourceFolder;
}

CQelStringW ShapeEngine::GetLibraryPath(const WCHAR* fileName) const
{
    return ShapeEnvironment::Instance()->GetLibraryPath(fileName);
}

void ShapeEngine::SetCatalog(std::unique_ptr<PresetCatalog> newCatalog)
{
    catalog = std::move(newCatalog);
}

} // namespace Qel::Shape
