/*
 * Builds the preset fills, effects, textures and picture styles that the pickers show, and hands
 * them out by index. Each preset list is filled whole on the first request, and emptiness is the
 * only mark of "not built yet", so a build that fails must leave its list empty. Effect tables
 * hold points and degrees; points become document units through the shape engine's resolution, so
 * that engine has to run first. Initialize stores the folders and drops what was made before, the
 * getters then build on demand, and Release drops it all again. The free functions at the end keep
 * no list: they make a new brush, stop list, width or colour pair per call and let bad_alloc reach
 * the caller.
 */
#include "shape/editor/shapeuiengine.h"

#include "foundation/process/qelprocessobjectgetter.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/win/resource.h"
#include "shape/core/degree.h"
#include "shape/core/hatchstyle.h"
#include "shape/core/rectalignstyle.h"
#include "shape/core/tilestyle.h"
#include "shape/editor/editorengine.h"
#include "shape/form/form.h"
#include "shape/form/formbag.h"
#include "shape/form/formsloader.h"
#include "shape/form/holders.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/render/rendercolor.h"
#include "shape/style/art.h"
#include "shape/style/brush.h"
#include "shape/style/glow.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/gradientstops.h"
#include "shape/style/hatchbrush.h"
#include "shape/style/shadow.h"
#include "shape/style/transformation.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

