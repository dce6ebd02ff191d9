// The painter's devices, state, transforms, lines, marks and pictures.
#include "text/paint/textgdipluspainter.h"

#include "platform/gdiplus/fontcache.h"
#include "platform/gdiplus/imageattributes.h"
#include "platform/gdiplus/pen.h"
#include "platform/win/dc.h"
#include "shape/render/gdiplus/gdiplusimpl.h"
#include "shape/style/shapesurface.h"
#include "text/paint/painterimpl.h"

#include <algorithm>
#include <cmath>

using namespace Qel::Gdiplus;

namespace {

// v x zoom / 100, rounded half away from zero (0 rounds down).
int Zoomed(int v, int zoom)
{
    const float z = float(v) * float(zoom) / 100.0f;
    return int(v > 0 ? z + 0.5f : z - 0.5f);
}

// Earlier run fonts a painter keeps besides the one in force.
constexpr size_t kEarlierRunFonts = 4;

// The serial of a run font newly set: serials are unique within the thread,
// so that run fonts can pass from a painter to the next with theirs.
uint64_t NextRunFontSerial()
{
    thread_local uint64_t last = 0;
    return ++last;
}

// The run fonts the painter that went last had set, the latest first, for
// the next painter: every text object is laid out and drawn with a painter
// of its own, and the text objects of a deck mostly set the same few fonts.
std::vector<std::unique_ptr<TextPainterRunFont>>& KeptRunFonts()
{
    thread_local std::vector<std::unique_ptr<TextPainterRunFont>> kept;
    return kept;
}

// The colour of a COLORREF (0x00BBGGRR), opaque.
ARGB OpaqueFromColorRef(COLORREF c)
{
    return MakeARGB(255, BYTE(c), BYTE(c >> 8), BYTE(c >> 16));
}

} // namespace

// ---- construction and disposal ----

CZorTextGdiplusPainter::CZorTextGdiplusPainter(Graphics* graphics, FaceNameTable* table, DWORD option1,
                                               DWORD option2)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->graphics = graphics;
    m_impl->table = table;
    m_impl->options[0] = option1;
    m_impl->options[1] = option2;
    StringFormat typographic = StringFormat::GenericTypographic();
    m_impl->format = typographic.Clone();
    m_impl->format->SetFormatFlags(m_impl->format->GetFormatFlags() | StringFormatFlagsMeasureTrailingSpaces);
    if (graphics) {
        graphics->SetSmoothingMode(SmoothingMode::AntiAlias);
        graphics->SetTextRenderingHint(TextRenderingHint::AntiAliasGridFit);
        graphics->SetInterpolationMode(InterpolationMode::Bicubic);
        graphics->SetPageUnit(Unit::Pixel);
    }
}

CZorTextGdiplusPainter::~CZorTextGdiplusPainter()
{
    KeepFaces();
    KeepFamilies();
    KeepRunFonts();
    const HWND window = m_impl->window;
    const HDC dc = m_impl->dc;
    const bool screen = m_impl->screenDc;
    m_impl.reset(); // the graphics goes before its device context
    if (dc) {
        if (screen)
            QelReleaseScreenDC(dc);
        else
            ReleaseDC(window, dc);
    }
}

int CZorTextGdiplusPainter::GetDeviceKind() const
{
    return m_impl->deviceKind;
}

void CZorTextGdiplusPainter::SetWindow(HWND window, HDC dc, bool screen)
{
    m_impl->window = window;
    m_impl->dc = dc;
    m_impl->screenDc = screen;
}

void CZorTextGdiplusPainter::ReleaseDeviceContext()
{
    if (!m_impl->dc) return;
    if (m_impl->deviceKind == ZorPainterOnWindow || m_impl->deviceKind == ZorPainterOnPaint) {
        // The graphics goes first: it draws on the device context.
        delete m_impl->graphics;
        m_impl->graphics = nullptr;
        if (m_impl->screenDc)
            QelReleaseScreenDC(m_impl->dc);
        else
            ReleaseDC(m_impl->window, m_impl->dc);
    }
    m_impl->dc = nullptr;
    m_impl->window = nullptr;
}

Graphics* CZorTextGdiplusPainter::GetGraphics() const
{
    return m_impl->graphics;
}

