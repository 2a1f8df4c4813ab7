#!/usr/bin/env python3
"""Gomoku in a real window: two children play at levels 6-8, where the stones are green and pink.
After each stone the Monkey holds up the sign of the player whose turn it is, and the sign shows
that player's stone as it lies on the board: pink after the first child's green stone, green after
the second child's pink one.

    turn-sign-test.py BUILD_DIR
"""
import sys

import tsqsteps
from realwindow import Session, fail, main_for_ctest
from tsqsteps import GOMOKU, distance

LEVELS_6_TO_8 = (332, 190)
TWO_PLAYERS = (307, 357)
FIRST_STONE = (208, 247)
SECOND_STONE = (237, 276)
SIGN = (490, 40, 70, 80)  # the sign the Monkey holds up
SIGN_STONE = (515, 64)  # the stone drawn on it
BOARD_COLOUR = (236, 214, 160)


def levels_six_to_eight_chosen(img):
    # The slider's red knob stands between levels 6 and 8.
    for x in range(285, 375):
        r, g, b = img.pixel(x, 150)
        if r > 150 and r > g + 80 and r > b + 80:
            return True
    return False


def stone_at(img, x, y):
    """The colour of a stone lying at a board point (the pixel around it least like the pale
    board), or None while the point is empty."""
    best = max((img.pixel(x + dx, y + dy) for dx in range(-4, 5, 2) for dy in range(-4, 5, 2)),
               key=lambda rgb: distance(rgb, BOARD_COLOUR))
    return best if distance(best, BOARD_COLOUR) > 90 else None


def place(s, point, what):
    """A child's stone at the point; returns its colour once the characters have answered it."""
    s.click(*point)
    s.wait_for_image(lambda img: stone_at(img, *point), what=what)
    tsqsteps.wait_for_rest(s, what="the characters' answer to %s" % what)
    return stone_at(s.shot(), *point)


def sign_up(img):
    # The sign's cream face, held up to its resting height.
    return all(distance(img.pixel(x, y), (251, 241, 218)) < 40 for x, y in ((506, 80), (536, 52)))


def shows(img, stone, other):
    shown = img.pixel(*SIGN_STONE)
    return sign_up(img) and distance(shown, stone) < distance(shown, other) and distance(shown, stone) <= 120


def expect_sign_shows(s, stone, other, name):
    """Waits for the Monkey's sign to show a stone nearer in colour to `stone` than to `other`."""
    img = s.wait_for_image(lambda img: shows(img, stone, other),
                           what="the sign with the stone %s (not %s)" % (stone, other))
    s.keep(img, name)
    s.expect_golden(img.crop(*SIGN), name)


def run():
    with Session("tsq", sys.argv[1]) as s:
        tsqsteps.sign_in(s)
        tsqsteps.open_options(s, GOMOKU)
        s.click(*LEVELS_6_TO_8)
        s.wait_for_image(levels_six_to_eight_chosen, what="a level of 6-8 on the slider")
        s.click(*TWO_PLAYERS)
        s.wait_for(r"^ready Gomoku$", what="the two children's game ready")
        s.wait_for_image(lambda img: not GOMOKU.panel_shown(img), what="the board")

        green = place(s, FIRST_STONE, "the first child's stone")
        # The second child's turn: the stone still to come is not on the board yet, so the sign's
        # stone must at least not be the first child's.
        img = s.wait_for_image(sign_up, what="the Monkey's sign")
        first_sign = img.pixel(*SIGN_STONE)
        s.keep(img, "gomoku-6to8-sign-player-2")
        pink = place(s, SECOND_STONE, "the second child's stone")
        if distance(green, pink) < 100:
            fail("the two children's stones look alike: %s and %s" % (green, pink))
        if not shows(img, pink, green):
            fail("player 2's sign shows %s; player 2 plays %s, player 1 %s" % (first_sign, pink, green))
        s.expect_golden(img.crop(*SIGN), "gomoku-6to8-sign-player-2")
        expect_sign_shows(s, green, pink, "gomoku-6to8-sign-player-1")


if __name__ == "__main__":
    main_for_ctest(run)
