#!/usr/bin/env python3
"""The show's popup menus, a step back, a followed link and the laser pointer
in the real program on a virtual X display.

The deck is samples/animations.pptx with a line of text on slide 1 that
links to the next slide. Slide 1 opens with its animated title and subtitle
hidden and the link in the theme's link colour. A right click opens the
show's popup menu, and so does Shift+F10; Escape closes it and the show
goes on. A right click and
"n" (the menu's Next) play the click group, so the show matches slide 1 as
deck-render draws it; P then starts the slide again (title and subtitle
hidden, no transition). A right click and a click on the menu's first entry
play the group again. Each of the toolbar's three menu buttons opens a
menu, which Escape closes. A click on the link shows slide 2; Page Up back
on slide 1 shows the link in the theme's followed-link colour. The third
entry of the menu's slide list, clicked, shows slide 3; Home slide 1; the
menu's custom show, chosen with the keys, shows the custom show's slide. The toolbar's
pointer menu and "l" take the laser pointer, whose picture changes while the
pointer stands over the show; the custom show chosen again goes on with the
plain arrow. The menu's End Show ends the show. Started
again with F5, the show's popup menu with its slide list open closes one
level at each Escape, and the Escape after the last one ends the show; the
program must close cleanly.

Every wait polls with a time limit. Skipped (status 77) only when Xvfb,
xdotool or import is missing or the X server cannot start.
"""
import os
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import show_window_test as sw  # noqa: E402
import xdisplay as xd  # noqa: E402

# A text box along the slide's bottom (0.5 to 7.5 inches across, 6.4 to 7.2
# down) whose one run links to the next slide.
LINK_BOX = ('<p:sp><p:nvSpPr><p:cNvPr id="20" name="Link text"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>'
            '<p:spPr><a:xfrm><a:off x="457200" y="5852160"/><a:ext cx="6400800" cy="731520"/></a:xfrm>'
            '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/></p:spPr>'
            '<p:txBody><a:bodyPr wrap="none"/><a:lstStyle/><a:p><a:r><a:rPr lang="en-US" sz="4000" b="1">'
            '<a:hlinkClick r:id="" action="ppaction://hlinkshowjump?jump=nextslide"/></a:rPr>'
            '<a:t>WWWWWWWWWW</a:t></a:r></a:p></p:txBody></p:sp>')

# Slide 2 of the sample (its relationship in the presentation part) as
# custom show 0.
CUSTOM_SHOW = ('<p:custShowLst><p:custShow name="Text build" id="0"><p:sldLst><p:sld r:id="rId102"/>'
               '</p:sldLst></p:custShow></p:custShowLst>')

LINK = (0x05, 0x63, 0xC1)      # the theme's hlink
VISITED = (0x95, 0x4F, 0x72)   # the theme's folHlink


def make_deck(samples, tmp):
    source = os.path.join(samples, "animations.pptx")
    target = os.path.join(tmp, "menus.pptx")
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == "ppt/slides/slide1.xml":
                text = data.decode("utf-8")
                if "</p:spTree>" not in text or "<p:timing" not in text:
                    xd.fail("the sample's slide 1 lost its shapes or its timing")
                data = text.replace("</p:spTree>", LINK_BOX + "</p:spTree>", 1).encode("utf-8")
            if item.filename == "ppt/presentation.xml":
                text = data.decode("utf-8")
                if "<p:defaultTextStyle>" not in text:
                    xd.fail("the sample's presentation part has no default text style to put the custom show before")
                data = text.replace("<p:defaultTextStyle>", CUSTOM_SHOW + "<p:defaultTextStyle>", 1).encode("utf-8")
            zout.writestr(item, data)
    return target