std::unique_ptr<CZorTextGdiplusPainter> CreateWindowTextPainter(HWND window, FaceNameTable* table)
{
    const bool screen = window == nullptr;
    HDC dc = screen ? QelGetScreenDC() : GetDC(window);
    if (!dc) return nullptr;
    auto release = [&] {
        if (screen)
            QelReleaseScreenDC(dc);
        else
            ReleaseDC(window, dc);
    };
    std::unique_ptr<Graphics> graphics(Graphics::FromHDC(dc));
    if (!graphics) {
        release();
        return nullptr;
    }
    std::unique_ptr<CZorTextGdiplusPainter> painter(new (std::nothrow)
                                                        CZorTextGdiplusPainter(graphics.get(), table, 0, 0));
    if (!painter) {
        release();
        return nullptr;
    }
    // The painter owns the graphics from here on.
    painter->SetDeviceKind(ZorPainterOnWindow);
    static_cast<void>(graphics.release());
    const RECT empty{0, 0, 0, 0};
    painter->SetBounds(&empty);
    painter->SetWindow(window, dc, screen);
    return painter;
}

std::unique_ptr<CZorTextGdiplusPainter> CreateDcTextPainter(HDC dc, FaceNameTable* table)
{
    if (!dc) return nullptr;
    std::unique_ptr<Graphics> graphics(Graphics::FromHDC(dc));
    if (!graphics) return nullptr;
    std::unique_ptr<CZorTextGdiplusPainter> painter(new (std::nothrow)
                                                        CZorTextGdiplusPainter(graphics.get(), table, 0, 0));
    if (!painter) return nullptr;
    // The painter owns the graphics from here on.
    painter->SetDeviceKind(ZorPainterOnDc);
    static_cast<void>(graphics.release());
    const RECT empty{0, 0, 0, 0};
    painter->SetBounds(&empty);
    return painter;
}

std::unique_ptr<CZorTextGdiplusPainter>
CreateSurfaceTextPainter(Qel::Shape::Surface& surface, FaceNameTable* table, DWORD option1, DWORD option2)
{
    auto* impl = dynamic_cast<Qel::Shape::Render::GdiplusImpl::SurfaceImpl*>(surface.GetImpl());
    if (!impl || !impl->GetGraphics()) return nullptr;
    std::unique_ptr<CZorTextGdiplusPainter> painter(
        new (std::nothrow) CZorTextGdiplusPainter(impl->GetGraphics(), table, option1, option2));
    if (!painter) return nullptr;
    const RECT empty{0, 0, 0, 0};
    painter->SetBounds(&empty);
    return painter;
}

// ---- state ----

namespace {

// Run fonts whose characters' faces a painter keeps.
constexpr size_t kPainterFaceSets = 8;

} // namespace

namespace {

// What decides the faces of a run font's characters (see
// TextPainterFaceKey).
TextPainterFaceKey FaceKeyOf(const CZorTextFont& font)
{
    // The style and own face-set indexes stand in for themselves when the
    // font has them, else the face-set index does (0 when it is absent too),
    // as the font's getters give them: each key is looked up once.
    TextPainterFaceKey key;
    const bool hasOwn = font.Has(ZorFontKey::FaceIndex);
    const bool hasStyle = font.Has(ZorFontKey::StyleFaceIndex);
    const bool hasMerge = font.Has(ZorFontKey::OwnFaceIndex);
    key.own = font.GetFaceIndex();
    key.style = hasStyle ? font.GetStyleFaceIndex() : key.own;
    key.merge = hasMerge ? font.GetOwnFaceIndex() : key.own;
    // As face choice reads them: -1 for a font naming no face set.
    const int exact = hasOwn ? key.own : -1;
    key.exact = {exact, hasStyle ? key.style : exact, hasMerge ? key.merge : exact};
    if (font.Has(ZorFontKey::Language)) key.language = font.GetLanguage();
    if (font.Has(ZorFontKey::AltLanguage)) key.altLanguage = font.GetAltLanguage();
    return key;
}

} // namespace

