#!/usr/bin/env python3
"""The help in a real window, opened as a grown-up opens it: the Adult Options dialog's Help >
Contents shows the disc's help at its topic list; a word typed into the Find box narrows the list to
the topics that hold it; the keys scroll a long topic to its end; the close box closes the viewer
and leaves the Adult Options dialog as it was; How to Use Help shows the viewer's own help, and
Escape closes it.

    help-test.py BUILD_DIR
"""
import sys

import tsqsteps
from realwindow import Session, main_for_ctest
from tsqsteps import DIALOG_GREY, NAVY, near

ADULT_HELP_CONTENTS = (223, 125)
ADULT_HELP_HOW_TO_USE = (246, 143)
VIEWER = (40, 41, 561, 397)  # centred on the Adult Options dialog
CLOSE_BOX = (587, 52)
WHITE = (255, 255, 255)


def viewer_shown(img):
    return near(img.pixel(300, 50), NAVY) and near(img.pixel(400, 300), WHITE) and near(img.pixel(45, 300), DIALOG_GREY)


def thumb_at_the_end(img):
    """The topic's scroll bar with its thumb (plain face, no checked track) at the bottom only."""
    def plain(y):
        return all(near(img.pixel(x, y + d), DIALOG_GREY, 4) for x in range(574, 581) for d in range(3))
    return viewer_shown(img) and plain(397) and not plain(98)


def run():
    with Session("tsq", sys.argv[1]) as s:
        tsqsteps.sign_in(s)
        tsqsteps.open_adult_options(s)

        tsqsteps.open_from_help(s, ADULT_HELP_CONTENTS, "Tessary Help")
        s.wait_for_image(viewer_shown, what="the help viewer")
        s.wait_for_golden("help-contents", VIEWER)

        s.type("mills")
        s.wait_for_golden("help-find-mills", VIEWER)

        s.key("Return")  # to the topic's text
        s.key("End")
        s.wait_for_image(thumb_at_the_end, what="the rules scrolled to their end")

        tsqsteps.close_box(s, "Tessary Help", CLOSE_BOX)
        s.wait_for_image(tsqsteps.adult_options_shown, what="the Adult Options dialog after the help")

        tsqsteps.open_from_help(s, ADULT_HELP_HOW_TO_USE, "How to Use Help")
        s.wait_for_golden("help-how-to-use", VIEWER)
        tsqsteps.close_box(s, "How to Use Help", key="Escape")

        tsqsteps.close_box(s, "Adult Options", key="Escape")
        s.wait_for_image(tsqsteps.main_menu_shown, what="the main menu after the Adult Options")


if __name__ == "__main__":
    main_for_ctest(run)
