/*
 * Turns text settings into a vector outline and lets the base shape draw, measure and hit-test it
 * as ordinary geometry. The outline is built lazily: changes to the settings or the size only
 * clear a flag, and the next draw, bounds query or hit test calls EnsureOutline, which has
 * BuildOutline load the word-art library and translate its path. While the freeze lock is set,
 * placement changes collect in a saved transformation and are applied when the lock is lifted. The
 * undo data swaps settings with the live object and clears the same flag.
 */
#include "document/shapes/glyphora.h"

#include "document/model/strings.h"
#include "document/shapes/glyphoralibrary.h"
#include "document/shapes/izorshape.h"
#include "foundation/property/propertybag.h"
#include "platform/base/paths.h"
#include "platform/gdiplus/gdi.h"
#include "platform/gdiplus/path.h"
#include "platform/win/dc.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "shape/form/formbag.h"
#include "shape/form/propertybagops.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/render/pathmodel.h"
#include "shape/render/shapegeometry.h"
#include "shape/style/renderpaths.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"

#include <cmath>
#include <typeinfo>
#include <vector>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;
using Qel::Property::PropertyBag;
using Qel::Property::PropertyBagPtr;

namespace {

constexpr unsigned kLockFrozen = LockContentsFrozen; // 17: placement deferred
constexpr BYTE kFontCharset = 128;
constexpr int kFaceOfHangulJamo = 116;
constexpr int kFaceOfUncoveredText = 290;

float UnitsPerInch()
{
    return ShapeEngine::Instance()->unitsPerInch;
}

// These locks are permanently on: IsLocked answers true for them without looking at the record,
// and SetLocked ignores them.
bool IsFixedGlyphoraLock(unsigned index)
{
    return index == LockNoChangeShapeType || index == LockNoEditPoints || index == LockNoTextEdit ||
           index == LockNoUngrp || index == LockNoCrop || index == LockNoDrilldown;
}

bool IsHangulJamo(WCHAR c)
{
    // The Unicode jamo block and its two extensions, the second in two runs around an unassigned
    // gap. Composed syllables such as U+AC00 are outside these ranges and go through the ordinary
    // glyph check.
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0xA960 && c <= 0xA97C) || (c >= 0xD7B0 && c <= 0xD7C6) ||
           (c >= 0xD7CB && c <= 0xD7FB);
}

// The face name cut to what the font record holds.
CQelStringW FitFaceName(const CQelStringW& name)
{
    return name.GetLength() > kGlyphoraFaceNameMax ? name.Left(kGlyphoraFaceNameMax) : name;
}

LOGFONTW MakeLogFont(const GlyphoraSettings& s, const CQelStringW& face)
{
    // Zero-filled, so the name stays terminated after at most 31 characters are copied into the 32
    // the record holds. The positive height set next asks GDI for a cell height, not a character
    // height.
    LOGFONTW font{};
    font.lfHeight = LONG(s.fontSize);
    font.lfWeight = s.bold ? FW_BOLD : FW_NORMAL;
    font.lfItalic = s.italic;
    font.lfCharSet = kFontCharset;
    const CQelStringW fitted = FitFaceName(face);
    for (int i = 0; i < fitted.GetLength(); ++i)
        font.lfFaceName[i] = fitted[i];
    return font;
}

CQelStringW ProgramString(int id)
{
    CQelStringW text;
    text.LoadString(DocumentResourceModule(), id);
    return text;
}

// Null when the module does not export the name, so the caller has to test the pointer before
// calling through it.
template <class Fn>
Fn Export(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(GetProcAddress(module, name));
}

// Each successful call adds a reference to the library, which the caller must give back with
// FreeLibrary.
HMODULE GlyphoraModule()
{
    RegisterGlyphoraLibrary();
    const std::u16string path = QelPathToAbsolute(std::u16string(u"${App}/") + kGlyphoraModuleName);
    return path.empty() ? nullptr : LoadLibraryW(path.c_str());
}

} // namespace

// Exchanges the values in place, so the undo data can apply the same call once to undo and again
// to redo.
void GlyphoraSettings::Swap(GlyphoraSettings& o)
{
    std::swap(templateIndex, o.templateIndex);
    std::swap(shapeIndex, o.shapeIndex);
    std::swap(text, o.text);
    std::swap(fontName, o.fontName);
    std::swap(fontSize, o.fontSize);
    std::swap(italic, o.italic);
    std::swap(bold, o.bold);
}

