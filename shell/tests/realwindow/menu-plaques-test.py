#!/usr/bin/env python3
"""End-to-end check of the main menu's plaques in a real window: the game program starts from the
built disc, the guest signs in, and a click in the middle of a game's plaque opens that game (its
screen with the options panel replaces the menu). One fresh program per game; last, a click in the
middle of the STOP sign ends the program with status 0.

    menu-plaques-test.py BUILD_DIR
"""
import sys

import tsqsteps
from realwindow import Session, main_for_ctest
from tsqsteps import GAMES, MAIN_MENU_PLAQUES, near

# A pixel of each game's own screen that no other screen has there.
SCREEN_PIXELS = {"morris": ((600, 100), (138, 132, 124)), "mancala": ((10, 300), (201, 138, 75)),
                 "gomoku": ((10, 300), (150, 204, 117))}


def run():
    for game in GAMES:
        with Session("tsq", sys.argv[1]) as s:
            tsqsteps.sign_in(s)
            mark = s.click(*MAIN_MENU_PLAQUES[game.key])  # the middle of the plaque
            s.wait_for(r"^screen %s$" % game.module, since=mark, what="the %s screen" % game.name)
            probe, colour = SCREEN_PIXELS[game.key]
            s.wait_for_image(lambda img: not tsqsteps.main_menu_shown(img) and near(img.pixel(*probe), colour, 16),
                             what="the %s screen after a click in the middle of its plaque" % game.name)
    with Session("tsq", sys.argv[1]) as s:
        tsqsteps.sign_in(s)
        tsqsteps.leave_through_stop(s)


if __name__ == "__main__":
    main_for_ctest(run)
