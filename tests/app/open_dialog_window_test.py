#!/usr/bin/env python3
"""The open dialog on a virtual X display: the viewer started without a file
shows it. With no pane kept from before, the dialog shows the file list
alone; the preview turned on in its View menu is kept for the next time (the
settings hold "ViewTypeEx" 5 once the dialog is cancelled). The next dialog
starts with the preview: the test goes to the samples folder, where the
dialog chooses the first deck in the list, and the preview beside the list
shows that deck's first slide (its part of the dialog changes from empty to
a drawn slide). Before that, with the preview kept on, a deck the program
cannot read is chosen in a dialog whose program joins a session bus of the
test's own: the preview's place shows "No preview of this file.", read from
the accessibility bus as a screen reader reads it (a step left out, and
said so, where there is no session bus program, accessibility bus launcher
or Python with GObject introspection).
The samples folder is then made a favourite and the favourite edited to
name another folder; the cancelled dialog keeps the edited favourite in the
settings. Pressing Ctrl+L for the location bar writes no GTK warning
(no "-CRITICAL" line) on the program's standard error, which the test reads
as the program runs.

Every wait polls with a time limit. The test is skipped (status 77) only
when Xvfb, xdotool or import is missing or the X server cannot start.
"""
import os
import shutil
import subprocess
import sys
import threading
import time

from accessibility_window_test import python_with_gio, start_session_bus
from xdisplay import WAIT, expect_window, fail, keep_screen, poll, run_on_display, shown_named, wait_until