void CZorTextGdiplusPainter::SetFont(const CZorTextFont& font)
{
    Impl& d = *m_impl;
    // The layout sets the font of every character it measures, mostly the
    // font in force or one of its values and key (the painter reads only
    // these of a run font): that keeps its faces and its device fonts. A
    // font compares faster whole than its values are read.
    if (d.runKnown && font == *d.runFont) {
        SelectRunFaces();
        return;
    }
    auto& earlier = d.earlierRunFonts;
    // A painter's first run font is mostly one the painter before set.
    if (!d.runKnown && earlier.empty()) earlier.swap(KeptRunFonts());
    // Text switches among a few fonts (a bullet's and its paragraph's): a
    // font equal to an earlier one has its values and key.
    auto known = std::find_if(earlier.begin(), earlier.end(),
                              [&](const auto& run) { return run->font && *run->font == font; });
    TextPainterRunValues values;
    TextPainterFaceKey key;
    if (known == earlier.end()) {
        values = RunValuesOf(font);
        key = FaceKeyOf(font);
        if (d.runKnown && values == d.runFontValues && key == d.runKey) {
            SelectRunFaces();
            return;
        }
        known = std::find_if(earlier.begin(), earlier.end(),
                             [&](const auto& run) { return run->values == values && run->key == key; });
    }
    if (known != earlier.end()) {
        // A run font set before comes back with its serial and its keys; the
        // font in force takes its place and goes first among the earlier
        // ones, with what face choice read of it.
        TextPainterRunFont& back = **known;
        const bool choiceKnown = d.choiceRunKnown && d.choiceRunFontSerial == d.runFontSerial;
        std::swap(d.runFont, back.font);
        std::swap(d.runFontSerial, back.serial);
        std::swap(d.runFontValues, back.values);
        std::swap(d.runKey, back.key);
        std::swap(d.choiceRun, back.choice);
        d.choiceRunKnown = back.choiceKnown;
        d.choiceRunFontSerial = d.runFontSerial;
        back.choiceKnown = choiceKnown;
        if (d.runKnown)
            std::rotate(earlier.begin(), known, known + 1);
        else
            earlier.erase(known); // the painter's first font, never set
    } else {
        if (earlier.size() >= kEarlierRunFonts) earlier.pop_back();
        if (d.runKnown) earlier.insert(earlier.begin(), d.TakeRunFont());
        d.choiceRunKnown = false;
        d.runFont = std::make_unique<CZorTextFont>(font);
        d.runFontSerial = NextRunFontSerial();
        d.runFontValues = values;
        d.runKey = std::move(key);
    }
    d.runKnown = true;
    d.charFaces = nullptr;
    SelectRunFaces();
}

void CZorTextGdiplusPainter::SelectRunFaces()
{
    Impl& d = *m_impl;
    // Faces found before the face-name table changed (or handed over by the
    // painter before) are found again.
    if (d.facesKnown && d.table && d.table->Generation() != d.facesStamp.generation) {
        d.charFaceSets.clear();
        d.charFaces = nullptr;
        d.faceNames.clear();
        d.facesStamp = FaceChoiceStamp::Of(d.table);
    }
    if (d.charFaces) return;
    if (!d.runKnown) {
        d.runFontSerial = NextRunFontSerial();
        d.runFontValues = RunValuesOf(*d.runFont);
        d.runKey = FaceKeyOf(*d.runFont);
        d.runKnown = true;
    }
    // The faces of characters stay known for the fonts of the same faces and
    // languages.
    auto& sets = d.charFaceSets;
    auto it = std::find_if(sets.begin(), sets.end(), [&](const auto& set) { return set.first == d.runKey; });
    if (it == sets.end()) {
        if (sets.size() >= kPainterFaceSets) sets.pop_back();
        sets.emplace(sets.begin(), d.runKey, std::make_unique<Impl::CharFaces>());
    } else if (it != sets.begin()) {
        std::rotate(sets.begin(), it, it + 1);
    }
    d.charFaces = sets.front().second.get();
}

void CZorTextGdiplusPainter::SetBrush(Brush* brush)
{
    if (!brush) return;
    std::unique_ptr<Brush> owned(brush);
    if (m_impl->transparency != 0 && owned->GetType() == BrushType::SolidColor) {
        const auto* solid = dynamic_cast<const SolidBrush*>(owned.get());
        if (!solid) return; // not a solid brush after all: dropped
        // The painter's transparency scales the colour's own alpha.
        const ARGB c = solid->GetColor();
        const int alpha = (int(AlphaOf(c)) * (255 - m_impl->transparency) + 127) / 255;
        owned = std::make_unique<SolidBrush>(MakeARGB(BYTE(alpha), RedOf(c), GreenOf(c), BlueOf(c)));
    }
    if (owned.get() != m_impl->brush.get())
        m_impl->brush = std::move(owned);
    else
        owned.release();
}

Brush* CZorTextGdiplusPainter::GetBrush()
{
    return m_impl->brush.get();
}

void CZorTextGdiplusPainter::SetZoom(int percent)
{
    m_impl->zoom = percent;
}

int CZorTextGdiplusPainter::GetZoom()
{
    return m_impl->zoom;
}

void CZorTextGdiplusPainter::SetOriginF(float x, float y)
{
    m_impl->origin[0] = x;
    m_impl->origin[1] = y;
}

void CZorTextGdiplusPainter::SetOrigin(int x, int y)
{
    SetOriginF(float(x), float(y));
}

const float* CZorTextGdiplusPainter::GetOrigin()
{
    return m_impl->origin;
}

void CZorTextGdiplusPainter::GetBounds(RECT* out)
{
    if (out) *out = m_impl->bounds;
}

void CZorTextGdiplusPainter::SetBounds(const RECT* bounds)
{
    if (bounds) m_impl->bounds = *bounds;
}

void CZorTextGdiplusPainter::SetVertical(int vertical)
{
    m_impl->vertical = vertical;
}

int CZorTextGdiplusPainter::IsVertical()
{
    return m_impl->vertical;
}

