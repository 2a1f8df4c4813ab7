#!/usr/bin/env python3
"""The game program's own pictures and dialogs in a real window, as a child and a grown-up meet
them: the splash, a name added and signed in with Choose User painted whole after Add Name, another
child signed in with the name sign and a saved game landing in that child's folder, the save
prompt, an options panel's slider leaving nothing behind, the Adult Options' round radio buttons
and System Information's memory figures.

    ui-test.py BUILD_DIR
"""
import os
import sys

from realwindow import Image, Session, compare_images, fail, main_for_ctest
from tsqsteps import (CHOOSE_USER_ADD_NAME, DOOR, OPTIONS, NAVY, SIGN_CREAM, add_name_shown, choose_user_shown, main_menu_shown, near,
                      start_to_choose_user)

GOLDENS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "goldens")

SPLASH_GREEN = (0, 128, 0)
BLACK = (0, 0, 0)
PANEL_CREAM = (255, 244, 214)

SIGN = (91, 219, 458, 56)
CHOOSE_USER = (192, 144, 257, 192)
CHOOSE_USER_SECOND_NAME = (270, 214)
GOMOKU_BUTTON, MORRIS_BUTTON = (305, 390), (143, 385)


def golden(s, image, box, name):
    s.keep(image, name + ".whole")
    s.expect_golden(image.crop(*box), name)


def splash(s):
    """The splash in its static colours, and nothing of the frame's background at the edges."""
    s.wait_for_window()
    img = s.wait_for_image(lambda i: near(i.pixel(130, 360), SPLASH_GREEN, 8), timeout=20, what="the splash")
    edges = [(x, 479) for x in range(640)] + [(639, y) for y in range(480)]
    stray = [p for p in edges if not near(img.pixel(*p), BLACK, 8)]
    if stray:
        s.keep(img, "splash.whole")
        fail("the frame's background shows at the screen's edge beside the splash, e.g. at %s" % (stray[0],))
    # The band below the middle, where no message box of the start can lie.
    golden(s, img, (120, 296, 400, 74), "splash-subtitle")


def add_name_and_sign_in(s):
    start_to_choose_user(s)
    s.click(*CHOOSE_USER_ADD_NAME)
    s.wait_for_image(add_name_shown, what="the Add Name dialog")
    s.type("Anna")
    s.key("Return")
    s.wait_for_image(lambda i: choose_user_shown(i) and not add_name_shown(i), what="Choose User after Add Name")
    golden(s, s.wait_for_still(), CHOOSE_USER, "choose-user-after-add-name")
    s.key("Return")
    s.wait_for_image(main_menu_shown, timeout=20, what="the main menu")
    golden(s, s.wait_for_still(), SIGN, "sign-anna")
    with open(s.machine_path("C:\\TSQ\\Kid00001\\TSQKID.INI"), encoding="latin-1") as f:
        if "Name=Anna" not in f.read():
            fail("Anna's folder is not Kid00001")


def switch_to_guest_with_the_sign(s):
    s.click(320, 250)  # on the name itself
    s.wait_for_image(choose_user_shown, what="Choose User opened by the name sign")
    s.click(*CHOOSE_USER_SECOND_NAME)  # Guest, after Anna
    s.key("Return")
    s.wait_for_image(main_menu_shown, timeout=20, what="the main menu")
    golden(s, s.wait_for_still(), SIGN, "sign-guest")


def adult_options_and_system_information(s):
    s.key("ctrl+shift+a")
    s.wait_for_image(lambda i: near(i.pixel(300, 86), NAVY), what="Adult Options")
    golden(s, s.wait_for_still(), (150, 305, 340, 76), "adult-options-volume")
    s.click(200, 104)  # Help
    s.click(250, 169)  # System Information...
    img = s.wait_for_image(lambda i: near(i.pixel(300, 37), NAVY), what="System Information")
    img = s.wait_for_still()
    s.keep(img, "system-information")
    virtual = img.crop(220, 172, 200, 16)
    # The line as it read before the figures were this machine's: "0.0 / 0.0 MB (0% used)".
    zero = Image.load_png(os.path.join(GOLDENS, "virtual-zero-before-mend.png"))
    if not compare_images(virtual, zero):
        fail("System Information shows 0.0 / 0.0 MB of virtual memory (see system-information.png)")
    s.key("Escape")
    s.wait_for_image(lambda i: near(i.pixel(300, 86), NAVY) and not near(i.pixel(300, 37), NAVY), what="Adult Options again")
    s.key("Escape")
    s.wait_for_image(main_menu_shown, what="the main menu")


def save_a_gomoku_game(s):
    """Guest, signed in with the sign, saves a game: it lands in his folder, not Anna's."""
    s.click(*GOMOKU_BUTTON)
    s.wait_for_image(lambda i: not main_menu_shown(i), timeout=20, what="the Gomoku screen")
    s.wait_for_still()
    s.click(*OPTIONS)
    s.wait_for_image(lambda i: near(i.pixel(110, 250), (251, 241, 218), 16), what="the Gomoku options panel")
    s.click(456, 357)  # Play!
    s.wait_for_still()
    s.click(240, 305)  # a stone; the monkey answers
    s.wait_for_still(timeout=30, quiet=1.5)
    s.click(*DOOR)
    img = s.wait_for_image(lambda i: near(i.pixel(110, 250), PANEL_CREAM, 12), what="the save prompt")
    golden(s, s.wait_for_still(), (100, 165, 440, 150), "gomoku-save-prompt")
    s.key("s")
    s.wait_for_image(main_menu_shown, timeout=20, what="the main menu after saving")
    guest = s.machine_path("C:\\TSQ\\Kid00000\\TSQGom.SAV")
    anna = s.machine_path("C:\\TSQ\\Kid00001\\TSQGom.SAV")
    if not os.path.isfile(guest) or os.path.isfile(anna):
        fail("the saved game is not in the signed-in child's folder only (Guest's: %s, Anna's: %s)" %
             (os.path.isfile(guest), os.path.isfile(anna)))


def morris_slider(s):
    """The level thumb overhangs its slider by a pixel: dragged away it leaves nothing behind."""
    s.click(*MORRIS_BUTTON)
    s.wait_for_image(lambda i: not main_menu_shown(i), timeout=20, what="the Morris screen")
    s.wait_for_still()
    s.click(*OPTIONS)
    s.wait_for_image(lambda i: near(i.pixel(110, 250), PANEL_CREAM, 12), what="the Morris options panel")
    s.wait_for_still()
    s.drag((162, 148), (330, 148), steps=12)
    img = s.wait_for_still()
    trace = [x for x in range(150, 175) if near(img.pixel(x, 163), (58, 42, 26), 20)]
    if trace:
        s.keep(img, "morris-slider.whole")
        fail("the thumb left a trace where it was, at x %s on row 163" % trace)
    golden(s, img, (140, 128, 360, 40), "morris-level-slider-moved")


def run():
    with Session("tsq", sys.argv[1]) as s:
        splash(s)
        add_name_and_sign_in(s)
        switch_to_guest_with_the_sign(s)
        adult_options_and_system_information(s)
        save_a_gomoku_game(s)
        morris_slider(s)


if __name__ == "__main__":
    main_for_ctest(run)
