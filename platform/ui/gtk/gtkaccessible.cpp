// The ATK objects of the drawn controls on GTK: a small AtkObject subclass
// that answers the toolkit's queries (children, name, role, state, action)
// from an accessible node, or from its parent node for a simple child; and
// the drawing area of the window layer, whose accessible object lists the
// nodes set for its window.
#include "platform/base/convert.h"
#include "platform/ui/accessible.h"
#include "platform/ui/gtk/gtktoolkit.h"
#include "platform/ui/window.h"

#include <atk/atk.h>
#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

namespace QelAtkGlue {

// The instance structure of the GObject type. The AtkObject has to stay the first field, since the
// same pointer is used as both types. The node is borrowed: Detach clears the pointer, and nothing
// here deletes what it points to. Only an object for a node itself has a proxy; a simple child has
// null there.
struct QelAtkObject
{
    AtkObject parent;
    IQelAccessibleNode* node; // null once detached
    int child;                // 0 for the node itself, else a simple child
    CQelAccessibleProxy* proxy;
    // The three strings hold the text last handed out. ATK callers don't free what these getters
    // return, so the object owns it until the next query of the same kind or until Finalize.
    gchar* name;
    gchar* actionName;
    gchar* keybinding;
};

// Adds nothing to the parent class, but the type registration needs its size, and the parent's
// class has to come first.
struct QelAtkObjectClass
{
    AtkObjectClass parent;
};

GType QelAtkObjectGetType();

// An unchecked cast. It also serves AtkAction and AtkComponent pointers, because a GObject
// interface pointer is the instance itself.
QelAtkObject* Self(gpointer object)
{
    return reinterpret_cast<QelAtkObject*>(object);
}

// Several roles share one ATK role: client, border and grouping are all panels, and a grip counts
// as a separator. A role without a case becomes ATK_ROLE_UNKNOWN.
AtkRole MapRole(int role)
{
    switch (role) {
    case QEL_ROLE_MENUBAR:
        return ATK_ROLE_MENU_BAR;
    case QEL_ROLE_CLIENT:
        return ATK_ROLE_PANEL;
    case QEL_ROLE_MENUPOPUP:
        return ATK_ROLE_MENU;
    case QEL_ROLE_MENUITEM:
        return ATK_ROLE_MENU_ITEM;
    case QEL_ROLE_DOCUMENT:
        return ATK_ROLE_DOCUMENT_PRESENTATION;
    case QEL_ROLE_GRIP:
        return ATK_ROLE_SEPARATOR;
    case QEL_ROLE_SEPARATOR:
        return ATK_ROLE_SEPARATOR;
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
    case QEL_ROLE_TEXT:
        return ATK_ROLE_ENTRY;
    case QEL_ROLE_PUSHBUTTON:
        return ATK_ROLE_PUSH_BUTTON;
    case QEL_ROLE_CHECKBUTTON:
        return ATK_ROLE_TOGGLE_BUTTON;
    case QEL_ROLE_SLIDER:
        return ATK_ROLE_SLIDER;
    default:
        return ATK_ROLE_UNKNOWN;
    }
}

// Simple children are leaves, and so is an object whose node is gone. A negative count from the
// node is reported as 0.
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
    // ATK counts children from 0, the nodes from 1, as 0 names the node itself: index 0 asks for
    // child 1.
    const int child = index + 1;
    AtkObject* result = nullptr;
    // A child with a node of its own is answered by that node's proxy, and without a proxy there
    // is no object. Only a child without a node becomes a simple child of this object's proxy.
    if (IQelAccessibleNode* node = self->node->AccChild(child)) {
        if (CQelAccessibleProxy* proxy = node->AccProxy()) {
            result = static_cast<AtkObject*>(proxy->GetAtkObject());
            // Set on each lookup, so that the way up from the child leads to the object it was
            // reached from; GetIndexInParent depends on this link.
            proxy->SetParent(object);
        }
    } else if (self->proxy) {
        result = static_cast<AtkObject*>(self->proxy->GetSimpleChild(child));
    }
    // The caller of ref_child owns the reference it gets, so one is added here.
    return result ? ATK_OBJECT(g_object_ref(result)) : nullptr;
}

