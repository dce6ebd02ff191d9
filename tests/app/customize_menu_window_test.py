#!/usr/bin/env python3
"""The menus in customisation mode on a virtual X display: a menu entry
dragged from one menu into another lands there and is kept at the next
start; a right click on a menu entry opens its command menu.

Outside customisation, View's menu opens from its title, and a right click
on its first entry opens a second menu, the entry's command menu, whose one
entry ("Customize...") opens the customisation sheet. With the sheet open, a
click on File opens File's menu; a right click on one of its entries opens
the customisation menu over it, which Escape closes; a right click on a
toolbar button opens that menu too (outside customisation it opens the
bars' menu). A toolbar button pressed and dragged onto the View title
and into View's menu leaves the toolbar for the menu. Then File's second
entry (Print...) is pressed and dragged onto the View title, which opens
View's menu in place of File's, and on into View's menu onto its first
entry, where the insertion mark shows; released there, the entry moves: View's
menu shows one entry more again, File's one fewer. The sheet's OK keeps it: the
program ends and, started again with the same settings folder, shows File
with one entry fewer and View with two more. Each run must end with status
0.

With QEL_MENU_SHOTS set to a folder, the screen is saved there as PNG at
each step for a person to look at (the insertion mark in "mark.png").

Every wait polls with a time limit. The test is skipped (status 77) only when
Xvfb, xdotool or import is missing or the X server cannot start.
"""
import os
import sys

from customize_window_test import open_sheet, sheets, start, toolbar_buttons
from xdisplay import (caption_spans, close_window, fail, geometry, hover, keep_screen, poll, popups, press,
                      run_on_display, screenshot, steady_shot, text_bands, top_bars_height, wait_popups, window_name,
                      xdotool)

SHOTS = os.environ.get("QEL_MENU_SHOTS")


