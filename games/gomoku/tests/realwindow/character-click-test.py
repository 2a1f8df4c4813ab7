#!/usr/bin/env python3
"""Gomoku in a real window: the character the child plays against answers a click while a game
runs: the Samurai at levels 1-5 and the Geisha at 6-8, whose click tables answer every click (the
Dragon's, at 9-10, answers by chance). The child plays a stone, the computer answers, then a click
on the character plays one of its click answers (the program says its line started).

    character-click-test.py BUILD_DIR
"""
import sys

import tsqsteps
from realwindow import Session, main_for_ctest
from tsqsteps import GOMOKU

# (who, the level slider's point on the options panel or None for the first levels, a point on the
# character, the sounds of its click answers)
CASES = [
    ("the Samurai (levels 1-5)", None, (495, 400), (24135, 24136)),
    ("the Geisha (levels 6-8)", (332, 190), (470, 380), (26134, 26137)),
]


def run():
    for who, level, point, sounds in CASES:
        with Session("tsq", sys.argv[1]) as s:
            tsqsteps.sign_in(s)
            tsqsteps.open_game(s, GOMOKU)
            if level:
                s.wait_for_image(GOMOKU.panel_shown, what="the options panel")
                s.click(*level)
            board = tsqsteps.play_from_panel(s, GOMOKU)
            tsqsteps.make_move(s, GOMOKU, GOMOKU.first_move, board)
            tsqsteps.wait_for_turn_over(s, GOMOKU)
            s.click(*point)
            s.wait_for(r"^sound (%s) on \d+$" % "|".join(str(sound) for sound in sounds), what="%s's click answer" % who)
            s.keep(s.shot(), "gomoku-click-" + who.split()[1])


if __name__ == "__main__":
    main_for_ctest(run)
