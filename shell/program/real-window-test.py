#!/usr/bin/env python3
"""The game program in a real window on the built disc, with the guest's Gomoku game saved
damaged: opening Gomoku tells the child (a message box), keeps the damaged file aside as
TSQGom.BAD and opens the screen fresh; a game is begun; SIGTERM (the desktop session ending) brings
up the save prompt instead of ending the program, and Save writes the game and ends the program
with status 0.

    real-window-test.py BUILD_DIR
"""
import os
import signal
import sys

from realwindow import Session, fail, main_for_ctest
import tsqsteps
from tsqsteps import DIALOG_GREY, near

GOMOKU_PLAQUE = (306, 385)
MESSAGE_OK = (318, 272)
TWO_PLAYERS = (307, 357)
BOARD_MIDDLE = (240, 305)
SAVE_PROMPT_SAVE = (454, 278)


def green(rgb):
    r, g, b = rgb
    return g > 120 and g > r + 40 and g > b + 40


def blue(rgb):
    r, g, b = rgb
    return b > 120 and b > r + 40 and b > g + 40


def run():
    def lay_out_damaged_save(s):
        guest = s.machine_path("C:\\TSQ\\Kid00000")
        os.makedirs(guest)
        with open(os.path.join(guest, "TSQKID.INI"), "w") as ini:
            ini.write("[UserInfo]\r\nName=Guest\r\n")
        with open(os.path.join(guest, "TSQGom.SAV"), "wb") as damaged:
            damaged.write(b"\x01\x00\x02\x00\x64\x00")  # the header and the version, then nothing

    with Session("tsq", sys.argv[1], prepare=lay_out_damaged_save) as s:
        guest = s.machine_path("C:\\TSQ\\Kid00000")
        tsqsteps.sign_in(s)
        s.click(*GOMOKU_PLAQUE)
        s.wait_for_image(lambda img: near(img.pixel(450, 272), DIALOG_GREY), timeout=20,
                         what="the damaged save's message")
        names = os.listdir(guest)
        if "TSQGom.SAV" in names or "TSQGom.BAD" not in names:
            fail("the damaged saved game was not set aside: %s" % names)
        s.click(*MESSAGE_OK)
        s.wait_for_image(lambda img: green(img.pixel(262, 345)), timeout=30, what="the options panel")
        s.click(*TWO_PLAYERS)
        s.wait_for_image(lambda img: not green(img.pixel(262, 345)), what="the options panel to close")
        s.wait_for_still(timeout=20)
        s.click(*BOARD_MIDDLE, settle=2)  # a stone in the middle of the board

        s.signal(signal.SIGTERM)
        s.wait_for_image(lambda img: blue(img.pixel(150, 270)), what="the save prompt")
        if not s.alive():
            fail("SIGTERM ended the program without asking to save the game in progress")
        s.click(*SAVE_PROMPT_SAVE, settle=0)
        code = s.wait_exit(15)
        if code != 0:
            fail("tsq ended with %d: %s" % (code, s.program_output()))
        saved = os.path.join(guest, "TSQGom.SAV")
        if not os.path.exists(saved) or os.path.getsize(saved) <= 6:
            fail("the game in progress was not saved: %s" % os.listdir(guest))


if __name__ == "__main__":
    main_for_ctest(run)