def link_area(page):
    """The part of the window where the link's letters stand."""
    x0, y0, w, h, _ = page
    return (x0 + w * 6 // 100, y0 + h * 80 // 100, x0 + w * 45 // 100, y0 + h * 94 // 100)


def count_colour(shot, area, colour):
    _, _, rows = shot
    left, top, right, bottom = area
    found = 0
    for y in range(top, bottom, 2):
        row = rows[y]
        for x in range(left, right, 2):
            if all(abs(row[x * 3 + i] - colour[i]) <= 40 for i in range(3)):
                found += 1
    return found


def link_shows(args, show, page, colour, other, what):
    """Waits for a screenshot whose link letters are in the colour (and not
    in the other); returns it."""
    def test():
        shot = xd.screenshot(show, args.env)
        if shot and count_colour(shot, link_area(page), colour) > 40 and \
                count_colour(shot, link_area(page), other) < 5:
            return shot
        return None
    return xd.poll(test, what + ": the link's text never showed in %02X%02X%02X" % colour)


def title_pixels(shot, page):
    """The dark pixels of the title and subtitle (the slide's middle): many
    when the click group has played, none while it waits."""
    _, _, rows = shot
    x0, y0, w, h, _ = page
    found = 0
    for y in range(y0 + h * 40 // 100, y0 + h * 62 // 100, 2):
        row = rows[y]
        for x in range(x0 + w * 25 // 100, x0 + w * 75 // 100, 2):
            if max(row[x * 3:x * 3 + 3]) < 110:
                found += 1
    return found


def wait_for_title(args, show, page, shown, what):
    """Waits for slide 1 with its title and subtitle shown (the click group
    played) or hidden (the group waits)."""
    def test():
        shot = xd.screenshot(show, args.env)
        if not shot:
            return None
        count = title_pixels(shot, page)
        return shot if (count > 200 if shown else count == 0) else None
    return xd.poll(test, what + ": slide 1 never showed its title and subtitle %s" %
                   ("played in" if shown else "hidden again"))


def right_click(show, x, y, env):
    subprocess.run(["xdotool", "mousemove", "--window", show, str(x), str(y), "click", "3"], env=env, check=True,
                   capture_output=True, timeout=60)


def open_popup(args, show, page, what):
    x0, y0, w, h, _ = page
    right_click(show, x0 + w // 2, y0 + h // 3, args.env)
    return xd.wait_popups(args.env, 1, what)[0]


def toolbar_menus(args, show, page):
    env = args.env
    tx, ty = sw.toolbar_origin(page)
    for index in (1, 2, 3):
        sw.pointer_to(show, tx + index * sw.BUTTON + 17, ty + 17, env)
        sw.wait_for_button(args, show, page, index, True, "the pointer over menu button %d" % index)
        sw.pointer_to(show, tx + index * sw.BUTTON + 17, ty + 17, env, click=True)
        xd.wait_popups(env, 1, "a click on the toolbar's menu button %d" % index)
        xd.press(show, "Escape", env)
        xd.wait_popups(env, 0, "Escape in the menu of button %d" % index)
    x0, y0, w, h, _ = page
    sw.pointer_to(show, x0 + w // 2, y0 + h // 3, env)


def pointer_pixels(env):
    """The pixels of the pointer's picture, the pointer kept awake."""
    sw.keep_pointer_awake(env)
    image = xd.cursor_image(env)
    if image is None:
        xd.fail("the pointer's picture cannot be read (XFIXES)")
    return image[4]


def red_dots(pixels):
    """How many pixels of the pointer's picture are the laser's red."""
    return sum(1 for p in pixels if (p >> 24) > 128 and ((p >> 16) & 0xFF) > 150 and ((p >> 8) & 0xFF) < 90)


def choose_custom_show(args, show, page, what):
    """The menu's custom show, chosen from the keyboard."""
    env = args.env
    open_popup(args, show, page, "a right click for the custom shows " + what)
    xd.press(show, "c", env)
    xd.wait_popups(env, 2, "the custom show submenu opened with its key " + what)
    xd.press(show, "Down", env)
    xd.press(show, "Return", env)
    xd.wait_popups(env, 0, "the custom show chosen " + what)


def laser_animates(args, show, page):
    env = args.env
    tx, ty = sw.toolbar_origin(page)
    sw.pointer_to(show, tx + sw.BUTTON + 17, ty + 17, env)
    sw.wait_for_button(args, show, page, 1, True, "the pointer over the pointer menu's button")
    sw.pointer_to(show, tx + sw.BUTTON + 17, ty + 17, env, click=True)
    xd.wait_popups(env, 1, "the pointer menu for the laser")
    xd.press(show, "l", env)
    xd.wait_popups(env, 0, "the laser pointer chosen")
    x0, y0, w, h, _ = page
    sw.pointer_to(show, x0 + w // 2, y0 + h // 3, env)
    seen = []

    def differs():
        pixels = pointer_pixels(env)
        # The laser's pictures: red dots (the arrow before it has none).
        if red_dots(pixels) < 10:
            return False
        if seen and any(pixels != other for other in seen):
            return True
        seen.append(pixels)
        return False
    xd.poll(differs, "the laser pointer's picture never changed over the show")


def run(args, tmp):
    env = args.env
    args.deck = make_deck(args.samples, tmp)
    viewer = subprocess.Popen([args.viewer, "/l", "-AutoPlay", args.deck], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    show = sw.show_window(env)
    shot = xd.poll(lambda: xd.screenshot(show, env), "the show window gave no screenshot")
    width, height, _ = shot
    page = sw.expected_show_slide(args, tmp, 1, width, height)
    x0, y0, w, h, _ = page
    # Keep the pointer over the page (away from the toolbar and the link).
    sw.pointer_to(show, x0 + w // 2, y0 + h // 3, env)
    first = link_shows(args, show, page, LINK, VISITED, "the show's start")
    if title_pixels(first, page) != 0:
        xd.fail("slide 1 showed its animated shapes before the click that plays them")

    # The popup menu opens on a right click; Escape closes it and the show
    # goes on (its next step plays).
    open_popup(args, show, page, "a right click in the show")
    xd.press(show, "Escape", env)
    xd.wait_popups(env, 0, "Escape in the show's popup menu")
    if not xd.is_shown(show, env):
        xd.fail("Escape in the popup menu ended the show")
    wait_for_title(args, show, page, False, "the popup menu closed")
    # Shift+F10 opens it too.
    xd.press(show, "shift+F10", env)
    xd.wait_popups(env, 1, "Shift+F10 in the show")
    xd.press(show, "Escape", env)
    xd.wait_popups(env, 0, "Escape in the menu of Shift+F10")

    # Its Next from the keyboard plays the click group.
    open_popup(args, show, page, "a right click for Next")
    xd.press(show, "n", env)
    xd.wait_popups(env, 0, "Next chosen with its key")
    wait_for_title(args, show, page, True, "Next from the popup menu")
    sw.wait_for_show_slide(args, tmp, show, 1, "Next from the popup menu")

    # P after the click group starts the slide again.
    xd.press(show, "p", env)
    wait_for_title(args, show, page, False, "P after the click group")

    # Its first entry clicked with the mouse plays the group again.
    popup = open_popup(args, show, page, "a right click for the mouse")
    sw.pointer_to(popup, 40, 14, env, click=True)
    xd.wait_popups(env, 0, "Next clicked in the popup menu")
    wait_for_title(args, show, page, True, "Next clicked in the popup menu")

    # The toolbar's three menu buttons.
    toolbar_menus(args, show, page)

    # The link: slide 2, then back on slide 1 in the followed-link colour.
    left, top, right, bottom = link_area(page)
    sw.pointer_to(show, (left + right) // 2, (top + bottom) // 2, env, click=True)

    def left_slide():
        shot = xd.screenshot(show, env)
        return shot and count_colour(shot, link_area(page), LINK) < 5
    xd.poll(left_slide, "a click on the link never left slide 1")
    sw.pointer_to(show, x0 + w // 2, y0 + h // 3, env)
    xd.press(show, "Prior", env)
    link_shows(args, show, page, VISITED, LINK, "back on slide 1 after following the link")

    def top_title():
        shot = xd.screenshot(show, env)
        if not shot:
            return False
        _, _, rows = shot
        dark = sum(1 for y in range(y0 + h * 5 // 100, y0 + h * 15 // 100, 2)
                   for x in range(x0 + w * 5 // 100, x0 + w * 35 // 100, 2) if max(rows[y][x * 3:x * 3 + 3]) < 110)
        return dark > 100

    # Go to Slide's third entry clicked: slide 3, with its title at the top
    # left, which slide 1 does not have; Home brings slide 1 back.
    open_popup(args, show, page, "a right click for Go to Slide")
    xd.press(show, "g", env)
    shown = xd.wait_popups(env, 2, "the slide list opened with its key")
    submenu = max(shown, key=lambda window: xd.geometry(window, env)[0])
    sw.pointer_to(submenu, 40, 13 + 2 * 24, env, click=True)
    xd.wait_popups(env, 0, "a slide chosen in the slide list")
    xd.poll(top_title, "the slide chosen in the menu's slide list never showed")
    xd.press(show, "Home", env)
    xd.poll(lambda: not top_title(), "Home never brought slide 1 back")

    # The menu's custom show from the keyboard: slide 2, again with a title
    # at the top left.
    choose_custom_show(args, show, page, "first")
    xd.poll(top_title, "the custom show chosen in the menu never showed its slide")

    laser_animates(args, show, page)

    # The custom show started again from the menu while the laser is chosen
    # goes on with the plain arrow: a picture of the pointer without the
    # laser's red dots.
    choose_custom_show(args, show, page, "with the laser")

    def plain_arrow():
        pixels = pointer_pixels(env)
        return red_dots(pixels) < 10 and sum(1 for p in pixels if (p >> 24) > 128) > 20
    xd.poll(plain_arrow, "after a custom show started the pointer kept the laser's picture")

    # The menu's End Show ends the show (and its menus).
    open_popup(args, show, page, "a right click to end the show")
    xd.press(show, "e", env)
    sw.wait_gone(show, env, "End Show in the popup menu")
    xd.wait_popups(env, 0, "the show ended from its menu")
    main_window = xd.expect_window("^menus.pptx - ", env, viewer, "after the show the main window was not shown")

    # Escape closes one level of the menus at a time, as desktop menus do;
    # the Escape after the last level ends the show.
    xd.press(main_window, "F5", env)
    show = sw.show_window(env)
    open_popup(args, show, page, "a right click in the show started again")
    xd.press(show, "g", env)
    xd.wait_popups(env, 2, "the slide list opened with its key")
    xd.press(show, "Escape", env)
    xd.wait_popups(env, 1, "Escape in the slide list")
    xd.press(show, "Escape", env)
    xd.wait_popups(env, 0, "Escape in the popup menu")
    if not xd.is_shown(show, env):
        xd.fail("Escape in the popup menu ended the show")
    xd.press(show, "Escape", env)
    sw.wait_gone(show, env, "Escape after the menus closed")
    main_window = xd.expect_window("^menus.pptx - ", env, viewer, "after Escape the main window was not shown")
    xd.press(main_window, "minus", env)
    xd.finish(viewer, "closing the program after the show")
    print("show menu test passed")
    return 0


def main():
    return xd.run_on_display("show-menu-", run)


if __name__ == "__main__":
    sys.exit(main())
