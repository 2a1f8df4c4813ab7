#!/usr/bin/env python3
"""Mancala in a real window: with Alt held the rules button brings up the movie prompt ("Let's
watch!" with its preview); a click on the film button while the prompt is up is not lost: the
prompt gives way and the film button's movie plays. A click then stops the movie and the screen
comes back without the prompt.

    film-button-test.py BUILD_DIR
"""
import sys

import tsqsteps
from realwindow import Session, main_for_ctest
from tsqsteps import MANCALA

FILM_BUTTON = (606, 108)
PROMPT_LABEL = (441, 267)  # the left end of the yellow "Let's watch!" label under the preview


def prompt_shown(img):
    x, y = PROMPT_LABEL
    return sum(1 for dx in range(0, 20, 2) if is_label_yellow(img.pixel(x + dx, y))) >= 4


def is_label_yellow(rgb):
    r, g, b = rgb
    return r > 200 and g > 170 and b < 120


def run():
    with Session("tsq", sys.argv[1]) as s:
        tsqsteps.sign_in(s)
        tsqsteps.open_game(s, MANCALA)
        before = tsqsteps.play_from_panel(s, MANCALA)

        # Alt + rules: the movie prompt (the button bar's command waits for the characters' rest).
        px, py = s.at(*tsqsteps.RULES_FILM)
        s.input_mark = s.mark()
        s.x("xdotool", "mousemove", str(px), str(py), "keydown", "alt", "click", "1", "keyup", "alt")
        s.wait_for(r"^input click ", what="the click with Alt held")
        shown = s.wait_for_image(prompt_shown, what="the movie prompt")
        s.keep(shown, "mancala-movie-prompt")

        # The film button while the prompt is up: its movie plays.
        s.click(*FILM_BUTTON)
        s.wait_for(r"^film \d+ started$", what="the film button's movie")
        movie = s.wait_for_image(lambda img: not prompt_shown(img) and img.mean_difference(before) > 40,
                                 what="the film button's movie on the screen")
        s.keep(movie, "mancala-film-button-movie")
        s.click(320, 300)  # stops the movie
        s.wait_for(r"^film \d+ ended$", what="the movie to end at a click")
        back = s.wait_for_image(lambda img: not prompt_shown(img) and img.mean_difference(before) < 15,
                                what="the board again, without the prompt")
        s.keep(back, "mancala-after-film")


if __name__ == "__main__":
    main_for_ctest(run)
