#include "formats/ooxml/drawingml/shape/drawingblipfill.h"

#include "formats/ooxml/drawingml/shape/drawingcolor.h"
#include "formats/ooxml/drawingml/shape/drawingeffect.h"
#include "formats/ooxml/drawingml/shape/drawingfill.h"
#include "formats/ooxml/drawingml/shape/drawingunits.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"
#include "formats/ooxml/drawingml/shape/valuetable.h"
#include "ooxml/ooxmlcreate.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "platform/base/convert.h"
#include "platform/base/tempfile.h"
#include "shape/core/imagefilekind.h"
#include "shape/effects/imageeffect.h"
#include "shape/render/imagesource.h"
#include "shape/render/renderengine.h"
#include "shape/render/renderimpl.h"
#include "shape/style/art.h"
#include "shape/style/coloreffects.h"
#include "shape/style/effectlist.h"
#include "shape/style/filloverlay.h"
#include "shape/style/imagebrush.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Qel::Shape::OOXml {

namespace {

using namespace OOXML;
using Property::PropertyStateExplicit;

// The uri of the program's picture extension of a blip.
constexpr const char16_t* kPictureExtensionUri = u"783A4284-B454-46f5-B8C8-42B5039CE256";

// The artistic effects: the element of each style and its parameters in the
// order the effect takes them (the transparency first where the style has one).
struct ArtParameter
{
    DWORD attribute;
    LONG key;
};
struct ArtStyle
{
    DWORD element;
    bool transparency;
    ArtParameter parameters[2];
    int count;
};
constexpr ArtStyle kArtStyles[] = {
    {El::zp_artEffectMarker, true, {{At::size, 948}}, 1},
    {El::zp_artEffectPaintBrush, true, {{At::brushSize, 949}}, 1},
    {El::zp_artEffectGlowDiffused, true, {{At::intensity, 950}, {At::frequency, 951}}, 2},
    {El::zp_artEffectBlur, false, {{At::radius, 952}}, 1},
    {El::zp_artEffectPatchwork, true, {{At::gridSize, 953}, {At::radius, 954}}, 2},
    {El::zp_artEffectFilmGrain, true, {{At::size, 955}}, 1},
    {El::zp_artEffectTexturizer, true, {{At::scaling, 956}}, 1},
    {El::zp_artEffectPhotocopy, true, {{At::detail, 957}}, 1},
    {El::zp_artEffectGlowEdges, true, {{At::smoothness, 958}}, 1},
    {El::zp_artEffectMotionalMoment, true, {{At::size, 959}, {At::angle, 960}}, 2},
    {El::zp_artEffectAgingPrintout, true, {{At::frequency, 961}}, 1},
    {El::zp_artEffectWatercolor, true, {{At::radius, 962}, {At::colorRadius, 963}}, 2},
    {El::zp_artEffectAfterimage, true, {{At::size, 964}, {At::angle, 965}}, 2},
    {El::zp_artEffectSketch, true, {{At::size, 966}}, 1},
    {El::zp_artEffectSoftPortrait, true, {{At::softness, 967}, {At::warmth, 968}}, 2},
};

bool IsArtAngle(LONG key)
{
    return key == 960 || key == 965;
}

bool Equals(const CQelStringW& text, const char16_t* literal)
{
    return text.Compare(literal) == 0;
}

bool IsSet(const Brush& brush, LONG key)
{
    return brush.IsSet(Property::PropertyKey(key));
}

bool IsSet(const Effect& effect, LONG key)
{
    return effect.IsSet(Property::PropertyKey(key));
}

Render::ImageSourcePtr SourceFor(const CQelStringW& path, const StreamDataPtr& bytes, bool embedded)
{
    return Render::ImageSourceRegistry::Acquire(path, bytes, embedded);
}

LinkedPictureFetcher& RegisteredFetcher()
{
    static LinkedPictureFetcher fetcher;
    return fetcher;
}

// An address of the web: http or https, in any case, at the start.
bool IsWebAddress(const CQelStringW& target)
{
    std::string start;
    for (int i = 0; i < target.GetLength() && i < 8; ++i) {
        const char16_t c = target[i];
        start += c < 0x80 ? char(std::tolower(int(c))) : '?';
    }
    return start.rfind("http://", 0) == 0 || start.rfind("https://", 0) == 0;
}

// The folder of the package's file, the base of its relative links; empty
// without a file.
std::u16string PackageFolder(const COOXMLPackage* package)
{
    const std::string& path = package ? package->GetFilePathUtf8() : std::string();
    const size_t cut = path.rfind('/');
    if (path.empty() || path.front() != '/' || cut == std::string::npos) return {};
    return QelUtf8ToUtf16(path.substr(0, cut == 0 ? 1 : cut));
}

// A linked picture: a web address is fetched by the registered fetcher when
// it may and can; a local file (a "file:" URI, an absolute path or a path
// relative to the deck's folder) is read when it holds a picture, within
// what the package's links may read in all; any other target, and a picture
// not read, keeps its text (written back as the link) and holds no picture.
Render::ImageSourcePtr LinkedSource(COOXMLPart* part, const CQelStringW& target)
{
    if (target.IsEmpty()) return Render::ImageSourcePtr();
    if (IsWebAddress(target)) {
        const LinkedPictureFetcher& fetcher = RegisteredFetcher();
        std::string bytes;
        if (fetcher &&
            fetcher(QelUtf16ToUtf8(std::u16string(target.GetString(), size_t(target.GetLength()))), bytes) &&
            !bytes.empty() && bytes.size() <= ULONG(-1))
            return SourceFor(
                target,
                CreateStreamDataFromBytes(reinterpret_cast<const BYTE*>(bytes.data()), ULONG(bytes.size())),
                false);
        uint64_t none = 0;
        return Render::ImageSourceRegistry::AcquireLinkedFile(target, std::u16string(), none);
    }
    COOXMLPackage* package = part ? part->GetPackage() : nullptr;
    const std::u16string file = Render::ResolveDocumentLink(
        std::u16string_view(target.GetString(), size_t(target.GetLength())), PackageFolder(package));
    const uint64_t left = package ? package->GetLinkedBytesLeft() : 0;
    uint64_t budget = left;
    Render::ImageSourcePtr source = Render::ImageSourceRegistry::AcquireLinkedFile(target, file, budget);
    if (package) package->TakeLinkedBytes(left - budget);
    return source;
}

bool HasPicture(const Render::ImageSourcePtr& source)
{
    return !source.IsEmpty() && !IsEmpty(source->GetBytes());
}

template <class T>
void Put(Effects& effects, std::unique_ptr<T> effect)
{
    if (effect) effects.Set(Memory::SharePtr<Effect>::Adopt(std::move(effect)));
}

// The two colour children of clrChange or duotone: both black unless the
// element has exactly two children.
void ReadColorPair(const CSDObject* first, const CSDObject* second, bool exactlyTwo, Color& a, Color& b)
{
    a = Color();
    b = Color();
    if (!exactlyTwo) return;
    if (std::unique_ptr<Color> c = DrawingColorImport(first)) a = *c;
    if (std::unique_ptr<Color> c = DrawingColorImport(second)) b = *c;
}

void ReadPictureEffect(const CSDObject* e, Effects& effects)
{
    switch (e->GetType()) {
    case El::a_alphaModFix:
        Put(effects, AlphaModFix::Create(static_cast<float>(e->GetInt(At::amt)) / 100000.0f));
        break;
    case El::a_biLevel:
        Put(effects, BiLevel::Create(static_cast<float>(e->GetInt(At::thresh)) / 100000.0f));
        break;
    case El::a_lum:
        Put(effects, Luminance::Create(static_cast<float>(e->GetInt(At::bright)) / 100000.0f,
                                       static_cast<float>(e->GetInt(At::contrast)) / 100000.0f));
        break;
    case El::a_grayscl:
        Put(effects, Grayscale::Create());
        break;
    case El::a_clrChange: {
        if (e->GetChildCount() == 0) break;
        Color from, to;
        const CSDObject* f = e->GetFirstChild(El::a_clrFrom);
        const CSDObject* t = e->GetFirstChild(El::a_clrTo);
        ReadColorPair(FindColorChild(f), FindColorChild(t), e->GetChildCount() == 2 && f && t, from, to);
        auto change = ColorChange::Create(from, to);
        if (change) change->SetUseAlpha(e->GetBool(At::useA) != FALSE);
        Put(effects, std::move(change));
        break;
    }
    case El::a_duotone: {
        if (e->GetChildCount() == 0) break;
        Color a, b;
        ReadColorPair(e->GetChildAt(0), e->GetChildAt(1), e->GetChildCount() == 2, a, b);
        Put(effects, Duotone::Create(a, b));
        break;
    }
    case El::a_fillOverlay:
        Put(effects, ReadFillOverlayEffect(e));
        break;
    default:
        break;
    }
}

// The artistic effect of an imgEffect element's one child; null for a kind
// outside the table.
std::unique_ptr<Art> ReadArtEffect(const CSDObject* e)
{
    for (int style = 0; style < static_cast<int>(std::size(kArtStyles)); ++style) {
        const ArtStyle& s = kArtStyles[style];
        if (s.element != e->GetType()) continue;
        std::unique_ptr<Art> art = Art::CreateForStyle(style);
        if (!art) return nullptr;
        const Property::PropertyBagPtr& bag = art->GetBag();
        LONG v = 0;
        if (s.transparency && e->GetInt(At::trans, &v))
            bag->SetValue<float>(EffectKey::ArtTransparency, static_cast<float>(v) / 100000.0f,
                                 PropertyStateExplicit);
        for (int i = 0; i < s.count; ++i) {
            const ArtParameter& p = s.parameters[i];
            if (!e->GetInt(p.attribute, &v)) continue;
            if (IsArtAngle(p.key))
                bag->SetValue<Util::Degree>(p.key, Util::Degree(AngleToDegrees(v)), PropertyStateExplicit);
            else
                bag->SetValue<uint32_t>(p.key, static_cast<uint32_t>(v < 0 ? 0 : v), PropertyStateExplicit);
        }
        return art;
    }
    return nullptr;
}

// The program's extension route: the unprocessed picture of the layer and
// its artistic effect. False (the plain route reads the blip) unless the
// first extension is the picture extension with a layer picture and one
// effect; the picture may have been set even so.
bool ReadPictureExtension(ImageBrush& brush, const CSDObject* blip, Effects& effects)
{
    const CSDObject* list = blip->GetFirstChild(El::a_extLst);
    if (!list || list->GetChildCount() == 0) return false;
    const CSDObject* ext = list->GetFirstChild(El::a_ext);
    CQelStringW uri;
    if (!ext || !ext->GetString(At::uri, &uri) || !Equals(uri, kPictureExtensionUri)) return false;
    const CSDObject* photo = ext->GetFirstChild(El::zp_qelPhoto);
    const CSDObject* layer = photo ? photo->GetFirstChild(El::zp_imgLayer) : nullptr;
    CQelStringW id;
    if (!layer || !layer->GetString(At::r_embed, &id)) return false;
    brush.SetImageSource(EmbeddedImageSource(layer->GetPart(), id));
    const CSDObject* imgEffect = layer->GetFirstChild(El::zp_imgEffect);
    if (!imgEffect || imgEffect->GetChildCount() != 1) return false;
    Put(effects, ReadArtEffect(imgEffect->GetChildAt(0)));
    return true;
}

// ---- export ----

void WritePictureEffects(const Effects& effects, CSDObject* blip, PictureExportContext* context)
{
    // Each effect is found by its type and read through its own accessors;
    // only what it holds as set is written.
    if (auto e = effects.Find(EffectType::AlphaModFix); !e.IsEmpty())
        if (CSDObject* x = blip->AddChild(El::a_alphaModFix))
            if (IsSet(*e, EffectKey::AlphaAmount))
                x->SetInt(At::amt, FractionToPercent(static_cast<const AlphaModFix&>(*e).GetAmount()));
    if (auto e = effects.Find(EffectType::BiLevel); !e.IsEmpty())
        if (CSDObject* x = blip->AddChild(El::a_biLevel))
            if (IsSet(*e, EffectKey::Threshold))
                x->SetInt(At::thresh, FractionToPercent(static_cast<const BiLevel&>(*e).GetThreshold()));
    if (auto e = effects.Find(EffectType::ColorChange); !e.IsEmpty()) {
        const auto& change = static_cast<const ColorChange&>(*e);
        if (CSDObject* x = blip->AddChild(El::a_clrChange)) {
            if (IsSet(change, EffectKey::UseAlpha)) x->SetBool(At::useA, change.GetUseAlpha());
            if (IsSet(change, EffectKey::ColorFrom))
                DrawingColorExport(change.GetColorFrom(), x->SetChild(El::a_clrFrom));
            if (IsSet(change, EffectKey::ColorTo))
                DrawingColorExport(change.GetColorTo(), x->SetChild(El::a_clrTo));
        }
    }
    if (auto e = effects.Find(EffectType::Duotone); !e.IsEmpty()) {
        const auto& duotone = static_cast<const Duotone&>(*e);
        if (CSDObject* x = blip->AddChild(El::a_duotone)) {
            if (IsSet(duotone, EffectKey::DuotoneColor1)) {
                DrawingColorExport(duotone.GetFirstColor(), x, true);
                if (IsSet(duotone, EffectKey::DuotoneColor2))
                    DrawingColorExport(duotone.GetSecondColor(), x, true);
            }
        }
    }
    if (!effects.Find(EffectType::Grayscale).IsEmpty()) blip->AddChild(El::a_grayscl);
    if (auto e = effects.Find(EffectType::Luminance); !e.IsEmpty()) {
        const auto& luminance = static_cast<const Luminance&>(*e);
        if (CSDObject* x = blip->AddChild(El::a_lum)) {
            if (IsSet(luminance, EffectKey::Brightness))
                x->SetInt(At::bright, FractionToPercent(luminance.GetBrightness()));
            if (IsSet(luminance, EffectKey::Contrast))
                x->SetInt(At::contrast, FractionToPercent(luminance.GetContrast()));
        }
    }
    if (auto e = effects.Find(EffectType::FillOverlay); !e.IsEmpty())
        WriteFillOverlayEffect(*e, blip->AddChild(El::a_fillOverlay), context);
}

// Writes the artistic effect into the program's picture extension with the
// unprocessed picture as the layer's picture; answers the effect when the
// extension was written whole.
const Art* WriteArtExtension(CSDObject* blip, const ImageBrush& brush, const Effects& effects,
                             PictureExportContext* context)
{
    const Memory::SharePtr<Effect> found = effects.Find(EffectType::Art);
    if (found.IsEmpty()) return nullptr;
    const auto& art = static_cast<const Art&>(*found);
    const int style = art.GetStyle();
    if (style < 0 || style >= static_cast<int>(std::size(kArtStyles))) return nullptr;
    CSDObject* list = blip->SetChild(El::a_extLst);
    CSDObject* ext = list ? list->AddChild(El::a_ext) : nullptr;
    if (!ext) return nullptr;
    ext->SetString(At::uri, kPictureExtensionUri);
    CSDObject* photo = ext->SetChild(El::zp_qelPhoto);
    CSDObject* layer = photo ? photo->SetChild(El::zp_imgLayer) : nullptr;
    CSDObject* imgEffect = layer ? layer->SetChild(El::zp_imgEffect) : nullptr;
    const ArtStyle& s = kArtStyles[style];
    CSDObject* x = imgEffect ? imgEffect->SetChild(s.element) : nullptr;
    if (!x) return nullptr;
    if (s.transparency) x->SetInt(At::trans, FractionToPercent(art.GetTransparency()));
    for (int i = 0; i < s.count; ++i) {
        const ArtParameter& p = s.parameters[i];
        if (IsArtAngle(p.key))
            x->SetInt(p.attribute, DegreesToAngle(art.GetAngle(p.key).Value()));
        else
            x->SetInt(p.attribute, static_cast<LONG>(art.GetParameter(p.key)));
    }
    if (!context) return nullptr;
    const Render::ImageSourcePtr source = brush.GetImageSource();
    const PictureFile file = ExportPictureFile(*context, true, source.Get(), nullptr);
    if (!file.done || !layer->GetPart()) return nullptr;
    const CQelStringW id = CreateImagePart(layer->GetPart(), file.path.GetString(), 0);
    if (id.IsEmpty()) return nullptr;
    layer->SetString(At::r_embed, id.GetString());
    return &art;
}

} // namespace

