#!/usr/bin/env python3
"""Mancala at levels 9 and 10 in a real window, as a child meets it: on the options panel the little
board of levels 9 and 10, then Play!: the night board's crescent moon stands in the starry sky.
Where the moon's shadow lies, on the moon's disc and beyond it, the sky shows, the colour it has
across the rest of its row, not a darker disc.

    night-sky-test.py BUILD_DIR
"""
import sys

import tsqsteps
from realwindow import Session, fail, main_for_ctest
from tsqsteps import MANCALA, near

NIGHT_LEVELS = (449, 180)  # the options panel's little board of levels 9 and 10
CRESCENT = (478, 70)  # a pixel of the crescent
SKY_X = 440  # the sky left of the moon, between the stars
SHADOW = [((514, 62), "the shadow's middle, on the moon's disc"),
          ((536, 50), "the shadow beyond the moon's right edge"),
          ((518, 39), "the shadow above the moon")]


def night_board(img):
    return near(img.pixel(*CRESCENT), (255, 246, 208), 24)


def run():
    with Session("tsq", sys.argv[1]) as s:
        tsqsteps.sign_in(s)
        tsqsteps.open_options(s, MANCALA)
        s.click(*NIGHT_LEVELS)
        s.click(*MANCALA.play)
        s.wait_for(r"^ready %s$" % MANCALA.module, what="the game ready after Play!")
        img = s.wait_for_image(lambda shot: night_board(shot) and not MANCALA.panel_shown(shot),
                               what="the night board of levels 9 and 10")
        s.keep(img, "mancala-night")
        for (x, y), where in SHADOW:
            if not near(img.pixel(x, y), img.pixel(SKY_X, y), 6):
                fail("%s at (%d, %d) is %s where the sky of its row is %s (see mancala-night.png)" %
                     (where, x, y, img.pixel(x, y), img.pixel(SKY_X, y)))


if __name__ == "__main__":
    main_for_ctest(run)