void CZorTextGdiplusPainter::SetRotation(int degrees, const POINT* centre)
{
    m_impl->rotation = degrees;
    m_impl->rotationCentre = centre ? *centre : POINT{0, 0};
}

void CZorTextGdiplusPainter::SetBaseRotation(int degrees, const POINT* centre)
{
    m_impl->baseRotation = degrees;
    m_impl->baseRotationCentre = centre ? *centre : POINT{0, 0};
}

int CZorTextGdiplusPainter::GetRotation()
{
    return m_impl->rotation;
}

POINT* CZorTextGdiplusPainter::GetRotationCentre(POINT* out)
{
    if (out) *out = m_impl->rotationCentre;
    return out;
}

void CZorTextGdiplusPainter::SetStretch(const RECT* from, const RECT* to)
{
    Impl& d = *m_impl;
    d.stretched = from && to && from->right > from->left && from->bottom > from->top &&
                  to->right > to->left && to->bottom > to->top;
    if (!d.stretched) return;
    d.stretchFrom = *from;
    d.stretchTo = *to;
}

void CZorTextGdiplusPainter::BeginInkBounds()
{
    Impl& d = *m_impl;
    if (d.inkOnly || !d.graphics) return;
    d.inkOnly = true;
    d.inkFound = false;
    // Whatever else the pass would draw (lines, bullets' pictures, fills) is
    // clipped away.
    d.inkState = d.graphics->Save();
    d.graphics->SetClip(Rect{0, 0, 0, 0}, CombineMode::Replace);
}

bool CZorTextGdiplusPainter::EndInkBounds(float box[4])
{
    Impl& d = *m_impl;
    if (!d.inkOnly) return false;
    d.inkOnly = false;
    if (d.graphics) d.graphics->Restore(d.inkState);
    if (!d.inkFound || !box) return false;
    std::copy(std::begin(d.ink), std::end(d.ink), box);
    return true;
}

int CZorTextGdiplusPainter::ResetRotations()
{
    m_impl->rotation = m_impl->baseRotation = 0;
    m_impl->rotationCentre = m_impl->baseRotationCentre = POINT{0, 0};
    return 0;
}

void CZorTextGdiplusPainter::SetDeviceKind(int kind)
{
    m_impl->deviceKind = kind;
}

FaceNameTable* CZorTextGdiplusPainter::GetFaceNameTable()
{
    return m_impl->table;
}

namespace {

// The faces of characters the painter that went last knew, for the next
// painter of the same key: every text object draws with a painter of its
// own, and the shapes of a page mostly draw the same characters in the same
// faces.
struct KeptPainterFaces
{
    FaceChoiceStamp stamp;
    FaceTableKey key;
    std::vector<std::pair<TextPainterFaceKey, std::unique_ptr<TextPainterCharFaces>>> sets;
    std::vector<CQelStringW> faceNames;
};

KeptPainterFaces& KeptFaces()
{
    thread_local KeptPainterFaces kept;
    return kept;
}

// The families the painter that went last made, for the next painter: a
// family (whether its name is installed, its cell metrics) is its name's
// while the installed fonts stay.
std::vector<TextPainterFamily>& KeptFamilies()
{
    thread_local std::vector<TextPainterFamily> kept;
    return kept;
}

// Keeps the families made under the installed fonts of now (the painter's
// own, else those kept): any other is made anew.
void RefreshFamilies(std::vector<TextPainterFamily>& families)
{
    const uint64_t now = Detail::FontSetGeneration();
    auto stale = [now](const TextPainterFamily& family) { return family.fontSet != now; };
    std::erase_if(families, stale);
    std::vector<TextPainterFamily>& kept = KeptFamilies();
    if (families.empty()) {
        families.swap(kept);
        std::erase_if(families, stale);
    }
    kept.clear();
}

} // namespace

void CZorTextGdiplusPainter::SetFaceTableKey(const FaceTableKey& key)
{
    Impl& d = *m_impl;
    const FaceChoiceStamp now = FaceChoiceStamp::Of(d.table);
    // The layout and the drawing of a text set the same key: the faces the
    // one found stay right for the other while nothing they depend on
    // changed. The device fonts stay: they are kept by face name, style and
    // size.
    RefreshFamilies(d.families);
    if (d.facesKnown && key == d.key && now == d.facesStamp) {
        d.charFaces = nullptr;
        return;
    }
    d.key = key;
    d.charFaceSets.clear();
    d.charFaces = nullptr;
    d.faceNames.clear();
    d.facesStamp = now;
    d.facesKnown = true;
    KeptPainterFaces& kept = KeptFaces();
    if (!kept.sets.empty() && kept.key == key && kept.stamp == now) {
        d.charFaceSets.swap(kept.sets);
        d.faceNames.swap(kept.faceNames);
    }
    kept.sets.clear();
    kept.faceNames.clear();
}

