// The drop-down buttons of the bars, built on the pop-up item: a button
// whose pop-up may show a content object above its child items and whose
// face may be split into a command part and an arrow part (type 12), the
// general drop-down with its creation options (type 17), one without arrow
// and with a minimum size (type 40), one that always opens (type 43) and
// the drop-down whose content a subclass makes.
#pragma once

#include "frame/controls/glyphitems.h"
#include "frame/menus/popupitem.h"

#include <memory>

// A content object shown in a drop-down's pop-up above the child items.
class IQelDropDownContent
{
public:
    virtual ~IQelDropDownContent() = default;
    // Places (and with show, shows) the content at the rectangle of the
    // pop-up window; its answer is the placement's result.
    virtual int Place(HWND window, const RECT& rect, bool show) = 0;
    // Whether the content lets the pop-up go.
    virtual bool Release() = 0;
    virtual bool GetSize(SIZE* size) = 0;
    virtual void ResizeContent(int a, int b) = 0;
    // The smallest size the content can be given; false (size untouched)
    // when it has none.
    virtual bool GetMinSize(SIZE* size) = 0;
};

// The drop-down host face (QueryItem kind 17).
class IQelFrameDropDownHost
{
public:
    virtual bool IsOnArrow(int x, int y) = 0;
    virtual SIZE GetDropDownContentExtent() = 0;
    virtual void ForwardToContent(int a, int b) = 0;
    // The content's minimum size written into size (untouched without
    // content or minimum); answers size.
    virtual SIZE* ForwardValueToContent(SIZE* size) = 0;

protected:
    ~IQelFrameDropDownHost() = default;
};

constexpr uint32_t QEL_DROPDOWN_SPLIT = 0x40000000;
constexpr uint32_t QEL_DROPDOWN_TEAROFF = 0x10000;
constexpr uint32_t QEL_DROPDOWN_IMAGE_OR_TEXT = 0x20000;
constexpr uint32_t QEL_DROPDOWN_GALLERY = 0x100000;
constexpr uint32_t QEL_DROPDOWN_GRIP = 0x200000;
constexpr uint32_t QEL_DROPDOWN_GRIP_BOTH = 0x400000;

class CQelSplitDropDownItem : public CQelPopupItem
{
public:
    explicit CQelSplitDropDownItem(const CQelCommandInfo& info);

    bool OnMouseMove(const CQelFrameItemMsg& msg) override;
    bool OnMouseButton(const CQelFrameItemMsg& msg) override;
    SIZE GetContentExtent() override;
    bool ReleaseContent() override;
    bool CanOpen() override;
    // Whether the point lies in the arrow part (and for the point (0, 0) of
    // a keyboard-made message); false when the face is not split.
    bool IsOnArrow(int x, int y);
    void SetContentObject(std::unique_ptr<IQelDropDownContent> content)
    {
        m_contentObject = std::move(content);
    }
    IQelDropDownContent* GetContentObject() const { return m_contentObject.get(); }

protected:
    std::unique_ptr<IQelDropDownContent> m_contentObject;
};

class CQelDropDownItem : public CQelSplitDropDownItem, public IQelFrameDropDownHost, private IQelGripSizable
{
public:
    explicit CQelDropDownItem(const CQelCommandInfo& info);

    bool QueryItem(int kind, void** out) override;
    bool OnPopupMouseButton(const CQelFrameItemMsg& msg) override;
    bool OpenPopup(const CQelFrameItemMsg& msg) override;

    // IQelFrameDropDownHost.
    bool IsOnArrow(int x, int y) override { return CQelSplitDropDownItem::IsOnArrow(x, y); }
    SIZE GetDropDownContentExtent() override { return GetContentExtent(); }
    void ForwardToContent(int a, int b) override;
    SIZE* ForwardValueToContent(SIZE* size) override;

private:
    // The size grip resizes the content object (QEL_QUERY_GRIP_SIZABLE,
    // answered while there is one).
    bool GetGripSize(SIZE* size) override;
    SIZE GetGripMinSize() override;
    void SetGripSize(SIZE size) override { ForwardToContent(int(size.cx), int(size.cy)); }
};

class CQelArrowlessDropDownItem : public CQelDropDownItem
{
public:
    explicit CQelArrowlessDropDownItem(const CQelCommandInfo& info);
    bool QueryItem(int kind, void** out) override;
    SIZE CalcSize() override;
};

class CQelAlwaysOpenDropDownItem : public CQelDropDownItem
{
public:
    using CQelDropDownItem::CQelDropDownItem;
};

class CQelContentDropDownItem : public CQelDropDownItem
{
public:
    using CQelDropDownItem::CQelDropDownItem;
    int PlaceContent(HWND window) override;

protected:
    // Makes the content object (SetContentObject).
    virtual void CreateContent() = 0;
};
