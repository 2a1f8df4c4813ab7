#!/usr/bin/env python3
"""The game program in a real window: children's names with accented letters, typed as a person
types them on the host keyboard (Jürgen, Zoë), show in Add Name's field as typed, join the Choose
User list, and the one signed in reads on the main menu's name sign; the child's own file keeps the
name in the machine's code page (Windows-1252).

    typed-names-test.py BUILD_DIR
"""
import glob
import os
import sys

import tsqsteps
from realwindow import Session, fail, main_for_ctest

ADD_NAME_TEXT = (176, 188, 120, 104)  # Add Name's left part, up to the end of "Jürgen" (the caret right of it blinks)


def run():
    with Session("tsq", sys.argv[1]) as s:
        tsqsteps.start_to_choose_user(s)
        s.click(*tsqsteps.CHOOSE_USER_ADD_NAME)
        s.wait_for(r"^box Add User$", what="the Add Name dialog")
        s.type("Jürgen")
        s.wait_for_golden("add-name-juergen", ADD_NAME_TEXT)
        s.key("Return")
        s.wait_for(r"^box-closed Add User$", what="the Add Name dialog to close")
        s.wait_for_image(lambda img: tsqsteps.choose_user_shown(img) and not tsqsteps.add_name_shown(img),
                         what="Choose User after Add Name")
        tsqsteps.add_name(s, "Zoë")
        s.wait_for_golden("choose-user-accented-names", tsqsteps.CHOOSE_USER_DIALOG)
        tsqsteps.choose(s)
        s.wait_for_golden("sign-zoe", tsqsteps.SIGN_TEXT)

        names = []
        for ini in glob.glob(os.path.join(s.machine_path("C:\\TSQ"), "*", "TSQKID.INI")):
            with open(ini, "rb") as f:
                names += [line.strip()[len(b"Name="):] for line in f if line.startswith(b"Name=")]
        if not {b"J\xfcrgen", b"Zo\xeb"} <= set(names):
            fail("the children's files name %r, not Jürgen and Zoë in Windows-1252" % names)


if __name__ == "__main__":
    main_for_ctest(run)
