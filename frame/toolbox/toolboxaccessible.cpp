// The accessible objects of the toolbox bar.
#include "frame/toolbox/toolboxaccessible.h"

#include "frame/controls/ctrlitemaccessible.h"
#include "frame/pickers/imagetileaccessible.h"
#include "frame/pickers/imagetilegallery.h"
#include "frame/toolbox/panelelement.h"
#include "frame/toolbox/toolbox.h"
#include "frame/toolbox/toolboxsection.h"

#include <algorithm>
#include <vector>

namespace {

// Shared by the fixed names here: the text is loaded by its QelAccText id and goes through
// BlankMnemonicParentheses before the caller sees it. A null name gives E_POINTER and loads
// nothing.
HRESULT ToolBoxFixedName(CQelStringW* name, QelAccText text)
{
    if (!name) return E_POINTER;
    *name = QelLoadAccText(text);
    BlankMnemonicParentheses(*name);
    return S_OK;
}

HRESULT ToolBoxRole(int* out, int role)
{
    if (!out) return E_POINTER;
    *out = role;
    return S_OK;
}

// The rectangle has to be in the client coordinates of the window passed with it. A null screen
// gives E_POINTER, and a conversion that fails gives E_FAIL, so a caller can tell a bad argument
// from a window that can't be mapped.
HRESULT ToolBoxPlace(HWND window, const RECT& client, RECT* screen)
{
    if (!screen) return E_POINTER;
    return QelAccClientToScreen(window, client, screen) ? S_OK : E_FAIL;
}

// Run first in each HitTest. Both outputs are cleared before anything can fail, so a miss leaves a
// null object and child 0; a hit then fills in just the one it needs. If either pointer is null,
// neither is written.
bool ToolBoxHitArgs(CQelFrameAccessible** object, int* child)
{
    if (!object || !child) return false;
    *object = nullptr;
    *child = 0;
    return true;
}

// The image-tile gallery an element shows; null for other elements.
CQelImageTileGallery* ElementGallery(CQelPanelElement* element)
{
    // The cast gives null for a null element too, so callers need no test of their own.
    auto* gallery = dynamic_cast<CQelPanelGalleryElement*>(element);
    return gallery ? gallery->GetGallery() : nullptr;
}

// The elements of the section's panel that show an item or an image-tile
// gallery, groups in order.
std::vector<CQelPanelElement*> ItemElements(CQelToolBoxSection* section)
{
    // The list is built anew on each call and its order defines the child numbers: child 1 is
    // element 0. The pointers are borrowed from the groups and must not be kept, since the section
    // replaces its whole panel when its level changes.
    std::vector<CQelPanelElement*> elements;
    CQelCommandPanel* panel = section->GetPanel();
    // The panel is tested in the loop condition, so a section without a panel simply yields an
    // empty list. Null groups and null elements are passed over and take no child number.
    for (int g = 0; panel && g < panel->GetGroupCount(); ++g)
        if (const CQelPanelGroup* group = panel->GetGroup(g))
            for (const auto& element : group->elements)
                if (element && (element->GetItem() || ElementGallery(element.get())))
                    elements.push_back(element.get());
    return elements;
}

// The accessible object of an element: its item's, or its gallery's.
CQelFrameAccessible* ElementAccessible(CQelPanelElement* element)
{
    // The gallery is asked first; the item is read only for an element without one, which is safe
    // to do because ItemElements lets in no element lacking both.
    if (CQelImageTileGallery* gallery = ElementGallery(element)) return gallery->GetAccessible();
    return QelGetItemAccessible(element->GetItem());
}

} // namespace

// ---------------------------------------------------------------------------
// The toolbox set: one object per section

int CQelToolBoxSetAccessible::GetChildCount()
{
    return m_bar->GetSectionCount();
}

// Children are numbered from 1 while the bar's sections count from 0: with three sections, child 3
// reads section 2, and child 0 or 4 gives S_FALSE with a null object. A section the bar returns as
// null is answered the same way.
HRESULT CQelToolBoxSetAccessible::GetChildAccessible(int child, CQelFrameAccessible** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (child < 1 || child > GetChildCount()) return S_FALSE;
    CQelToolBoxSection* section = m_bar->GetSection(child - 1);
    *out = section ? section->GetAccessible() : nullptr;
    return *out ? S_OK : S_FALSE;
}