namespace Qel::Shape {

using Memory::SharePtr;
using Property::PropertyStateExplicit;
using Util::Degree;

namespace {

// Numbers of black and white among the preset colours that Color::FromPreset takes; the duotone
// pairs use them as their fixed end.
constexpr int32_t kPresetBlack = 7;
constexpr int32_t kPresetWhite = 136;

// Typographic points in document units at the shape engine's resolution.
float UiPoints(float points)
{
    // An inch has 72 points, so at 96 units per inch a 6 pt blur becomes 8 units.
    return ShapeEngine::Instance()->unitsPerInch * points / 72.0f;
}

// Appends the modifiers after those the colour already carries, so its own are kept and come first
// in the list. The work is done on a new list because GetModifiers gives only a const view and
// SetModifiers takes ownership.
Color UiColor(Color color, std::initializer_list<ColorModifier> modifiers)
{
    std::unique_ptr<ColorModifierList> list = CreateModifierList();
    if (const ColorModifierList* own = color.GetModifiers()) *list = *own;
    for (const ColorModifier& modifier : modifiers)
        AddColorModifier(*list, modifier.id, modifier.value);
    color.SetModifiers(std::move(list));
    return color;
}

// Unlike UiColor, drops the colour's own modifiers first, so the result carries exactly the ones
// passed in.
Color UiColorOnly(const Color& base, std::initializer_list<ColorModifier> modifiers)
{
    Color color = base;
    color.SetModifiers(nullptr);
    return UiColor(color, modifiers);
}

// Turns a newly made effect into a shared handle. A null effect is thrown as bad_alloc, which the
// list getters catch, so no preset list ever stores an empty entry for a failed creation.
template <class T>
SharePtr<Effect> UiShare(std::unique_ptr<T> effect)
{
    if (!effect) throw std::bad_alloc();
    return SharePtr<Effect>::Adopt(std::unique_ptr<Effect>(std::move(effect)));
}

// The entry at the index; an empty handle outside the list.
template <class T>
T UiEntry(const std::vector<T>& list, int index)
{
    // T() is the same empty handle the getters return when a build fails, so a caller cannot tell
    // a bad index from a failed build.
    if (index < 0 || size_t(index) >= list.size()) return T();
    return list[size_t(index)];
}

// One row of the shadow gallery. Directions and skew are in degrees and distances in points;
// GetShadow converts them when it builds the list.
struct UiShadowRow
{
    // Picks InnerShadow or OuterShadow. For an inner row only the direction and distance are read;
    // scale, skew and alignment have no effect.
    bool inner;
    float direction;
    float distancePt;
    // A factor of 1 leaves the scale as OuterShadow::Create set it; the negative scaleY values of
    // the last rows flip the shadow vertically.
    float scaleX, scaleY;
    float skewX;
    // A Render::RectAlignStyle value, kept as a plain integer and cast when the shadow is built.
    int32_t alignment;
};

// The shadow gallery: outer shadows 0 to 8, inner 9 to 17, perspective 18
// to 22. Every shadow is black at half alpha with a 6 pt blur (entry 13
// blurs 12 pt).
constexpr UiShadowRow kUiShadows[] = {
    {false, 45, 6, 1, 1, 0, 4},        {false, 90, 6, 1, 1, 0, 4},        {false, 135, 6, 1, 1, 0, 4},
    {false, 0, 6, 1, 1, 0, 4},         {false, 0, 0, 1.04f, 1.04f, 0, 4}, {false, 180, 6, 1, 1, 0, 4},
    {false, 315, 6, 1, 1, 0, 4},       {false, 270, 6, 1, 1, 0, 4},       {false, 225, 6, 1, 1, 0, 4},
    {true, 225, 6, 1, 1, 0, 0},        {true, 270, 6, 1, 1, 0, 0},        {true, 315, 6, 1, 1, 0, 0},
    {true, 180, 6, 1, 1, 0, 0},        {true, 0, 0, 1, 1, 0, 0},          {true, 0, 6, 1, 1, 0, 0},
    {true, 135, 6, 1, 1, 0, 0},        {true, 90, 6, 1, 1, 0, 0},         {true, 45, 6, 1, 1, 0, 0},
    {false, 225, 0, 1, 0.25f, 25, 8},  {false, 315, 0, 1, 0.25f, 335, 6}, {false, 135, 0, 1, -0.25f, 25, 8},
    {false, 45, 0, 1, -0.25f, 335, 6}, {false, 90, 25, 1, -0.25f, 0, 7},
};

// Resource string of the first texture's name. The offset added to it is the texture's position in
// the sorted list, not the number in its file name.
constexpr UINT kFirstTextureNameId = 24955;

// The texture's number from its file name "<number>.png": a resource
// number, 1 to 65535; 0 for any other name.
int UiTextureId(const std::filesystem::path& file)
{
    // The comparison is case-sensitive: "12.PNG" gives 0 and is left out of the library.
    if (file.extension() != ".png") return 0;
    const std::string stem = file.stem().string();
    // Five digits at most keep the sum below 100000, so it cannot overflow an int. A leading zero
    // is refused because UiTextureFile rebuilds the name from the number alone: "007.png" would
    // come back as "7.png".
    if (stem.empty() || stem.size() > 5 || stem[0] == '0') return 0;
    int id = 0;
    for (char c : stem) {
        if (c < '0' || c > '9') return 0;
        id = id * 10 + (c - '0');
    }
    // Five digits can still exceed the range: "70000.png" passes the digit checks and is refused
    // here.
    return id <= 65535 ? id : 0;
}

// The inverse of UiTextureId: the number is written without leading zeros, which is the only form
// that function accepts.
std::filesystem::path UiTextureFile(const CQelStringW& folder, int id)
{
    return std::filesystem::path(QelUtf16ToUtf8(std::u16string(folder.GetString()))) /
           (std::to_string(id) + ".png");
}

// End positions of the five reflection sizes. The last two are equal; GetReflection tells them
// apart by their end alpha.
constexpr float kUiReflectionEnd[5] = {0.35f, 0.5f, 0.75f, 1.0f, 1.0f};
// Soft edge radii in points, in gallery order.
constexpr float kUiSoftEdgePoints[6] = {1, 3, 5, 10, 20, 30};

} // namespace

// Throws rather than returning null, so callers can use the result unchecked. The static getter is
// constructed once, on the first call, and holds the functions that make and delete the engine.
ShapeUIEngine* ShapeUIEngine::Instance()
{
    static CQelProcessObjectGetter getter(u"Qel_UI_Engine", &QelNewProcessObject<ShapeUIEngine>,
                                          &QelDeleteProcessObject<ShapeUIEngine>);
    auto* engine = static_cast<ShapeUIEngine*>(getter.Get());
    if (!engine) throw std::bad_alloc();
    return engine;
}

// Lists the texture files and loads their names; the pictures themselves wait for GetImage. A
// folder that is absent or cannot be opened gives an empty library instead of an exception,
// because the iteration reports through the error code.
TextureLibrary::TextureLibrary(const CQelStringW& resourceFolder, HMODULE names)
    : m_folder(resourceFolder + u"/ShapeUIRes/Texture")
{
    std::vector<int> ids;
    std::error_code error;
    const std::filesystem::path folder(QelUtf16ToUtf8(std::u16string(m_folder.GetString())));
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const int id = UiTextureId(it->path().filename());
        // A failure of this check skips only the one file: the increment that follows overwrites
        // the error code before the loop condition looks at it. Only a failed opening or step ends
        // the scan.
        if (id != 0 && it->is_regular_file(error)) ids.push_back(id);
    }
    // Directory order is unspecified, while names go by position, so the numbers must be sorted
    // first. Files 3, 10 and 12 get strings 24955, 24956 and 24957; a new file 5 would move the
    // names of 10 and 12 up by one.
    std::sort(ids.begin(), ids.end());
    for (int id : ids) {
        auto entry = std::make_shared<TextureEntry>();
        entry->id = id;
        WCHAR text[256] = {};
        // A string that cannot be loaded leaves the name empty but the entry is still added, so
        // the textures after it keep their string numbers.
        if (LoadResourceString(names, kFirstTextureNameId + UINT(m_entries.size()), text, 256) > 0)
            entry->name = CQelStringW(text);
        m_entries.push_back(std::move(entry));
    }
}