// Starts one inch square at the origin, with null style parts and no outline built yet.
CZorGlyphora::CZorGlyphora()
    : Shape(OptRectF{1, 0, 0, UnitsPerInch(), UnitsPerInch()}, UniquePtr<Brush>(), UniquePtr<Pen>(),
            UniquePtr<Effects>(), UniquePtr<Scene3D>(), UniquePtr<Sp3D>()),
      m_settings(std::make_unique<GlyphoraSettings>())
{}

// The settings are copied into a new object, so the two shapes can be edited apart. The outline
// flag comes along too, which relies on the base copy bringing the geometry it vouches for.
CZorGlyphora::CZorGlyphora(const CZorGlyphora& other)
    : Shape(other), m_settings(std::make_unique<GlyphoraSettings>(*other.m_settings)),
      m_savedTransformation(other.m_savedTransformation), m_outlineValid(other.m_outlineValid)
{}

CZorGlyphora::~CZorGlyphora() = default;

std::unique_ptr<CZorGlyphora> CZorGlyphora::CreateGlyphora()
{
    return std::make_unique<CZorGlyphora>();
}

void CZorGlyphora::SetWordArt(const CQelStringW& text, unsigned fontSize, int templateIndex,
                              unsigned shapeIndex, const CQelStringW& fontName, bool italic, bool bold)
{
    GlyphoraSettings& s = *m_settings;
    s.text = text;
    s.templateIndex = templateIndex;
    s.shapeIndex = shapeIndex;
    s.fontName = fontName;
    s.italic = italic ? 1 : 0;
    s.bold = bold ? 1 : 0;
    // The old size has to be compared before it is overwritten, and the other fields stored before
    // MeasureText, which reads them. With an unchanged size the frame stays as it is, even if the
    // text is longer; on a new object that includes passing the default of 10.
    if (fontSize != s.fontSize) {
        s.fontSize = fontSize;
        const SizeF pixels = MeasureText();
        Transformation world = ::Qel::Shape::GetWorldTransform(*this);
        // Pixels count as 1/96 inch here, so a text 192 pixels wide gets a frame two inches wide.
        world.frame.width = pixels.width * UnitsPerInch() / 96.0f;
        world.frame.height = pixels.height * UnitsPerInch() / 96.0f;
        SetWorldTransform(world, *this);
    }
    Changed(0, true);
    // Needed even when the frame kept its size, since a new text, face or template alters the
    // outline as well.
    ResetCachedOutlines();
}

SizeF CZorGlyphora::MeasureText() const
{
    const GlyphoraSettings& s = *m_settings;
    HDC dc = QelGetScreenDC();
    if (!dc) return {};
    const LOGFONTW logFont = MakeLogFont(s, s.fontName);
    HFONT font = CreateFontIndirectW(&logFont);
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    float width = 0;
    float height = 0;
    const WCHAR* text = s.text.GetString();
    const int length = s.text.GetLength();
    // The bound is inclusive so that a last empty line counts: "AB\n" has length 3 and gives two
    // lines, the second beginning at 3. Empty text still gives one line.
    for (int begin = 0; begin <= length;) {
        int end = begin;
        while (end < length && text[end] != u'\n')
            ++end;
        SIZE extent{};
        // An empty line has no extent of its own, so a space lends it its height and the width is
        // put back to zero.
        if (end > begin) {
            (void)GetTextExtentPoint32W(dc, text + begin, end - begin, &extent);
        } else {
            (void)GetTextExtentPoint32W(dc, u" ", 1, &extent);
            extent.cx = 0;
        }
        width = std::max(width, float(extent.cx));
        height += float(extent.cy);
        begin = end + 1;
    }
    // A font must be out of the device context before it is deleted, so the previous one is
    // selected back first.
    if (previous) SelectObject(dc, previous);
    if (font) DeleteObject(font);
    QelReleaseScreenDC(dc);
    return SizeF{width, height};
}

// Clears only the flag; the old outline stays in the geometry until EnsureOutline replaces it.
void CZorGlyphora::ResetCachedOutlines()
{
    m_outlineValid = false;
}