HRESULT CQelToolBoxSetAccessible::GetName(CQelStringW* name)
{
    return ToolBoxFixedName(name, QelAccText::ToolBoxSet);
}

HRESULT CQelToolBoxSetAccessible::GetRole(int* role)
{
    return ToolBoxRole(role, QEL_ROLE_TOOLBAR);
}

// Only a visible arrow cuts into the strip. With a bar from 0 to 500, a left arrow ending at 12
// and a right arrow starting at 488, the set reaches from 12 to 488; with both arrows hidden it is
// the whole bar.
HRESULT CQelToolBoxSetAccessible::GetLocation(RECT* screen)
{
    RECT strip = m_bar->GetBarRect();
    if (const QelScrollArrow& left = m_bar->GetLeftArrow(); left.visible)
        strip.left = std::max(strip.left, left.rect.right);
    if (const QelScrollArrow& right = m_bar->GetRightArrow(); right.visible)
        strip.right = std::min(strip.right, right.rect.left);
    // In a very narrow bar the two arrows can meet or cross. The strip then becomes empty instead
    // of having its right edge before its left.
    if (strip.right < strip.left) strip.right = strip.left;
    return ToolBoxPlace(GetHostWindow(), strip, screen);
}

HWND CQelToolBoxSetAccessible::GetHostWindow()
{
    return m_bar->GetHostWindow();
}

HRESULT CQelToolBoxSetAccessible::HitTest(POINT screen, CQelFrameAccessible** object, int* child)
{
    if (!ToolBoxHitArgs(object, child)) return E_POINTER;
    POINT client{};
    if (!QelAccScreenToClient(GetHostWindow(), screen, &client)) return S_FALSE;
    // The section's object is returned and child stays 0, so the hit goes one level down only; the
    // section's own HitTest can then find the part under the point. Null sections are skipped.
    for (int i = 0; i < m_bar->GetSectionCount(); ++i)
        if (CQelToolBoxSection* section = m_bar->GetSection(i); section && section->HitTest(client)) {
            *object = section->GetAccessible();
            return S_OK;
        }
    return S_FALSE;
}

// ---------------------------------------------------------------------------
// The toolbox bar: the left scroll button, the set only while it has
// sections, and the right scroll button

CQelToolBoxBarAccessible::Child CQelToolBoxBarAccessible::ChildAt(int child)
{
    // The numbering depends on whether the set has sections. With sections the order is left
    // button 1, set 2, right button 3; without them the right button moves up to 2 and 3 means
    // nothing. A number must therefore not be kept across a change of sections.
    const bool withSet = m_set.GetChildCount() > 0;
    if (child == 1) return Child::LeftButton;
    if (child == 2) return withSet ? Child::Set : Child::RightButton;
    if (child == 3 && withSet) return Child::RightButton;
    return Child::None;
}

// The inverse of ChildAt, found by trying each number, so the order is written down in one place
// only. A part that is not present gives 0.
int CQelToolBoxBarAccessible::ChildNumber(Child kind)
{
    for (int n = 1; n <= GetChildCount(); ++n)
        if (ChildAt(n) == kind) return n;
    return 0;
}

int CQelToolBoxBarAccessible::GetChildCount()
{
    // Must agree with ChildAt: one more than it knows would offer a child of kind None, one fewer
    // would hide the right button.
    return m_set.GetChildCount() > 0 ? 3 : 2;
}

HRESULT CQelToolBoxBarAccessible::GetChildAccessible(int child, CQelFrameAccessible** out)
{
    // Only the set has an object of its own. The scroll buttons answer S_FALSE with null and are
    // described through the GetChild methods of this object by number. The set is a member, so the
    // pointer handed out lives no longer than the bar's object.
    if (!out) return E_POINTER;
    *out = ChildAt(child) == Child::Set ? &m_set : nullptr;
    return *out ? S_OK : S_FALSE;
}

HRESULT CQelToolBoxBarAccessible::GetName(CQelStringW* name)
{
    return ToolBoxFixedName(name, QelAccText::ToolBoxBar);
}