Render::ImageSourcePtr EmbeddedImageSource(COOXMLPart* part, const CQelStringW& id)
{
    COOXMLPart* target = part ? part->GetPartByID(id.GetString()) : nullptr;
    // A part read for a picture before is not read again: its living source
    // is found by where its bytes lie.
    const uint64_t origin = target ? target->GetContentKey() : 0;
    if (Render::ImageSourcePtr found = Render::ImageSourceRegistry::FindEmbedded(origin); !found.IsEmpty())
        return found;
    std::string bytes;
    if (!target || target->ReadData(bytes) != S_OK || bytes.empty())
        return SourceFor(CQelStringW(), StreamDataPtr(), true);
    const StreamDataPtr data = CreateStreamDataFromBytes(reinterpret_cast<const BYTE*>(bytes.data()),
                                                         static_cast<ULONG>(bytes.size()));
    bytes = std::string();
    return Render::ImageSourceRegistry::Acquire(target->GetName(), data, true, origin);
}

// ---- PictureExportContext ----

PictureExportContext::PictureExportContext(float resolutionValue) : resolution(resolutionValue) {}

PictureExportContext::~PictureExportContext()
{
    for (const CQelStringW& path : m_written)
        unlink(QelUtf16ToUtf8(std::u16string_view(path.GetString(), size_t(path.GetLength()))).c_str());
    if (!m_folder.empty()) rmdir(m_folder.c_str());
}

