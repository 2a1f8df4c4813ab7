#!/usr/bin/env python3
"""The settings utility in a real window: Alt+Space drops its system menu down, a click on "About
Tunebox..." opens the About dialog over it, Return closes that; Alt+Space again and Escape close
only the menu, the dialog staying as it was; and SIGTERM (the desktop session ending) ends the
program through its message loop with status 0.

    real-window-test.py BUILD_DIR
"""
import signal
import sys

from realwindow import Session, fail, main_for_ctest
from tsqsteps import NAVY, near

CAPTION = (395, 138)
MENU_AREA = (230, 130, 175, 90)  # the dropped-down system menu and the dialog around it
ABOUT_ITEM = (300, 184)  # the system menu's third line, below Close and the separator
ABOUT_CAPTION = (420, 188)


def run():
    with Session("tunebox", sys.argv[1], audio_driver=None, mount_disc=False) as s:
        s.wait_for_window()
        s.wait_for(r"^box Corvane Registry Utility$", since=0, what="the settings dialog")
        s.wait_for_image(lambda img: near(img.pixel(*CAPTION), NAVY), what="the dialog's caption")
        s.wait_for_image(lambda img: max(img.pixel(*ABOUT_CAPTION)) < 40, what="nothing right of the dialog")
        s.key("alt+space")
        s.click(*ABOUT_ITEM)
        s.wait_for(r"^box About Tunebox$", what="the About dialog")
        s.wait_for_image(lambda img: near(img.pixel(*ABOUT_CAPTION), NAVY), what="the About dialog's caption")
        s.key("Return")
        since = s.wait_for(r"^box-closed About Tunebox$", what="the About dialog to close").index + 1
        s.key("alt+space")
        s.wait_for_golden("system-menu-open", MENU_AREA)
        s.key("Escape")
        s.wait_for_golden("system-menu-closed", MENU_AREA)
        closed = s.said(r"^box-closed Corvane Registry Utility$", since)
        if closed:
            fail("Escape in the system menu closed the whole dialog")
        s.signal(signal.SIGTERM)
        code = s.wait_exit(15)
        if code != 0:
            fail("tunebox ended with %d: %s" % (code, s.program_output()))


if __name__ == "__main__":
    main_for_ctest(run)
