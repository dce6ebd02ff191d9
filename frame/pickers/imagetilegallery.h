// CQelImageTileGallery: a strip of image tiles inside a command panel (a
// toolbox section or a control item that embeds a panel) that shows the
// entries of a gallery command as a grid, with a column of three small
// buttons at its right end: up one row, down one row, and "more", which
// opens the gallery's full drop-down. Tiles light up under the pointer,
// are selected with a click and report clicks to the panel's host window;
// the strip scrolls by rows with a short animation and repeats while a
// scroll button is held.
//
// The gallery draws and selects through the picker interface of a gallery
// item made for its picker command (IQelGroupPickItem), which owns the
// entries, and answers that interface itself (its facade) so that command
// handlers treat it like the gallery drop-down.
#pragma once

#include "frame/pickers/groupitems.h"
#include "platform/ui/gesture.h"
#include "platform/win/timer.h"

#include <memory>
#include <vector>

// What a gallery is made of, as a panel layout row of kind 11 gives it
// (the command panel's element copies the row's fields): the gallery's
// command, the picker command, the minimum and maximum columns, a word
// kept unread and the flags (bit 0: align the drop-down over the gallery).
struct QelTileGalleryRecord
{
    int kind = 11;
    int id = 0;
    int stringId = 0;
    int setStyle = 0;
    int clearStyle = 0;
    int desc = 0;
    int extra = 0;
};

// The command panel as the gallery sees it.
class IQelTileGalleryHost
{
public:
    // The window the panel is drawn in (its notifications go there).
    virtual HWND GetControlHostWindow() = 0;
    // The bar that owns the panel; null when none.
    virtual IQelFrameBar* GetCommandBar() = 0;
    // Repaints the gallery's rectangle (no background erased).
    virtual void InvalidateElement(const RECT& rect) = 0;
    // The window the gallery is painted in (a pop-up's for a panel shown in
    // a menu), which a scroll step updates at once.
    virtual HWND GetPaintWindow() { return GetControlHostWindow(); }
    // Whether the frame shows tooltips; whether the window blocks input.
    virtual bool ShowsToolTips() { return true; }
    virtual bool BlocksInput() { return false; }

protected:
    ~IQelTileGalleryHost() = default;
};

class CQelImageTileAccessible;

class CQelImageTileGallery final : public IQelGestureItem
{
public:
    // Tile and button state bits.
    static constexpr DWORD kDisabled = 0x1;
    static constexpr DWORD kHot = 0x2;
    static constexpr DWORD kPressed = 0x4;
    static constexpr DWORD kDoubleClick = 0x8;
    static constexpr DWORD kSelected = 0x10;

    struct ImageTile
    {
        RECT rect{};
        SIZE size{};
        DWORD state = 0;
        int index = 0;
    };
    struct GalleryButton
    {
        DWORD state = 0;
        int kind = 0; // 0 up, 1 down, 2 more
        RECT rect{};
    };

    // The scroll buttons' timer period.
    static constexpr UINT kRepeatPeriod = 200;

    explicit CQelImageTileGallery(IQelTileGalleryHost* host);
    ~CQelImageTileGallery();
    CQelImageTileGallery(const CQelImageTileGallery&) = delete;
    CQelImageTileGallery& operator=(const CQelImageTileGallery&) = delete;

