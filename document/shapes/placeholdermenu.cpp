/*
 * Turns a placeholder's type into at most one clickable icon and works out where that icon sits at
 * a given zoom. The constructor fixes the item sizes, then BuildItems looks the type up in
 * kMenuItems and centres the item on the frame; a type without a row leaves the menu empty. Item
 * rectangles are kept in document units, and GetItemRect and Draw turn them into device pixels on
 * each call. The icon images are loaded by EnsureIcons on first use, and Layout later moves the
 * item without touching them.
 */
#include "document/shapes/placeholdermenu.h"

#include "document/model/strings.h"
#include "foundation/file/filenames.h"
#include "foundation/file/imagenames.h"
#include "shape/core/units.h"
#include "shape/form/shapeengine.h"
#include "shape/style/renderconverters.h"
#include "shape/style/shapesurface.h"
#include "shape/style/transformation.h"

#include <cmath>
#include <stdexcept>

using namespace Qel::Shape;

namespace {

// One row of kMenuItems: the type it answers to and the values BuildItems copies into the item.
// objectSize picks the wider object size instead of the single one; the row of type 8 alone sets
// it, and that row is also disabled with command 0.
struct MenuItemSpec
{
    int32_t type;
    int32_t enabled;
    int32_t command;
    UINT textId;
    bool objectSize;
    PlaceholderButton icon;
};

// The commands are those of the frame's insert table, picture, clip art and
// media commands.
const MenuItemSpec kMenuItems[] = {
    {8, 0, 0, 14008, true, PlaceholderButton::Control},
    {10, 1, 33152, 14010, false, PlaceholderButton::Table},
    {15, 1, 33237, 14009, false, PlaceholderButton::Picture},
    {11, 1, 33238, 14011, false, PlaceholderButton::ClipArt},
    {13, 1, 33380, 14012, false, PlaceholderButton::Media},
};

// The button's icon in the state (0 normal, 1 hot, 2 pressed) from the
// localized icon folder; an empty image when the file is missing.
Qel::Memory::SharePtr<Render::Image> LoadMenuIcon(PlaceholderButton button, int state)
{
    CQelStringW path;
    GetLocalizedIconPath(GetPlaceholderButtonImageName(button, state), path);
    return Render::LoadImageFile(path);
}

// The result points into the static table, so it stays valid and must not be freed; null means the
// type has no menu item.
const MenuItemSpec* SpecOf(int32_t type)
{
    for (const MenuItemSpec& spec : kMenuItems)
        if (spec.type == type) return &spec;
    return nullptr;
}

// Size in pixels. An absent image or one without an implementation counts as 0 by 0, so
// GetItemRect then gives an empty area at the item's centre.
SizeF ImageSize(const Render::Image* image)
{
    if (!image || !image->GetImpl()) return SizeF{0, 0};
    return SizeF{static_cast<float>(image->GetImpl()->GetWidth()),
                 static_cast<float>(image->GetImpl()->GetHeight())};
}

} // namespace

CZorPlaceholderMenu::CZorPlaceholderMenu(int32_t type, const Transformation& anchor) : m_type(type)
{
    // The sizes must be set before BuildItems, which reads them. At 96 units per inch a single
    // item would be 90 by 90 and an object item 112 by 90.
    const float inch = ShapeEngine::Instance()->unitsPerInch;
    m_singleWidth = inch * 0.9375f;
    m_singleHeight = inch * 0.9375f;
    m_objectWidth = inch * 1.1666666269302368f;
    m_objectHeight = inch * 0.9375f;
    BuildItems(OptRectF::Center(anchor.frame));
}

CZorPlaceholderMenu::CZorPlaceholderMenu(const CZorPlaceholderMenu& other)
    : m_visible(other.m_visible), m_type(other.m_type), m_hotItem(other.m_hotItem),
      m_singleWidth(other.m_singleWidth), m_singleHeight(other.m_singleHeight),
      m_objectWidth(other.m_objectWidth), m_objectHeight(other.m_objectHeight)
{
    // The images are not copied: m_iconsLoaded starts false here, and the copy loads its own on
    // first use. An empty source has no front item to centre on and stays empty.
    if (!other.m_items.empty()) BuildItems(OptRectF::Center(other.m_items.front().rect));
}

CZorPlaceholderMenu::~CZorPlaceholderMenu() = default;

void CZorPlaceholderMenu::BuildItems(const PointF& centre)
{
    m_items.clear();
    const MenuItemSpec* spec = SpecOf(m_type);
    if (!spec) return;
    PlaceholderMenuItem item;
    item.enabled = spec->enabled;
    item.command = spec->command;
    const float width = spec->objectSize ? m_objectWidth : m_singleWidth;
    const float height = spec->objectSize ? m_objectHeight : m_singleHeight;
    item.rect = OptRectF::FromCenter(width, height, centre);
    item.text.LoadString(DocumentResourceModule(), spec->textId);
    m_items.push_back(item);
    // The new item holds no images yet, so the next EnsureIcons has to load them.
    m_iconsLoaded = false;
}

