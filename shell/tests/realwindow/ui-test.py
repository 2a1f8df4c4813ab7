#!/usr/bin/env python3
"""The game program's own pictures and dialogs in a real window, in the details the child's walk
leaves to it (the splash is intro-test.py's): the name sign after another child was chosen with it, the Adult Options'
round radio buttons and System Information's memory figures, and an options panel's slider leaving
nothing behind.

    ui-test.py BUILD_DIR
"""
import os
import sys

import tsqsteps
from realwindow import Image, Session, compare_images, fail, main_for_ctest
from tsqsteps import MORRIS, near

GOLDENS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "goldens")

SIGN = (91, 219, 458, 56)
CHOOSE_USER_SECOND_NAME = (270, 214)


def switch_to_guest_with_the_sign(s):
    s.click(320, 250)  # on the name itself
    s.wait_for(r"^box Choose User$", what="Choose User opened by the name sign")
    s.click(*CHOOSE_USER_SECOND_NAME)  # Guest, after Anna
    tsqsteps.choose(s)
    s.wait_for_golden("sign-guest", SIGN)


def adult_options_and_system_information(s):
    tsqsteps.open_adult_options(s)
    s.wait_for_golden("adult-options-volume", (150, 305, 340, 76))
    tsqsteps.open_from_help(s, tsqsteps.ADULT_HELP_SYSTEM_INFORMATION, "System Information")
    img = s.wait_for_image(tsqsteps.system_information_shown, what="System Information")
    s.keep(img, "system-information")
    virtual = img.crop(220, 172, 200, 16)
    # The line as it read before the figures were this machine's: "0.0 / 0.0 MB (0% used)".
    zero = Image.load_png(os.path.join(GOLDENS, "virtual-zero-before-mend.png"))
    if not compare_images(virtual, zero):
        fail("System Information shows 0.0 / 0.0 MB of virtual memory (see system-information.png)")
    tsqsteps.close_box(s, "System Information", key="Escape")
    tsqsteps.close_box(s, "Adult Options", key="Escape")
    s.wait_for_image(tsqsteps.main_menu_shown, what="the main menu")


def morris_slider(s):
    """The level thumb overhangs its slider by a pixel: dragged away it leaves nothing behind."""
    tsqsteps.open_options(s, MORRIS)
    s.drag((162, 148), (330, 148), steps=12)
    img = s.wait_for_golden("morris-level-slider-moved", (140, 128, 360, 40))
    trace = [x for x in range(150, 175) if near(img.pixel(x, 163), (58, 42, 26), 20)]
    if trace:
        s.keep(img, "morris-slider.whole")
        fail("the thumb left a trace where it was, at x %s on row 163" % trace)


def run():
    with Session("tsq", sys.argv[1]) as s:
        tsqsteps.sign_in(s, "Anna")
        with open(s.machine_path("C:\\TSQ\\Kid00001\\TSQKID.INI"), encoding="latin-1") as f:
            if "Name=Anna" not in f.read():
                fail("Anna's folder is not Kid00001")
        switch_to_guest_with_the_sign(s)
        adult_options_and_system_information(s)
        morris_slider(s)


if __name__ == "__main__":
    main_for_ctest(run)
