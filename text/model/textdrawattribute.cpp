/*
 * Holds the drawing state of a text: it copies and swaps it, saves and loads its three frames as
 * nested parameter sets, converts between document units and 96-dpi pixels, and looks up level
 * styles by integer key. Save and Load go through one pair of rectangle helpers and the same keys,
 * so a changed key has to change for both. The colours are owned pointers, so copying clones them,
 * and assignment builds a full copy first and then swaps it in.
 */
#include "text/model/textdrawattribute.h"

#include "shape/form/shapeengine.h"
#include "shape/style/color.h"

namespace {

constexpr DWORD kRectSetId = 0x3002;
constexpr DWORD kPixelFrameKey = 0x7000;
constexpr DWORD kLayoutRectKey = 0x7001;
constexpr DWORD kUnitFrameKey = 0x7002;

// Keys of a rectangle set: its four edges.
namespace RectKey {
constexpr DWORD Left = 0x7000;
constexpr DWORD Top = 0x7001;
constexpr DWORD Right = 0x7002;
constexpr DWORD Bottom = 0x7003;
} // namespace RectKey

// Read from the engine on each call and not cached, so the conversions below follow the engine's
// current value.
float DrawAttributeResolution()
{
    return Qel::Shape::ShapeEngine::Instance()->unitsPerInch;
}

// Reuses the nested set already stored under the key, and creates one just when there is none.
// Returns 1 or 0, not a bool, so that Save can combine the results bitwise.
int SaveRect(const CQelParameterSet& holder, DWORD key, LONG left, LONG top, LONG right, LONG bottom)
{
    CQelParameterSet set(holder->GetSubSet(key));
    if (set.Get())
        set->Reset(kRectSetId);
    else
        set = holder->CreateSubSet(key, kRectSetId);
    if (!set.Get()) return 0;
    ParamSetInt(set, RectKey::Left, left, PARAM_INT32);
    ParamSetInt(set, RectKey::Top, top, PARAM_INT32);
    ParamSetInt(set, RectKey::Right, right, PARAM_INT32);
    ParamSetInt(set, RectKey::Bottom, bottom, PARAM_INT32);
    return 1;
}

// Without a nested set under the key, out is left untouched, so the caller's earlier value stands.
bool LoadRect(const CQelParameterSet& holder, DWORD key, RECT& out)
{
    const CQelParameterSet set(holder->GetSubSet(key));
    if (!set.Get()) return false;
    out.left = ParamGetInt(set, RectKey::Left);
    out.top = ParamGetInt(set, RectKey::Top);
    out.right = ParamGetInt(set, RectKey::Right);
    out.bottom = ParamGetInt(set, RectKey::Bottom);
    return true;
}

// Each attribute owns its colours alone, so a copy needs its own object; a null colour stays null.
std::unique_ptr<Qel::Shape::Color> CloneColor(const std::unique_ptr<Qel::Shape::Color>& color)
{
    return color ? color->Clone() : nullptr;
}

} // namespace

// The cast drops the fraction: at 576 units per inch, 100 units are 16.67 pixels and give 16, and
// -100 gives -16.
LONG UnitsToPixelsTrunc(float units)
{
    return LONG(units * 96.0f / DrawAttributeResolution());
}

float UnitsToPixels(float units)
{
    return units * 96.0f / DrawAttributeResolution();
}

// Truncates to whole units, so a round trip can lose a pixel: at 100 units per inch, 5 pixels give
// 5 units (5.2 cut), and those give 4 pixels (4.8 cut).
float PixelsToUnitsTrunc(LONG pixels)
{
    return float(LONG(DrawAttributeResolution() * float(pixels) / 96.0f));
}

// The pointer leads into the table itself, so a change made through it changes the stored record.
// Null means the key has no record.
TextLevelStyle* TextLevelTable::Find(int key)
{
    auto it = m_styles.find(key);
    return it == m_styles.end() ? nullptr : &it->second;
}

const TextLevelStyle* TextLevelTable::Find(int key) const
{
    auto it = m_styles.find(key);
    return it == m_styles.end() ? nullptr : &it->second;
}

// Replaces a record already under the key as a whole; nothing of the old one is merged in.
void TextLevelTable::Set(int key, const TextLevelStyle& style)
{
    m_styles.insert_or_assign(key, style);
}

CZorTextDrawAttribute::CZorTextDrawAttribute() = default;