// The library keeps ownership: the pointer must not be used after Initialize or Release has
// dropped the library.
TextureEntry* TextureLibrary::GetEntry(int index)
{
    if (index < 0 || size_t(index) >= m_entries.size()) return nullptr;
    return m_entries[size_t(index)].get();
}

// Reads the file, registers its bytes as an image source and keeps that source in the entry. Each
// failure returns before the entry is changed, which is what lets a later request try again.
Render::ImageSourcePtr TextureLibrary::GetImage(TextureEntry& entry)
{
    if (!entry.image.IsEmpty()) return entry.image;
    const std::filesystem::path file = UiTextureFile(m_folder, entry.id);
    const StreamDataPtr bytes = Render::ReadLinkedPicture(CQelStringW(QelUtf8ToUtf16(file.string()).c_str()));
    if (IsEmpty(bytes)) return {};
    // The registered name is the one GetTextureName gives for this texture, "<number>.jpeg", and
    // not the name of the file on disk.
    const CQelStringW name(QelUtf8ToUtf16(std::to_string(entry.id) + ".jpeg").c_str());
    Render::ImageSourcePtr image = Render::ImageSourceRegistry::Acquire(name, bytes, true);
    // Asking for the image here rejects bytes that yield no picture before the source is kept;
    // otherwise the entry would hold an unusable source for good.
    if (image.IsEmpty() || image->GetImage(SizeF{}).IsEmpty()) return {};
    entry.image = image;
    return image;
}

// Nothing is read here; the first GetStyle or GetCount does that through the loader, whose handle
// the gallery keeps.
PictureStyleGallery::PictureStyleGallery(const CQelStringW& path, const SharePtr<FormsLoader>& loader)
    : m_path(path), m_loader(loader)
{}

PictureStyleGallery::~PictureStyleGallery() = default;

// Fills m_forms from the file, or leaves it empty when there is no loader, the extension is wrong
// or the read throws one of the exceptions caught below.
void PictureStyleGallery::Load()
{
    if (!m_loader.Get()) return;
    std::u16string path(m_path.GetString());
    const size_t dot = path.rfind(u'.');
    // The last dot of the whole path is taken, so a dot in a folder name, as in "a.b/styles",
    // gives ".b/styles", which is refused like any other wrong extension. Only ASCII letters are
    // lowered, which is enough to match ".XML".
    std::u16string extension = dot == std::u16string::npos ? std::u16string() : path.substr(dot);
    for (char16_t& c : extension)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    if (extension != u".xml") return;
    // The loader may hold forms read before: the gallery takes what this
    // read adds.
    // The pickers ask while they draw: a file that cannot be read gives an
    // empty gallery (read again on the next request).
    try {
        // The count has to be taken before LoadFile: with 4 forms already held and 30 added, the
        // gallery takes indexes 4 to 33.
        const unsigned first = m_loader->GetCount();
        m_loader->LoadFile(m_path);
        for (unsigned i = first; i < m_loader->GetCount(); ++i) {
            SharePtr<Form> form = m_loader->GetAt(i);
            if (form.IsEmpty()) continue;
            // A form that is no shape skips the transform but is still stored, so it keeps its
            // index and GetStyle answers null for it.
            if (Shape* shape = ShapeHolder(*form).Get()) {
                LockGuard unlocked(*shape);
                shape->SetTransform(Transformation(0, OptRectF{1, 0, 0, 0, 0}, Degree()));
            }
            m_forms.push_back(form);
        }
    } catch (const std::bad_alloc&) {
        // Forms stored before the exception must go too: a partly filled list would count as
        // loaded and never be read again.
        m_forms.clear();
    } catch (const std::invalid_argument&) {
        // A form the file describes wrongly (a guide formula that cannot be
        // evaluated, a picture without its fill).
        m_forms.clear();
    } catch (const std::out_of_range&) {
        m_forms.clear();
    }
}

