#!/usr/bin/env python3
"""Nine Men's Morris in a real window: the child places a man, the computer answers, Undo takes
both men back and Redo plays them again; then the seagull (a character that reacts to the
computer's move) is clicked twice, which plays its answer to that move again. The men on the board
and the computer's pile with its count stay as they were: no second man flies onto the computer's
man and the count does not drop.

    replay-click-test.py BUILD_DIR
"""
import sys

import tsqsteps
from realwindow import Session, compare_images, fail, main_for_ctest
from tsqsteps import MORRIS

INNER_TOP_MIDDLE = (375, 303)  # point 17
SEAGULL = (85, 150)
BOARD = (150, 232, 410, 248)  # the board without the child's column of men at the right
MEN = (150, 232, 455, 248)  # the board with its right corners (the child's men there are red)
PILE = (0, 380, 70, 60)  # the computer's pile and its count


def blue_pixels(img):
    x0, y0, w, h = MEN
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


def run():
    with Session("tsq", sys.argv[1]) as s:
        tsqsteps.sign_in(s)
        tsqsteps.open_game(s, MORRIS)
        empty = tsqsteps.play_from_panel(s, MORRIS)
        if blue_pixels(empty):
            fail("the new board holds the computer's men")

        # The child's man, and the computer's answer.
        s.click(*INNER_TOP_MIDDLE)
        s.wait_for_image(lambda img: red_at(img, *INNER_TOP_MIDDLE), what="the child's man")
        answered = tsqsteps.wait_for_turn_over(s, MORRIS)
        s.wait_for_image(lambda img: blue_pixels(img) > 20, what="the computer's man")

        s.click(*tsqsteps.UNDO)
        s.wait_for_image(lambda img: blue_pixels(img) == 0, what="the men taken back")
        s.click(*tsqsteps.REDO)
        # The replay flies the men in again: the board is played again once it shows the answer.
        before = s.wait_for_image(lambda img: not compare_images(img.crop(*MEN), answered.crop(*MEN)),
                                  what="the men played again as the computer answered")
        s.keep(before, "morris-before-seagull")
        one_man = blue_pixels(before)
        before = s.wait_for_golden("morris-computer-pile-after-one-man", PILE)

        for _ in range(2):
            s.click(*SEAGULL)
            s.wait_for(r"^board busy$", what="the seagull's answer")
            tsqsteps.wait_for_rest(s, what="the seagull's answer to end")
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