const std::string& PictureExportContext::GetFolder()
{
    if (m_folder.empty()) m_folder = QelCreateTempFolder("pictures");
    return m_folder;
}

bool PictureExportContext::IsWritten(const CQelStringW& path) const
{
    for (const CQelStringW& p : m_written)
        if (p.GetLength() == path.GetLength() && p.Compare(path.GetString()) == 0) return true;
    return false;
}

// ---- import ----

bool IsPictureFillElement(const CSDObject* e)
{
    if (!e) return false;
    switch (e->GetType()) {
    case El::a_blipFill:
    case El::p_blipFill:
    case El::pic_blipFill:
    case El::xdr_blipFill:
        return true;
    default:
        return false;
    }
}

CQelStringW RelationshipTargetPath(COOXMLPart* part, const WCHAR* id)
{
    COOXMLRelationship rel;
    if (!part || !id || !part->GetRelationshipByID(id, &rel)) return CQelStringW();
    CQelStringW target = rel.target;
    target.Replace(u"%20", u" ");
    target.Replace(u"%22", u"\"");
    return target;
}

void DrawingBlipImport(ImageBrush& brush, const CSDObject* blip)
{
    if (!blip) return;
    std::unique_ptr<Effects> effects = Effects::Create();
    if (!effects) return;
    if (!ReadPictureExtension(brush, blip, *effects)) {
        COOXMLPart* part = blip->GetPart();
        CQelStringW embed, link;
        const bool hasEmbed = blip->GetString(At::r_embed, &embed) && !embed.IsEmpty();
        const bool hasLink = blip->GetString(At::r_link, &link) && !link.IsEmpty();
        Render::ImageSourcePtr source;
        if (hasLink) source = LinkedSource(part, RelationshipTargetPath(part, link.GetString()));
        // A link wins only when its picture could be read; the other form
        // goes back beside it.
        Render::ImageSourcePtr other;
        if (hasEmbed && !HasPicture(source)) {
            other = source;
            source = EmbeddedImageSource(part, embed);
        } else if (hasEmbed) {
            other = EmbeddedImageSource(part, embed);
        }
        if (!hasEmbed && !hasLink) source = SourceFor(CQelStringW(), StreamDataPtr(), true);
        brush.SetImageSource(source);
        if (!other.IsEmpty()) brush.SetOtherSource(other);
    }
    if (!brush.GetImageSource().IsEmpty() && blip->GetChildCount() > 0) {
        for (const CSDObject* child : blip->GetChildList())
            ReadPictureEffect(child, *effects);
        brush.SetEffects(std::move(effects));
    }
    // The compression state, the picture effects the model does not hold
    // (blur, hue and tint changes, the alpha effects ...) and the extensions
    // (resolution notes, a vector twin with the part it names) go out as they
    // came; the program's own picture extension is written from the effects.
    CQelStringW state;
    if (blip->GetString(At::cstate, &state)) brush.SetCompressionState(state);
    auto kept = std::make_unique<KeptElements>();
    kept->KeepOtherChildren(blip, {El::a_alphaModFix, El::a_biLevel, El::a_lum, El::a_grayscl,
                                   El::a_clrChange, El::a_duotone, El::a_fillOverlay, El::a_extLst});
    const CSDObject* list = blip->GetFirstChild(El::a_extLst);
    const CSDObject* first = list ? list->GetFirstChild(El::a_ext) : nullptr;
    CQelStringW uri;
    if (list && !(first && first->GetString(At::uri, &uri) && Equals(uri, kPictureExtensionUri)))
        kept->KeepChild(list);
    brush.SetKeptMarkup(KeptElements::Share(std::move(kept), blip->GetPart()));
}