// An empty list triggers the read, so a file that yields no forms is read again on each call. The
// returned shape lives only as long as the gallery, which Initialize and Release drop.
Shape* PictureStyleGallery::GetStyle(unsigned index)
{
    if (m_forms.empty()) Load();
    if (index >= m_forms.size() || m_forms[index].IsEmpty()) return nullptr;
    return ShapeHolder(*m_forms[index]).Get();
}

// May read the file, like GetStyle. The count includes forms that are no shapes, so a null style
// below the count is possible.
size_t PictureStyleGallery::GetCount()
{
    if (m_forms.empty()) Load();
    return m_forms.size();
}

// Constructor and destructor are defined here because the header only forward-declares Brush and
// Effect, the element types of the preset lists.
ShapeUIEngine::ShapeUIEngine() = default;
ShapeUIEngine::~ShapeUIEngine() = default;

// The folder is looked up only when the gallery is made; a later SetResourceFolder has no effect
// on it until Initialize or Release drops the gallery.
PictureStyleGallery& ShapeUIEngine::GetPictureStyles()
{
    if (!m_pictureStyles) {
        const CQelStringW folder = m_resourceFolder.IsEmpty()
                                       ? CQelStringW(QelUtf8ToUtf16(QelProgramDataFolder()).c_str())
                                       : m_resourceFolder;
        m_pictureStyles = std::make_unique<PictureStyleGallery>(
            folder + u"/ShapeUIRes/PictureStyles.xml", EditorEngine::Instance()->GetGalleryLoaders().forms);
    }
    return *m_pictureStyles;
}

// Only stores the values. A texture library or picture-style gallery that already exists goes on
// using the old ones.
void ShapeUIEngine::SetResourceFolder(const CQelStringW& folder, HMODULE names)
{
    m_resourceFolder = folder;
    m_resourceModule = names;
}

// Making the library scans the texture folder at once, so the first call touches the disk. The
// reference is valid until Initialize or Release.
TextureLibrary& ShapeUIEngine::GetTextureLibrary()
{
    if (!m_textures) {
        const CQelStringW folder = m_resourceFolder.IsEmpty()
                                       ? CQelStringW(QelUtf8ToUtf16(QelProgramDataFolder()).c_str())
                                       : m_resourceFolder;
        m_textures = std::make_unique<TextureLibrary>(
            folder, m_resourceModule ? m_resourceModule : HMODULE(QelGetProgramInstance()));
    }
    return *m_textures;
}

// Made from the number alone, without reading the picture: "12.png" answers "12.jpeg" even if that
// file cannot be decoded.
CQelStringW ShapeUIEngine::GetTextureName(int index)
{
    const TextureEntry* entry = GetTextureLibrary().GetEntry(index);
    if (!entry) return CQelStringW();
    return CQelStringW(QelUtf8ToUtf16(std::to_string(entry->id) + ".jpeg").c_str());
}

Render::ImageSourcePtr ShapeUIEngine::GetTextureImage(int index)
{
    TextureLibrary& library = GetTextureLibrary();
    TextureEntry* entry = library.GetEntry(index);
    return entry ? library.GetImage(*entry) : Render::ImageSourcePtr();
}

namespace {

// Adds a separator only where one is needed: "themes" and "themes/" both give "themes/Colors". An
// empty folder gives the bare name, and has to be handled first because there is no last character
// to look at.
CQelStringW JoinFolder(const CQelStringW& folder, const char16_t* name)
{
    if (folder.IsEmpty()) return CQelStringW(name);
    const char16_t last = folder[folder.GetLength() - 1];
    return last == u'/' || last == u'\\' ? folder + name : folder + u"/" + name;
}

} // namespace

// Each gallery is replaced on its own, so pointers obtained earlier from the matching getter are
// invalid once its loader is present and a new one is made.
void ShapeUIEngine::InitializeSchemeGalleries(const CQelStringW& sharedThemeFolder,
                                              const CQelStringW& userThemeFolder)
{
    const GalleryLoaders& loaders = EditorEngine::Instance()->GetGalleryLoaders();
    if (!loaders.colorSchemes.IsEmpty())
        m_colorSchemes = std::make_unique<UI::ColorSchemeGallery>(JoinFolder(sharedThemeFolder, u"Colors"),
                                                                  JoinFolder(userThemeFolder, u"Colors"),
                                                                  loaders.colorSchemes);
    if (!loaders.fontSchemes.IsEmpty())
        m_fontSchemes = std::make_unique<UI::FontSchemeGallery>(JoinFolder(sharedThemeFolder, u"Fonts"),
                                                                JoinFolder(userThemeFolder, u"Fonts"),
                                                                loaders.fontSchemes);
    if (!loaders.formatScheme.IsEmpty())
        m_effectSchemes = std::make_unique<UI::EffectSchemeGallery>(JoinFolder(sharedThemeFolder, u"Effects"),
                                                                    JoinFolder(userThemeFolder, u"Effects"),
                                                                    loaders.formatScheme);
}