void CZorTextGdiplusPainter::KeepFamilies()
{
    if (!m_impl->families.empty()) KeptFamilies().swap(m_impl->families);
}

void CZorTextGdiplusPainter::KeepRunFonts()
{
    Impl& d = *m_impl;
    auto& earlier = d.earlierRunFonts;
    if (d.runKnown) {
        earlier.insert(earlier.begin(), d.TakeRunFont());
        // The painter is going: it sets and reads no run font after this.
        d.runKnown = false;
        d.choiceRunKnown = false;
        d.charFaces = nullptr;
    }
    if (earlier.empty()) return;
    if (earlier.size() > kEarlierRunFonts) earlier.erase(earlier.begin() + kEarlierRunFonts, earlier.end());
    KeptRunFonts().swap(earlier);
    earlier.clear();
}

void CZorTextGdiplusPainter::KeepFaces()
{
    Impl& d = *m_impl;
    if (!d.facesKnown || d.charFaceSets.empty() || !(FaceChoiceStamp::Of(d.table) == d.facesStamp)) return;
    KeptPainterFaces& kept = KeptFaces();
    kept.stamp = d.facesStamp;
    kept.key = d.key;
    kept.sets.swap(d.charFaceSets);
    kept.faceNames.swap(d.faceNames);
    d.charFaceSets.clear();
    d.faceNames.clear();
    d.charFaces = nullptr;
    d.facesKnown = false;
}

int CZorTextGdiplusPainter::GetTransparency()
{
    return m_impl->transparency;
}

void CZorTextGdiplusPainter::SetTransparency(int transparency)
{
    m_impl->transparency = transparency;
}

// ---- transforms and clipping ----

std::optional<Matrix> CZorTextGdiplusPainter::ApplyTextTransform()
{
    Graphics* g = m_impl->graphics;
    if (!g) return std::nullopt;
    Matrix saved;
    if (g->GetTransform(&saved) != Status::Ok) return std::nullopt;
    Matrix m = saved;
    if (m_impl->origin[0] != 0 || m_impl->origin[1] != 0)
        m.Translate(m_impl->origin[0], m_impl->origin[1], MatrixOrder::Prepend);
    auto rotate = [&m](int angle, const POINT& c) {
        if (angle == 0) return;
        m.Translate(-float(c.x), -float(c.y), MatrixOrder::Append);
        m.Rotate(float(angle), MatrixOrder::Append);
        m.Translate(float(c.x), float(c.y), MatrixOrder::Append);
    };
    if (m_impl->stretched) {
        const RECT& a = m_impl->stretchFrom;
        const RECT& b = m_impl->stretchTo;
        m.Translate(-float(a.left), -float(a.top), MatrixOrder::Append);
        m.Scale(float(b.right - b.left) / float(a.right - a.left),
                float(b.bottom - b.top) / float(a.bottom - a.top), MatrixOrder::Append);
        m.Translate(float(b.left), float(b.top), MatrixOrder::Append);
    }
    rotate(m_impl->baseRotation, m_impl->baseRotationCentre);
    rotate(m_impl->rotation, m_impl->rotationCentre);
    g->SetTransform(&m);
    return saved;
}

void CZorTextGdiplusPainter::RestoreTransform(const std::optional<Matrix>& saved)
{
    Graphics* g = m_impl->graphics;
    if (!g) return;
    if (saved)
        g->SetTransform(&*saved);
    else
        g->ResetTransform();
}

POINT* CZorTextGdiplusPainter::SetDeviceOffset(POINT* oldOut, int dx, int dy)
{
    POINT old{0, 0};
    if (Graphics* g = m_impl->graphics) {
        Matrix m;
        g->GetTransform(&m);
        float e[6];
        m.GetElements(e);
        old = POINT{LONG(e[4]), LONG(e[5])};
        Matrix replaced(e[0], e[1], e[2], e[3], float(dx), float(dy));
        g->SetTransform(&replaced);
    }
    if (oldOut) *oldOut = old;
    return oldOut;
}

POINT* CZorTextGdiplusPainter::GetDeviceOffset(POINT* out)
{
    POINT offset{0, 0};
    if (Graphics* g = m_impl->graphics) {
        Matrix m;
        g->GetTransform(&m);
        float e[6];
        m.GetElements(e);
        offset = POINT{LONG(e[4]), LONG(e[5])};
    }
    if (out) *out = offset;
    return out;
}

int CZorTextGdiplusPainter::MultiplyTransform(const Matrix* const* matrix)
{
    Graphics* g = m_impl->graphics;
    if (!g || !matrix || !*matrix) return int(Status::InvalidArgument);
    Matrix m;
    g->GetTransform(&m);
    m.Multiply(**matrix, MatrixOrder::Append);
    g->SetTransform(&m);
    return int(Status::Ok);
}

