// The accessible objects of the image-tile gallery.
#include "frame/pickers/imagetileaccessible.h"

#include "frame/pickers/imagetilegallery.h"
#include "platform/ui/accessible.h"

namespace {

// Both accessible objects get their fixed names here. The text is loaded first and then altered in
// place, so blanking touches only the caller's string.
HRESULT TileFixedName(CQelStringW* name, QelAccText text, bool blankMnemonics)
{
    if (!name) return E_POINTER;
    *name = QelLoadAccText(text);
    if (blankMnemonics) BlankMnemonicParentheses(*name);
    return S_OK;
}

HRESULT TileRole(int* out, int role)
{
    if (!out) return E_POINTER;
    *out = role;
    return S_OK;
}

HRESULT TilePlace(HWND window, const RECT& client, RECT* screen)
{
    if (!screen) return E_POINTER;
    return QelAccClientToScreen(window, client, screen) ? S_OK : E_FAIL;
}

// Clears both outputs before a hit test begins, so a miss or a failed conversion leaves a null
// object and child 0 rather than old values.
bool TileHitArgs(CQelFrameAccessible** object, int* child)
{
    if (!object || !child) return false;
    *object = nullptr;
    *child = 0;
    return true;
}

bool Within(const RECT& inner, const RECT& outer)
{
    // Touching edges count as inside, so a tile that ends exactly on the area's border is still
    // wholly visible.
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

RECT ScrolledUp(const RECT& r, int offset)
{
    return RECT{r.left, r.top - offset, r.right, r.bottom - offset};
}

constexpr QelAccText kButtonNames[3] = {QelAccText::ImageTileUp, QelAccText::ImageTileDown,
                                        QelAccText::ImageTileMore};

} // namespace

// ---------------------------------------------------------------------------
// The tile collection

std::vector<int> CQelImageTileItemSetAccessible::VisibleTiles()
{
    // The list is worked out anew on each call, so child numbers shift with scrolling. Take an
    // area from 2 to 62 and rows of four tiles, 56 high, at 2 and 58: offset 0 yields indexes 0 to
    // 3, while offset 56 brings the second row to 2..58 and makes tile 4 child 1.
    std::vector<int> visible;
    const RECT area = m_gallery->GetTileArea();
    const std::vector<CQelImageTileGallery::ImageTile>& tiles = m_gallery->GetTiles();
    for (size_t i = 0; i < tiles.size(); ++i)
        if (Within(ScrolledUp(tiles[i].rect, m_gallery->GetScrollOffset()), area)) visible.push_back(int(i));
    return visible;
}

int CQelImageTileItemSetAccessible::GetChildCount()
{
    return int(VisibleTiles().size());
}

HRESULT CQelImageTileItemSetAccessible::GetName(CQelStringW* name)
{
    return TileFixedName(name, QelAccText::ImageTileItemSet, true);
}

HRESULT CQelImageTileItemSetAccessible::GetChildName(int child, CQelStringW* name)
{
    if (!name) return E_POINTER;
    const std::vector<int> visible = VisibleTiles();
    IQelGroupPickItem* picker = m_gallery->GetPicker();
    if (!picker || child < 1 || child > int(visible.size())) return S_FALSE;
    int group = 0, index = 0;
    // Two steps lead from child to entry: child - 1 picks a slot in the visible list, and the tile
    // found there is turned into the picker's group and index.
    m_gallery->GetTilePosition(m_gallery->GetTiles()[size_t(visible[size_t(child - 1)])], &group, &index);
    const WCHAR* text = picker->GetItemText(group, index);
    // A null text becomes an empty name, and the call still succeeds.
    CQelStringW out = text ? text : u"";
    // The picker's texts are at most 259 characters here.
    if (out.GetLength() > 259) out = out.Left(259);
    *name = out;
    return S_OK;
}

HRESULT CQelImageTileItemSetAccessible::GetRole(int* role)
{
    return TileRole(role, QEL_ROLE_MENUITEM);
}

HRESULT CQelImageTileItemSetAccessible::GetChildRole(int child, int* role)
{
    if (!role) return E_POINTER;
    if (child < 1 || child > GetChildCount()) return E_INVALIDARG;
    return TileRole(role, QEL_ROLE_PUSHBUTTON);
}

HRESULT CQelImageTileItemSetAccessible::GetLocation(RECT* screen)
{
    RECT r = m_gallery->GetRect();
    r.right -= 15;
    return TilePlace(GetHostWindow(), r, screen);
}

HRESULT CQelImageTileItemSetAccessible::GetChildLocation(int child, RECT* screen)
{
    if (!screen) return E_POINTER;
    const std::vector<int> visible = VisibleTiles();
    // A number out of range gives E_FAIL here, while GetChildName answers S_FALSE and GetChildRole
    // E_INVALIDARG, so callers can't test for one code.
    if (child < 1 || child > int(visible.size())) return E_FAIL;
    const RECT tile = m_gallery->GetTiles()[size_t(visible[size_t(child - 1)])].rect;
    return TilePlace(GetHostWindow(), ScrolledUp(tile, m_gallery->GetScrollOffset()), screen);
}

HWND CQelImageTileItemSetAccessible::GetHostWindow()
{
    return m_gallery->GetHostWindow();
}

HRESULT CQelImageTileItemSetAccessible::HitTest(POINT screen, CQelFrameAccessible** object, int* child)
{
    if (!TileHitArgs(object, child)) return E_POINTER;
    POINT client{};
    // Tile rectangles are in client coordinates, so the point is converted once before the loop.
    if (!QelAccScreenToClient(GetHostWindow(), screen, &client)) return S_FALSE;
    const std::vector<int> visible = VisibleTiles();
    // Only wholly visible tiles are tried, so a point on a partly scrolled row is a miss. The slot
    // plus one is the child number the other methods accept.
    for (size_t n = 0; n < visible.size(); ++n)
        if (QelAccRectContains(
                ScrolledUp(m_gallery->GetTiles()[size_t(visible[n])].rect, m_gallery->GetScrollOffset()),
                client)) {
            *child = int(n) + 1;
            return S_OK;
        }
    return S_FALSE;
}

// ---------------------------------------------------------------------------
// The gallery

int CQelImageTileAccessible::ButtonAt(int child)
{
    // The collection, when present, takes number 1 and pushes the buttons to 2..4. Child 3 is then
    // button 1 (down), but button 2 (more) when there is no collection.
    const int first = HasTileSet() ? 2 : 1;
    return child >= first && child < first + 3 ? child - first : -1;
}

int CQelImageTileAccessible::GetChildCount()
{
    // The collection counts only while at least one tile is wholly visible, so the total is 4 or 3
    // and may change with the scroll offset or the size.
    return (HasTileSet() ? 1 : 0) + 3;
}

HRESULT CQelImageTileAccessible::GetChildAccessible(int child, CQelFrameAccessible** out)
{
    // The collection is a member of this object, so the pointer handed out must not be deleted or
    // outlive it. Buttons have no object of their own: they give null with S_FALSE and are
    // described through the GetChild methods.
    if (!out) return E_POINTER;
    *out = child == 1 && HasTileSet() ? &m_tiles : nullptr;
    return *out ? S_OK : S_FALSE;
}

HRESULT CQelImageTileAccessible::GetName(CQelStringW* name)
{
    return TileFixedName(name, QelAccText::ImageTile, true);
}

HRESULT CQelImageTileAccessible::GetChildName(int child, CQelStringW* name)
{
    if (!name) return E_POINTER;
    if (child == 1 && HasTileSet()) return m_tiles.GetName(name);
    const int button = ButtonAt(child);
    if (button < 0) return E_INVALIDARG;
    // The buttons' names are returned as they are.
    return TileFixedName(name, kButtonNames[button], false);
}

HRESULT CQelImageTileAccessible::GetRole(int* role)
{
    return TileRole(role, QEL_ROLE_MENUITEM);
}

HRESULT CQelImageTileAccessible::GetChildRole(int child, int* role)
{
    if (!role) return E_POINTER;
    if (child == 1 && HasTileSet()) return m_tiles.GetRole(role);
    if (ButtonAt(child) < 0) return E_INVALIDARG;
    return TileRole(role, QEL_ROLE_PUSHBUTTON);
}

HRESULT CQelImageTileAccessible::GetLocation(RECT* screen)
{
    return TilePlace(GetHostWindow(), m_gallery->GetRect(), screen);
}

HRESULT CQelImageTileAccessible::GetChildLocation(int child, RECT* screen)
{
    if (!screen) return E_POINTER;
    if (child == 1 && HasTileSet()) return m_tiles.GetLocation(screen);
    const int button = ButtonAt(child);
    if (button < 0) return E_INVALIDARG;
    return TilePlace(GetHostWindow(), m_gallery->GetButton(button).rect, screen);
}

HWND CQelImageTileAccessible::GetHostWindow()
{
    return m_gallery->GetHostWindow();
}

HRESULT CQelImageTileAccessible::HitTest(POINT screen, CQelFrameAccessible** object, int* child)
{
    if (!TileHitArgs(object, child)) return E_POINTER;
    POINT client{};
    if (!QelAccScreenToClient(GetHostWindow(), screen, &client)) return S_FALSE;
    // Must agree with ButtonAt, or a hit would name a different button than GetChildName does.
    const int first = HasTileSet() ? 2 : 1;
    for (int button = 0; button < 3; ++button)
        if (QelAccRectContains(m_gallery->GetButton(button).rect, client)) {
            *child = first + button;
            return S_OK;
        }
    if (HasTileSet()) {
        CQelFrameAccessible* ignored = nullptr;
        int tile = 0;
        // The tile number is dropped: the caller gets the collection with child 0 and has to call
        // its HitTest to learn which tile was hit.
        if (m_tiles.HitTest(screen, &ignored, &tile) == S_OK && tile > 0) {
            *object = &m_tiles;
            return S_OK;
        }
    }
    return S_FALSE;
}