std::unique_ptr<ImageBrush> DrawingBlipFillImport(const CSDObject* e)
{
    if (!e) return nullptr;
    if (e->GetType() == El::a_blip) {
        std::unique_ptr<ImageBrush> brush = ImageBrush::Create();
        if (brush) DrawingBlipImport(*brush, e);
        return brush;
    }
    if (!IsPictureFillElement(e)) return nullptr;
    std::unique_ptr<ImageBrush> brush = ImageBrush::Create();
    if (!brush) return nullptr;
    BOOL rotate = FALSE;
    if (e->GetBool(At::rotWithShape, &rotate)) brush->SetRotateWithShape(rotate != FALSE);
    ULONG dpi = 0;
    if (e->GetUInt(At::dpi, &dpi)) brush->SetDpi(dpi);
    if (const CSDObject* blip = e->GetFirstChild(El::a_blip)) {
        DrawingBlipImport(*brush, blip);
        if (brush->GetImageSource().IsEmpty()) return nullptr;
    }
    if (const CSDObject* crop = e->GetFirstChild(El::a_srcRect)) brush->SetSourceRect(ReadRelativeRect(crop));
    if (const CSDObject* stretch = e->GetFirstChild(El::a_stretch)) {
        brush->SetTileStyle(Render::TileNone);
        if (const CSDObject* fillRect = stretch->GetFirstChild(El::a_fillRect))
            brush->SetFillRect(ReadRelativeRect(fillRect));
    } else if (const CSDObject* tile = e->GetFirstChild(El::a_tile)) {
        LONGLONG offset = 0;
        if (tile->GetLong(At::tx, &offset)) brush->SetTileOffsetX(EmuToUnits(offset));
        if (tile->GetLong(At::ty, &offset)) brush->SetTileOffsetY(EmuToUnits(offset));
        LONG scale = 0;
        if (tile->GetInt(At::sx, &scale)) brush->SetTileScaleX(static_cast<float>(scale) / 100000.0f);
        if (tile->GetInt(At::sy, &scale)) brush->SetTileScaleY(static_cast<float>(scale) / 100000.0f);
        int v = 0;
        if (tile->GetEnum(At::flip, &v))
            brush->SetTileStyle(static_cast<Render::TileStyle>(TileStyleFromFlip(v)));
        if (tile->GetEnum(At::algn, &v)) brush->SetTileAlignment(static_cast<Render::RectAlignStyle>(v));
    }
    return brush;
}