void CZorTextGdiplusPainter::SetClipRect(const RECT* rect)
{
    Graphics* g = m_impl->graphics;
    if (!g || !rect) return;
    const Rect r{rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top};
    // The rectangle turns and stretches with the text drawn in it; the clip
    // stays where it fell on the device after the transform is given back.
    const std::optional<Matrix> saved = ApplyTextTransform();
    g->SetClip(r, g->IsClipEmpty() ? CombineMode::Replace : CombineMode::Intersect);
    RestoreTransform(saved);
}

void CZorTextGdiplusPainter::SaveClip()
{
    if (m_impl->graphics) m_impl->savedClips.push_back(m_impl->graphics->Save());
}

void CZorTextGdiplusPainter::RestoreClip()
{
    if (!m_impl->graphics || m_impl->savedClips.empty()) return;
    m_impl->graphics->Restore(m_impl->savedClips.back());
    m_impl->savedClips.pop_back();
}

void CZorTextGdiplusPainter::ResetClip()
{
    if (m_impl->graphics) m_impl->graphics->ResetClip();
}

// ---- lines and rectangles ----

void CZorTextGdiplusPainter::DrawUnderline(const POINT* from, const POINT* to, Brush* brush, int width)
{
    Graphics* g = m_impl->graphics;
    if (!g || !from || !to || !brush) return;
    Pen pen(brush, float(width & 0xFFFF));
    pen.SetDashStyle(DashStyle::Solid);
    const SmoothingMode smoothing = g->GetSmoothingMode();
    g->SetSmoothingMode(SmoothingMode::None);
    const std::optional<Matrix> saved = ApplyTextTransform();
    const int zoom = m_impl->zoom;
    g->DrawLine(&pen, Zoomed(from->x, zoom), Zoomed(from->y, zoom), Zoomed(to->x, zoom), Zoomed(to->y, zoom));
    RestoreTransform(saved);
    g->SetSmoothingMode(smoothing);
}

void CZorTextGdiplusPainter::DrawStrikethrough(const POINT* from, const POINT* to, Brush* brush, int width)
{
    DrawUnderline(from, to, brush, width);
}

void CZorTextGdiplusPainter::DrawLine(const POINT* from, const POINT* to, DWORD rgb, unsigned width,
                                      int dashStyle)
{
    Graphics* g = m_impl->graphics;
    if (!g || !from || !to) return;
    Pen pen(ARGB(0xFF000000u | (rgb & 0xFFFFFF)), float(width & 0xFFFF));
    pen.SetDashStyle(DashStyle(dashStyle));
    const SmoothingMode smoothing = g->GetSmoothingMode();
    g->SetSmoothingMode(SmoothingMode::None);
    g->DrawLine(&pen, INT(from->x), INT(from->y), INT(to->x), INT(to->y));
    g->SetSmoothingMode(smoothing);
}

void CZorTextGdiplusPainter::DrawRectangle(COLORREF colour, const RECT* rect, int width)
{
    Graphics* g = m_impl->graphics;
    if (!g || !rect) return;
    Pen pen(OpaqueFromColorRef(colour), float(width & 0xFFFF));
    g->DrawRectangle(&pen, RectF{float(rect->left), float(rect->top), float(rect->right - rect->left),
                                 float(rect->bottom - rect->top)});
}

int CZorTextGdiplusPainter::FillRectangle(int x, int y, int width, int height, DWORD argb, int antialias)
{
    Graphics* g = m_impl->graphics;
    if (!g) return int(Status::InvalidArgument);
    SolidBrush brush(argb);
    const SmoothingMode smoothing = g->GetSmoothingMode();
    if (!antialias) g->SetSmoothingMode(SmoothingMode::None);
    const std::optional<Matrix> saved = ApplyTextTransform();
    const int zoom = m_impl->zoom;
    const Status st = g->FillRectangle(
        &brush, Rect{Zoomed(x, zoom), Zoomed(y, zoom), Zoomed(width, zoom), Zoomed(height, zoom)});
    RestoreTransform(saved);
    if (!antialias) g->SetSmoothingMode(smoothing);
    return int(st);
}

int CZorTextGdiplusPainter::FillRect(const RECT* rect, DWORD argb, int antialias)
{
    if (!rect) return int(Status::InvalidArgument);
    return FillRectangle(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, argb,
                         antialias);
}

// ---- inverted marks, drawn with GDI in device pixels ----

namespace {

enum InvertWhat
{
    kInvertRect,
    kInvertInterior,
    kInvertLine,
    kDottedLine
};

} // namespace

