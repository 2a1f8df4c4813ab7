#!/usr/bin/env python3
"""The start as a child sees it: the splash picture in its static colours with nothing of the
frame's background beside it, then, once the splash has gone, the main menu's introduction: the
title grows in over black (each picture shown wider than the one before), and only then does the
menu's own background show. The pictures the window was given are kept (TSQ_SAVE_FRAMES) and read
in order, from the start to the Choose User dialog, so that a picture shown only a moment is seen.

    intro-test.py BUILD_DIR
"""
import os
import shutil
import sys
import tempfile

import tsqsteps
from realwindow import Session, fail, load_bmp8, main_for_ctest
from tsqsteps import MENU_RIBBON, near

SPLASH_GREEN = (0, 128, 0)
BLACK = (0, 0, 0)
TITLE_ROW = 240  # the growing title's middle row


def black_share(img):
    points = [(x, y) for y in range(0, 480, 16) for x in range(0, 640, 16)]
    return sum(1 for p in points if sum(img.pixel(*p)) < 30) / len(points)


def title_width(img):
    return sum(1 for x in range(640) if near(img.pixel(x, TITLE_ROW), MENU_RIBBON, 24))


def expect_splash(s, shown):
    """The first picture with the splash on it; returns the index of the last such picture."""
    splash = [i for i, img in enumerate(shown) if near(img.pixel(130, 360), SPLASH_GREEN, 8)]
    if not splash:
        fail("the splash picture was never shown (%d pictures)" % len(shown))
    first = shown[splash[0]]
    edges = [(x, 479) for x in range(640)] + [(639, y) for y in range(480)]
    stray = [p for p in edges if not near(first.pixel(*p), BLACK, 8)]
    if stray:
        s.keep(first, "splash.whole")
        fail("the frame's background shows at the screen's edge beside the splash, e.g. at %s" % (stray[0],))
    # The band below the middle, where no message box of the start can lie.
    s.expect_golden(first.crop(120, 296, 400, 74), "splash-subtitle")
    return splash[-1]


def expect_title_grows_in(after):
    growing = []
    for img in after:
        if black_share(img) < 0.8:
            break  # the menu's background shows
        growing.append(title_width(img))
    growing = [width for width in growing if width]
    if len(growing) < 2 or any(b <= a for a, b in zip(growing, growing[1:])):
        fail("the title did not grow in over black after the splash: title widths %s in the %d pictures after it" %
             (growing, len(after)))


def run():
    frames = tempfile.mkdtemp(prefix="tsq-intro-frames-")
    try:
        with Session("tsq", sys.argv[1], env={"TSQ_SAVE_FRAMES": frames}) as s:
            tsqsteps.start_to_choose_user(s)
            shown = [load_bmp8(os.path.join(frames, name)) for name in sorted(os.listdir(frames))]
            last_splash = expect_splash(s, shown)
            expect_title_grows_in(shown[last_splash + 1:])
    finally:
        shutil.rmtree(frames, ignore_errors=True)


if __name__ == "__main__":
    main_for_ctest(run)