// A simple child knows its place from its number: child 3 has index 2. Other objects are searched
// for among the parent's children, with -1 when there is no parent or the parent doesn't list
// them.
gint GetIndexInParent(AtkObject* object)
{
    QelAtkObject* self = Self(object);
    if (self->child != 0) return self->child - 1;
    AtkObject* parent = atk_object_get_parent(object);
    if (!parent) return -1;
    const gint count = atk_object_get_n_accessible_children(parent);
    for (gint i = 0; i < count; ++i) {
        // Each lookup returns a reference that has to be dropped, also for the match; the pointers
        // are compared before that.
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
    // Cleared right after the free, since the early return below would otherwise leave a dangling
    // pointer for the next query or Finalize to free again.
    self->name = nullptr;
    std::u16string name;
    if (!self->node || !self->node->AccName(self->child, &name)) return nullptr;
    self->name = g_strdup(QelUtf16ToUtf8(name).c_str());
    return self->name;
}

AtkRole GetRole(AtkObject* object)
{
    QelAtkObject* self = Self(object);
    return self->node ? MapRole(self->node->AccRole(self->child)) : ATK_ROLE_INVALID;
}

// The node's flags mostly name what is missing, ATK's states what is there, so most tests are
// inverted. A state of 0 gives visible, showing, enabled and sensitive; with the offscreen flag
// alone the object stays visible but is not showing.
AtkStateSet* RefStateSet(AtkObject* object)
{
    QelAtkObject* self = Self(object);
    AtkStateSet* set = atk_state_set_new();
    if (!self->node) {
        // A client may hold the object longer than the control exists; this state tells it that
        // nothing is behind the object any more.
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    const DWORD state = self->node->AccState(self->child);
    if (!(state & QEL_STATE_INVISIBLE)) atk_state_set_add_state(set, ATK_STATE_VISIBLE);
    if (!(state & (QEL_STATE_INVISIBLE | QEL_STATE_OFFSCREEN)))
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

// An object has at most one action, the default one. It exists when the node can name it; the text
// itself is not used here.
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

// The text stays valid until the next call on the same object. It serves as both the name and the
// localized name, so the two queries share one buffer.
const gchar* GetActionName(AtkAction* action, gint index)
{
    QelAtkObject* self = Self(action);
    g_free(self->actionName);
    self->actionName = nullptr;
    std::u16string text;
    if (index != 0 || !self->node || !self->node->AccDefaultAction(self->child, &text)) return nullptr;
    self->actionName = g_strdup(QelUtf16ToUtf8(text).c_str());
    return self->actionName;
}

// "mnemonic;sequence;accelerator" in the desktop's key notation: the
// mnemonic with Alt for an item on a bar, alone for an entry of an open
// menu; the sequence (the path through the menus) is left empty.
const gchar* GetKeybinding(AtkAction* action, gint index)
{
    QelAtkObject* self = Self(action);
    g_free(self->keybinding);
    self->keybinding = nullptr;
    QelAccKeys keys;
    if (index != 0 || !self->node || !self->node->AccKeys(self->child, &keys)) return nullptr;
    std::string mnemonic;
    if (keys.mnemonic) {
        const std::u16string letter(1, char16_t(g_unichar_tolower(keys.mnemonic)));
        mnemonic = (keys.mnemonicWithAlt ? "<Alt>" : "") + QelUtf16ToUtf8(letter);
    }
    const std::string accelerator = QelAccAcceleratorNotation(keys.accelerator);
    // Without any key the answer is null rather than a bare ";;".
    if (mnemonic.empty() && accelerator.empty()) return nullptr;
    // Both separators are written even when a side is empty: the mnemonic F with Alt and no
    // accelerator gives "<Alt>f;;", and an accelerator alone follows a leading ";;".
    self->keybinding = g_strdup((mnemonic + ";;" + accelerator).c_str());
    return self->keybinding;
}

void InitAction(gpointer face, gpointer)
{
    AtkActionIface* iface = static_cast<AtkActionIface*>(face);
    iface->get_n_actions = GetNActions;
    iface->do_action = DoAction;
    iface->get_name = GetActionName;
    iface->get_localized_name = GetActionName;
    iface->get_keybinding = GetKeybinding;
}

// The node whose window measures window-relative places: the object's own,
// or its parent node's for a simple child.
HWND WindowOf(QelAtkObject* self)
{
    return self->node ? self->node->AccWindow() : nullptr;
}

// The screen place of the origin that a coordinate type measures from.
bool OriginOf(AtkObject* object, AtkCoordType type, POINT* origin)
{
    *origin = {0, 0};
    // Nodes give their places in screen coordinates, so the origin stays at 0, 0.
    if (type == ATK_XY_SCREEN) return true;
    if (type == ATK_XY_WINDOW) {
        RECT window{};
        HWND handle = WindowOf(Self(object));
        if (!handle || !QelGetWindowScreenRect(handle, &window)) return false;
        *origin = {window.left, window.top};
        return true;
    }
    // ATK_XY_PARENT: from the parent's place on the screen.
    AtkObject* parent = atk_object_get_parent(object);
    if (!parent || !ATK_IS_COMPONENT(parent)) return false;
    gint x = 0, y = 0;
    // Asking the parent for screen coordinates ends the search in one step; passing on the parent
    // type would climb from parent to parent.
    atk_component_get_extents(ATK_COMPONENT(parent), &x, &y, nullptr, nullptr, ATK_XY_SCREEN);
    *origin = {x, y};
    return true;
}

// The place is the node's screen rectangle less the origin of the coordinate type: a left edge at
// 120 in a window that starts at 100 gives x 20. When the node is gone, has no place or the origin
// can't be found, the answer is -1, -1 with an empty size.
void GetExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType type)
{
    gint ignored = 0;
    // Callers may pass null for values they don't want, as OriginOf does for the sizes. One spare
    // variable takes them all, since its value is never read.
    if (!x) x = &ignored;
    if (!y) y = &ignored;
    if (!width) width = &ignored;
    if (!height) height = &ignored;
    *x = *y = -1;
    *width = *height = 0;
    QelAtkObject* self = Self(component);
    RECT place{};
    POINT origin{};
    if (!self->node || !self->node->AccLocation(self->child, &place) ||
        !OriginOf(ATK_OBJECT(self), type, &origin))
        return;
    *x = gint(place.left - origin.x);
    *y = gint(place.top - origin.y);
    *width = gint(place.right - place.left);
    *height = gint(place.bottom - place.top);
}

// The ATK object of child `child` of a node (the node itself for 0), with a
// reference for the caller.
AtkObject* RefNodeObject(IQelAccessibleNode* node, int child)
{
    CQelAccessibleProxy* proxy = node ? node->AccProxy() : nullptr;
    if (!proxy) return nullptr;
    void* object = child == 0 ? proxy->GetAtkObject() : proxy->GetSimpleChild(child);
    return object ? ATK_OBJECT(g_object_ref(object)) : nullptr;
}

// The part under the point, below this object: null when the point is on
// the object itself or outside it (as a leaf answers).
AtkObject* RefAccessibleAtPoint(AtkComponent* component, gint x, gint y, AtkCoordType type)
{
    // Adding the origin turns the point into screen coordinates, the reverse of what GetExtents
    // does. A simple child has nothing below it and answers null.
    QelAtkObject* self = Self(component);
    POINT origin{};
    if (!self->node || self->child != 0 || !OriginOf(ATK_OBJECT(self), type, &origin)) return nullptr;
    IQelAccessibleNode* node = nullptr;
    int child = 0;
    const POINT screen{LONG(x + origin.x), LONG(y + origin.y)};
    // Child windows are asked before the drawn parts. The object is passed on without another
    // reference, so the one that AccRefChildWindowAt returns becomes the caller's.
    if (void* window = self->node->AccRefChildWindowAt(screen)) return ATK_OBJECT(window);
    // A hit on the node itself counts as none, because the caller already has that object.
    if (!self->node->AccHitTest(screen, &node, &child) || !node || (node == self->node && child == 0))
        return nullptr;
    return RefNodeObject(node, child);
}

gboolean GrabFocus(AtkComponent* component)
{
    QelAtkObject* self = Self(component);
    return self->node && self->node->AccGrabFocus(self->child) ? TRUE : FALSE;
}

// Fills in three entries and leaves the others at ATK's defaults, among them the test whether a
// point lies inside, which works from the extents. The drawing area's hit test relies on that for
// its children.
void InitComponent(gpointer face, gpointer)
{
    AtkComponentIface* iface = static_cast<AtkComponentIface*>(face);
    iface->get_extents = GetExtents;
    iface->ref_accessible_at_point = RefAccessibleAtPoint;
    iface->grab_focus = GrabFocus;
}

void Finalize(GObject* object)
{
    QelAtkObject* self = Self(object);
    g_free(self->name);
    g_free(self->actionName);
    g_free(self->keybinding);
    // The parent's finalize has to run last, as it frees the AtkObject part. The parent is looked
    // up from the object's own class, which holds while no type derives from this one; for a
    // derived object it would lead back to this function.
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

// The parent query is not replaced: ATK's own answers with whatever atk_object_set_parent stored,
// which is why the code sets parents explicitly.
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

// A new object starts out as if detached, and NewObject then fills in the node, child number and
// proxy.
void InstanceInit(GTypeInstance* instance, gpointer)
{
    QelAtkObject* self = Self(instance);
    self->node = nullptr;
    self->child = 0;
    self->proxy = nullptr;
    self->name = nullptr;
    self->actionName = nullptr;
    self->keybinding = nullptr;
}

// Registers the type on the first call and returns the stored id afterwards, as a type name can be
// registered only once. Both interfaces are added here, before the first object is created. The
// plain check of the static expects all calls on one thread.
GType QelAtkObjectGetType()
{
    static GType type = 0;
    if (type == 0) {
        const GTypeInfo info = {sizeof(QelAtkObjectClass), nullptr, nullptr,      ClassInit, nullptr, nullptr,
                                sizeof(QelAtkObject),      0,       InstanceInit, nullptr};
        type = g_type_register_static(ATK_TYPE_OBJECT, "QelAccessibleObject", &info, GTypeFlags(0));
        const GInterfaceInfo action = {InitAction, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_ACTION, &action);
        const GInterfaceInfo component = {InitComponent, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_COMPONENT, &component);
    }
    return type;
}

// The object comes with one reference, which belongs to the caller and is given up through Detach.
QelAtkObject* NewObject(IQelAccessibleNode* node, int child, CQelAccessibleProxy* proxy)
{
    QelAtkObject* self = Self(g_object_new(QelAtkObjectGetType(), nullptr));
    self->node = node;
    self->child = child;
    self->proxy = proxy;
    return self;
}

// Drops the owner's reference, but a client may still hold others. The node and proxy are
// therefore cleared first: from then on the queries answer null, 0 or defunct and no longer reach
// the node. The object may be finalized by the last line, so nothing may use it after that.
void Detach(void* object)
{
    QelAtkObject* self = Self(object);
    self->node = nullptr;
    self->proxy = nullptr;
    atk_object_set_parent(ATK_OBJECT(self), nullptr);
    g_object_unref(self);
}

} // namespace QelAtkGlue

// ---------------------------------------------------------------------------
// The drawing area and its accessible object

namespace QelAtkArea {

// The list hangs on the widget under this key: SetWindowAccessibleChildren stores it and
// ChildrenOf reads it, so both need the same text and the same type.
constexpr const char* kChildrenKey = "qel-accessible-children";

using Children = std::vector<IQelAccessibleNode*>;

// GTK's accessible object can outlive its widget and then returns a null widget; the object simply
// has no children from then on.
const Children* ChildrenOf(AtkObject* object)
{
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
    return widget ? static_cast<const Children*>(g_object_get_data(G_OBJECT(widget), kChildrenKey)) : nullptr;
}

gint GetNChildren(AtkObject* object)
{
    const Children* children = ChildrenOf(object);
    return children ? gint(children->size()) : 0;
}

AtkObject* RefChild(AtkObject* object, gint index)
{
    const Children* children = ChildrenOf(object);
    if (!children || index < 0 || size_t(index) >= children->size()) return nullptr;
    // A node without a proxy gives null but is still counted by GetNChildren, so the indices of
    // the others don't shift.
    CQelAccessibleProxy* proxy = (*children)[size_t(index)]->AccProxy();
    if (!proxy) return nullptr;
    proxy->SetParent(object);
    return ATK_OBJECT(g_object_ref(proxy->GetAtkObject()));
}

// The component table of GTK's own widget accessible, kept so that points outside the listed nodes
// can be passed on to it.
AtkComponentIface* g_widgetComponent = nullptr;

// The child whose place holds the point, the last one first (the slide
// lies above the frame's client area); else what the widget itself answers.
AtkObject* RefAccessibleAtPoint(AtkComponent* component, gint x, gint y, AtkCoordType type)
{
    AtkObject* object = ATK_OBJECT(component);
    const Children* children = ChildrenOf(object);
    // Counts down from the last index to 0; the test comes before the decrement, so the unsigned
    // index ends properly and a missing list gives no rounds.
    for (size_t i = children ? children->size() : 0; i-- > 0;) {
        AtkObject* child = RefChild(object, gint(i));
        if (!child) continue;
        // The match is returned with the reference RefChild added, which becomes the caller's; the
        // references of the other children are dropped.
        if (atk_component_contains(ATK_COMPONENT(child), x, y, type)) return child;
        g_object_unref(child);
    }
    return g_widgetComponent && g_widgetComponent->ref_accessible_at_point
               ? g_widgetComponent->ref_accessible_at_point(component, x, y, type)
               : nullptr;
}

void InitComponent(gpointer face, gpointer)
{
    AtkComponentIface* iface = static_cast<AtkComponentIface*>(face);
    // The table passed in starts as a copy of the parent's, so replacing one entry leaves the rest
    // inherited. The parent's table is fetched separately, as the fallback needs the entry that is
    // replaced below.
    g_widgetComponent = static_cast<AtkComponentIface*>(g_type_interface_peek_parent(iface));
    iface->ref_accessible_at_point = RefAccessibleAtPoint;
}

void AccessibleClassInit(gpointer klass, gpointer)
{
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = GetNChildren;
    atk->ref_child = RefChild;
}

GType AccessibleType()
{
    static GType type = 0;
    if (type == 0) {
        GTypeQuery query;
        // The subclass adds no fields, so it takes the class and instance sizes of the GTK type as
        // they are at run time.
        g_type_query(GTK_TYPE_WIDGET_ACCESSIBLE, &query);
        type = g_type_register_static_simple(GTK_TYPE_WIDGET_ACCESSIBLE, "QelDrawingAreaAccessible",
                                             query.class_size, AccessibleClassInit, query.instance_size,
                                             nullptr, GTypeFlags(0));
        const GInterfaceInfo component = {InitComponent, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_COMPONENT, &component);
    }
    return type;
}

void AreaClassInit(gpointer klass, gpointer)
{
    // GTK creates an object of this type when the accessible of an area is first asked for.
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), AccessibleType());
    // Setting the type takes the role of a plain accessible object.
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), ATK_ROLE_DRAWING_AREA);
}

