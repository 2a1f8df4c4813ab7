#!/usr/bin/env python3
"""Nine Men's Morris in a real window: the child places a man, the computer answers, Undo takes
both men back and Redo plays them again; then the seagull (a character that reacts to the
computer's move) is clicked twice, which plays its answer to that move again. The men on the board
and the computer's pile with its count stay as they were: no second man flies onto the computer's
man and the count does not drop.

    replay-click-test.py BUILD_DIR
"""
import sys

from realwindow import Failure, Session, compare_images, fail, main_for_ctest, wait_until
import tsqsteps

MORRIS_PLAQUE = (143, 380)
PLAY_BUTTON = (450, 357)
INNER_TOP_MIDDLE = (375, 303)  # point 17
UNDO = (595, 148)
REDO = (617, 148)
SEAGULL = (85, 150)
BOARD = (150, 232, 410, 248)  # the board without the child's column of men at the right
PILE = (0, 380, 70, 60)  # the computer's pile and its count


def blue_pixels(img):
    x0, y0, w, h = BOARD
    n = 0
    for y in range(y0, y0 + h, 2):
        for x in range(x0, x0 + w, 2):
            r, g, b = img.pixel(x, y)
            if b > 150 and b > r + 60 and b > g + 30:
                n += 1
    return n


def red_at(img, x, y):
    r, g, b = img.pixel(x, y - 2)
    return r > 150 and r > g + 60 and r > b + 60


def options_panel_shown(img):
    # The panel's green Play! button, beside its label.
    r, g, b = img.pixel(405, 343)
    return g > 150 and g > r + 30 and g > b + 30


def run():
    with Session("tsq", sys.argv[1]) as s:
        tsqsteps.sign_in(s)
        s.click(*MORRIS_PLAQUE)
        s.wait_for_image(options_panel_shown, timeout=20, what="the options panel")
        s.click(*PLAY_BUTTON)
        s.wait_for_image(lambda img: not options_panel_shown(img) and blue_pixels(img) == 0, timeout=20,
                                 what="the empty board")
        s.wait_for_still(timeout=20)

        # The board takes the child's man once the characters have started the game.
        def placed():
            s.click(*INNER_TOP_MIDDLE)
            try:
                return s.wait_for_image(lambda img: red_at(img, *INNER_TOP_MIDDLE), timeout=3, what="the child's man")
            except Failure:
                return None

        wait_until(placed, timeout=40, what="the child's man on the board", interval=0.5)
        s.wait_for_image(lambda img: blue_pixels(img) > 20, timeout=30, what="the computer's man")
        s.wait_for_still(timeout=30)

        s.click(*UNDO)
        s.wait_for_image(lambda img: blue_pixels(img) == 0, timeout=15, what="the men taken back")
        s.wait_for_still(timeout=20)
        s.click(*REDO)
        s.wait_for_image(lambda img: blue_pixels(img) > 20, timeout=15, what="the men played again")
        before = s.wait_for_still(timeout=30)
        s.keep(before, "morris-before-seagull")
        one_man = blue_pixels(before)
        s.expect_golden(before.crop(*PILE), "morris-computer-pile-after-one-man")

        for _ in range(2):
            s.click(*SEAGULL)
            s.wait_for_still(timeout=30)
        after = s.shot()
        s.keep(after, "morris-after-seagull")
        bad = compare_images(after.crop(*BOARD), before.crop(*BOARD))
        if bad:
            fail("the board changed when the seagull was clicked: %d pixels, the first at %s" % (len(bad), bad[0]))
        if abs(blue_pixels(after) - one_man) > 4:
            fail("the computer's men on the board changed: %d blue pixels, %d before" % (blue_pixels(after), one_man))
        # A man replayed from the pile lands on the man already there: the pile and its count tell.
        if after.crop(*PILE).data != before.crop(*PILE).data:
            s.keep(after.crop(*PILE), "morris-computer-pile-after-seagull")
            fail("the computer's pile or its count changed when the seagull was clicked")


if __name__ == "__main__":
    main_for_ctest(run)