void ShapeUIEngine::Initialize(const CQelStringW& resourceFolder, HMODULE names,
                               const CQelStringW& sharedThemeFolder, const CQelStringW& userThemeFolder)
{
    // Returns before anything is changed, so an early call leaves the lists, folders and the
    // initialised flag as they were.
    if (!ShapeEngine::Instance()->initialised) return;
    SetResourceFolder(resourceFolder, names);
    // Dropped so that the next request makes them from the folder and module just stored.
    m_pictureStyles.reset();
    m_textures.reset();
    InitializeSchemeGalleries(sharedThemeFolder, userThemeFolder);
    m_hatchFills.clear();
    m_shadows.clear();
    m_reflections.clear();
    m_glows.clear();
    m_softEdges.clear();
    m_artisticEffects.clear();
    m_initialized = true;
}

// Does nothing for a gallery that has not been made, so it may be called before Initialize.
void ShapeUIEngine::MarkSchemeGalleriesForReload()
{
    if (m_colorSchemes) m_colorSchemes->MarkForReload();
    if (m_fontSchemes) m_fontSchemes->MarkForReload();
    if (m_effectSchemes) m_effectSchemes->Clear();
}

// The resource folder and module are kept, so the preset, texture and picture-style getters still
// work afterwards and build again on demand. The scheme galleries come back only through
// InitializeSchemeGalleries. Pointers to galleries, texture entries and style shapes handed out
// before become invalid.
void ShapeUIEngine::Release()
{
    m_initialized = false;
    m_textures.reset();
    m_pictureStyles.reset();
    m_colorSchemes.reset();
    m_fontSchemes.reset();
    m_effectSchemes.reset();
    m_hatchFills.clear();
    m_shadows.clear();
    m_reflections.clear();
    m_glows.clear();
    m_softEdges.clear();
    m_artisticEffects.clear();
}

Memory::UniquePtr<Brush> ShapeUIEngine::GetHatchFill(int index)
{
    // The pickers ask while they draw: a list that cannot be made answers
    // nothing (and is made again next time).
    try {
        if (m_hatchFills.empty()) {
            // The styles are added in numeric order, so the gallery index is the hatch style
            // number itself. Both colours are scheme references, accent1 and bg1, rather than
            // fixed RGB values.
            for (int32_t style = 0; style < 48; ++style) {
                std::unique_ptr<HatchBrush> brush =
                    HatchBrush::Create(Render::HatchStyle(style), Color::FromScheme(Color::kAccent1),
                                       Color::FromScheme(Color::kBg1));
                if (!brush) throw std::bad_alloc();
                m_hatchFills.push_back(
                    Memory::UniquePtr<Brush>::Adopt(std::unique_ptr<Brush>(std::move(brush))));
            }
        }
        return UiEntry(m_hatchFills, index);
    } catch (const std::bad_alloc&) {
        // A list cut short by the exception is not empty and would pass for a complete one on the
        // next call, so it is cleared; the other preset getters do the same.
        m_hatchFills.clear();
        return {};
    }
}

