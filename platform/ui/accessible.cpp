/*
 * Connects accessible nodes to the toolkit's ATK objects, which are kept here as opaque pointers
 * and handled through the toolkit alone. A proxy gets its node's object on construction, makes the
 * objects of simple children when they are first asked for, and detaches them together with its
 * own in the destructor. The free functions for windows pass their request on and answer null or
 * false without a toolkit; the last function turns accelerator text into key notation.
 */
#include "platform/ui/accessible.h"

#include "platform/base/convert.h"
#include "platform/ui/toolkit.h"

#include <glib.h>

#include <string>
#include <vector>

// The ATK objects are the toolkit's: without one a proxy shows nothing.

CQelAccessibleProxy::CQelAccessibleProxy(IQelAccessibleNode* node)
{
    if (IQelUiToolkit* toolkit = QelUiWidgetToolkit()) m_object = toolkit->NewAccessibleObject(node, this);
}

CQelAccessibleProxy::~CQelAccessibleProxy()
{
    if (!m_object) return;
    IQelUiToolkit* toolkit = QelUiWidgetToolkit();
    for (auto& [child, object] : m_simpleChildren)
        toolkit->DetachAccessibleObject(object);
    toolkit->DetachAccessibleObject(m_object);
}

void* CQelAccessibleProxy::GetSimpleChild(int child)
{
    auto at = m_simpleChildren.find(child);
    if (at != m_simpleChildren.end()) return at->second;
    if (!m_object) return nullptr;
    void* object = QelUiWidgetToolkit()->NewAccessibleChild(m_object, child);
    if (!object) return nullptr;
    // Only an object that was really made is kept, so later calls return the same pointer while a
    // failed attempt is tried again.
    m_simpleChildren.emplace(child, object);
    return object;
}

void CQelAccessibleProxy::SetParent(void* atkParent)
{
    if (m_object) QelUiWidgetToolkit()->SetAccessibleParent(m_object, atkParent);
}

void CQelAccessibleProxy::NotifyFocus(int child)
{
    void* object = child > 0 ? GetSimpleChild(child) : m_object;
    IQelUiToolkit* toolkit = QelUiWidgetToolkit();
    if (object && toolkit) toolkit->NotifyAccessibleFocus(object);
}

void* QelGetWindowAccessible(HWND window)
{
    IQelUiToolkit* toolkit = QelUiWidgetToolkit();
    return toolkit ? toolkit->GetWindowAccessible(window) : nullptr;
}

void* QelRefChildWindowAccessible(HWND window, POINT client)
{
    IQelUiToolkit* toolkit = QelUiWidgetToolkit();
    return toolkit && window ? toolkit->RefChildWindowAccessible(window, client) : nullptr;
}

bool QelSetWindowAccessibleChildren(HWND window, const std::vector<IQelAccessibleNode*>& children)
{
    IQelUiToolkit* toolkit = QelUiWidgetToolkit();
    return toolkit && toolkit->SetWindowAccessibleChildren(window, children);
}

std::string QelAccAcceleratorNotation(const std::u16string& text)
{
    std::string out;
    std::u16string rest = text;
    // Modifiers come first, each followed by '+'; the last part is the key.
    static const struct
    {
        const char16_t* name;
        const char* notation;
    } kModifiers[] = {{u"Ctrl+", "<Control>"}, {u"Shift+", "<Shift>"}, {u"Alt+", "<Alt>"}};
    // Passes repeat until one strips nothing, so the modifiers may stand in any order:
    // "Alt+Ctrl+X" loses "Alt+" in the first pass and "Ctrl+" in the second, giving
    // "<Alt><Control>x".
    for (bool found = true; found;) {
        found = false;
        for (const auto& modifier : kModifiers) {
            const std::u16string name = modifier.name;
            if (rest.size() > name.size() && rest.compare(0, name.size(), name) == 0) {
                out += modifier.notation;
                rest.erase(0, name.size());
                found = true;
            }
        }
    }
    if (rest.empty()) return std::string();
    std::string key = QelUtf16ToUtf8(rest);
    // The length is counted in characters, not bytes, so a single non-ASCII letter is lowered too;
    // longer key names keep their case.
    if (g_utf8_strlen(key.c_str(), -1) == 1) {
        gchar* lower = g_utf8_strdown(key.c_str(), -1);
        key = lower;
        g_free(lower);
    } else {
        for (char& c : key)
            if (c == ' ') c = '_';
    }
    return out + key;
}
