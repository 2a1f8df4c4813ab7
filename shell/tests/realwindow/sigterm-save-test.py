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

import tsqsteps
from realwindow import Session, fail, main_for_ctest
from tsqsteps import GOMOKU

TWO_PLAYERS = (307, 357)
BOARD_MIDDLE = (240, 305)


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
        mark = s.click(*tsqsteps.MAIN_MENU_PLAQUES["gomoku"])
        title = s.wait_for(r"^box ", since=mark, what="the damaged save's message").words[4:]
        names = os.listdir(guest)
        if "TSQGom.SAV" in names or "TSQGom.BAD" not in names:
            fail("the damaged saved game was not set aside: %s" % names)
        tsqsteps.close_box(s, title)
        s.wait_for_image(GOMOKU.panel_shown, what="the options panel")
        s.click(*TWO_PLAYERS)
        before = s.wait_for_image(lambda img: not GOMOKU.panel_shown(img), what="the options panel to close")
        s.wait_for(r"^ready Gomoku$", what="the two children's game ready")
        tsqsteps.make_move(s, GOMOKU, BOARD_MIDDLE, before)  # a stone in the middle of the board

        s.signal(signal.SIGTERM)
        s.wait_for_image(GOMOKU.save_prompt_shown, what="the save prompt")
        if not s.alive():
            fail("SIGTERM ended the program without asking to save the game in progress")
        s.click(*GOMOKU.save_button)
        code = s.wait_exit(15)
        if code != 0:
            fail("tsq ended with %d: %s" % (code, s.program_output()))
        saved = os.path.join(guest, "TSQGom.SAV")
        if not os.path.exists(saved) or os.path.getsize(saved) <= 6:
            fail("the game in progress was not saved: %s" % os.listdir(guest))


if __name__ == "__main__":
    main_for_ctest(run)