// Builds all 23 shadows in table order, then turns group and index into a table position: group 1,
// index 4 is entry 13, and group 2, index 4 is entry 22, the last one. Index 5 of group 2 would be
// 23 and gives an empty handle.
SharePtr<Effect> ShapeUIEngine::GetShadow(int index, int group)
{
    // The pickers ask while they draw: a list that cannot be made answers
    // nothing (and is made again next time).
    try {
        if (m_shadows.empty()) {
            const Color black = UiColor(Color::FromRgb(0, 0, 0), {{ColorMod::Alpha, 0.5f}});
            for (const UiShadowRow& row : kUiShadows) {
                const float distance = UiPoints(row.distancePt);
                if (row.inner) {
                    // The row is recognised by its address, so the loop must go by reference, and
                    // the 13 must follow the row if the table is reordered.
                    const float blur = UiPoints(&row == &kUiShadows[13] ? 12.0f : 6.0f);
                    m_shadows.push_back(
                        UiShare(InnerShadow::Create(black, blur, Degree(row.direction), distance)));
                    continue;
                }
                std::unique_ptr<OuterShadow> shadow =
                    OuterShadow::Create(black, UiPoints(6.0f), Degree(row.direction), distance, false);
                if (!shadow) throw std::bad_alloc();
                // Only values that differ from 1, 0 or the bottom alignment are set; otherwise the
                // shadow keeps what Create gave it.
                if (row.scaleX != 1.0f) shadow->SetScaleX(row.scaleX);
                if (row.scaleY != 1.0f) shadow->SetScaleY(row.scaleY);
                if (row.skewX != 0.0f) shadow->SetSkewX(Degree(row.skewX));
                if (row.alignment != Render::kRectAlignBottom)
                    shadow->SetAlignment(Render::RectAlignStyle(row.alignment));
                m_shadows.push_back(UiShare(std::move(shadow)));
            }
        }
        switch (group) {
        case 0:
            return UiEntry(m_shadows, index);
        case 1:
            return UiEntry(m_shadows, index + 9);
        case 2:
            return UiEntry(m_shadows, index + 18);
        default:
            return UiEntry(m_shadows, 0);
        }
    } catch (const std::bad_alloc&) {
        m_shadows.clear();
        return {};
    }
}

// Three groups of five: the group sets the distance (0, 4 or 8 pt) and the place within it the end
// position. Entry 7 is group 1, size 2: 4 pt away, ending at 0.75.
SharePtr<Effect> ShapeUIEngine::GetReflection(int index)
{
    // The pickers ask while they draw: a list that cannot be made answers
    // nothing (and is made again next time).
    try {
        if (m_reflections.empty()) {
            for (int n = 0; n < 15; ++n) {
                const int group = n / 5;
                const int size = n % 5;
                std::unique_ptr<Reflection> reflection =
                    Reflection::Create(UiPoints(0.5f), Degree(90.0f), UiPoints(4.0f * float(group)), 0.5f,
                                       kUiReflectionEnd[size], -1.0f);
                if (!reflection) throw std::bad_alloc();
                // Sizes 3 and 4 both end at 1.0; only the last one stays half opaque at its end,
                // while the others fade almost to nothing.
                reflection->SetEndAlpha(size == 4 ? 0.5f : 0.003f);
                reflection->SetAlignment(Render::kRectAlignBottomLeft);
                m_reflections.push_back(UiShare(std::move(reflection)));
            }
        }
        return UiEntry(m_reflections, index);
    } catch (const std::bad_alloc&) {
        m_reflections.clear();
        return {};
    }
}

// Three rows of six accent colours, one radius per row: entry 8 has colour kAccent1 + 2 (8 % 6)
// and the 10 pt radius (8 / 6 = 1).
SharePtr<Effect> ShapeUIEngine::GetGlow(int index)
{
    // The pickers ask while they draw: a list that cannot be made answers
    // nothing (and is made again next time).
    try {
        // The radii depend on the resolution the process runs with.
        static const std::array<float, 3> radii = {UiPoints(5), UiPoints(10), UiPoints(15)};
        if (m_glows.empty()) {
            for (int n = 0; n < 18; ++n) {
                const Color color = UiColor(Color::FromScheme(Color::kAccent1 + n % 6),
                                            {{ColorMod::SatMod, 1.75f}, {ColorMod::Alpha, 0.5f}});
                m_glows.push_back(UiShare(Glow::Create(color, radii[size_t(n / 6)])));
            }
        }
        return UiEntry(m_glows, index);
    } catch (const std::bad_alloc&) {
        m_glows.clear();
        return {};
    }
}

SharePtr<Effect> ShapeUIEngine::GetSoftEdge(int index)
{
    // The pickers ask while they draw: a list that cannot be made answers
    // nothing (and is made again next time).
    try {
        // Computed once, on the first call, and kept through Release and Initialize; a rebuilt
        // list uses the same radii.
        static const std::array<float, 6> radii = [] {
            std::array<float, 6> values{};
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = UiPoints(kUiSoftEdgePoints[i]);
            return values;
        }();
        if (m_softEdges.empty()) {
            for (float radius : radii) {
                std::unique_ptr<SoftEdge> edge = SoftEdge::Create();
                if (!edge) throw std::bad_alloc();
                edge->SetRadius(radius);
                m_softEdges.push_back(UiShare(std::move(edge)));
            }
        }
        return UiEntry(m_softEdges, index);
    } catch (const std::bad_alloc&) {
        m_softEdges.clear();
        return {};
    }
}