// Only the first character decides, so later characters missing from the face do not change the
// choice. Jamo take their own face from the string resources without a glyph check, and empty text
// keeps the chosen font.
CQelStringW CZorGlyphora::ChooseFaceName() const
{
    const GlyphoraSettings& s = *m_settings;
    CQelStringW face = FitFaceName(s.fontName);
    if (s.text.IsEmpty()) return face;
    const WCHAR first = s.text[0];
    if (IsHangulJamo(first)) return FitFaceName(ProgramString(kFaceOfHangulJamo));
    // 0xFFFF is not a character and is also the mark for a missing glyph, so it is not looked up.
    if (first == 0xFFFF) return face;
    // A face that cannot show the first character gives way to the
    // program's fallback face.
    HDC dc = QelGetScreenDC();
    if (!dc) return face;
    const LOGFONTW logFont = MakeLogFont(s, face);
    HFONT font = CreateFontIndirectW(&logFont);
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    WORD glyph = 0;
    // With this flag GDI reports a missing glyph as 0xFFFF instead of giving the font's default
    // glyph. If the font or the call fails, the result is GDI_ERROR and the chosen face is kept.
    const DWORD result =
        font ? GetGlyphIndicesW(dc, &first, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) : GDI_ERROR;
    if (previous) SelectObject(dc, previous);
    if (font) DeleteObject(font);
    QelReleaseScreenDC(dc);
    if (result != GDI_ERROR && glyph == 0xFFFF) return FitFaceName(ProgramString(kFaceOfUncoveredText));
    return face;
}

// Returns null only when the list itself cannot be created. A library that cannot be used leaves
// the list empty, which EnsureOutline accepts as a finished outline.
std::unique_ptr<PathCommandList> CZorGlyphora::BuildOutline(float width, float height) const
{
    std::unique_ptr<PathCommandList> list = PathCommandList::Create(SizeF{width, height}, 0, true, true);
    if (!list) return nullptr;
    HMODULE module = GlyphoraModule();
    auto create = Export<XGL_CreateObjFn>(module, "XGL_CreateObj");
    auto setInfo = Export<XGL_SetInfoFn>(module, "XGL_SetInfo");
    auto draw = Export<XDO_DrawObjFn>(module, "XDO_DrawObj");
    auto facePath = Export<XDO_Get2DFacePathCloneFn>(module, "XDO_Get2DFacePathClone");
    auto destroy = Export<XGL_DeleteObjFn>(module, "XGL_DeleteObj");
    // All five functions are needed for one run, so they are checked together before any object
    // exists that would need destroying.
    if (!create || !setInfo || !draw || !facePath || !destroy) {
        if (module) FreeLibrary(module);
        return list;
    }
    void* object = create();
    if (!object) {
        FreeLibrary(module);
        return list;
    }
    tagTEXTURECREATEINFO info;
    info.templateIndex = m_settings->templateIndex;
    info.shapeIndex = int(m_settings->shapeIndex);
    info.version = 1;
    // Points into the settings' own string, which must stay unchanged while the library reads it.
    info.text = m_settings->text.GetString();
    info.font = MakeLogFont(*m_settings, ChooseFaceName());
    setInfo(object, &info);

    HDC dc = QelGetScreenDC();
    const int dpiX = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
    const int dpiY = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    // Converts document units to 96-per-inch pixels whatever the screen's resolution, which is
    // passed to the library separately. The cast to int drops the fraction, so 100.7 becomes 100.
    const float pixel = 96.0f / UnitsPerInch();
    const RECT rect{0, 0, int(width * pixel), int(height * pixel)};
    draw(object, dc, rect, dpiX, dpiY, 100, 0, 0, 1, 0);
    std::unique_ptr<Qel::Gdiplus::GraphicsPath> face(facePath(object));
    if (face) {
        // The inverse of the factor above, bringing the returned points back to document units.
        const float unit = UnitsPerInch() / 96.0f;
        const std::vector<Qel::Gdiplus::PointF>& points = face->Points();
        const std::vector<BYTE>& types = face->Types();
        // Collects the two control points and the end point of a Bézier segment, whose start is
        // the current point. Types 0, 3, 3, 0x83 give a move, one curve and a close.
        std::vector<GuidePoint> curve;
        for (size_t i = 0; i < points.size(); ++i) {
            const GuidePoint p = GuidePoint::FromDocumentUnitsXY(points[i].X * unit, points[i].Y * unit);
            // The point's kind is in the low bits; the close flag ends the
            // figure after the point (standard path types put it on the
            // figure's last line or curve point).
            switch (types[i] & 0x07) {
            case 0:
                // Drops points left over from an incomplete curve, so that they cannot join the
                // next figure's first one.
                curve.clear();
                list->MoveTo(p);
                break;
            case 1:
                list->LineTo(p);
                break;
            case 3:
                curve.push_back(p);
                if (curve.size() == 3) {
                    list->CubicBezTo(curve[0], curve[1], curve[2]);
                    curve.clear();
                }
                break;
            default:
                break;
            }
            // Tested after the switch because the flagged point still belongs to the figure and
            // must be added before the close.
            if (types[i] & 0x80) {
                curve.clear();
                list->Close();
            }
        }
    }
    if (dc) QelReleaseScreenDC(dc);
    // The object's code lives in the library, so it is destroyed before the library is released.
    destroy(object);
    FreeLibrary(module);
    return list;
}

