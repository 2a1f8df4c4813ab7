#!/usr/bin/env python3
"""End-to-end check of the main menu's plaques in a real window: the game program starts from the
built disc, the guest signs in, and a click in the middle of a game's plaque opens that game (its
screen with the options panel replaces the menu). One fresh program per game; last, a click in the
middle of the STOP sign ends the program with status 0.

    menu-plaques-test.py BUILD_DIR
"""
import sys

from realwindow import Session, fail, main_for_ctest
from tsqsteps import MAIN_MENU_PLAQUES, MENU_RIBBON, STOP_PLAQUE, near, sign_in

# The middle of each plaque (its position plus half a face cell), and a pixel of that game's own
# screen that no other screen has there.
PLAQUES = [
    ("Nine Men's Morris", MAIN_MENU_PLAQUES["morris"], (600, 100), (138, 132, 124)),
    ("Mancala", MAIN_MENU_PLAQUES["mancala"], (10, 300), (201, 138, 75)),
    ("Gomoku", MAIN_MENU_PLAQUES["gomoku"], (10, 300), (150, 204, 117)),
]


def menu_shown(img):
    return near(img.pixel(170, 85), MENU_RIBBON) and near(img.pixel(470, 85), MENU_RIBBON)


def run():
    for number, (game, middle, probe, colour) in enumerate(PLAQUES):
        with Session("tsq", sys.argv[1]) as s:
            menu = sign_in(s)
            if number == 0:
                s.expect_golden(menu, "main-menu")
            s.click(*middle)
            s.wait_for_image(lambda img: not menu_shown(img) and near(img.pixel(*probe), colour, 16), timeout=30,
                             what="the %s screen after a click in the middle of its plaque" % game)
    with Session("tsq", sys.argv[1]) as s:
        sign_in(s)
        s.wait_for_still(timeout=20)
        s.click(*STOP_PLAQUE)
        code = s.wait_exit(20)
        if code != 0:
            fail("STOP ended the program with %d" % code)


if __name__ == "__main__":
    main_for_ctest(run)
