// CQelGestureEngine: the frame's touch panning. Parts that scroll (the
// toolbox's row of sections, an image-tile gallery) register a gesture item
// for the window they are drawn in; a pan that starts inside an item's area
// moves that item by the pointer's travel along the item's axis, step by
// step, without animation, until the pan ends.
#pragma once

#include "platform/ui/gesture.h"

#include <vector>

// What a registered part answers the engine.
class IQelGestureItem
{
public:
    // The range the pan moves in: the content's extent, the part shown of
    // it, the position, the page and the axis.
    struct ScrollInfo
    {
        int total = 0;
        int visible = 0;
        int position = 0;
        int page = 0;
        bool vertical = false;
    };
    virtual void UpdateGestureScrollInfo(ScrollInfo& info) = 0;
    // Where a pan starts (client coordinates of the window).
    virtual RECT GetGestureArea() = 0;
    // Whether the part pans now (shown, enabled).
    virtual bool IsGestureEnabled() = 0;
    virtual HWND GetGestureWindow() = 0;
    // Moves the content by the delta (positive: towards its end); whether
    // it moved.
    virtual bool PanBy(int delta) = 0;

protected:
    ~IQelGestureItem() = default;
};

class CQelGestureEngine final : public IQelGestureHandler
{
public:
    // The engine of the process; the first call makes it the handler of
    // every window's pans.
    static CQelGestureEngine& Get();
    ~CQelGestureEngine();
    CQelGestureEngine(const CQelGestureEngine&) = delete;
    CQelGestureEngine& operator=(const CQelGestureEngine&) = delete;

    // Registering twice keeps one entry; a part unregisters before it goes.
    void Register(IQelGestureItem* item);
    void Unregister(IQelGestureItem* item);
    bool IsRegistered(IQelGestureItem* item) const;

    // IQelGestureHandler: a step of a pan over the window.
    bool OnPanGesture(HWND window, DWORD flags, POINT client) override;
    IQelGestureItem* GetActiveItem() const { return m_active; }
    const IQelGestureItem::ScrollInfo& GetScrollInfo() const { return m_info; }

private:
    CQelGestureEngine();

    std::vector<IQelGestureItem*> m_items;
    IQelGestureItem* m_active = nullptr;
    HWND m_window = nullptr;
    POINT m_last{};
    IQelGestureItem::ScrollInfo m_info;
};