void CZorPlaceholderMenu::EnsureIcons() const
{
    // The pictures are read when the menu is first measured or drawn, not
    // for every placeholder a file holds; without them an item draws nothing.
    if (m_iconsLoaded) return;
    // Set before loading, so an icon that cannot be loaded is not looked for again on every draw.
    m_iconsLoaded = true;
    const MenuItemSpec* spec = SpecOf(m_type);
    if (!spec) return;
    for (PlaceholderMenuItem& item : m_items) {
        item.normalImage = LoadMenuIcon(spec->icon, 0);
        item.hotImage = LoadMenuIcon(spec->icon, 1);
        item.pressedImage = LoadMenuIcon(spec->icon, 2);
    }
}

// The command, enabled and text getters come through here, so asking for them loads the icons too.
// The reference points into the menu's own list and must not outlive the menu.
const PlaceholderMenuItem& CZorPlaceholderMenu::GetItem(int index) const
{
    if (index < 0 || index >= GetItemCount()) throw std::out_of_range("GetAt");
    EnsureIcons();
    return m_items[index];
}

OptRectF CZorPlaceholderMenu::GetItemRect(int index, const PointF& offset, float zoom) const
{
    const PlaceholderMenuItem& item = GetItem(index);
    const OptRect device = UnitsToDeviceRect(item.rect, offset, zoom);
    const PointF centre{device.x + device.width / 2.0f, device.y + device.height / 2.0f};
    SizeF size = ImageSize(index == m_hotItem ? item.hotImage.Get() : item.normalImage.Get());
    // Icons keep their pixel size down to zoom 0.5 and shrink in proportion below it. At zoom 0.4
    // the factor is 0.8, so a 32 pixel icon covers 25.6, rounded to 26 pixels before the
    // conversion back to document units.
    const float factor = zoom >= 0.5f ? 1.0f : 2.0f * zoom;
    size.width *= factor;
    size.height *= factor;
    const OptRectF pixels = OptRectF::FromCenter(size.width, size.height, centre);
    const OptRect rounded{
        1, static_cast<LONG>(std::lround(pixels.x)), static_cast<LONG>(std::lround(pixels.y)),
        static_cast<LONG>(std::lround(pixels.width)), static_cast<LONG>(std::lround(pixels.height))};
    return DeviceToUnitsRect(rounded, offset, zoom);
}

int32_t CZorPlaceholderMenu::GetItemCommand(int index) const
{
    return GetItem(index).command;
}

bool CZorPlaceholderMenu::IsItemEnabled(int index) const
{
    return GetItem(index).enabled != 0;
}

CQelStringW CZorPlaceholderMenu::GetItemText(int index) const
{
    return GetItem(index).text;
}

void CZorPlaceholderMenu::Draw(Surface& surface, bool pressed)
{
    if (m_items.empty() || !surface.GetImpl()) return;
    EnsureIcons();
    const float zoom = surface.GetZoom();
    const PointF offset = surface.GetOffset();
    // A pressed icon is drawn at full size at every zoom; the other two states use the factor of
    // GetItemRect.
    const float factor = (!pressed && zoom < 0.5f) ? 2.0f * zoom : 1.0f;
    std::unique_ptr<Render::SurfaceRestorerImplBase> restore = surface.SaveState();
    surface.SetScale(factor, factor);
    surface.SetOffset(0.0f, 0.0f);
    for (int i = 0; i < GetItemCount(); ++i) {
        const PlaceholderMenuItem& item = m_items[i];
        const Render::Image* image = pressed
                                         ? item.pressedImage.Get()
                                         : (i == m_hotItem ? item.hotImage.Get() : item.normalImage.Get());
        if (!image || !image->GetImpl()) continue;
        const OptRect device = UnitsToDeviceRect(item.rect, offset, zoom);
        const SizeF size = ImageSize(image);
        // The surface scale multiplies the target, so the centre is divided by the factor first.
        // With factor 0.5 and a device centre of 100, cx is 200, a 32 pixel icon starts at 184,
        // and scaling puts it at 92 to 108, again around 100.
        const float cx = (device.x + device.width / 2.0f) / factor;
        const float cy = (device.y + device.height / 2.0f) / factor;
        const OptRect target{1, static_cast<LONG>(std::lround(cx - size.width / 2.0f)),
                             static_cast<LONG>(std::lround(cy - size.height / 2.0f)),
                             static_cast<LONG>(size.width), static_cast<LONG>(size.height)};
        surface.GetImpl()->DrawImage(target, image->GetImpl(), true);
    }
}

// Only the position changes: width and height come from the old rectangle, so the loaded icons
// stay usable.
void CZorPlaceholderMenu::Layout(const Transformation& transformation)
{
    const PointF centre = OptRectF::Center(transformation.frame);
    for (PlaceholderMenuItem& item : m_items)
        item.rect = OptRectF::FromCenter(item.rect.width, item.rect.height, centre);
}

void LayoutPlaceholderMenu(const Transformation& transformation, CZorPlaceholderMenu& menu)
{
    menu.Layout(transformation);
}