// ---- export ----

void SetLinkedPictureFetcher(LinkedPictureFetcher fetcher)
{
    RegisteredFetcher() = std::move(fetcher);
}

PictureFile ExportPictureFile(PictureExportContext& context, bool force, const Render::ImageSource* source,
                              const Art* art)
{
    PictureFile none;
    if (!source || (!source->IsEmbedded() && !force && !art)) return none;
    const CQelStringW& path = source->GetPath();
    int cut = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] == u'/' || path[i] == u'\\') cut = i;
    const CQelStringW name(path.GetString() + cut + 1, path.GetLength() - cut - 1);
    if (name.IsEmpty()) return none;
    char prefix[64];
    if (art)
        snprintf(prefix, sizeof prefix, "%d%p", static_cast<int>(art->GetStyle()),
                 static_cast<const void*>(source));
    else
        snprintf(prefix, sizeof prefix, "%p", static_cast<const void*>(source));
    const std::string& folder = context.GetFolder();
    if (folder.empty()) return none;
    std::u16string file = QelUtf8ToUtf16(folder + "/" + prefix);
    file.append(name.GetString(), size_t(name.GetLength()));

    const int kind = source->GetKind();
    Render::ImagePtr image;
    bool convert = false;
    if (context.renderAll || art) {
        if (art) {
            Render::ImageEffectList effects;
            if (std::unique_ptr<Render::ImageEffect> effect =
                    art->CreateRenderEffect(nullptr, kColorOutputAsIs))
                effects.push_back(std::move(effect));
            Memory::SharePtr<Render::RenderData> data =
                const_cast<Render::ImageSource*>(source)->GetRenderData(effects, SizeF{});
            if (!data.IsEmpty()) {
                image = data->GetImage();
                context.KeepRenderResult(data);
            }
        } else {
            image = source->GetImage(SizeF{});
        }
        if (image.IsEmpty()) return none;
        convert = true;
    } else if (kind == kImageBmp || kind == kImageJpeg || kind == kImagePng) {
        image = source->GetImage(SizeF{});
        const float own = image.IsEmpty() ? 0.0f : image->GetImpl()->GetResolution().width;
        const bool resample = context.resolution != 0.0f && own > context.resolution + 0.1f;
        convert = !image.IsEmpty() && (kind == kImageBmp || resample);
    }
    // A picture the renderer does not decode itself (a metafile, a kind the
    // image loader turns into one) is written as an enhanced metafile; when
    // it cannot be, its own bytes are copied under its own name.
    Render::ImplFactory* factory = Render::GetRenderEngine()->GetImplFactory();
    if (!convert && factory && factory->IsForeignImageKind(kind)) {
        Render::ImagePtr decoded = source->GetImage(SizeF{});
        if (!decoded.IsEmpty()) {
            const std::u16string metafile = file + u".Emf";
            const CQelStringW target(metafile.data(), static_cast<int>(metafile.size()));
            if (context.IsWritten(target)) return {true, target};
            const std::string utf8 = QelUtf16ToUtf8(metafile);
            const int fd = open(utf8.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                close(fd);
                if (decoded->GetImpl()->SaveToFile(target, kImageEmf, 0)) {
                    context.AddWritten(target);
                    return {true, target};
                }
                unlink(utf8.c_str());
            }
        }
    }
    if (convert) {
        std::u16string lower = file.size() >= 4 ? file.substr(file.size() - 4) : std::u16string();
        for (char16_t& c : lower)
            if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
        if (lower != u".png") file += u".Png";
    }
    const CQelStringW out(file.data(), static_cast<int>(file.size()));
    if (context.IsWritten(out)) return {true, out};

    // Created exclusively in the context's private folder.
    const std::string utf8 = QelUtf16ToUtf8(file);
    const int fd = open(utf8.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return none;
    bool ok = true;
    if (convert) {
        close(fd);
        float dpi = context.resolution;
        if (kind == kImageBmp && !context.renderAll && !art) {
            const float own = image->GetImpl()->GetResolution().width;
            if (!(own > context.resolution + 0.1f)) dpi = 0.0f;
        }
        ok = image->GetImpl()->SaveToFile(out, kImagePng, dpi);
    } else {
        ULONG size = 0;
        const BYTE* bytes = IsEmpty(source->GetBytes()) ? nullptr : source->GetBytes()->GetBytes(&size);
        ok = bytes != nullptr;
        for (ULONG off = 0; ok && off < size;) {
            const ssize_t w = write(fd, bytes + off, size - off);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0)
                ok = false;
            else
                off += static_cast<ULONG>(w);
        }
        if (close(fd) != 0) ok = false;
    }
    if (!ok) {
        unlink(utf8.c_str());
        return none;
    }
    context.AddWritten(out);
    return {true, out};
}