// One style that cannot be made throws in UiShare and discards the whole list, so an index always
// equals its style number.
SharePtr<Effect> ShapeUIEngine::GetArtisticEffect(int index)
{
    // The pickers ask while they draw: a list that cannot be made answers
    // nothing (and is made again next time).
    try {
        if (m_artisticEffects.empty()) {
            for (int32_t style = 0; style < 15; ++style)
                m_artisticEffects.push_back(UiShare(Art::CreateForStyle(style)));
        }
        const SharePtr<Effect> entry = UiEntry(m_artisticEffects, index);
        // The clone keeps a caller's changes out of the stored preset. A failed clone throws as
        // well, and the handler then drops the list.
        return entry.IsEmpty() ? SharePtr<Effect>() : UiShare(entry->Clone());
    } catch (const std::bad_alloc&) {
        m_artisticEffects.clear();
        return {};
    }
}

// The bag may be empty, lack a fill or hold a fill of another kind; each test guards the read
// after it, and whatever fails leaves accent1 as the base.
std::unique_ptr<GradientStops> MakeVariationStops(bool light, const Property::PropertyBagPtr& bag)
{
    Color base = Color::FromScheme(Color::kAccent1);
    if (!bag.IsEmpty() && bag->HasValue(FormBagKey::Fill)) {
        const Property::PropertyBagPtr fill = bag->GetValue<Property::PropertyBagPtr>(FormBagKey::Fill);
        if (!fill.IsEmpty() && fill->HasValue(BrushKey::Type) &&
            fill->GetValue<Brush::Type>(BrushKey::Type) == Brush::kSolid &&
            fill->HasValue(BrushKey::SolidColor))
            base = fill->GetValue<Color>(BrushKey::SolidColor);
    }
    std::unique_ptr<GradientStops> stops = GradientStops::Create();
    if (!stops) throw std::bad_alloc();
    // Light runs from tint 0.7 at position 0 to tint 0.2 at position 1, dark from shade 0.2 to
    // shade 1.0. Saturation is the same at both ends of a pair.
    if (light) {
        stops->Add(
            GradientStop::Create(UiColorOnly(base, {{ColorMod::Tint, 0.7f}, {ColorMod::SatMod, 1.7f}}), 0));
        stops->Add(
            GradientStop::Create(UiColorOnly(base, {{ColorMod::Tint, 0.2f}, {ColorMod::SatMod, 1.7f}}), 1));
    } else {
        stops->Add(
            GradientStop::Create(UiColorOnly(base, {{ColorMod::Shade, 0.2f}, {ColorMod::SatMod, 1.25f}}), 0));
        stops->Add(
            GradientStop::Create(UiColorOnly(base, {{ColorMod::Shade, 1.0f}, {ColorMod::SatMod, 1.25f}}), 1));
    }
    return stops;
}

