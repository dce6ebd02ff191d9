// CZorPlaceholderMenu: the icons an empty content placeholder shows in its
// middle (insert table, picture, clip art, media), each with the area it
// covers, its tooltip, whether it is enabled and the UI command a click on it
// stands for. The placeholder decides when the menu is visible and drawn.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "shape/core/optrect.h"

#include <memory>
#include <vector>

namespace Qel::Shape {
class Surface;
class Transformation;
namespace Render {
class Image;
}
} // namespace Qel::Shape

struct PlaceholderMenuItem
{
    int32_t enabled = 0;
    int32_t command = 0;
    Qel::Shape::OptRectF rect; // document units, centred on the placeholder's frame
    CQelStringW text;          // tooltip
    Qel::Memory::SharePtr<Qel::Shape::Render::Image> normalImage;
    Qel::Memory::SharePtr<Qel::Shape::Render::Image> hotImage;
    Qel::Memory::SharePtr<Qel::Shape::Render::Image> pressedImage;
};

class CZorPlaceholderMenu
{
public:
    // The item of the type (obj, tbl, clipArt, media, pic) centred on the
    // anchor's frame; other types have none.
    CZorPlaceholderMenu(int32_t type, const Qel::Shape::Transformation& anchor);
    // The fields copied; the items built again where the source's first
    // item is centred.
    CZorPlaceholderMenu(const CZorPlaceholderMenu& other);
    CZorPlaceholderMenu& operator=(const CZorPlaceholderMenu&) = delete;
    ~CZorPlaceholderMenu();

    bool IsVisible() const { return m_visible != 0; }
    void SetVisible(bool visible) { m_visible = visible ? 1 : 0; }
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // The area the item's icon covers at the zoom (document units).
    // std::out_of_range for an index past the items.
    Qel::Shape::OptRectF GetItemRect(int index, const Qel::Shape::PointF& offset, float zoom) const;
    void SetHotItem(int index) { m_hotItem = index; }
    int GetHotItem() const { return m_hotItem; }
    int32_t GetItemCommand(int index) const;
    bool IsItemEnabled(int index) const;
    CQelStringW GetItemText(int index) const;
    const PlaceholderMenuItem& GetItem(int index) const;
    // Draws each item's icon in device pixels, centred on the item.
    void Draw(Qel::Shape::Surface& surface, bool pressed);
    // Recentres every item on the frame of the transformation.
    void Layout(const Qel::Shape::Transformation& transformation);

private:
    void BuildItems(const Qel::Shape::PointF& centre);
    // The items' icons, read on first use.
    void EnsureIcons() const;

    // Mutable: the icons are read when first asked for.
    mutable std::vector<PlaceholderMenuItem> m_items;
    mutable bool m_iconsLoaded = false;
    int32_t m_visible = 1;
    int32_t m_type;
    int32_t m_hotItem = -1;
    float m_singleWidth;
    float m_singleHeight;
    float m_objectWidth;
    float m_objectHeight;
};

// Recentres the menu's items on the transformation's frame.
void LayoutPlaceholderMenu(const Qel::Shape::Transformation& transformation, CZorPlaceholderMenu& menu);