    // Binds the gallery to its picker command and lays the tiles out.
    void Init(const QelTileGalleryRecord& record);
    // Width: the columns' tiles and 28 for the buttons and edges; height 64.
    SIZE CalcSize();
    // Fits the columns to a width; answers the width left over.
    int FitWidth(int width);
    bool IsAtMaxColumns() const { return m_columns >= m_maxColumns; }
    void SetRect(const RECT& rect);
    RECT GetRect() const { return m_rect; }
    void Draw(CHDrawCtx& ctx);
    // The panel's mouse message (point in the host window's coordinates).
    bool OnMouseMessage(UINT message, int x, int y);
    // The pointer left the gallery.
    void ClearHot();
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }

    // Scrolls by a signed number of pixels in ten steps; false when the
    // tiles would not move.
    bool Scroll(int delta);
    // One tick of a held scroll button.
    void OnRepeat(int button);
    // Selection by (group, index) of the picker, or by entry id.
    void SetSelection(int group, int index);
    void SelectById(int id);
    int GetSelectedId() const { return m_selectedId; }

    // What tests and the accessibility layer read.
    const std::vector<ImageTile>& GetTiles() const { return m_tiles; }
    const GalleryButton& GetButton(int kind) const { return m_buttons[size_t(kind)]; }
    int GetScrollOffset() const { return m_offset; }
    int GetColumnCount() const { return m_columns; }
    RECT GetTileArea() const { return m_tileArea; }
    // The tile's group and index within the group.
    void GetTilePosition(const ImageTile& tile, int* group, int* index);
    IQelGroupPickItem* GetPicker() const { return m_picker; }
    IQelGroupPickItem* GetFacade() { return &m_facade; }
    // The gallery as the command-state pass meets it: an item of the
    // gallery's command whose command face is the facade (null before Init).
    CQelFrameCtrlItem* GetFacadeItem() { return m_facadeItem.get(); }
    // The picker command's item the tiles come from (null without one).
    CQelFrameCtrlItem* GetSourceItem() { return m_source.get(); }
    // The facade when the id is one of the command face's; null otherwise.
    IQelGroupPickItem* QueryFacade(REFIID iid);
    bool IsRepeating() const { return m_timer.IsRunning(); }
    // The window the gallery is drawn in (its rectangles are in its client
    // coordinates).
    HWND GetHostWindow() { return m_host ? m_host->GetControlHostWindow() : nullptr; }
    // The gallery's accessible object, made on first use.
    CQelImageTileAccessible* GetAccessible();
    // The steps of the scroll animation pause this long (ms); 0 for none.
    void SetStepPause(int ms) { m_stepPause = ms; }

    // Touch panning of the tiles: up and down within the rows, a page of
    // 64 pixels, in the tile area.
    void UpdateGestureScrollInfo(ScrollInfo& info) override;
    RECT GetGestureArea() override { return m_tileArea; }
    bool IsGestureEnabled() override { return m_enabled && !m_tiles.empty(); }
    HWND GetGestureWindow() override { return GetHostWindow(); }
    bool PanBy(int delta) override;

    // The tooltips of the scroll buttons (up, down, more).
    static constexpr int kButtonTips[3] = {24129, 24130, 24131};

private:
    // Lives in the gallery, which keeps it alive.
    class Facade final : public CQelNotCounted<CQelGroupFaceForwarder>
    {
    public:
        explicit Facade(CQelImageTileGallery* gallery) : m_gallery(gallery) {}
        [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override;
        [[nodiscard]] HRESULT Enable(BOOL enable) override;
        [[nodiscard]] HRESULT SetCheck(int) override { return S_OK; }
        [[nodiscard]] HRESULT SetText(const WCHAR*) override { return S_OK; }
        int GetData() override { return m_gallery->m_userValue; }
        int GetImageId() override { return m_gallery->m_record.id; }
        [[nodiscard]] BOOL IsEnabled() override { return TRUE; }
        const WCHAR* GetText() override { return nullptr; }
        [[nodiscard]] HRESULT SetData(int value) override
        {
            m_gallery->m_userValue = value;
            return S_OK;
        }
        [[nodiscard]] HRESULT SetCurSelInGroups(int group, int item) override;
        [[nodiscard]] HRESULT SelectById(int id) override;
        [[nodiscard]] HRESULT DeleteGroup(int group) override;
        int AttachToProvider(IQelGroupPickEngine* face) override;
        int InsertItem(int group, int index, const CGPItem& item) override;
        int InsertImageItem(int group, int index, const WCHAR* text, int value1, int value2,
                            int value3) override;
        [[nodiscard]] HRESULT DeleteItemNotify(int group, int item) override;
        [[nodiscard]] HRESULT SaveGroupState() override { return S_OK; }

    protected:
        IQelGroupPickItem* ForwardTarget() override { return m_gallery->m_picker; }

    private:
        CQelImageTileGallery* m_gallery;
    };

    SIZE TileSize();
    int ScrollLimit(int slack);
    RECT Scrolled(const RECT& rect) const;
    void RebuildTiles();
    void LayoutTiles();
    void UpdateButtons();
    void Invalidate();
    void Notify(UINT message, int command, LPARAM param);
    bool OnButtonMessage(GalleryButton& button, UINT message, POINT point);
    void OpenDropDown();
    void ApplySelectedId(int id);
    static void Tick(void* context, UINT_PTR id);

    IQelTileGalleryHost* m_host;
    QelTileGalleryRecord m_record;
    int m_minColumns = 1;
    int m_maxColumns = 1;
    int m_columns = 1;
    RECT m_rect{};
    RECT m_content{};
    RECT m_tileArea{};
    int m_rows = 0;
    std::vector<ImageTile> m_tiles;
    std::unique_ptr<CQelFrameCtrlItem> m_source;
    IQelGroupPickItem* m_picker = nullptr;
    bool m_enabled = true;
    int m_offset = 0;
    GalleryButton m_buttons[3];
    int m_selectedId = -1;
    int m_userValue = 0;
    int m_stepPause = 10;
    CQelTimer m_timer;
    Facade m_facade{this};
    std::unique_ptr<CQelFrameCtrlItem> m_facadeItem;
    std::unique_ptr<CQelImageTileAccessible> m_accessible;
};
