#!/usr/bin/env python3
"""Reads the viewer's accessible tree from the desktop's accessibility bus,
as a screen reader does, and checks it: the window's drawing area lists the
frame's object and the slide; the frame lists its bars and the status bar;
places and hits agree; the status bar's zoom pane shows its buttons and box;
a menu of the menu bar is reached by its letter with Alt; a toolbar button's
action moves to the next slide. Or, with --part label, that a label of the
program's windows shows a text (the open dialog's preview message).

It speaks the accessibility bus's D-Bus interfaces itself (GDBus through
GObject introspection): plain method calls, no event handling, so nothing
arrives in the middle of a call. Run by accessibility_window_test.py and
open_dialog_window_test.py with a Python that has python3-gi, on the session
bus the viewer uses. Prints what went wrong and exits 1, or exits 0 when
every check holds."""
import argparse
import sys
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

ACCESSIBLE = "org.a11y.atspi.Accessible"
COMPONENT = "org.a11y.atspi.Component"
ACTION = "org.a11y.atspi.Action"
NULL_PATH = "/org/a11y/atspi/null"
SCREEN, WINDOW = 0, 1
SHOWING, VISIBLE = 25, 30  # AT-SPI state numbers
FAILURES = []


class Node:
    """One object on the accessibility bus: its owner's bus name and path."""

    def __init__(self, bus, name, path):
        self.bus, self.name, self.path = bus, name, path

    def __eq__(self, other):
        return isinstance(other, Node) and (self.name, self.path) == (other.name, other.path)

    def call(self, interface, method, args=None, reply=None):
        result = self.bus.call_sync(self.name, self.path, interface, method, args,
                                    GLib.VariantType.new(reply) if reply else None, Gio.DBusCallFlags.NONE,
                                    60000, None)
        return result.unpack() if result is not None else None

    def prop(self, name):
        return self.call("org.freedesktop.DBus.Properties", "Get", GLib.Variant("(ss)", (ACCESSIBLE, name)),
                         "(v)")[0]

    def ref(self, pair):
        name, path = pair
        return None if path == NULL_PATH else Node(self.bus, name, path)

    def label(self):
        return self.prop("Name")

    def role(self):
        return self.call(ACCESSIBLE, "GetRoleName", None, "(s)")[0]

    def children(self):
        return [self.ref(pair) for pair in self.call(ACCESSIBLE, "GetChildren", None, "(a(so))")[0]]

    def parent(self):
        return self.ref(self.prop("Parent"))

    def extents(self, kind=SCREEN):
        return tuple(self.call(COMPONENT, "GetExtents", GLib.Variant("(u)", (kind,)), "((iiii))")[0])

    def at(self, x, y, kind=SCREEN):
        return self.ref(self.call(COMPONENT, "GetAccessibleAtPoint", GLib.Variant("(iiu)", (x, y, kind)),
                                  "((so))")[0])

    def action_name(self):
        return self.call(ACTION, "GetName", GLib.Variant("(i)", (0,)), "(s)")[0]

    def key_binding(self):
        return self.call(ACTION, "GetKeyBinding", GLib.Variant("(i)", (0,)), "(s)")[0]

    def do_action(self):
        return self.call(ACTION, "DoAction", GLib.Variant("(i)", (0,)), "(b)")[0]

    def action_count(self):
        return self.call("org.freedesktop.DBus.Properties", "Get", GLib.Variant("(ss)", (ACTION, "NActions")),
                         "(v)")[0]

    def states(self):
        """The state numbers the object reports (AT-SPI's numbering)."""
        low, high = self.call(ACCESSIBLE, "GetState", None, "(au)")[0]
        return {i for i in range(32) if low >> i & 1} | {32 + i for i in range(32) if high >> i & 1}


def check(condition, what):
    if not condition:
        FAILURES.append(what)
    return condition


def find(node, test, depth=0):
    """The first object of the subtree (depth first) that passes the test."""
    if node is None or depth > 20:
        return None
    if test(node):
        return node
    for child in node.children():
        found = find(child, test, depth + 1)
        if found is not None:
            return found
    return None


def centre(node):
    x, y, w, h = node.extents()
    return x + w // 2, y + h // 2


