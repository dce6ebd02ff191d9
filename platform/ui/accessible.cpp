// The ATK objects of the drawn controls: a small AtkObject subclass that
// answers the toolkit's queries (children, name, role, state, action) from an
// accessible node, or from its parent node for a simple child.
#include "platform/ui/accessible.h"

#include "platform/ui/window.h"

#include <atk/atk.h>
#include <gtk/gtk.h>

#include <string>

namespace QelAtkGlue {

struct QelAtkObject
{
    AtkObject parent;
    IQelAccessibleNode* node; // null once detached
    int child;                // 0 for the node itself, else a simple child
    CQelAccessibleProxy* proxy;
    gchar* name;
    gchar* actionName;
};

struct QelAtkObjectClass
{
    AtkObjectClass parent;
};

GType QelAtkObjectGetType();

QelAtkObject* Self(gpointer object)
{
    return reinterpret_cast<QelAtkObject*>(object);
}

std::string ToUtf8(const std::u16string& text)
{
    gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text.c_str()), glong(text.size()),
                                  nullptr, nullptr, nullptr);
    std::string out = utf8 ? utf8 : "";
    g_free(utf8);
    return out;
}

AtkRole MapRole(int role)
{
    switch (role) {
    case QEL_ROLE_CLIENT:
        return ATK_ROLE_PANEL;
    case QEL_ROLE_MENUPOPUP:
        return ATK_ROLE_MENU;
    case QEL_ROLE_MENUITEM:
        return ATK_ROLE_MENU_ITEM;
    case QEL_ROLE_DIALOG:
        return ATK_ROLE_DIALOG;
    case QEL_ROLE_BORDER:
        return ATK_ROLE_PANEL;
    case QEL_ROLE_GROUPING:
        return ATK_ROLE_PANEL;
    case QEL_ROLE_TOOLBAR:
        return ATK_ROLE_TOOL_BAR;
    case QEL_ROLE_STATUSBAR:
        return ATK_ROLE_STATUSBAR;
    case QEL_ROLE_PAGETAB:
        return ATK_ROLE_PAGE_TAB;
    case QEL_ROLE_STATICTEXT:
        return ATK_ROLE_LABEL;
    case QEL_ROLE_PUSHBUTTON:
        return ATK_ROLE_PUSH_BUTTON;
    case QEL_ROLE_CHECKBUTTON:
        return ATK_ROLE_TOGGLE_BUTTON;
    default:
        return ATK_ROLE_UNKNOWN;
    }
}

gint GetNChildren(AtkObject* object)
{
    QelAtkObject* self = Self(object);
    if (!self->node || self->child != 0) return 0;
    const int count = self->node->AccChildCount();
    return count > 0 ? count : 0;
}

AtkObject* RefChild(AtkObject* object, gint index)
{
    QelAtkObject* self = Self(object);
    if (!self->node || self->child != 0 || index < 0 || index >= self->node->AccChildCount()) return nullptr;
    const int child = index + 1;
    AtkObject* result = nullptr;
    if (IQelAccessibleNode* node = self->node->AccChild(child)) {
        if (CQelAccessibleProxy* proxy = node->AccProxy()) {
            result = static_cast<AtkObject*>(proxy->GetAtkObject());
            proxy->SetParent(object);
        }
    } else if (self->proxy) {
        result = static_cast<AtkObject*>(self->proxy->GetSimpleChild(child));
    }
    return result ? ATK_OBJECT(g_object_ref(result)) : nullptr;
}

gint GetIndexInParent(AtkObject* object)
{
    QelAtkObject* self = Self(object);
    if (self->child != 0) return self->child - 1;
    AtkObject* parent = atk_object_get_parent(object);
    if (!parent) return -1;
    const gint count = atk_object_get_n_accessible_children(parent);
    for (gint i = 0; i < count; ++i) {
        AtkObject* child = atk_object_ref_accessible_child(parent, i);
        const bool same = child == object;
        if (child) g_object_unref(child);
        if (same) return i;
    }
    return -1;
}

const gchar* GetName(AtkObject* object)
{
    QelAtkObject* self = Self(object);
    g_free(self->name);
    self->name = nullptr;
    std::u16string name;
    if (!self->node || !self->node->AccName(self->child, &name)) return nullptr;
    self->name = g_strdup(ToUtf8(name).c_str());
    return self->name;
}

AtkRole GetRole(AtkObject* object)
{
    QelAtkObject* self = Self(object);
    return self->node ? MapRole(self->node->AccRole(self->child)) : ATK_ROLE_INVALID;
}