int CZorTextGdiplusPainter::InvertWithGdi(int what, const RECT* rect, const POINT* from, const POINT* to)
{
    Graphics* g = m_impl->graphics;
    if (!g) return int(Status::InvalidArgument);
    HDC dc = g->GetHDC();
    if (!dc) return int(g->GetLastStatus());
    int result = 0;
    HPEN dotted = nullptr;
    HGDIOBJ pen;
    if (what == kDottedLine) {
        dotted = CreatePen(PS_DOT, 1, 0x5A5A5A);
        pen = SelectObject(dc, dotted);
    } else {
        pen = SelectObject(dc, GetStockObject(what == kInvertInterior ? NULL_PEN : WHITE_PEN));
    }
    HGDIOBJ brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    const int rop = SetROP2(dc, what == kDottedLine ? R2_NOTXORPEN : R2_XORPEN);
    switch (what) {
    case kInvertRect:
    case kInvertInterior:
        if (m_impl->rotation != 0 || m_impl->baseRotation != 0) {
            // Turned text: the mark turns with it, about the same centres.
            POINT corners[4] = {{rect->left, rect->top},
                                {rect->right, rect->top},
                                {rect->right, rect->bottom},
                                {rect->left, rect->bottom}};
            TurnDevicePoints(corners, 4);
            Polygon(dc, corners, 4);
        } else {
            Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
        }
        break;
    case kInvertLine:
        result = MoveToEx(dc, from->x, from->y, nullptr);
        if (result == 1) result = LineTo(dc, to->x, to->y);
        break;
    default:
        MoveToEx(dc, from->x, from->y, nullptr);
        LineTo(dc, to->x, to->y);
        break;
    }
    SetROP2(dc, rop);
    SelectObject(dc, brush);
    SelectObject(dc, pen);
    if (dotted) DeleteObject(dotted);
    g->ReleaseHDC(dc);
    return what == kInvertLine ? result : int(g->GetLastStatus());
}

void CZorTextGdiplusPainter::TurnDevicePoints(POINT* points, int count) const
{
    // The turns the text transform appends in device space: the base
    // rotation, then the rotation, each about its centre.
    auto turn = [&](int degrees, const POINT& centre) {
        if (degrees == 0) return;
        const double a = double(degrees) * 3.14159265358979323846 / 180.0;
        const double c = std::cos(a), s = std::sin(a);
        for (int i = 0; i < count; ++i) {
            const double x = double(points[i].x - centre.x), y = double(points[i].y - centre.y);
            points[i] = POINT{LONG(std::lround(centre.x + x * c - y * s)),
                              LONG(std::lround(centre.y + x * s + y * c))};
        }
    };
    turn(m_impl->baseRotation, m_impl->baseRotationCentre);
    turn(m_impl->rotation, m_impl->rotationCentre);
}

int CZorTextGdiplusPainter::InvertRectangle(const RECT* rect)
{
    return rect ? InvertWithGdi(kInvertRect, rect, nullptr, nullptr) : int(Status::InvalidArgument);
}

int CZorTextGdiplusPainter::InvertRectangleInterior(const RECT* rect)
{
    return rect ? InvertWithGdi(kInvertInterior, rect, nullptr, nullptr) : int(Status::InvalidArgument);
}

int CZorTextGdiplusPainter::InvertLine(const POINT* from, const POINT* to)
{
    return from && to ? InvertWithGdi(kInvertLine, nullptr, from, to) : 0;
}

int CZorTextGdiplusPainter::DrawDottedXorLine(const POINT* from, const POINT* to)
{
    return from && to ? InvertWithGdi(kDottedLine, nullptr, from, to) : int(Status::InvalidArgument);
}

// ---- pictures ----

void CZorTextGdiplusPainter::DrawImageInRect(Image* image, const RectF& destination,
                                             const ImageAttributes* attributes)
{
    Graphics* g = m_impl->graphics;
    if (!g || !image || image->GetWidth() == 0 || image->GetHeight() == 0) return;
    const PixelOffsetMode offset = g->GetPixelOffsetMode();
    const SmoothingMode smoothing = g->GetSmoothingMode();
    const InterpolationMode interpolation = g->GetInterpolationMode();
    const TextRenderingHint hint = g->GetTextRenderingHint();
    g->SetPixelOffsetMode(PixelOffsetMode::Half);
    g->SetSmoothingMode(SmoothingMode::None);
    g->SetInterpolationMode(InterpolationMode::Default);
    g->SetTextRenderingHint(TextRenderingHint::SystemDefault);
    const std::optional<Matrix> saved = ApplyTextTransform();
    if (m_impl->vertical == ZorPainterVertical) {
        // Vertical text stands pictures on their side about their centre
        // (stacked letters keep them upright, as their letters).
        Matrix world;
        g->GetTransform(&world);
        PointF corners[2] = {{destination.X, destination.Y},
                             {destination.X + destination.Width, destination.Y + destination.Height}};
        world.TransformPoints(corners, 2);
        const int cx = int(corners[0].X + corners[1].X) / 2, cy = int(corners[0].Y + corners[1].Y) / 2;
        g->TranslateTransform(-float(cx), -float(cy), MatrixOrder::Append);
        g->RotateTransform(90, MatrixOrder::Append);
        g->TranslateTransform(float(cx), float(cy), MatrixOrder::Append);
    }
    g->DrawImage(image, destination, RectF{0, 0, float(image->GetWidth()), float(image->GetHeight())},
                 Unit::Pixel, attributes);
    RestoreTransform(saved);
    g->SetPixelOffsetMode(offset);
    g->SetSmoothingMode(smoothing);
    g->SetInterpolationMode(interpolation);
    g->SetTextRenderingHint(hint);
}