void CZorGlyphora::EnsureOutline()
{
    const Transformation world = ::Qel::Shape::GetWorldTransform(*this);
    // A flipped frame may have a negative extent; the outline is built for the plain size.
    const float width = std::fabs(world.frame.width);
    const float height = std::fabs(world.frame.height);
    if (m_outlineValid) return;
    // Set before building, so a build that yields nothing is not repeated on every draw. The next
    // reset allows another attempt.
    m_outlineValid = true;
    std::unique_ptr<PathCommandList> outline = BuildOutline(width, height);
    if (!outline) return;
    std::unique_ptr<PathList> paths =
        PathList::CreateWith(Qel::Memory::SharePtr<PathCommandList>::Adopt(std::move(outline)));
    if (!paths) return;
    ShapeGeometry geometry(std::move(paths));
    SetGeometry(geometry);
}

void CZorGlyphora::BeginFillRender(Surface& surface, const PathList& paths, const Transformation& transform,
                                   ColorOutputMode mode)
{
    const Qel::Shape::SolidBrush grey(Color::FromRgb(128, 128, 128));
    grey.Fill(surface, paths, &transform.frame, &transform, {}, Qel::Shape::PathSubset::kFilledPaths, mode);
}

void CZorGlyphora::Draw(Surface& surface, const Qel::Type::Flag& flags)
{
    // While frozen, just the frame is drawn and no outline is built, which spares a library run
    // for each intermediate size.
    if (Shape::IsLocked(kLockFrozen)) {
        DrawFrameFeedback(surface, ::Qel::Shape::GetWorldTransform(*this));
        return;
    }
    EnsureOutline();
    Shape::Draw(surface, flags);
}

void CZorGlyphora::GetDrawnBounds(OptRectF& out, const Theme* theme, const Qel::Type::Flag& flags)
{
    if (Shape::IsLocked(kLockFrozen)) {
        // Matches Draw, which shows only the frame in this state.
        out = GetRotatedBounds(::Qel::Shape::GetWorldTransform(*this));
        return;
    }
    EnsureOutline();
    Shape::GetDrawnBounds(out, theme, flags);
}

void CZorGlyphora::GetChildFrame(OptRectF& out) const
{
    // Goes through GetTransform, so a frozen shape answers with its saved frame.
    out = GetTransform().frame;
}

// While frozen, reads come from the saved copy that SetTransform writes, so callers see the
// placement they last set although the base shape does not have it yet.
const Transformation& CZorGlyphora::GetTransform() const
{
    return Shape::IsLocked(kLockFrozen) ? m_savedTransformation : Shape::GetTransform();
}

void CZorGlyphora::SetTransform(const Transformation& transformation)
{
    if (Shape::IsLocked(kLockFrozen)) {
        m_savedTransformation = transformation;
        return;
    }
    const Transformation before = ::Qel::Shape::GetWorldTransform(*this);
    Shape::SetTransform(transformation);
    const Transformation after = ::Qel::Shape::GetWorldTransform(*this);
    // Compares world sizes without sign, as EnsureOutline uses them. Moving the shape or flipping
    // its width from 200 to -200 keeps the outline; going from 200 to 201 discards it.
    if (std::fabs(before.frame.width) != std::fabs(after.frame.width) ||
        std::fabs(before.frame.height) != std::fabs(after.frame.height))
        ResetCachedOutlines();
}

bool CZorGlyphora::Equals(const Form& other) const
{
    // The exact type match is what makes the cast below valid. The saved transformation and the
    // outline flag take no part in the comparison.
    if (typeid(*this) != typeid(other)) return false;
    const auto& o = static_cast<const CZorGlyphora&>(other);
    return GetRecord().shapeProperties == o.GetRecord().shapeProperties && *m_settings == *o.m_settings;
}

std::unique_ptr<Form> CZorGlyphora::Clone() const
{
    return std::make_unique<CZorGlyphora>(*this);
}

bool CZorGlyphora::IsLocked(unsigned index) const
{
    if (IsFixedGlyphoraLock(index)) return true;
    // Index 14 and indices from 63 up read as unlocked whatever the record holds.
    if (index == 14 || index >= 63) return false;
    return GetRecord().locks.Get(index);
}

