// The accessible objects of the toolbox bar: the bar (a grouping of the left
// scroll button, the toolbox set and the right scroll button), the set (a
// tool bar of the toolbox's sections), each section (its caption, the items
// of its command panel and its grip) and the section's item set.
#pragma once

#include "frame/core/frameaccessible.h"

class CQelToolBox;
class CQelToolBoxSection;

class CQelToolBoxSetAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelToolBoxSetAccessible(CQelToolBox* bar) : m_bar(bar) {}

    int GetChildCount() override;
    [[nodiscard]] HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    [[nodiscard]] HRESULT GetName(CQelStringW* name) override;
    [[nodiscard]] HRESULT GetRole(int* role) override;
    // The strip of the bar between its scroll buttons.
    [[nodiscard]] HRESULT GetLocation(RECT* screen) override;
    HWND GetHostWindow() override;
    // The first section under the point.
    [[nodiscard]] HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

private:
    CQelToolBox* m_bar;
};

class CQelToolBoxBarAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelToolBoxBarAccessible(CQelToolBox* bar) : m_bar(bar), m_set(bar) {}

    int GetChildCount() override;
    [[nodiscard]] HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    [[nodiscard]] HRESULT GetName(CQelStringW* name) override;
    [[nodiscard]] HRESULT GetChildName(int child, CQelStringW* name) override;
    [[nodiscard]] HRESULT GetRole(int* role) override;
    [[nodiscard]] HRESULT GetChildRole(int child, int* role) override;
    // A scroll button is shown only while the sections scroll, and in
    // sight only where it lies inside the window.
    [[nodiscard]] HRESULT GetChildState(int child, DWORD* state) override;
    // The bar's place; the scroll buttons' places and the set's.
    [[nodiscard]] HRESULT GetLocation(RECT* screen) override;
    [[nodiscard]] HRESULT GetChildLocation(int child, RECT* screen) override;
    HWND GetHostWindow() override;
    // A scroll button, else the set's answer.
    [[nodiscard]] HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

private:
    enum class Child
    {
        None,
        LeftButton,
        Set,
        RightButton
    };
    Child ChildAt(int child);
    int ChildNumber(Child kind);

    CQelToolBox* m_bar;
    CQelToolBoxSetAccessible m_set;
};

// The items of a section's command panel: every element that shows an item,
// group by group, each through the item's own accessible object.
class CQelToolBoxItemSetAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelToolBoxItemSetAccessible(CQelToolBoxSection* section) : m_section(section) {}

    int GetChildCount() override;
    [[nodiscard]] HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    [[nodiscard]] HRESULT GetName(CQelStringW* name) override;
    [[nodiscard]] HRESULT GetRole(int* role) override;
    // The section's command panel.
    [[nodiscard]] HRESULT GetLocation(RECT* screen) override;
    HWND GetHostWindow() override;
    // The first element whose rectangle holds the point.
    [[nodiscard]] HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

private:
    CQelToolBoxSection* m_section;
};

// A section: its caption (a menu item, while the section has one), its item
// set (while that has items) and its grip, in that order.
class CQelToolBoxSectionAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelToolBoxSectionAccessible(CQelToolBoxSection* section) : m_section(section), m_items(section)
    {}

    int GetChildCount() override;
    [[nodiscard]] HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    [[nodiscard]] HRESULT GetName(CQelStringW* name) override;
    [[nodiscard]] HRESULT GetChildName(int child, CQelStringW* name) override;
    [[nodiscard]] HRESULT GetRole(int* role) override;
    [[nodiscard]] HRESULT GetChildRole(int child, int* role) override;
    [[nodiscard]] HRESULT GetLocation(RECT* screen) override;
    [[nodiscard]] HRESULT GetChildLocation(int child, RECT* screen) override;
    HWND GetHostWindow() override;
    // The caption, else the item set's hit, else the grip.
    [[nodiscard]] HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

private:
    enum class Child
    {
        None,
        Caption,
        Items,
        Grip
    };
    Child ChildAt(int child);
    int ChildNumber(Child kind);
    bool HasCaption() const;

    CQelToolBoxSection* m_section;
    CQelToolBoxItemSetAccessible m_items;
};