// Takes the stops first, then gives the brush the geometry of the variant: 0 to 7 are linear, 8 to
// 17 are path gradients. The light flag matters only when the shape brings no gradient stops of
// its own.
std::unique_ptr<GradientBrush> MakeGradientVariation(int variant, bool light,
                                                     const Property::PropertyBagPtr& bag)
{
    std::unique_ptr<GradientStops> stops;
    if (!bag.IsEmpty() && bag->HasValue(FormBagKey::Fill)) {
        const Property::PropertyBagPtr fill = bag->GetValue<Property::PropertyBagPtr>(FormBagKey::Fill);
        if (!fill.IsEmpty() && fill->HasValue(BrushKey::Type) &&
            fill->GetValue<Brush::Type>(BrushKey::Type) == Brush::kGradient &&
            fill->HasValue(BrushKey::GradientStops))
            stops = std::make_unique<GradientStops>(fill->GetValue<GradientStops>(BrushKey::GradientStops));
    }
    if (!stops) stops = MakeVariationStops(light, bag);

    const Render::OffsetRect half{0.5f, 0.5f, 0.5f, 0.5f};
    const Render::OffsetRect zero{0, 0, 0, 0};
    // The angle and rectangles given here are starting values; the branches below replace those
    // that their variant needs.
    std::unique_ptr<GradientBrush> brush = GradientBrush::Create(*stops, Degree(270.0f), half, zero);
    if (!brush) throw std::bad_alloc();
    brush->SetTileStyle(Render::TileStyle(0));
    brush->SetRotateWithShape(true);

    // Must come before the table lookups: afterwards the variant is a valid index into angles, or
    // into rows once 8 is subtracted.
    if (variant < 0 || variant > 17) variant = 0;
    if (variant < 8) {
        constexpr float angles[8] = {45, 135, 90, 0, 315, 225, 270, 180};
        brush->SetStyle(GradientBrush::kLinear);
        brush->SetAngle(Degree(angles[variant]));
        brush->SetScaled(true);
        return brush;
    }
    // Geometry of one path variant; tile is meaningful only when hasTile is set.
    struct PathRow
    {
        GradientBrush::Style style;
        Render::OffsetRect fillTo;
        Render::OffsetRect tile;
        bool hasTile;
    };
    constexpr GradientBrush::Style circle = GradientBrush::kCircle;
    constexpr GradientBrush::Style rect = GradientBrush::kRectangle;
    // Variants 8 to 15 run from a corner, and each of their tile values is the matching fillTo
    // value minus 1: {1, 1, 0, 0} goes with {0, 0, -1, -1}. Variants 16 and 17 start from the
    // centre and keep the tile rectangle the brush was created with.
    static const PathRow rows[10] = {
        {circle, {1, 1, 0, 0}, {0, 0, -1, -1}, true},  {circle, {0, 1, 1, 0}, {-1, 0, 0, -1}, true},
        {rect, {1, 1, 0, 0}, {0, 0, -1, -1}, true},    {rect, {0, 1, 1, 0}, {-1, 0, 0, -1}, true},
        {circle, {1, 0, 0, 1}, {0, -1, -1, 0}, true},  {circle, {0, 0, 1, 1}, {-1, -1, 0, 0}, true},
        {rect, {1, 0, 0, 1}, {0, -1, -1, 0}, true},    {rect, {0, 0, 1, 1}, {-1, -1, 0, 0}, true},
        {circle, {0.5f, 0.5f, 0.5f, 0.5f}, {}, false}, {rect, {0.5f, 0.5f, 0.5f, 0.5f}, {}, false},
    };
    const PathRow& row = rows[variant - 8];
    brush->SetStyle(row.style);
    brush->SetFillToRect(row.fillTo);
    if (row.hasTile) brush->SetTileRect(row.tile);
    return brush;
}

// Index 4 is 1.5 pt, which is 2 units at 96 units per inch. The fallback of 2 pt is a width that
// no entry has.
float PresetLineWidth(int index)
{
    constexpr float widths[9] = {0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.25f, 3.0f, 4.5f, 6.0f};
    return UiPoints(index >= 0 && index < 9 ? widths[index] : 2.0f);
}

// Entry 7, {4, 4, 1, 4}, has style 4 on the first end and style 1 on the second; the size is 4
// throughout. The fallback equals entry 0.
std::array<int32_t, 4> PresetArrowEnds(int index)
{
    static const std::array<int32_t, 4> table[11] = {
        {0, 4, 0, 4}, {0, 4, 2, 4}, {2, 4, 0, 4}, {2, 4, 2, 4}, {0, 4, 1, 4}, {1, 4, 0, 4},
        {1, 4, 1, 4}, {4, 4, 1, 4}, {5, 4, 1, 4}, {4, 4, 4, 4}, {5, 4, 5, 4},
    };
    return index >= 0 && index < 11 ? table[index] : std::array<int32_t, 4>{0, 4, 0, 4};
}

// Entries 0 to 6 pair black with a tinted theme colour, entries 7 to 13 a shaded theme colour with
// white. Entries 1 and 8 both use scheme colour 4, and so on up to 6 and 13.
ColorPair PresetDuotoneColors(int index)
{
    constexpr int32_t schemes[14] = {15, 4, 5, 6, 7, 8, 9, 14, 4, 5, 6, 7, 8, 9};
    if (index < 0 || index > 13) index = 0;
    const Color theme = Color::FromScheme(schemes[index]);
    if (index < 7)
        return ColorPair(Color::FromPreset(kPresetBlack),
                         UiColor(theme, {{ColorMod::Tint, 0.45f}, {ColorMod::SatMod, 4.0f}}));
    return ColorPair(UiColor(theme, {{ColorMod::Shade, 0.45f}, {ColorMod::SatMod, 1.35f}}),
                     Color::FromPreset(kPresetWhite));
}

// Uses the same modifiers as the first seven presets, so scheme colour 4 gives the pair of entry
// 1. They are added after the colour's own modifiers, which stay in effect.
ColorPair DuotoneFromColor(const Color& color)
{
    return ColorPair(Color::FromPreset(kPresetBlack),
                     UiColor(color, {{ColorMod::Tint, 0.45f}, {ColorMod::SatMod, 4.0f}}));
}

} // namespace Qel::Shape