void CZorGlyphora::SetLocked(unsigned index, bool value)
{
    if (IsFixedGlyphoraLock(index) || index >= 63) return;
    if (index == kLockFrozen) {
        if (value) {
            // Asks the base class directly for the real placement, the starting point for changes
            // made while frozen.
            m_savedTransformation = Shape::GetTransform();
        } else if (m_savedTransformation.frame.valid && GetRecord().locks.Get(kLockFrozen)) {
            // The lock has to be off before SetTransform runs, or the placement would only be
            // saved again and not applied. That call also discards the outline if the size changed
            // meanwhile.
            GetRecord().locks.Set(kLockFrozen, false);
            SetTransform(m_savedTransformation);
            return;
        }
    }
    GetRecord().locks.Set(index, value);
}

void CZorGlyphora::ExportProperties(PropertyBag& bag, const Theme* theme)
{
    Shape::ExportProperties(bag, theme);
    const GlyphoraSettings& s = *m_settings;
    // The settings travel in a bag of their own under a single key, beside the base shape's
    // properties. The text itself is not exported.
    PropertyBagPtr settings = PropertyBagPtr::Adopt(Qel::Property::CreateBag(false));
    settings->SetValue(GlyphoraBagKey::TemplateIndex, int32_t(s.templateIndex),
                       Qel::Property::PropertyStateExplicit);
    settings->SetValue(GlyphoraBagKey::ShapeIndex, int32_t(s.shapeIndex),
                       Qel::Property::PropertyStateExplicit);
    settings->SetValue(GlyphoraBagKey::FontName, s.fontName, Qel::Property::PropertyStateExplicit);
    settings->SetValue(GlyphoraBagKey::FontSize, int32_t(s.fontSize), Qel::Property::PropertyStateExplicit);
    settings->SetValue(GlyphoraBagKey::Italic, bool(s.italic), Qel::Property::PropertyStateExplicit);
    settings->SetValue(GlyphoraBagKey::Bold, bool(s.bold), Qel::Property::PropertyStateExplicit);
    bag.MergeValue(GlyphoraBagKey::Settings, settings, Qel::Property::PropertyStateAttached);
}

void CZorGlyphora::CreateData(SharePtr<Data>& out, const Qel::Type::Flag& parts)
{
    out = SharePtr<Data>::Adopt(std::make_unique<CZorGlyphoraData>(*this, parts));
}

void CZorGlyphora::Accept(Visitor& visitor)
{
    // A visitor that does not know word art handles it as a plain shape.
    if (auto* own = IZorVisitor::From(visitor))
        own->VisitGlyphora(this);
    else
        visitor.VisitShape(this);
}

bool CZorGlyphora::HitTestOutline(Surface& surface, const PointF& point, float tolerance)
{
    // Hit testing works on the geometry, which may still hold the outline from before the last
    // reset.
    EnsureOutline();
    return Shape::HitTestOutline(surface, point, tolerance);
}

bool CZorGlyphora::HitTest(Surface& surface, const PointF& point, bool withFill)
{
    EnsureOutline();
    return Shape::HitTest(surface, point, withFill);
}

// ---- CZorGlyphoraData ----

namespace {

constexpr unsigned kGeometryBit = 3;
constexpr unsigned kSettingsBit = 32;

Qel::Type::Flag WithGeometry(Qel::Type::Flag flags)
{
    // Works on its own copy, so m_flags keeps the mask as the caller gave it while the shape's
    // snapshot gets the geometry bit.
    flags.Set(kGeometryBit, true);
    return flags;
}

} // namespace

// Keeps a plain pointer to the word art, which must outlive this snapshot. Without the settings
// bit m_settings stays at its defaults and Swap leaves it alone.
CZorGlyphoraData::CZorGlyphoraData(CZorGlyphora& glyphora, const Qel::Type::Flag& flags)
    : m_flags(flags), m_shape(glyphora, WithGeometry(flags)), m_glyphora(&glyphora)
{
    if (m_flags.Get(kSettingsBit)) m_settings = glyphora.GetSettings();
}

CZorGlyphoraData::~CZorGlyphoraData() = default;

int CZorGlyphoraData::Swap()
{
    const int result = m_shape.Swap();
    if (m_flags.Get(kSettingsBit)) {
        // Afterwards m_settings holds what the shape had, ready for the opposite step. The outline
        // is then marked stale so that the next use builds it from the settings just put in.
        m_glyphora->GetSettingsRef().Swap(m_settings);
        m_glyphora->ResetCachedOutlines();
    }
    return result;
}

void CZorGlyphoraData::GetBounds(OptRectF& out, const Theme* theme)
{
    m_shape.GetBounds(out, theme);
}