HRESULT CQelToolBoxBarAccessible::GetChildName(int child, CQelStringW* name)
{
    if (!name) return E_POINTER;
    // The kind is worked out afresh from the number here, as in the other child methods, so each
    // answer fits the sections the bar has at that moment. An unknown number leaves the name
    // untouched.
    switch (ChildAt(child)) {
    case Child::LeftButton:
        *name = QelLoadAccText(QelAccText::ToolBoxLeftScroll);
        return S_OK;
    case Child::RightButton:
        *name = QelLoadAccText(QelAccText::ToolBoxRightScroll);
        return S_OK;
    case Child::Set:
        return m_set.GetName(name);
    case Child::None:
        break;
    }
    return S_FALSE;
}

HRESULT CQelToolBoxBarAccessible::GetRole(int* role)
{
    return ToolBoxRole(role, QEL_ROLE_GROUPING);
}

HRESULT CQelToolBoxBarAccessible::GetChildRole(int child, int* role)
{
    if (!role) return E_POINTER;
    switch (ChildAt(child)) {
    case Child::LeftButton:
    case Child::RightButton:
        *role = QEL_ROLE_PUSHBUTTON;
        return S_OK;
    case Child::Set:
        *role = QEL_ROLE_TOOLBAR;
        return S_OK;
    case Child::None:
        break;
    }
    return E_FAIL;
}

HRESULT CQelToolBoxBarAccessible::GetChildState(int child, DWORD* state)
{
    if (!state) return E_POINTER;
    *state = 0;
    const Child kind = ChildAt(child);
    // The set and unknown numbers report no state bits, with S_OK; only the two buttons are looked
    // at further.
    if (kind != Child::LeftButton && kind != Child::RightButton) return S_OK;
    const QelScrollArrow& arrow = kind == Child::LeftButton ? m_bar->GetLeftArrow() : m_bar->GetRightArrow();
    const RECT& place = arrow.rect;
    RECT client{};
    HWND window = GetHostWindow();
    // An arrow may be marked visible before it has been given a rectangle with any area; it is
    // then reported like a hidden one.
    const bool placed = place.right > place.left && place.bottom > place.top;
    // Without a window, or when its client area can't be read, the arrow counts as inside.
    // Otherwise the two rectangles must share some area: in a client 400 wide, an arrow from 395
    // to 407 is in sight, while one from 400 to 412 only touches the edge and is not.
    const bool inside = !window || !GetClientRect(window, &client) ||
                        (place.left < client.right && place.right > client.left &&
                         place.top < client.bottom && place.bottom > client.top);
    // A hidden or unplaced arrow is both invisible and off screen. One that is shown but lies
    // outside the window is only off screen.
    if (!arrow.visible || !placed)
        *state |= QEL_STATE_INVISIBLE | QEL_STATE_OFFSCREEN;
    else if (!inside)
        *state |= QEL_STATE_OFFSCREEN;
    return S_OK;
}

HWND CQelToolBoxBarAccessible::GetHostWindow()
{
    return m_bar->GetHostWindow();
}

HRESULT CQelToolBoxBarAccessible::GetLocation(RECT* screen)
{
    return ToolBoxPlace(GetHostWindow(), m_bar->GetBarRect(), screen);
}

HRESULT CQelToolBoxBarAccessible::GetChildLocation(int child, RECT* screen)
{
    // A button's stored rectangle is returned whether or not the arrow is visible; GetChildState
    // is what tells the two cases apart.
    switch (ChildAt(child)) {
    case Child::LeftButton:
        return ToolBoxPlace(GetHostWindow(), m_bar->GetLeftArrow().rect, screen);
    case Child::RightButton:
        return ToolBoxPlace(GetHostWindow(), m_bar->GetRightArrow().rect, screen);
    case Child::Set:
        return m_set.GetLocation(screen);
    case Child::None:
        break;
    }
    return E_FAIL;
}

HRESULT CQelToolBoxBarAccessible::HitTest(POINT screen, CQelFrameAccessible** object, int* child)
{
    if (!ToolBoxHitArgs(object, child)) return E_POINTER;
    POINT client{};
    if (!QelAccScreenToClient(GetHostWindow(), screen, &client)) return S_FALSE;
    // The buttons are tested before the set, so where a section's rectangle runs on under a shown
    // button the button wins. A button has no object, so the hit is given as a child number with a
    // null object.
    if (m_bar->GetLeftArrow().visible && QelAccRectContains(m_bar->GetLeftArrow().rect, client)) {
        *child = ChildNumber(Child::LeftButton);
        return S_OK;
    }
    if (m_bar->GetRightArrow().visible && QelAccRectContains(m_bar->GetRightArrow().rect, client)) {
        *child = ChildNumber(Child::RightButton);
        return S_OK;
    }
    // The set gets the screen point, not the converted one, because its HitTest does its own
    // conversion. A point in the bar but on no button or section ends as S_FALSE.
    if (m_set.GetChildCount() > 0) return m_set.HitTest(screen, object, child);
    return S_FALSE;
}

