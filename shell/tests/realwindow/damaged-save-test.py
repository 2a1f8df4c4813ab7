#!/usr/bin/env python3
"""The game program in a real window on the built disc, with the guest's Gomoku game saved cut
short and an earlier damaged Gomoku save already set aside as TSQGom.BAD: opening Gomoku shows a
box that says the saved game could not be read because the file ends too soon and that it was put
aside as TSQGom-2.BAD; the earlier TSQGom.BAD stays as it was, and once the box is closed the
screen opens fresh with its options panel.

    damaged-save-test.py BUILD_DIR
"""
import os
import sys

import tsqsteps
from realwindow import Session, fail, main_for_ctest
from tsqsteps import GOMOKU

GUEST = "C:\\TSQ\\Kid00000"
CUT_SHORT = b"\x01\x00\x02\x00\x64\x00"  # the header and the version, then nothing
EARLIER = b"an earlier damaged saved game"
BOX = (97, 176, 446, 128)  # the box, frame and all: its title bar, icon, the two sentences and OK


def run():
    def lay_out_damaged_saves(s):
        guest = s.machine_path(GUEST)
        os.makedirs(guest)
        with open(os.path.join(guest, "TSQKID.INI"), "w") as ini:
            ini.write("[UserInfo]\r\nName=Guest\r\n")
        with open(os.path.join(guest, "TSQGom.SAV"), "wb") as damaged:
            damaged.write(CUT_SHORT)
        with open(os.path.join(guest, "TSQGom.BAD"), "wb") as earlier:
            earlier.write(EARLIER)

    with Session("tsq", sys.argv[1], prepare=lay_out_damaged_saves) as s:
        guest = s.machine_path(GUEST)
        tsqsteps.sign_in(s)
        mark = s.click(*tsqsteps.MAIN_MENU_PLAQUES["gomoku"])
        title = s.wait_for(r"^box ", since=mark, what="the damaged save's box").words[4:]
        if title != "TSQ":
            fail("the damaged save's box is titled %r, not the program's TSQ" % title)
        s.wait_for_golden("damaged-save-box", BOX)

        names = sorted(os.listdir(guest))
        if "TSQGom.SAV" in names:
            fail("the damaged saved game was not set aside: %s" % names)
        with open(os.path.join(guest, "TSQGom.BAD"), "rb") as earlier:
            if earlier.read() != EARLIER:
                fail("the earlier TSQGom.BAD was replaced")
        second = os.path.join(guest, "TSQGom-2.BAD")
        if not os.path.exists(second):
            fail("the second damaged saved game is not TSQGom-2.BAD: %s" % names)
        with open(second, "rb") as aside:
            if aside.read() != CUT_SHORT:
                fail("TSQGom-2.BAD does not hold the damaged saved game")

        tsqsteps.close_box(s, title)
        s.wait_for_image(GOMOKU.panel_shown, what="the Gomoku options panel of a fresh screen")


if __name__ == "__main__":
    main_for_ctest(run)
