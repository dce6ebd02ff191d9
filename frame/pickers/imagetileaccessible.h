// The accessible objects of the image-tile gallery: the gallery (a menu
// item holding its tile collection, while that has tiles, then its up, down
// and more buttons) and the tile collection (one push button per tile that
// is wholly visible in the tile area at the current scroll offset).
//
// The collection numbers its tiles 1..n in the order of the wholly visible
// tiles; its names, places and hits all use that numbering.
#pragma once

#include "frame/core/frameaccessible.h"

#include <vector>

class CQelImageTileGallery;

class CQelImageTileItemSetAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelImageTileItemSetAccessible(CQelImageTileGallery* gallery) : m_gallery(gallery) {}

    int GetChildCount() override;
    [[nodiscard]] HRESULT GetName(CQelStringW* name) override;
    // The tile's text from the gallery's picker; S_FALSE without a picker
    // or for a number that is no visible tile.
    [[nodiscard]] HRESULT GetChildName(int child, CQelStringW* name) override;
    [[nodiscard]] HRESULT GetRole(int* role) override;
    [[nodiscard]] HRESULT GetChildRole(int child, int* role) override;
    // The gallery less its button column; a tile its scrolled rectangle.
    [[nodiscard]] HRESULT GetLocation(RECT* screen) override;
    [[nodiscard]] HRESULT GetChildLocation(int child, RECT* screen) override;
    HWND GetHostWindow() override;
    [[nodiscard]] HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

    // The indexes (into the gallery's tiles) of the wholly visible tiles.
    std::vector<int> VisibleTiles();

private:
    CQelImageTileGallery* m_gallery;
};

class CQelImageTileAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelImageTileAccessible(CQelImageTileGallery* gallery) : m_gallery(gallery), m_tiles(gallery) {}

    int GetChildCount() override;
    [[nodiscard]] HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    [[nodiscard]] HRESULT GetName(CQelStringW* name) override;
    [[nodiscard]] HRESULT GetChildName(int child, CQelStringW* name) override;
    [[nodiscard]] HRESULT GetRole(int* role) override;
    [[nodiscard]] HRESULT GetChildRole(int child, int* role) override;
    [[nodiscard]] HRESULT GetLocation(RECT* screen) override;
    [[nodiscard]] HRESULT GetChildLocation(int child, RECT* screen) override;
    HWND GetHostWindow() override;
    // A button, else the tile collection when a tile is hit.
    [[nodiscard]] HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

    CQelImageTileItemSetAccessible& GetTileSet() { return m_tiles; }

private:
    // The button of a child number (0 up, 1 down, 2 more); -1 for none.
    int ButtonAt(int child);
    bool HasTileSet() { return m_tiles.GetChildCount() > 0; }

    CQelImageTileGallery* m_gallery;
    CQelImageTileItemSetAccessible m_tiles;
};
