#!/usr/bin/env python3
"""End-to-end check of the real window: stagedemo runs under a virtual X server with the SDL
backend; the test checks the frames the server shows: the blue screen, the yellow box moving from
tick to tick, a click putting a red marker at the click, a key turning the background green, and
Escape ending the program with status 0.

    x-window-test.py BUILD_DIR
"""
import sys

from realwindow import Session, main_for_ctest, wait_until, fail


def is_colour(rgb, name):
    r, g, b = rgb
    return {
        "blue": b > 120 and b > r + 40 and b > g + 40,
        "green": g > 120 and g > r + 40 and g > b + 40,
        "red": r > 120 and r > g + 40 and r > b + 40,
        "yellow": r > 160 and g > 140 and b < 100,
    }[name]


def run():
    with Session("stagedemo", sys.argv[1], audio_driver=None, mount_disc=False) as s:
        s.wait_for_window()
        s.wait_for_image(lambda img: is_colour(img.pixel(320, 300), "blue"), what="the blue screen")

        # The frame timer runs the stage: the box is somewhere else a few ticks later.
        def box_left():
            img = s.shot()
            for sx in range(640):
                if is_colour(img.pixel(sx, 60), "yellow"):
                    return sx + 1  # never 0, so a box at the left edge counts as found
            return None

        first = wait_until(box_left, what="the box")
        wait_until(lambda: (box_left() or first) != first, what="the box to move")

        # A click through the X server reaches the pane at the point clicked.
        s.click(500, 400)
        s.wait_for_image(lambda img: is_colour(img.pixel(500, 400), "red"), what="the red marker at the click")

        # A key through the X server reaches the focus pane.
        s.key("space")
        s.wait_for_image(lambda img: is_colour(img.pixel(320, 300), "green"), what="the green background")

        s.key("Escape")
        code = s.wait_exit(15)
        if code != 0:
            fail("stagedemo ended with %d: %s" % (code, s.program_output()))


if __name__ == "__main__":
    main_for_ctest(run)