GType AreaType()
{
    static GType type = 0;
    if (type == 0) {
        GTypeQuery query;
        g_type_query(GTK_TYPE_DRAWING_AREA, &query);
        type = g_type_register_static_simple(GTK_TYPE_DRAWING_AREA, "QelDrawingArea", query.class_size,
                                             AreaClassInit, query.instance_size, nullptr, GTypeFlags(0));
    }
    return type;
}

// GObject calls this when a new list replaces the old one and when the widget goes. It deletes the
// list only, not the nodes in it.
void FreeChildren(gpointer data)
{
    delete static_cast<Children*>(data);
}

} // namespace QelAtkArea

// The widget comes with a floating reference, as GTK widgets do, which the container it is put
// into takes over.
GtkWidget* QelNewAccessibleDrawingArea()
{
    return GTK_WIDGET(g_object_new(QelAtkArea::AreaType(), nullptr));
}

// Child 0 stands for the node itself. The reference returned is the one DetachAccessibleObject
// drops.
void* CQelGtkToolkit::NewAccessibleObject(IQelAccessibleNode* node, CQelAccessibleProxy* proxy)
{
    return QelAtkGlue::NewObject(node, 0, proxy);
}

// A simple child shares its parent's node and differs only by its number. It gets no proxy and its
// parent is set at once, as it has no node of its own through which a lookup could set it later. A
// detached parent gives null.
void* CQelGtkToolkit::NewAccessibleChild(void* parent, int child)
{
    QelAtkGlue::QelAtkObject* self = QelAtkGlue::Self(parent);
    if (!self->node) return nullptr;
    QelAtkGlue::QelAtkObject* object = QelAtkGlue::NewObject(self->node, child, nullptr);
    atk_object_set_parent(ATK_OBJECT(object), ATK_OBJECT(parent));
    return object;
}