def poll_briefly(test, seconds=5.0):
    """The first true answer of test within a few seconds, else None."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        answer = test()
        if answer:
            return answer[0] if isinstance(answer, list) else answer
        time.sleep(0.2)
    return None


def key(env, window, k):
    subprocess.run(["xdotool", "key", "--window", window, k], env=env, check=True, timeout=60)


def preview_pixels(shot):
    """The pixels of the dialog's right quarter, where the preview stands."""
    width, height, rows = shot
    left = width * 3 // 4
    return [bytes(rows[y][left * 3:width * 3]) for y in range(height // 4, height * 3 // 4)]


def changed(a, b):
    """How many sampled pixels differ between two pictures of one area."""
    count = 0
    for ra, rb in zip(a, b):
        if ra == rb:
            continue
        for i in range(0, min(len(ra), len(rb)) - 2, 6):
            if max(abs(ra[i] - rb[i]), abs(ra[i + 1] - rb[i + 1]), abs(ra[i + 2] - rb[i + 2])) > 30:
                count += 1
    return count


class ErrorReader:
    """Reads the program's standard error as it comes (a full pipe would
    stop the program) and keeps it."""

    def __init__(self, stream):
        self.lines = []
        self.thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for line in iter(stream.readline, b""):
            self.lines.append(line.decode(errors="replace"))

    def text(self):
        return "".join(self.lines)


def stored(tmp):
    """The text of every settings file the program wrote."""
    texts = []
    for folder, _, files in os.walk(os.path.join(tmp, "config")):
        for name in files:
            with open(os.path.join(folder, name), "rb") as f:
                texts.append(f.read().decode("utf-8", "replace"))
    return "\n".join(texts)


def drop_down_menus(env):
    """The shown windows of drop-down menus (the View button's menu is one),
    known by their window type."""
    return [w for w in shown_named("", env) if "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU" in subprocess.run(
        ["xprop", "-id", w, "_NET_WM_WINDOW_TYPE"], env=env, capture_output=True, text=True, timeout=30).stdout]


def view_menu_entry(env, window, letter, what):
    """Chooses the View menu's entry by its letter."""
    # A dialog that has just appeared may not take the key yet: it is
    # pressed again until the menu shows.
    def menu_shown():
        if drop_down_menus(env):
            return True
        key(env, window, "alt+v")
        return poll_briefly(lambda: drop_down_menus(env))
    poll(menu_shown, "Alt+V showed no View menu (%s)" % what)
    subprocess.run(["xdotool", "key", letter], env=env, check=True, timeout=60)
    poll(lambda: not drop_down_menus(env), "the View menu stayed open after %s" % what)


def list_alone_at_first(args, tmp):
    """No pane kept: the list alone; the preview turned on is kept."""
    env = args.env
    viewer = subprocess.Popen([args.viewer], env=env, cwd=tmp, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = expect_window("^Open", env, viewer, "the first open dialog did not appear")
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, timeout=60)
    keep_screen(os.environ.get("QEL_OPEN_DIALOG_SHOTS"), env, "open-dialog-list-alone")
    view_menu_entry(env, window, "p", "Preview")
    keep_screen(os.environ.get("QEL_OPEN_DIALOG_SHOTS"), env, "open-dialog-preview-chosen")
    key(env, window, "Escape")
    viewer.wait(timeout=WAIT)
    # The entry turned the preview on (5), not off (0): none showed before.
    if '"ViewTypeEx"=dword:00000005' not in stored(tmp):
        fail("the View menu's Preview did not turn the preview on from a list alone; the settings hold:\n%s"
             % stored(tmp)[-2000:])


def damaged_decks(tmp):
    """A folder of two decks the program cannot read (two: the location bar
    would complete a lone file's name)."""
    broken = os.path.join(tmp, "broken")
    os.makedirs(broken, exist_ok=True)
    for name in ("a-damaged.pptx", "b-damaged.pptx"):
        with open(os.path.join(broken, name), "wb") as f:
            f.write(b"PK\x03\x04 not a whole package")
    return broken


def no_preview_read_aloud(args, tmp):
    """With the preview kept on, a deck the program cannot read chosen: the
    preview's place says "No preview of this file.", as a screen reader
    reads it from the desktop's accessibility bus."""
    python = python_with_gio()
    if not python or not shutil.which("dbus-daemon") or not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        print("no accessibility bus here: the preview's message is not read")
        return
    env = dict(args.env)
    runtime = os.path.join(tmp, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env["XDG_RUNTIME_DIR"] = runtime
    env.pop("NO_AT_BRIDGE", None)
    bus, address = start_session_bus(env)
    if not bus:
        print("the session bus cannot start: the preview's message is not read")
        return
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    try:
        viewer = subprocess.Popen([args.viewer], env=env, cwd=tmp, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        window = expect_window("^Open", env, viewer, "the open dialog did not appear (preview message)")
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, timeout=60)
        previous = [None]

        def settled(shot):
            same = previous[0] is not None and previous[0][2] == shot[2]
            previous[0] = shot
            return same

        before = wait_until(window, env, settled, "the dialog did not settle (preview message)")
        key(env, window, "ctrl+l")
        wait_until(window, env, lambda s: s[:2] == before[:2] and s[2] != before[2],
                   "Ctrl+L showed no location bar (preview message)")
        subprocess.run(["xdotool", "type", "--delay", "20", damaged_decks(tmp) + "/"], env=env, check=True,
                       timeout=60)
        previous[0] = None
        wait_until(window, env, settled, "the dialog did not settle after typing the damaged decks' folder")
        key(env, window, "Return")
        text = "No preview of this file."
        done = subprocess.run([python, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                    "accessibility_reader.py"), "--wait", str(WAIT), "--slides",
                               "0", "--part", "label", "--text", text], env=env, capture_output=True, text=True,
                              timeout=WAIT * 3)
        if done.returncode != 0:
            viewer.kill()
            fail("the preview of a deck that cannot be read does not say %r:\n%s%s" % (
                text, done.stdout, done.stderr[-4000:]))
        key(env, window, "Escape")
        viewer.wait(timeout=WAIT)
    finally:
        bus.terminate()
        try:
            bus.wait(timeout=30)
        except subprocess.TimeoutExpired:
            bus.kill()


def run(args, tmp):
    env = args.env
    samples = os.path.abspath(args.samples)
    list_alone_at_first(args, tmp)
    no_preview_read_aloud(args, tmp)
    viewer = subprocess.Popen([args.viewer], env=env, cwd=tmp, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    errors = ErrorReader(viewer.stderr)
    window = expect_window("^Open", env, viewer, "the open dialog did not appear")
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, timeout=60)
    # Nothing chosen yet: no preview. The picture is taken once the dialog
    # has settled (two pictures alike).
    previous = [None]

    def settled(shot):
        same = previous[0] is not None and previous[0][2] == shot[2]
        previous[0] = shot
        return same

    before = wait_until(window, env, settled, "the dialog did not settle")
    # The samples folder, typed into the location bar: the dialog shows it
    # with its first deck (animations.pptx) chosen, and the preview beside
    # the list shows that deck's first slide.
    key(env, window, "ctrl+l")
    # The typing goes to the location bar once the dialog shows it.
    wait_until(window, env, lambda s: s[:2] == before[:2] and s[2] != before[2], "Ctrl+L showed no location bar")
    subprocess.run(["xdotool", "type", "--delay", "20", samples + "/"], env=env, check=True, timeout=60)
    previous[0] = None
    wait_until(window, env, settled, "the dialog did not settle after the typing")
    # The key went to the location bar without GTK warning of a widget
    # without a window (written while the key was handled, before the bar
    # was drawn).
    criticals = [line for line in errors.text().splitlines() if "-CRITICAL" in line]
    if criticals:
        viewer.kill()
        fail("Ctrl+L in the dialog wrote GTK warnings:\n" + "\n".join(criticals))
    key(env, window, "Return")
    shown = wait_until(window, env, lambda s: changed(preview_pixels(before), preview_pixels(s)) > 400,
                     "choosing a deck showed no preview")
    keep_screen(os.environ.get("QEL_OPEN_DIALOG_SHOTS"), env, "open-dialog-preview")
    del shown

    # The samples folder made a favourite, then edited: the favourite names
    # another folder, which the dialog moves to. Cancelled, the dialog keeps
    # the edited favourite in the settings (and the program, with nothing
    # to show, ends).
    other = os.path.join(tmp, "talks")
    os.makedirs(other)
    key(env, window, "alt+a")

    # The edit button is enabled once the new favourite is chosen, which a
    # busy machine may finish after the next key: the key is pressed again
    # until the edit asks for a folder.
    def edit_window():
        found = subprocess.run(["xdotool", "search", "--name", "^Edit Favourite"], env=env, capture_output=True,
                               text=True, timeout=60)
        if found.returncode == 0 and found.stdout.split():
            return found.stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, timeout=60)
        key(env, window, "alt+e")
        return poll_briefly(lambda: subprocess.run(["xdotool", "search", "--name", "^Edit Favourite"], env=env,
                                                   capture_output=True, text=True, timeout=60).stdout.split())

    edit = poll(edit_window, "the edit button asked for no folder")
    keep_screen(os.environ.get("QEL_OPEN_DIALOG_SHOTS"), env, "open-dialog-favourite-edit")
    subprocess.run(["xdotool", "windowfocus", "--sync", edit], env=env, timeout=60)
    key(env, edit, "ctrl+a")
    subprocess.run(["xdotool", "type", "--delay", "20", other], env=env, check=True, timeout=60)
    key(env, edit, "Return")

    def edit_gone():
        return subprocess.run(["xdotool", "search", "--name", "^Edit Favourite"], env=env, capture_output=True,
                              timeout=60).returncode != 0
    poll(edit_gone, "the edited favourite was not taken")
    keep_screen(os.environ.get("QEL_OPEN_DIALOG_SHOTS"), env, "open-dialog-favourite-edited")
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, timeout=60)

    # A deck the program cannot read, chosen: the preview says that it has
    # no picture of it.
    broken = damaged_decks(tmp)
    key(env, window, "ctrl+l")
    key(env, window, "ctrl+a")
    subprocess.run(["xdotool", "type", "--delay", "20", broken + "/"], env=env, check=True, timeout=60)
    previous[0] = None
    wait_until(window, env, settled, "the dialog did not settle after typing the folder of the damaged deck")
    key(env, window, "Return")
    wait_until(window, env, lambda s: s[:2] == before[:2] and changed(preview_pixels(before), preview_pixels(s)) > 20,
               "the preview of a deck that cannot be read said nothing")
    keep_screen(os.environ.get("QEL_OPEN_DIALOG_SHOTS"), env, "open-dialog-no-preview")

    # The View menu's folder tree: a pane of folders at the list's left,
    # in place of the preview; the dialog closed, the choice is kept.
    previous[0] = None
    with_preview = wait_until(window, env, settled, "the dialog did not settle before the View menu")
    view_menu_entry(env, window, "t", "Folder Tree")

    def left_pixels(shot):
        width, height, rows = shot
        return [bytes(rows[y][0:width * 3 // 4]) for y in range(height // 4, height * 3 // 4)]
    wait_until(window, env, lambda s: s[:2] == with_preview[:2] and changed(left_pixels(with_preview),
                                                                          left_pixels(s)) > 400,
               "the View menu's Folder Tree showed no folder tree")
    keep_screen(os.environ.get("QEL_OPEN_DIALOG_SHOTS"), env, "open-dialog-folder-tree")
    key(env, window, "Escape")
    viewer.wait(timeout=WAIT)

    settings = stored(tmp)
    if other not in settings:
        fail("the edited favourite %s was not kept; the settings hold:\n%s" % (other, settings[-2000:]))
    if '"ViewTypeEx"=dword:00000004' not in settings:
        fail("the folder tree chosen in the View menu was not kept; the settings hold:\n%s" % settings[-2000:])
    print("open dialog preview and favourites test passed")
    return 0


def main():
    return run_on_display("open-dialog-window-", run)


if __name__ == "__main__":
    sys.exit(main())