void DrawingBlipFillExport(const ImageBrush& brush, CSDObject* e, PictureExportContext* context)
{
    if (!e) return;
    if (IsSet(brush, BrushKey::ImageResolution)) e->SetUInt(At::dpi, brush.GetDpi());
    if (IsSet(brush, BrushKey::ImageRotateWithShape))
        e->SetBool(At::rotWithShape, brush.GetRotateWithShape());
    CSDObject* blip = e->SetChild(El::a_blip);
    if (!blip) return;
    DrawingBlipExport(blip, brush, context);
    if (IsSet(brush, BrushKey::ImageSourceRect))
        WriteRelativeRect(brush.GetSourceRect(), e->SetChild(El::a_srcRect), false);
    if (!IsSet(brush, BrushKey::ImageTileStyle)) return;
    if (brush.GetTileStyle() == Render::TileNone) {
        if (CSDObject* stretch = e->SetChild(El::a_stretch))
            WriteRelativeRect(brush.GetFillRect(), stretch->SetChild(El::a_fillRect), false);
        return;
    }
    CSDObject* tile = e->SetChild(El::a_tile);
    if (!tile) return;
    if (IsSet(brush, BrushKey::ImageOffsetX)) tile->SetLong(At::tx, UnitsToEmu(brush.GetTileOffsetX()));
    if (IsSet(brush, BrushKey::ImageOffsetY)) tile->SetLong(At::ty, UnitsToEmu(brush.GetTileOffsetY()));
    if (IsSet(brush, BrushKey::ImageScaleX)) tile->SetInt(At::sx, FractionToPercent(brush.GetTileScaleX()));
    if (IsSet(brush, BrushKey::ImageScaleY)) tile->SetInt(At::sy, FractionToPercent(brush.GetTileScaleY()));
    const int flip = FlipFromTileStyle(brush.GetTileStyle());
    if (flip >= 0) tile->SetEnum(At::flip, flip);
    if (IsSet(brush, BrushKey::ImageAlignment)) {
        const int algn = brush.GetTileAlignment();
        tile->SetEnum(At::algn, algn >= ST_RectAlignment::tl && algn <= ST_RectAlignment::br
                                    ? algn
                                    : ST_RectAlignment::tl);
    }
}