// ---------------------------------------------------------------------------
// A section's item set

int CQelToolBoxItemSetAccessible::GetChildCount()
{
    // The panel is walked again for every count, so the number follows a level change without any
    // notice being sent.
    return int(ItemElements(m_section).size());
}

HRESULT CQelToolBoxItemSetAccessible::GetChildAccessible(int child, CQelFrameAccessible** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // One list serves both the range check and the lookup, so the index can't be checked against
    // one state of the panel and used on another.
    const std::vector<CQelPanelElement*> elements = ItemElements(m_section);
    if (child < 1 || child > int(elements.size())) return S_FALSE;
    *out = ElementAccessible(elements[size_t(child - 1)]);
    return *out ? S_OK : S_FALSE;
}

HRESULT CQelToolBoxItemSetAccessible::GetName(CQelStringW* name)
{
    return ToolBoxFixedName(name, QelAccText::ToolBoxItemSet);
}

HRESULT CQelToolBoxItemSetAccessible::GetRole(int* role)
{
    return ToolBoxRole(role, QEL_ROLE_TOOLBAR);
}

HRESULT CQelToolBoxItemSetAccessible::GetLocation(RECT* screen)
{
    CQelCommandPanel* panel = m_section->GetPanel();
    // The panel is missing here, yet a null screen must still be told apart: it gives E_POINTER as
    // ToolBoxPlace would, and only a proper argument gives E_FAIL.
    if (!panel) return screen ? E_FAIL : E_POINTER;
    return ToolBoxPlace(GetHostWindow(), panel->GetItemRect(), screen);
}

HWND CQelToolBoxItemSetAccessible::GetHostWindow()
{
    return m_section->GetHostWindow();
}

HRESULT CQelToolBoxItemSetAccessible::HitTest(POINT screen, CQelFrameAccessible** object, int* child)
{
    if (!ToolBoxHitArgs(object, child)) return E_POINTER;
    POINT client{};
    if (!QelAccScreenToClient(GetHostWindow(), screen, &client)) return S_FALSE;
    // The first element that holds the point decides. If it has no accessible object the answer is
    // S_FALSE, and later elements are not tried.
    for (CQelPanelElement* element : ItemElements(m_section))
        if (QelAccRectContains(element->GetRect(), client)) {
            *object = ElementAccessible(element);
            return *object ? S_OK : S_FALSE;
        }
    return S_FALSE;
}

// ---------------------------------------------------------------------------
// A section

bool CQelToolBoxSectionAccessible::HasCaption() const
{
    // The hidden bit is set when the caption's command face is disabled, so a disabled caption
    // drops out of the children although its text is kept.
    return !m_section->GetCaption().empty() &&
           !(m_section->GetCaptionState() & CQelToolBoxSection::kCaptionHidden);
}

CQelToolBoxSectionAccessible::Child CQelToolBoxSectionAccessible::ChildAt(int child)
{
    // The parts present are listed in order and the number indexes that list, so absent parts
    // leave no gap. With all three the grip is 3; without a caption the items are 1 and the grip
    // 2; with neither caption nor items the grip is 1.
    std::vector<Child> kinds;
    if (HasCaption()) kinds.push_back(Child::Caption);
    if (m_items.GetChildCount() > 0) kinds.push_back(Child::Items);
    kinds.push_back(Child::Grip);
    return child >= 1 && child <= int(kinds.size()) ? kinds[size_t(child - 1)] : Child::None;
}

int CQelToolBoxSectionAccessible::ChildNumber(Child kind)
{
    for (int n = 1; n <= GetChildCount(); ++n)
        if (ChildAt(n) == kind) return n;
    return 0;
}

int CQelToolBoxSectionAccessible::GetChildCount()
{
    // Counts under the same conditions ChildAt lists by. The last 1 is the grip, which is there in
    // every case, so a section never reports zero children.
    return (HasCaption() ? 1 : 0) + (m_items.GetChildCount() > 0 ? 1 : 0) + 1;
}