def wait_for(test, wait, what):
    deadline = time.time() + wait
    while time.time() < deadline:
        try:
            value = test()
        except GLib.Error:
            value = None  # an object that went while it was read
        if value:
            return value
        time.sleep(0.5)
    FAILURES.append(what)
    return None


def accessibility_bus():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType.new("(s)"), Gio.DBusCallFlags.NONE, 60000, None).unpack()[0]
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    return Gio.DBusConnection.new_for_address_sync(address, flags, None, None)


def report():
    print("\n".join(FAILURES))
    return 1


def read_show(app, args):
    """The show's window: its page, a presentation document named as the
    window's status bar names the slide, lists the slide's texts in reading
    order (the title first); its toolbar lists its buttons, each named, and
    the Next button's action shows the next slide."""
    page = wait_for(lambda: find(app, lambda n: n.role() == "document presentation" and
                                 n.label() == "Slide 1 of %d" % args.slides and len(n.children()) >= 2),
                    args.wait, "the show exposes no page named \"Slide 1 of %d\" with its texts" % args.slides)
    if page is None:
        return report()
    texts = [(c.label(), c.role()) for c in page.children()]
    check(texts[:2] == [("Welcome to Pellimore Viewer", "label"), ("A sample presentation", "label")],
          "the show's first page reads %r" % texts)
    area = page.parent()
    toolbar = next((c for c in area.children() if c.role() == "tool bar"), None) if area else None
    if not check(toolbar is not None and toolbar.label() == "Slide Show Toolbar",
                 "no show toolbar beside the page: %r" % ([(c.label(), c.role()) for c in area.children()]
                                                          if area else None)):
        return report()
    buttons = [(c.label(), c.role()) for c in toolbar.children()]
    check(all(name for name, role in buttons if role == "push button") and
          ("Previous", "push button") in buttons and ("Next", "push button") in buttons,
          "the show toolbar's buttons are %r" % buttons)
    following = next(c for c in toolbar.children() if c.label() == "Next")
    check(following.action_name() == "Press" and following.do_action(), "the Next button's action was refused")
    wait_for(lambda: page.label() == "Slide 2 of %d" % args.slides and page.children()[0].label() == "What it shows",
             args.wait, "the page is %r after the Next button's action" % page.label())
    if FAILURES:
        return report()
    print("the show's accessible tree holds")
    return 0


def read_toolbox(app, args):
    """The toolbox's set: the tab bar holds the caption group button; the
    scroll buttons of a toolbox whose sections fit are neither visible nor
    showing; a section's caption is a menu item named as the section shows it."""
    tabs = wait_for(lambda: find(app, lambda n: n.role() == "tool bar" and n.label() == "Menu Tabs"), args.wait,
                    "no tab bar")
    if tabs is None:
        return report()
    names = [(c.label(), c.role()) for c in tabs.children()]
    group = next((c for c in tabs.children() if c.label() == "Menu"), None)
    if check(group is not None and group.role() == "push button" and group.extents()[2] > 0,
             "the tab bar lists no caption group button: %r" % names):
        check(tabs.at(*centre(group)) == group, "the tab bar's hit at the caption group button is not it")
    box = wait_for(lambda: find(app, lambda n: any(c.label() == "Scroll Right" for c in n.children())), args.wait,
                   "no toolbox with its scroll buttons")
    if box is None:
        return report()
    for child in box.children():
        if child.label() in ("Scroll Left", "Scroll Right"):
            states = child.states()
            check(VISIBLE not in states and SHOWING not in states,
                  "%r of a toolbox whose sections fit is visible or showing" % child.label())
    section = find(box, lambda n: n.role() == "panel" and n.label() == "Presentation")
    if check(section is not None, "no Presentation section in the toolbox"):
        roles = [(c.label(), c.role()) for c in section.children()]
        check(("Presentation", "menu item") in roles and ("Toolbox Separator", "separator") in roles,
              "the Presentation section's parts are %r" % roles)
    if FAILURES:
        return report()
    print("the toolbox's accessible tree holds")
    return 0