def menu_titles(window, env):
    """The spans of the menu bar's titles and the middle row of the bar."""
    shot = screenshot(window, env)
    if not shot:
        return None
    bands = text_bands(shot, 0, top_bars_height(shot) - 1)
    if not bands:
        return None
    first, end = bands[0]
    spans = caption_spans(shot, max(first - 2, 0), end + 2)
    return ((first + end) // 2, spans) if len(spans) >= 5 else None


def entry_rows(menu, env):
    """The bands of rows of the menu's window where an entry's text is
    drawn (separators are thinner than text and left out), from the top;
    None while the window cannot be read."""
    shot = screenshot(menu, env)
    if not shot:
        return None
    width, height, rows = shot
    face = tuple(rows[height // 2][(width - 5) * 3:(width - 5) * 3 + 3])
    bands, start = [], None
    for y in range(4, height - 4):
        row = rows[y]
        drawn = any(tuple(row[x * 3:x * 3 + 3]) != face for x in range(30, width - 30))
        if drawn and start is None:
            start = y
        elif not drawn and start is not None:
            if y - start >= 5:
                bands.append((start, y))
            start = None
    return bands


def open_menu(window, env, titles, index, name):
    """Clicks the menu bar's title and waits for its menu; the menu's
    window."""
    y, spans = titles
    x = (spans[index][0] + spans[index][1]) // 2
    xdotool(env, "mousemove", "--sync", "--window", window, str(x), str(y), "click", "1")
    menu = poll(lambda: [m for m in popups(env) if window_name(m, env) == name], "%s's menu did not open" % name)[0]
    # The menu's entries are drawn once it shows them all.
    return menu, poll(lambda: entry_rows(menu, env), "%s's menu shows no entries" % name)


def point_at(env, x, y):
    """The pointer brought onto the screen point in two moves: the first
    move into a menu that just opened is only noted (the pointer may have
    rested where the menu came up)."""
    xdotool(env, "mousemove", "--sync", str(x - 2), str(y))
    xdotool(env, "mousemove", "--sync", str(x), str(y))


def close_menus(window, env):
    press(window, "Escape", env)
    poll(lambda: not popups(env), "Escape did not close the menus")


def entry_counts(window, env, titles):
    """The number of text entries in File's and in View's menu, opened one
    after the other from the menu bar."""
    counts = []
    for index, name in ((0, "File"), (1, "View")):
        menu, rows = open_menu(window, env, titles, index, name)
        counts.append(len(rows))
        close_menus(window, env)
    return counts


def drag_into_view(window, env, titles, start_x, start_y, view_entries, what):
    """Presses at the screen point, drags onto the View title, which opens
    View's menu, and on into it onto its first entry, and lets go there
    once the drop mark shows; waits for View's menu to show one entry more
    than view_entries."""
    x0, y0 = geometry(window, env)[:2]
    xdotool(env, "mousemove", "--sync", str(start_x), str(start_y), "mousedown", "1")
    title_x = x0 + (titles[1][1][0] + titles[1][1][1]) // 2
    title_y = y0 + titles[0]
    for step in range(1, 8):
        xdotool(env, "mousemove", "--sync", str(start_x + (title_x - start_x) * step // 8),
                str(start_y + (title_y - start_y) * step // 8))
    # The pointer rests on the title (moved by a pixel now and then, so
    # that the program sees it there however busy it is) until the menu opens.
    view = hover(None, env, title_x, title_y, lambda: [m for m in popups(env) if window_name(m, env) == "View"],
                 "dragged onto the View title, %s did not open View's menu" % what)[0]
    if any(window_name(m, env) == "File" for m in popups(env)):
        fail("File's menu stayed open beside View's")
    vx, vy, vw, vh = geometry(view, env)
    view_rows = poll(lambda: entry_rows(view, env), "View's menu shows no entries")
    unmarked = steady_shot(view, env, "View's menu kept changing")
    # Straight down into View's menu (sideways along the bar would open the
    # next title's menu), onto the upper half of its first entry.
    target_y = vy + view_rows[0][0] - 1
    for step in range(1, 6):
        xdotool(env, "mousemove", "--sync", str(title_x), str(title_y + (target_y - title_y) * step // 6))
    # Let go once the menu shows where the entry goes (its drop mark).
    hover(None, env, title_x, target_y,
          lambda: (lambda shot: shot and shot[:2] == unmarked[:2] and shot[2] != unmarked[2])(screenshot(view, env)),
          "dragged into View's menu, %s made no drop mark" % what)
    keep_screen(SHOTS, env, "mark")
    xdotool(env, "mouseup", "1")
    poll(lambda: (lambda r: r and len(r) == view_entries + 1)(entry_rows(view, env)),
         "View's menu did not take %s dropped into it" % what)


def run(args, tmp):
    env = args.env
    deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    viewer, window, buttons = start(args, deck)
    titles = poll(lambda: menu_titles(window, env), "no menu bar titles")
    before = entry_counts(window, env, titles)
    keep_screen(SHOTS, env, "start")

    # Outside customisation: the command menu of View's first entry, whose
    # entry opens the customisation sheet.
    view, rows = open_menu(window, env, titles, 1, "View")
    vx, vy, vw, vh = geometry(view, env)
    point_at(env, vx + vw // 2, vy + (rows[0][0] + rows[0][1]) // 2)
    xdotool(env, "click", "3")
    shown = wait_popups(env, 2, "a right click on a menu entry opened no command menu")
    command_menu = [m for m in shown if m != view][0]
    keep_screen(SHOTS, env, "command-menu")
    cx, cy, cw, ch = geometry(command_menu, env)
    point_at(env, cx + cw // 2, cy + ch // 2)
    xdotool(env, "click", "1")
    sheet = poll(lambda: sheets(env), "the command menu's entry did not open the customisation sheet")[0]
    poll(lambda: not popups(env), "the menus stayed open after the command menu's entry ran")
    press(sheet, "Escape", env)
    poll(lambda: not sheets(env), "Escape did not close the sheet")

    # The bars' menu of a right click on a toolbar button, outside
    # customisation.
    row, spans = buttons
    button_x, button_y = (spans[1][0] + spans[1][1]) // 2, (row[0] + row[1]) // 2
    xdotool(env, "mousemove", "--sync", "--window", window, str(button_x), str(button_y), "click", "3")
    bars_menu = wait_popups(env, 1, "the right click on the toolbar opened no menu")[0]
    bars_entries = len(poll(lambda: entry_rows(bars_menu, env), "the bars' menu shows no entries"))
    close_menus(window, env)

    # Customisation: a right click on an entry of File's menu opens the
    # customisation menu over it.
    sheet = open_sheet(window, env, buttons)
    file_menu, rows = open_menu(window, env, titles, 0, "File")
    fx, fy, fw, fh = geometry(file_menu, env)
    point_at(env, fx + fw // 2, fy + (rows[0][0] + rows[0][1]) // 2)
    xdotool(env, "click", "3")
    shown = wait_popups(env, 2, "a right click on a menu entry while customising opened no customisation menu")
    custom_menu = [m for m in shown if m != file_menu][0]
    custom_entries = len(poll(lambda: entry_rows(custom_menu, env), "the customisation menu shows no entries"))
    keep_screen(SHOTS, env, "customize-menu")
    press(window, "Escape", env)
    poll(lambda: not popups(env), "Escape did not close the customisation menu")
    if custom_entries == bars_entries:
        fail("the customisation menu and the bars' menu show as many entries: the test cannot tell them apart")

    # A right click on a toolbar button opens that customisation menu over
    # the button too, not the bars' menu.
    xdotool(env, "mousemove", "--sync", "--window", window, str(button_x), str(button_y), "click", "3")
    button_menu = wait_popups(env, 1, "a right click on a toolbar button while customising opened no menu")[0]
    button_entries = len(poll(lambda: entry_rows(button_menu, env), "the button's menu shows no entries"))
    keep_screen(SHOTS, env, "customize-button-menu")
    if button_entries != custom_entries:
        fail("a right click on a toolbar button while customising opened a menu of %d entries, not the "
             "customisation menu (%d)" % (button_entries, custom_entries))
    close_menus(window, env)

    # A toolbar button pressed with the sheet open is dragged too: dropped
    # into View's menu it leaves the toolbar and becomes an entry there.
    row, spans = buttons
    x0, y0 = geometry(window, env)[:2]
    drag_into_view(window, env, titles, x0 + (spans[1][0] + spans[1][1]) // 2, y0 + (row[0] + row[1]) // 2,
                   before[1], "the toolbar button")
    close_menus(window, env)
    poll(lambda: (lambda found: found and len(found[1]) == len(spans) - 1)(toolbar_buttons(window, env)),
         "the toolbar button dragged into View's menu stayed on the toolbar")

    # The drag of File's second entry (Print...) into View's menu.
    file_menu, rows = open_menu(window, env, titles, 0, "File")
    fx, fy, fw, fh = geometry(file_menu, env)
    drag_into_view(window, env, titles, fx + fw // 2, fy + (rows[1][0] + rows[1][1]) // 2, before[1] + 1,
                   "File's entry")
    keep_screen(SHOTS, env, "dropped")
    close_menus(window, env)
    after = entry_counts(window, env, titles)
    if after != [before[0] - 1, before[1] + 2]:
        fail("after the drags File and View show %r entries, not %r" % (after, [before[0] - 1, before[1] + 2]))
    # The sheet's OK keeps the menus as they are.
    press(sheet, "Return", env)
    poll(lambda: not sheets(env), "the sheet did not close")
    close_window(viewer, window, env, "closing the window after the sheet's OK")

    viewer, window, buttons = start(args, deck)
    titles = poll(lambda: menu_titles(window, env), "no menu bar titles after the restart")
    restarted = entry_counts(window, env, titles)
    if restarted != after:
        fail("after a restart File and View show %r entries, not %r" % (restarted, after))
    keep_screen(SHOTS, env, "restarted")
    close_window(viewer, window, env, "closing the window at the second start")
    print("customize menu window test passed")
    return 0


def main():
    return run_on_display("customize-menu-window-", run)


if __name__ == "__main__":
    sys.exit(main())