void CQelGtkToolkit::DetachAccessibleObject(void* object)
{
    QelAtkGlue::Detach(object);
}

void CQelGtkToolkit::SetAccessibleParent(void* object, void* parent)
{
    // Child lookups set the parent time after time, so a parent that is already in place is left
    // alone.
    if (atk_object_get_parent(ATK_OBJECT(object)) != parent)
        atk_object_set_parent(ATK_OBJECT(object), static_cast<AtkObject*>(parent));
}

// Reports only that the focus arrived; nothing is sent here for the object that lost it.
void CQelGtkToolkit::NotifyAccessibleFocus(void* object)
{
    atk_object_notify_state_change(ATK_OBJECT(object), ATK_STATE_FOCUSED, TRUE);
}

// The object is borrowed from the widget, without a reference for the caller, unlike the one
// RefChildWindowAccessible returns.
void* CQelGtkToolkit::GetWindowAccessible(HWND window)
{
    GtkWidget* area = QelGetWindowDrawingArea(window);
    return area ? gtk_widget_get_accessible(area) : nullptr;
}

void* CQelGtkToolkit::RefChildWindowAccessible(HWND window, POINT client)
{
    GtkWidget* control = QelFindChildWindowAt(window, client);
    AtkObject* object = control ? gtk_widget_get_accessible(control) : nullptr;
    return object ? g_object_ref(object) : nullptr;
}

// Copies the pointers, not the nodes, so each node has to live until another list without it is
// set or the widget goes. An empty list is stored like any other and leaves the area without
// children.
bool CQelGtkToolkit::SetWindowAccessibleChildren(HWND window,
                                                 const std::vector<IQelAccessibleNode*>& children)
{
    GtkWidget* area = QelGetWindowDrawingArea(window);
    if (!area) return false;
    auto list = std::make_unique<QelAtkArea::Children>(children);
    // The widget takes over the list here, and a list stored earlier under the key is freed by the
    // same call.
    g_object_set_data_full(G_OBJECT(area), QelAtkArea::kChildrenKey, list.release(),
                           QelAtkArea::FreeChildren);
    return true;
}
