#!/usr/bin/env python3
"""Two installers in real windows on one fresh machine whose D: is the built disc: the first waits
at its destination dialog while a second one, started after it, installs to its final dialog; the
person goes back to the first and cancels it; the window manager gives the focus back to the
second (here the test does, as no window manager runs), and Return there presses the final
dialog's focused button, as it did before the first was chosen, and the installer ends.

    second-installer-test.py BUILD_DIR
"""
import sys

from realwindow import Session, fail, main_for_ctest
from tsqsteps import DIALOG_GREY, NAVY, near

DESTINATION_TITLE = (300, 128)
FINAL_TITLE = (300, 138)
ENV = {"TSQ_MODULE_FILE": "D:\\Crvsetup\\Setstone.exe", "TSQ_CURRENT_DIRECTORY": "D:\\Crvsetup"}


def dialog_titled_at(point):
    return lambda img: near(img.pixel(*point), NAVY) and near(img.pixel(point[0], point[1] + 40), DIALOG_GREY)


def run():
    with Session("setstone", sys.argv[1], audio_driver=None, env=ENV) as s:
        first_window = s.wait_for_window()
        first = s.pid
        s.wait_for_image(dialog_titled_at(DESTINATION_TITLE), what="the first installer's destination dialog")

        mark = s.mark()
        second = s.spawn("setstone", env=ENV, audio_driver=None)
        second_window = s.wait_for_window(pid=second.pid, since=mark)
        s.wait_for(r"^box Tessary Installer$", pid=second.pid, since=mark, what="the second installer's destination")
        s.key("Return")  # Install; the folder does not exist yet: "OK to create it?"
        s.wait_for(r"^box Please Verify\.\.\.$", pid=second.pid, what="the question before the folder is made")
        mark = s.key("Return")
        s.wait_for(r"^box Tessary Installer$", pid=second.pid, since=mark, what="the second installer's final dialog")
        s.wait_for_image(dialog_titled_at(FINAL_TITLE), timeout=60, what="the final dialog")

        s.follow_window(first_window, first)  # the person chooses the first installer's window
        s.key("Escape")
        s.wait_for(r"^window-gone$", pid=first, what="the first installer to close")

        s.follow_window(second_window, second.pid)
        mark = s.key("Return")
        s.wait_for(r"^box-closed Tessary Installer$", pid=second.pid, since=mark,
                   what="Return to press the final dialog's focused button (the focus back on it)")
        if second.wait(30) != 0:
            fail("the second installer ended with %s" % second.returncode)


if __name__ == "__main__":
    main_for_ctest(run)
