#!/usr/bin/env python3
"""The main window's status bar in a maximised window, under a window
manager on a virtual X display.

Maximised, the window has no size grip in the status bar's corner: the zoom
pane reaches the window's right edge, where it stood the grip's width to the
left of it before. Put back, the pane leaves the grip its corner again. The
program must end with status 0.

Every wait polls with a time limit. The test is skipped (status 77) when
Xvfb, xdotool, import or a window manager is missing or the X server cannot
start.
"""
import ctypes
import ctypes.util
import os
import subprocess
import sys

from xdisplay import (SKIP, expect_deck_window, fail, finish, poll, press, run_on_display, screenshot,
                      start_window_manager, steady_shot)

STATUS_BAR = 24
GRIP = 16
# The zoom pane's zoom-out and zoom-in buttons: its last 46 columns.
BUTTONS = 46


class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessage), ("pad", ctypes.c_long * 24)]


def set_maximized(env, window, on):
    """Asks the window manager to maximise the window or to put it back
    (the desktop's _NET_WM_STATE request)."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(env["DISPLAY"].encode())
    if not display:
        fail("the X display cannot be opened")
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.send_event = 1
    event.xclient.display = display
    event.xclient.window = int(window)
    event.xclient.message_type = x11.XInternAtom(display, b"_NET_WM_STATE", 0)
    event.xclient.format = 32
    event.xclient.data[0] = 1 if on else 0  # add or remove
    event.xclient.data[1] = x11.XInternAtom(display, b"_NET_WM_STATE_MAXIMIZED_VERT", 0)
    event.xclient.data[2] = x11.XInternAtom(display, b"_NET_WM_STATE_MAXIMIZED_HORZ", 0)
    event.xclient.data[3] = 1
    # SubstructureRedirectMask | SubstructureNotifyMask
    x11.XSendEvent(display, x11.XDefaultRootWindow(display), 0, (1 << 20) | (1 << 19), ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def buttons(shot, right):
    """The rows of the status bar over the zoom pane's two buttons that end
    at the column right."""
    width, height, rows = shot
    return [bytes(rows[y][(right - BUTTONS) * 3:right * 3]) for y in range(height - STATUS_BAR + 3, height - 3)]


def run(args, tmp):
    env = args.env
    wm = start_window_manager(env)
    if not wm:
        print("SKIP: no window manager (openbox) is installed")
        return SKIP
    try:
        return run_managed(args, env)
    finally:
        wm.terminate()
        wm.wait(timeout=30)


def run_managed(args, env):
    deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    viewer = subprocess.Popen([args.viewer, deck], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = expect_deck_window("^welcome.pptx - ", env, viewer, "the viewer's window did not appear")
    restored = steady_shot(window, env)
    width = restored[0]
    reference = buttons(restored, width - GRIP)

    set_maximized(env, window, True)
    poll(lambda: (screenshot(window, env) or [0])[0] > width + 20, "the window manager did not maximise the window")
    maximized = steady_shot(window, env)
    if buttons(maximized, maximized[0]) != reference:
        fail("maximised, the zoom pane does not reach the window's right edge (the size grip keeps its corner)")

    set_maximized(env, window, False)
    poll(lambda: (screenshot(window, env) or [0])[0] == width, "the window did not come back to its size")
    again = steady_shot(window, env)
    if buttons(again, width - GRIP) != reference:
        fail("put back, the zoom pane does not leave the size grip its corner")

    press(window, "minus", env)
    finish(viewer, "closing the window")
    print("status bar maximised window test passed")
    return 0


def main():
    return run_on_display("status-bar-maximized-", run)


if __name__ == "__main__":
    sys.exit(main())
