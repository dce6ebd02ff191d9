// The shape UI engine's preset material for the pickers: hatch fills,
// shadows, reflections, glows, soft edges, artistic effects and textures,
// each list built on the first request and handed out by index. The makers of the
// frame's one-at-a-time pickers (gradient variations, line widths, arrow
// ends, recolouring pairs) are free functions beside it.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/memory/uniqueptr.h"
#include "foundation/property/propertybag.h"
#include "foundation/string/qelstring.h"
#include "shape/editor/schemegalleries.h"
#include "shape/form/formhelpers.h"
#include "shape/render/imagesource.h"
#include "shape/style/color.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Qel::Shape {

class Brush;
class Effect;
class Form;
class FormsLoader;
class Shape;
class GradientBrush;
class GradientStops;

// One texture of the texture library: its number, its display name and its
// picture, read on the first request.
struct TextureEntry
{
    int id = 0;
    CQelStringW name;
    Render::ImageSourcePtr image;
};

// The textures of the UI resources: the pictures "<number>.png" of the
// folder "ShapeUIRes/Texture" in the resource folder, in increasing number;
// texture n is named by the resource string 24955 + n.
class TextureLibrary
{
public:
    TextureLibrary(const CQelStringW& resourceFolder, HMODULE names);

    size_t GetCount() const { return m_entries.size(); }
    // The entry at the index; null outside the list.
    TextureEntry* GetEntry(int index);
    // The entry's picture, read and kept on the first request; empty when
    // its file cannot be read (the next request tries again).
    Render::ImageSourcePtr GetImage(TextureEntry& entry);

private:
    CQelStringW m_folder;
    std::vector<std::shared_ptr<TextureEntry>> m_entries;
};

// The shapes whose looks the picture-style operation gives pictures: the
// shapes of a drawing file read by a forms loader on the first request (and
// again on a later one while nothing was read). A path that does not end in
// ".xml" (in any case) reads nothing.
class PictureStyleGallery
{
public:
    PictureStyleGallery(const CQelStringW& path, const Memory::SharePtr<FormsLoader>& loader);
    ~PictureStyleGallery();
    PictureStyleGallery(const PictureStyleGallery&) = delete;
    PictureStyleGallery& operator=(const PictureStyleGallery&) = delete;

    // The style shape at the index (owned by the gallery, placed at the
    // origin with no size and no rotation); null past the end and for a form
    // that is no shape.
    Shape* GetStyle(unsigned index);
    size_t GetCount();

private:
    void Load();

    CQelStringW m_path;
    Memory::SharePtr<FormsLoader> m_loader;
    std::vector<Memory::SharePtr<Form>> m_forms;
};

class ShapeUIEngine
{
public:
    // The process's engine, made on first use.
    static ShapeUIEngine* Instance();

    ShapeUIEngine();
    ~ShapeUIEngine();
    ShapeUIEngine(const ShapeUIEngine&) = delete;
    ShapeUIEngine& operator=(const ShapeUIEngine&) = delete;

    // Drops every list and the scheme galleries; the next request builds a
    // list again.
    void Release();

    // The folder that holds the UI resources (the program's data folder
    // when empty) and the module of the texture names (the program's when
    // null). Takes effect when the texture library is next made.
    void SetResourceFolder(const CQelStringW& folder, HMODULE names);

    // Each getter answers an empty handle for an index outside its list (48
    // hatch fills, 23 shadows, 15 reflections, 18 glows, 6 soft edges, 15
    // artistic effects) and when the list cannot be made.
    [[nodiscard]] Memory::UniquePtr<Brush> GetHatchFill(int index);
    // Group 0 gives the outer shadows 0 to 8, group 1 the inner ones from 9,
    // group 2 the perspective ones from 18; any other group gives entry 0.
    Memory::SharePtr<Effect> GetShadow(int index, int group);
    Memory::SharePtr<Effect> GetReflection(int index);
    Memory::SharePtr<Effect> GetGlow(int index);
    Memory::SharePtr<Effect> GetSoftEdge(int index);
    // A copy of the entry, which the caller may change.
    Memory::SharePtr<Effect> GetArtisticEffect(int index);