int CZorTextGdiplusPainter::DrawImage(Image* const* image, const RECT* rect, int grey)
{
    if (!rect) return int(Status::InvalidArgument);
    Image* picture = image ? *image : nullptr;
    if (!picture) return int(Status::InvalidArgument);
    const int zoom = m_impl->zoom;
    const RectF destination{float(Zoomed(rect->left, zoom)), float(Zoomed(rect->top, zoom)),
                            float(Zoomed(rect->right - rect->left, zoom)),
                            float(Zoomed(rect->bottom - rect->top, zoom))};
    ImageAttributes attributes;
    if (grey) {
        // Luminance weights: red 0.30, green 0.59, blue 0.11.
        ColorMatrix m{};
        for (int out = 0; out < 3; ++out) {
            m.m[0][out] = 0.30f;
            m.m[1][out] = 0.59f;
            m.m[2][out] = 0.11f;
        }
        m.m[3][3] = 1;
        m.m[4][4] = 1;
        attributes.SetColorMatrix(&m, ColorMatrixFlags::Default, ColorAdjustType::Bitmap);
    }
    DrawImageInRect(picture, destination, grey ? &attributes : nullptr);
    return m_impl->graphics ? int(m_impl->graphics->GetLastStatus()) : int(Status::InvalidArgument);
}

int CZorTextGdiplusPainter::DrawImagePart(Image* const* image, int x, int y, int sourceX, int sourceY,
                                          int sourceWidth, int sourceHeight)
{
    Graphics* g = m_impl->graphics;
    Image* picture = image ? *image : nullptr;
    if (!g || !picture) return int(Status::InvalidArgument);
    return int(g->DrawImage(picture, Rect{x, y, sourceWidth, sourceHeight}, sourceX, sourceY, sourceWidth,
                            sourceHeight, Unit::Pixel));
}

void CZorTextGdiplusPainter::DrawPainterImage(int x, int y, IZorTextPainter* source)
{
    auto* painter = dynamic_cast<CZorTextGdiplusPainter*>(source);
    if (!painter || painter->m_impl->deviceKind != ZorPainterOnImage || !painter->m_impl->ownImage) return;
    Image* image = painter->m_impl->ownImage.get();
    DrawImageInRect(image, RectF{float(x), float(y), float(image->GetWidth()), float(image->GetHeight())},
                    nullptr);
}

namespace {
TextBulletPictureSource g_bulletPictureSource = nullptr;
} // namespace

void SetTextBulletPictureSource(TextBulletPictureSource source)
{
    g_bulletPictureSource = source;
}

TextBulletPictureSource GetTextBulletPictureSource()
{
    return g_bulletPictureSource;
}

void CZorTextGdiplusPainter::DrawPicture(const CZorTextBulletRecord& bullet, const RECT* rect, int grey)
{
    const TextBulletPictureSource source = g_bulletPictureSource;
    if (!source || !rect) return;
    // The pixels the bullet's box covers on the device (a printer's dots on
    // a PDF page), which its picture is decoded for.
    SIZE drawn{0, 0};
    if (Graphics* g = m_impl->graphics) {
        const int zoom = m_impl->zoom;
        const RectF box{0, 0, float(Zoomed(rect->right - rect->left, zoom)),
                        float(Zoomed(rect->bottom - rect->top, zoom))};
        const std::optional<Matrix> saved = ApplyTextTransform();
        UINT w = 0, h = 0;
        if (g->GetRasterSize(box, w, h))
            drawn = SIZE{LONG(std::min<UINT>(w, 32767)), LONG(std::min<UINT>(h, 32767))};
        RestoreTransform(saved);
    }
    std::shared_ptr<Image> picture;
    if (!source(bullet, drawn, picture) || !picture) return;
    Image* holder = picture.get();
    DrawImage(&holder, rect, grey);
}