HRESULT CQelToolBoxSectionAccessible::GetChildAccessible(int child, CQelFrameAccessible** out)
{
    if (!out) return E_POINTER;
    *out = ChildAt(child) == Child::Items ? &m_items : nullptr;
    return *out ? S_OK : S_FALSE;
}

HRESULT CQelToolBoxSectionAccessible::GetName(CQelStringW* name)
{
    // The name is given even while the caption is hidden, and may be empty with S_OK. This differs
    // from the caption child, which is gone in both cases.
    if (!name) return E_POINTER;
    // The caption as the section shows it.
    *name = m_section->GetCaption().c_str();
    return S_OK;
}

HRESULT CQelToolBoxSectionAccessible::GetChildName(int child, CQelStringW* name)
{
    if (!name) return E_POINTER;
    switch (ChildAt(child)) {
    case Child::Caption:
        *name = m_section->GetCaption().c_str();
        return S_OK;
    case Child::Items:
        return m_items.GetName(name);
    case Child::Grip:
        *name = QelLoadAccText(QelAccText::ToolBoxSeparator);
        return S_OK;
    case Child::None:
        break;
    }
    return S_FALSE;
}

HRESULT CQelToolBoxSectionAccessible::GetRole(int* role)
{
    return ToolBoxRole(role, QEL_ROLE_GROUPING);
}

HRESULT CQelToolBoxSectionAccessible::GetChildRole(int child, int* role)
{
    switch (ChildAt(child)) {
    case Child::Caption:
        // A caption may run its command (a section's caption command).
        return ToolBoxRole(role, QEL_ROLE_MENUITEM);
    case Child::Grip:
        return ToolBoxRole(role, QEL_ROLE_GRIP);
    case Child::Items:
        return ToolBoxRole(role, QEL_ROLE_TOOLBAR);
    case Child::None:
        break;
    }
    return E_FAIL;
}

HWND CQelToolBoxSectionAccessible::GetHostWindow()
{
    return m_section->GetHostWindow();
}

HRESULT CQelToolBoxSectionAccessible::GetLocation(RECT* screen)
{
    return ToolBoxPlace(GetHostWindow(), m_section->GetItemRect(), screen);
}

HRESULT CQelToolBoxSectionAccessible::GetChildLocation(int child, RECT* screen)
{
    switch (ChildAt(child)) {
    case Child::Caption:
        return ToolBoxPlace(GetHostWindow(), m_section->GetCaptionRect(), screen);
    case Child::Items:
        // Gives the same rectangle as the item set's own GetLocation, read from the panel
        // directly.
        if (CQelCommandPanel* panel = m_section->GetPanel())
            return ToolBoxPlace(GetHostWindow(), panel->GetItemRect(), screen);
        break;
    case Child::Grip:
        return ToolBoxPlace(GetHostWindow(), m_section->GetGripRect(), screen);
    case Child::None:
        break;
    }
    return E_FAIL;
}

HRESULT CQelToolBoxSectionAccessible::HitTest(POINT screen, CQelFrameAccessible** object, int* child)
{
    if (!ToolBoxHitArgs(object, child)) return E_POINTER;
    POINT client{};
    if (!QelAccScreenToClient(GetHostWindow(), screen, &client)) return S_FALSE;
    // The caption goes first because the panel is given the section's whole rectangle, caption and
    // grip included. HasCaption is asked so that a hidden caption's place falls through to the
    // other parts.
    if (HasCaption() && QelAccRectContains(m_section->GetCaptionRect(), client)) {
        *child = ChildNumber(Child::Caption);
        return S_OK;
    }
    // Only a full hit ends the search here. After a miss both outputs are cleared again, so
    // nothing the item set wrote can stand beside the grip's number or the answer below.
    if (m_items.GetChildCount() > 0 && m_items.HitTest(screen, object, child) == S_OK) return S_OK;
    *object = nullptr;
    *child = 0;
    if (QelAccRectContains(m_section->GetGripRect(), client)) {
        *child = ChildNumber(Child::Grip);
        return S_OK;
    }
    // A point in the section but on none of its parts gives S_OK with a null object and child 0;
    // only a point outside the section gives S_FALSE.
    return m_section->HitTest(client) ? S_OK : S_FALSE;
}
