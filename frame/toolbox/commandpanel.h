// CQelCommandPanel: a block of commands laid out from a panel layout table:
// groups of large buttons, groups of small-button rows and separators, side
// by side from left to right. A toolbox section shows one panel for its
// current width level. The panel builds its groups and elements from the
// table, lays them out in the rectangle it is given, tells the width it
// needs, paints, and routes mouse messages to the element under the
// pointer.
#pragma once

#include "frame/toolbox/panelelement.h"

#include <memory>
#include <vector>

class CQelToolBoxSection;
class CQelCommandPanel;
struct QelEmbeddedRecord;

// One group row of the table with the elements that follow it.
struct CQelPanelGroup
{
    int kind = 0;
    int flags = 0;
    int rows = 1;
    int columns = 1;
    std::vector<std::unique_ptr<CQelPanelElement>> elements;
    CQelCommandPanel* panel = nullptr;
};

class CQelCommandPanel
{
public:
    // A panel of the section (null: none) shown on the host bar (the owner
    // bar of its items), built from the table.
    CQelCommandPanel(CQelToolBoxSection* section, IQelFrameBar* hostBar, const QelToolboxLevel* table);
    virtual ~CQelCommandPanel();
    CQelCommandPanel(const CQelCommandPanel&) = delete;
    CQelCommandPanel& operator=(const CQelCommandPanel&) = delete;

    // Destroys the groups and builds them from the table's rows.
    void Build(const QelToolboxLevel* table);
    const QelToolboxLevel* GetTable() const { return m_table; }
    void Draw(CHDrawCtx& ctx);
    // The element under the point gets the message; 0 (false) without one.
    // A right-button release the element does not take makes the element's
    // item the frame's right-clicked bar item (the command "add to the
    // workspace" acts on it).
    bool OnMouseMessage(const CQelFrameItemMsg& msg);
    void ClearHot();
    // Lays the elements out in the rectangle.
    void SetItemRect(const RECT& rect);
    RECT GetItemRect() const { return m_panelRect; }
    // The width the panel needs.
    int CalcWidth();
    // Offers the extra width to the large-button groups; what is left.
    int DistributeExtraWidth(int extra);
    bool AreAllElementsReady();
    void NotifyElements(void* source, int value);
    // Passes the query to every element.
    void ForwardToElements(int a, int b);
    // The controls of the panel's boxes (its combo boxes and the items made
    // from a descriptor that hold a control) float over the window from
    // now on; the number of controls moved.
    int AttachControls(HWND window);
    void VisitItems(int code, IQelItemVisitor* visitor);
    void CollectItems(int id, std::vector<CQelFrameCtrlItem*>& out);
    void ResetState(bool reset);
    void SetOwnerItem(CQelFrameCtrlItem* item);
    // The window the panel is painted in: the toolbox's for a section's
    // panel; for the panel of an embedding item the window of the pop-up
    // that shows the item, else that of the bar that owns it.
    HWND GetPaintWindow() const;
    // Repaints an element where the panel shows it (the whole panel of a
    // section); no background erased, nothing without a window.
    void InvalidateElement(const RECT& rect);

    int GetGroupCount() const { return int(m_groups.size()); }
    const CQelPanelGroup* GetGroup(int index) const;
    CQelPanelElement* GetHotElement() const { return m_hotElement; }

private:
    int ToolboxMode() const;
    int GroupWidth(const CQelPanelGroup& group);
    int LayoutGroup(CQelPanelGroup& group, int x, int top, const RECT& rect);

    const QelToolboxLevel* m_table = nullptr;
    CQelToolBoxSection* m_section = nullptr;
    IQelFrameBar* m_hostBar = nullptr;
    std::vector<std::unique_ptr<CQelPanelGroup>> m_groups;
    RECT m_panelRect{};
    CQelPanelElement* m_hotElement = nullptr;
    CQelFrameCtrlItem* m_ownerItem = nullptr;
};

// The element an embedded-element item (item type 41) hosts: a command panel
// built from the item's records. A record is a row of a panel layout: its
// type the row's kind, its flags the row's id (a group's flags), then the
// caption string, the styles set and cleared, the command whose descriptor
// a kind-12 row's item is made from, and the row's extra value.
std::unique_ptr<class IQelEmbeddedElement> QelCreateEmbeddedPanelElement();
// Makes embedded-element items host command panels from now on.
void QelRegisterEmbeddedPanelElement();