    // The picture styles of "ShapeUIRes/PictureStyles.xml" in the resource
    // folder, read through the editor engine's forms loader; made on the
    // first call.
    PictureStyleGallery& GetPictureStyles();

    // Readies the engine once the shape engine runs (nothing before): the
    // resource folder and names module (as SetResourceFolder), a picture-style
    // gallery made afresh on its next use, the scheme galleries over the
    // theme folders, and every preset list emptied to be built again.
    void Initialize(const CQelStringW& resourceFolder, HMODULE names, const CQelStringW& sharedThemeFolder,
                    const CQelStringW& userThemeFolder);
    // After Initialize, until Release.
    bool IsInitialized() const { return m_initialized; }
    // The theme scheme galleries over the shared and the user's theme
    // folders (their "Colors", "Fonts" and "Effects"), each with the editor
    // engine's loader of its kind; a gallery whose loader the editor engine
    // lacks keeps the one made before. Each new gallery starts marked for
    // reload.
    void InitializeSchemeGalleries(const CQelStringW& sharedThemeFolder, const CQelStringW& userThemeFolder);
    // Null until the galleries are made.
    UI::ColorSchemeGallery* GetColorSchemeGallery() const { return m_colorSchemes.get(); }
    UI::FontSchemeGallery* GetFontSchemeGallery() const { return m_fontSchemes.get(); }
    UI::EffectSchemeGallery* GetEffectSchemeGallery() const { return m_effectSchemes.get(); }
    // The theme material may have changed: the colour and font galleries
    // are marked for reload and the effect gallery is emptied.
    void MarkSchemeGalleriesForReload();

    // The texture library, made on the first call.
    TextureLibrary& GetTextureLibrary();
    // The texture's picture name, its number followed by ".jpeg"; "" outside
    // the list.
    CQelStringW GetTextureName(int index);
    // The texture's picture; empty outside the list and for a texture that
    // cannot be read.
    Render::ImageSourcePtr GetTextureImage(int index);

private:
    bool m_initialized = false;
    CQelStringW m_resourceFolder;
    HMODULE m_resourceModule = nullptr;
    std::unique_ptr<TextureLibrary> m_textures;
    std::unique_ptr<PictureStyleGallery> m_pictureStyles;
    std::unique_ptr<UI::ColorSchemeGallery> m_colorSchemes;
    std::unique_ptr<UI::FontSchemeGallery> m_fontSchemes;
    std::unique_ptr<UI::EffectSchemeGallery> m_effectSchemes;
    std::vector<Memory::UniquePtr<Brush>> m_hatchFills;
    std::vector<Memory::SharePtr<Effect>> m_shadows;
    std::vector<Memory::SharePtr<Effect>> m_reflections;
    std::vector<Memory::SharePtr<Effect>> m_glows;
    std::vector<Memory::SharePtr<Effect>> m_softEdges;
    std::vector<Memory::SharePtr<Effect>> m_artisticEffects;
};

// A gradient fill of the variant (0 to 17; a larger number counts as 0)
// over the stops of the shape's gradient fill, or over the variation stops
// when the shape has no gradient with stops. The bag is the shape's export.
[[nodiscard]] std::unique_ptr<GradientBrush> MakeGradientVariation(int variant, bool light,
                                                                   const Property::PropertyBagPtr& bag);
// Two stops of the shape's solid fill colour (accent1 when the fill is not
// solid) with the light or dark modifier pair in place of its own modifiers.
[[nodiscard]] std::unique_ptr<GradientStops> MakeVariationStops(bool light,
                                                                const Property::PropertyBagPtr& bag);
// The line width of the picker's entry in document units; 2 pt for an
// index outside 0 to 8.
float PresetLineWidth(int index);
// First arrow style and size, second arrow style and size of the picker's
// entry; (0, 4, 0, 4) for an index outside 0 to 10.
std::array<int32_t, 4> PresetArrowEnds(int index);
// The two colours of the recolouring entry (0 to 13; any other index
// counts as 0).
ColorPair PresetDuotoneColors(int index);
// Black and the colour lightened for a two-colour recolouring.
ColorPair DuotoneFromColor(const Color& color);

} // namespace Qel::Shape