// A member missing from this list starts from its default instead of other's value, so a new field
// is copied only once it is added here.
CZorTextDrawAttribute::CZorTextDrawAttribute(const CZorTextDrawAttribute& other)
    : pixelFrame(other.pixelFrame), layoutRect(other.layoutRect), unitFrame(other.unitFrame),
      zoomX(other.zoomX), zoomY(other.zoomY), reserved(other.reserved), overrideFont(other.overrideFont),
      forcedBrush(other.forcedBrush), useOverrideFont(other.useOverrideFont), offsetX(other.offsetX),
      offsetY(other.offsetY), frameOffsetX(other.frameOffsetX), frameOffsetY(other.frameOffsetY),
      levelTable(other.levelTable), shadowColour(other.shadowColour), shadowOff(other.shadowOff),
      refit(other.refit), titleFont(other.titleFont), m_color(CloneColor(other.m_color)),
      m_forcedColor(CloneColor(other.m_forcedColor))
{}

CZorTextDrawAttribute& CZorTextDrawAttribute::operator=(const CZorTextDrawAttribute& other)
{
    if (this != &other) {
        // The colours are cloned before this object changes, so an exception while copying leaves
        // it as it was. After the swap, copy frees the old colours.
        CZorTextDrawAttribute copy(other);
        Swap(copy);
    }
    return *this;
}

CZorTextDrawAttribute::~CZorTextDrawAttribute() = default;

// Assignment is built on this, so a field added here also becomes part of operator=. The colours
// change owner without being cloned.
void CZorTextDrawAttribute::Swap(CZorTextDrawAttribute& other) noexcept
{
    std::swap(pixelFrame, other.pixelFrame);
    std::swap(layoutRect, other.layoutRect);
    std::swap(zoomX, other.zoomX);
    std::swap(zoomY, other.zoomY);
    overrideFont.Swap(other.overrideFont);
    m_forcedColor.swap(other.m_forcedColor);
    m_color.swap(other.m_color);
    std::swap(reserved, other.reserved);
    std::swap(forcedBrush, other.forcedBrush);
    std::swap(useOverrideFont, other.useOverrideFont);
}

void CZorTextDrawAttribute::SetColor(std::unique_ptr<Qel::Shape::Color> color)
{
    m_color = std::move(color);
}

const Qel::Shape::Color* CZorTextDrawAttribute::GetColor() const
{
    return m_color.get();
}

void CZorTextDrawAttribute::SetNumberColor(std::unique_ptr<Qel::Shape::Color> color)
{
    m_numberColor = std::move(color);
}

const Qel::Shape::Color* CZorTextDrawAttribute::GetNumberColor() const
{
    return m_numberColor.get();
}

void CZorTextDrawAttribute::SetForcedColor(std::unique_ptr<Qel::Shape::Color> color)
{
    m_forcedColor = std::move(color);
}

const Qel::Shape::Color* CZorTextDrawAttribute::GetForcedColor() const
{
    return m_forcedColor.get();
}

// The flag alone does not force anything: without a forced colour, out still receives the given
// brush.
void CZorTextDrawAttribute::GetForcedBrush(CZorTextBrush& out, const CZorTextBrush& brush) const
{
    if (forcedBrush && m_forcedColor)
        out = CZorTextBrush(*m_forcedColor);
    else
        out = brush;
}

int CZorTextDrawAttribute::Save(CQelParameterSet& holder)
{
    if (!PrepareTextSet(holder, ZorTextClass::DrawAttribute)) return 0;
    int result = 1;
    // The remaining frames are written even after one fails; a single 0 keeps the result at 0.
    result &= SaveRect(holder, kPixelFrameKey, pixelFrame.left, pixelFrame.top, pixelFrame.right,
                       pixelFrame.bottom);
    result &= SaveRect(holder, kLayoutRectKey, layoutRect.left, layoutRect.top, layoutRect.right,
                       layoutRect.bottom);
    // Stored as truncated edges, so the size can shift: x 10.6 with width 20.6 is saved as 10 and
    // 31, and loads as x 10, width 21.
    result &= SaveRect(holder, kUnitFrameKey, LONG(unitFrame.x), LONG(unitFrame.y),
                       LONG(unitFrame.x + unitFrame.width), LONG(unitFrame.y + unitFrame.height));
    return result;
}

// Succeeds for any holder that has a set, whichever frames are in it; a frame that is absent keeps
// its current value.
int CZorTextDrawAttribute::Load(const CQelParameterSet& holder)
{
    if (!holder.Get()) return 0;
    LoadRect(holder, kPixelFrameKey, pixelFrame);
    LoadRect(holder, kLayoutRectKey, layoutRect);
    // Read into a temporary because the stored edges have to be turned back into a position and a
    // size.
    RECT units{};
    if (LoadRect(holder, kUnitFrameKey, units))
        unitFrame = {float(units.left), float(units.top), float(units.right - units.left),
                     float(units.bottom - units.top)};
    return 1;
}