namespace {

bool WriteBlip(CSDObject* blip, const ImageBrush& brush, PictureExportContext* context);

} // namespace

bool DrawingBlipExport(CSDObject* blip, const ImageBrush& brush, PictureExportContext* context)
{
    const bool written = WriteBlip(blip, brush, context);
    if (blip) {
        if (!brush.GetCompressionState().IsEmpty())
            blip->SetString(At::cstate, brush.GetCompressionState().GetString());
        WriteKeptElements(brush.GetKeptMarkup(), blip);
    }
    return written;
}

namespace {

bool WriteBlip(CSDObject* blip, const ImageBrush& brush, PictureExportContext* context)
{
    if (!blip) return false;
    const Effects* effects = brush.GetEffects();
    const Art* art = nullptr;
    if (effects && effects->GetCount() > 0) {
        WritePictureEffects(*effects, blip, context);
        art = WriteArtExtension(blip, brush, *effects, context);
    }
    const Render::ImageSourcePtr source = brush.GetImageSource();
    if (source.IsEmpty() || !context) return false;
    COOXMLPart* part = blip->GetPart();
    // The link of a picture, written as the file's link.
    const auto writeLink = [&](const Render::ImageSource& linked) {
        CQelStringW target = linked.GetPath();
        target.Replace(u" ", u"%20");
        target.Replace(u"\"", u"%22");
        if (!part) return;
        const CQelStringW id = CreateExternalLinkImagePart(part, target.GetString());
        if (!id.IsEmpty()) blip->SetString(At::r_link, id.GetString());
    };
    const Render::ImageSourcePtr& other = brush.GetOtherSource();
    if (source->IsEmbedded()) {
        const PictureFile file = ExportPictureFile(*context, false, source.Get(), art);
        if (!file.done || !part) return false;
        const CQelStringW id = CreateImagePart(part, file.path.GetString(), 0);
        if (id.IsEmpty()) return false;
        blip->SetString(At::r_embed, id.GetString());
        // Embedded and linked to its file: the link stays.
        if (!other.IsEmpty() && !other->IsEmbedded()) writeLink(*other);
        return true;
    }
    // Linked and embedded (the link drawn): the embedded picture stays.
    const Render::ImageSource* embedded = art ? source.Get() : nullptr;
    if (!embedded && !other.IsEmpty() && other->IsEmbedded()) embedded = other.Get();
    if (embedded) {
        const PictureFile file = ExportPictureFile(*context, false, embedded, art);
        if (!file.done || !part) return false;
        const CQelStringW id = CreateImagePart(part, file.path.GetString(), 0);
        if (id.IsEmpty()) return false;
        blip->SetString(At::r_embed, id.GetString());
    }
    writeLink(*source);
    return true;
}

} // namespace

} // namespace Qel::Shape::OOXml