AtkStateSet* RefStateSet(AtkObject* object)
{
    QelAtkObject* self = Self(object);
    AtkStateSet* set = atk_state_set_new();
    if (!self->node) {
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    const DWORD state = self->node->AccState(self->child);
    atk_state_set_add_state(set, ATK_STATE_VISIBLE);
    atk_state_set_add_state(set, ATK_STATE_SHOWING);
    if (!(state & QEL_STATE_UNAVAILABLE)) {
        atk_state_set_add_state(set, ATK_STATE_ENABLED);
        atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
    }
    if (state & QEL_STATE_FOCUSED) atk_state_set_add_state(set, ATK_STATE_FOCUSED);
    if (state & QEL_STATE_CHECKED) atk_state_set_add_state(set, ATK_STATE_CHECKED);
    if (state & QEL_STATE_HASPOPUP) atk_state_set_add_state(set, ATK_STATE_HAS_POPUP);
    return set;
}

gint GetNActions(AtkAction* action)
{
    QelAtkObject* self = Self(action);
    std::u16string text;
    return self->node && self->node->AccDefaultAction(self->child, &text) ? 1 : 0;
}

gboolean DoAction(AtkAction* action, gint index)
{
    QelAtkObject* self = Self(action);
    if (index != 0 || !self->node) return FALSE;
    return self->node->AccDoDefaultAction(self->child) ? TRUE : FALSE;
}

const gchar* GetActionName(AtkAction* action, gint index)
{
    QelAtkObject* self = Self(action);
    g_free(self->actionName);
    self->actionName = nullptr;
    std::u16string text;
    if (index != 0 || !self->node || !self->node->AccDefaultAction(self->child, &text)) return nullptr;
    self->actionName = g_strdup(ToUtf8(text).c_str());
    return self->actionName;
}

void InitAction(gpointer face, gpointer)
{
    AtkActionIface* iface = static_cast<AtkActionIface*>(face);
    iface->get_n_actions = GetNActions;
    iface->do_action = DoAction;
    iface->get_name = GetActionName;
    iface->get_localized_name = GetActionName;
}

void Finalize(GObject* object)
{
    QelAtkObject* self = Self(object);
    g_free(self->name);
    g_free(self->actionName);
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

void ClassInit(gpointer klass, gpointer)
{
    G_OBJECT_CLASS(klass)->finalize = Finalize;
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = GetNChildren;
    atk->ref_child = RefChild;
    atk->get_index_in_parent = GetIndexInParent;
    atk->get_name = GetName;
    atk->get_role = GetRole;
    atk->ref_state_set = RefStateSet;
}

void InstanceInit(GTypeInstance* instance, gpointer)
{
    QelAtkObject* self = Self(instance);
    self->node = nullptr;
    self->child = 0;
    self->proxy = nullptr;
    self->name = nullptr;
    self->actionName = nullptr;
}

GType QelAtkObjectGetType()
{
    static GType type = 0;
    if (type == 0) {
        const GTypeInfo info = {sizeof(QelAtkObjectClass), nullptr, nullptr,      ClassInit, nullptr, nullptr,
                                sizeof(QelAtkObject),      0,       InstanceInit, nullptr};
        type = g_type_register_static(ATK_TYPE_OBJECT, "QelAccessibleObject", &info, GTypeFlags(0));
        const GInterfaceInfo action = {InitAction, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_ACTION, &action);
    }
    return type;
}

QelAtkObject* NewObject(IQelAccessibleNode* node, int child, CQelAccessibleProxy* proxy)
{
    QelAtkObject* self = Self(g_object_new(QelAtkObjectGetType(), nullptr));
    self->node = node;
    self->child = child;
    self->proxy = proxy;
    return self;
}

void Detach(void* object)
{
    QelAtkObject* self = Self(object);
    self->node = nullptr;
    self->proxy = nullptr;
    atk_object_set_parent(ATK_OBJECT(self), nullptr);
    g_object_unref(self);
}

} // namespace QelAtkGlue

CQelAccessibleProxy::CQelAccessibleProxy(IQelAccessibleNode* node)
    : m_object(QelAtkGlue::NewObject(node, 0, this))
{}

CQelAccessibleProxy::~CQelAccessibleProxy()
{
    for (auto& [child, object] : m_simpleChildren)
        QelAtkGlue::Detach(object);
    QelAtkGlue::Detach(m_object);
}

void* CQelAccessibleProxy::GetSimpleChild(int child)
{
    auto at = m_simpleChildren.find(child);
    if (at != m_simpleChildren.end()) return at->second;
    QelAtkGlue::QelAtkObject* self = QelAtkGlue::Self(m_object);
    if (!self->node) return nullptr;
    QelAtkGlue::QelAtkObject* object = QelAtkGlue::NewObject(self->node, child, nullptr);
    atk_object_set_parent(ATK_OBJECT(object), ATK_OBJECT(m_object));
    m_simpleChildren.emplace(child, object);
    return object;
}

void CQelAccessibleProxy::SetParent(void* atkParent)
{
    if (atk_object_get_parent(ATK_OBJECT(m_object)) != atkParent)
        atk_object_set_parent(ATK_OBJECT(m_object), static_cast<AtkObject*>(atkParent));
}

void* QelGetWindowAccessible(HWND window)
{
    GtkWidget* area = QelGetWindowDrawingArea(window);
    return area ? gtk_widget_get_accessible(area) : nullptr;
}
