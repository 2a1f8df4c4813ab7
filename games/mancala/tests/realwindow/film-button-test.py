#!/usr/bin/env python3
"""Mancala in a real window: with Alt held the rules button brings up the movie prompt ("Let's
watch!" with its preview); a click on the film button while the prompt is up is not lost: the
prompt gives way and the film button's movie plays. A click then stops the movie and the screen
comes back without the prompt.

    film-button-test.py BUILD_DIR
"""
import sys
import time

from realwindow import Failure, Session, main_for_ctest, wait_until
import tsqsteps
from tsqsteps import distance

FILM_BUTTON = (606, 108)
PROMPT_LABEL = (441, 267)  # the left end of the yellow "Let's watch!" label under the preview


def options_panel_shown(img):
    # The panel's green Play! button, beside its label.
    r, g, b = img.pixel(425, 340)
    return distance(img.pixel(150, 130), img.pixel(490, 130)) < 30 and distance(img.pixel(150, 130), (250, 238, 214)) < 60 and g > 120 and g > r + 30 and g > b + 30


def prompt_shown(img):
    x, y = PROMPT_LABEL
    return sum(1 for dx in range(0, 20, 2) if is_label_yellow(img.pixel(x + dx, y))) >= 4


def is_label_yellow(rgb):
    r, g, b = rgb
    return r > 200 and g > 170 and b < 120


def run():
    with Session("tsq", sys.argv[1]) as s:
        tsqsteps.sign_in(s)
        s.click(*tsqsteps.MAIN_MENU_PLAQUES["mancala"])
        s.wait_for_image(options_panel_shown, timeout=20, what="the options panel")
        s.wait_for_still(timeout=20)
        s.click(465, 348)  # Play!
        s.wait_for_image(lambda img: not options_panel_shown(img), timeout=20, what="the board")
        before = s.wait_for_still(timeout=30)

        # Alt + rules: the movie prompt.
        def prompt():
            px, py = s.at(*tsqsteps.RULES_FILM)
            s.x("xdotool", "mousemove", str(px), str(py), "keydown", "alt", "click", "1", "keyup", "alt")
            try:
                return s.wait_for_image(prompt_shown, timeout=3, what="the movie prompt")
            except Failure:
                return None

        shown = wait_until(prompt, timeout=30, what="the movie prompt", interval=0.5)
        s.keep(shown, "mancala-movie-prompt")

        # The film button while the prompt is up: its movie plays.
        s.click(*FILM_BUTTON)
        movie = s.wait_for_image(lambda img: not prompt_shown(img) and img.mean_difference(before) > 40, timeout=10,
                                 what="the film button's movie")
        s.keep(movie, "mancala-film-button-movie")
        time.sleep(1)
        s.click(320, 300)  # stops the movie
        back = s.wait_for_image(lambda img: not prompt_shown(img) and img.mean_difference(before) < 15, timeout=15,
                                what="the board again, without the prompt")
        s.keep(back, "mancala-after-film")


if __name__ == "__main__":
    main_for_ctest(run)