def read_label(app, args):
    """A label of the program's windows that shows the text."""
    def shown():
        return find(app, lambda n: n.role() == "label" and n.label() == args.text and SHOWING in n.states())
    if wait_for(shown, args.wait, "no label shows %r" % args.text) is None:
        labels = []
        find(app, lambda n: n.role() == "label" and labels.append(n.label()) and False)
        FAILURES.append("the labels: %r" % labels)
        return report()
    print("a label shows %r" % args.text)
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wait", type=float, default=300)
    parser.add_argument("--slides", type=int, required=True)
    parser.add_argument("--part", choices=("window", "show", "toolbox", "label"), default="window")
    parser.add_argument("--text", help="with --part label: the text of the label looked for")
    args = parser.parse_args()

    bus = accessibility_bus()
    root = Node(bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
    app = wait_for(lambda: next((a for a in root.children() if a and a.label() == "pellimore-viewer"), None),
                   args.wait, "the viewer did not appear on the accessibility bus")
    if app is None:
        return report()
    if args.part == "show":
        return read_show(app, args)
    if args.part == "toolbox":
        return read_toolbox(app, args)
    if args.part == "label":
        return read_label(app, args)
    # The drawing area lists the frame's object and the slide.
    area = wait_for(lambda: find(app, lambda n: n.role() == "drawing area" and len(n.children()) == 2),
                    args.wait, "no drawing area with two children")
    if area is None:
        return report()
    frame, slide = area.children()
    check(frame.label() == "Frame" and frame.role() == "panel",
          "the area's first child is %r (%s), not the frame" % (frame.label(), frame.role()))
    first = "Slide 1 of %d" % args.slides
    check(slide.role() == "document presentation" and slide.label() == first,
          "the area's second child is %r (%s), not the slide" % (slide.label(), slide.role()))
    check(frame.parent() == area and slide.parent() == area, "the area's children do not name it their parent")

    # The frame: the toolbar collection and the status bar.
    names = [child.label() for child in frame.children()]
    check(names == ["Toolbars", "StatusBar"], "the frame's children are %r" % names)
    bars = find(frame, lambda n: n.role() == "tool bar" and n.label() == "Toolbars")
    status = find(frame, lambda n: n.role() == "statusbar")
    check(status is not None and first in [child.label() for child in status.children()],
          "the status bar does not show %r: %r" % (first, [c.label() for c in status.children()] if status else None))
    button = find(bars, lambda n: n.role() == "push button" and n.label() == "Next Slide") if bars else None
    menu = find(bars, lambda n: n.role() == "menu item" and n.label() == "File") if bars else None
    if not check(button is not None and menu is not None, "no Next Slide button or File menu under the bars"):
        return report()
    # The menu bar is a tool bar of items; the bars have a place; the
    # toolbar's gripper and separators are named.
    check(menu.parent() is not None and menu.parent().role() == "tool bar",
          "the File menu's bar has the role %r" % (menu.parent().role() if menu.parent() else None))
    check(bars.extents()[2] > 0 and bars.extents()[3] > 0, "the bars have no place: %r" % (bars.extents(),))
    toolbar = button.parent()
    unnamed = [c.role() for c in toolbar.children() if not c.label()] if toolbar else ["no toolbar"]
    check(not unnamed, "parts of the toolbar without a name: %r" % unnamed)
    # A part a bar shows lies in the window's area; one laid out beyond it
    # (the "More Buttons" of a bar whose buttons all fit) is neither visible
    # nor showing.
    ax, ay, aw, ah = area.extents()
    for bar in bars.children():
        for part in bar.children():
            x, y, w, h = part.extents()
            inside = w > 0 and h > 0 and x < ax + aw and x + w > ax and y < ay + ah and y + h > ay
            states = part.states()
            check(inside == (SHOWING in states) and inside == (VISIBLE in states),
                  "%r of %r at %r (the area at %r) is%s visible and%s showing" % (
                      part.label(), bar.label(), (x, y, w, h), (ax, ay, aw, ah),
                      "" if VISIBLE in states else " not", "" if SHOWING in states else " not"))


    # The status bar's zoom pane: a group of its buttons and its box, each
    # named without "&", with its role and a place inside the status bar;
    # the zoom-in button's action changes the zoom the box is named with.
    zoom = find(status, lambda n: n.label() == "Zoom") if status else None
    if check(zoom is not None, "no zoom pane under the status bar: %r" % (
            [(c.label(), c.role()) for c in status.children()] if status else None,)):
        parts = [(c.label(), c.role()) for c in zoom.children()]
        roles = [role for _, role in parts]
        check(roles == ["push button", "entry", "push button", "push button", "push button"],
              "the zoom pane's parts are %r" % parts)
        names = [name for name, _ in parts]
        check(all(name and "&" not in name for name in names), "the zoom pane's parts are named %r" % names)
        # The fitted slide: the box names the fit.
        check(names[0] == "Fit to Window" and names[2:] == ["Zoom Slider", "Zoom Out", "Zoom In"] and
              names[1] == "Zoom Fit", "the zoom pane's parts are named %r" % names)
        sx0, sy0, sw0, sh0 = status.extents()
        for child in zoom.children():
            x, y, w, h = child.extents()
            check(w > 0 and h > 0 and sx0 <= x and x + w <= sx0 + sw0 and sy0 <= y and y + h <= sy0 + sh0,
                  "the zoom pane's %r has the place %r outside the status bar %r" % (
                      child.label(), (x, y, w, h), (sx0, sy0, sw0, sh0)))
        if len(zoom.children()) == 5:
            box, zoom_in = zoom.children()[1], zoom.children()[4]
            shown = box.label()
            check(zoom.at(*centre(zoom_in)) == zoom_in, "the zoom pane's hit at the zoom-in button is not it")
            check(zoom_in.action_name() == "Press" and zoom_in.do_action(), "the zoom-in button's action was refused")
            wait_for(lambda: box.label() != shown, args.wait,
                     "the zoom box is still named %r after the zoom-in button's action" % shown)

    # Places: the slide inside the window's area; window-relative places
    # are screen places less the area's. The zoom just changed: the slide
    # has its place again once the window has drawn it at the new zoom.
    ax, ay, aw, ah = area.extents()
    wait_for(lambda: slide.extents()[2] > 0, args.wait, "the slide has no place after the zoom changed")
    sx, sy, sw, sh = slide.extents()
    check(sw > 0 and sh > 0 and ax <= sx and sx + sw <= ax + aw and ay <= sy and sy + sh <= ay + ah,
          "the slide's place %r is not inside the area %r" % ((sx, sy, sw, sh), (ax, ay, aw, ah)))
    bx, by, bw, _ = button.extents()
    wx, wy, _, _ = button.extents(WINDOW)
    check(bw > 0 and (bx - wx, by - wy) == (ax, ay),
          "the button's window place %r does not match its screen place %r" % ((wx, wy), (bx, by)))

    # Hits: the slide's middle is the slide, the button's middle the button.
    hit = area.at(*centre(slide))
    check(hit == slide, "the area's hit at the slide's middle is %r" % (hit.label() if hit else None))
    hit = frame.at(*centre(button))
    check(hit == button, "the frame's hit at the button's middle is %r" % (hit.label() if hit else None))

    # Keys: the menu of the menu bar by its letter with Alt.
    binding = menu.key_binding()
    check(binding.startswith("<Alt>f;"), "the File menu's key binding is %r" % binding)

    # The button's action runs its command: the next slide is shown.
    check(button.action_name() == "Press", "the button's action is %r" % button.action_name())
    check(button.do_action(), "the button's action was refused")
    second = "Slide 2 of %d" % args.slides
    wait_for(lambda: slide.label() == second, args.wait, "the slide did not become %r after the action" % second)

    # The File menu opened by its action (left open: the test closes it with
    # Escape): its separator is one, unnamed and without an action; its
    # entries are menu items with their action.
    check(menu.do_action(), "the File menu's action was refused")
    popup = wait_for(lambda: find(menu, lambda n: n.role() == "menu"), args.wait, "the File menu did not open")
    if popup is not None:
        entries = [(e.label(), e.role(), e.action_count()) for e in popup.children()]
        check(any(role == "separator" for _, role, _ in entries), "the File menu lists no separator: %r" % entries)
        for name, role, actions in entries:
            if role == "separator":
                check(not name and actions == 0, "a separator of the File menu: %r" % ((name, role, actions),))
            else:
                check(name and role == "menu item" and actions == 1, "an entry of the File menu: %r" % (
                    (name, role, actions),))

    if FAILURES:
        return report()
    print("the accessible tree holds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
