#!/usr/bin/env python3
"""The installer's destination dialog as a person types into it, in real windows on a fresh machine
whose D: is the built disc: a folder too long for the files installed in it, and a folder where a
file stands in place of the product's folder, are each refused in a box before anything is made,
and the dialog stays; a folder typed with ".." and "." is installed into as the system reads it,
stored so, and the product's "Remove" entry removes it again. Last, the installer started on a
script that holds a NUL byte refuses it before any step.

    destination-test.py BUILD_DIR
"""
import os
import re
import sys

from realwindow import Session, fail, main_for_ctest
from setupsteps import DESTINATION_TITLE, FINAL_EXIT, FINAL_TITLE, SetupMachine, dialog_titled_at, wait_gone

PROGRAMS = ("setstone", "clearstone", "tsq_machine")
PRODUCT_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Tessary\\1.0"
MAKER_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane"
MENU = "C:\\WINDOWS\\Start Menu\\Programs\\Corvane\\Tessary"
# The message boxes are centred on the screen; this band holds every box of this test whole.
BOX_AREA = (0, 130, 640, 220)
# What the field holds at most is read; the typed text is longer.
TOO_LONG = "C:\\" + "x" * 277


class DestinationTest(SetupMachine):
    def __init__(self, build_dir):
        super().__init__(build_dir, PROGRAMS)
        # A file named like the product's folder, in a folder a person may choose.
        os.makedirs(self.host("C:\\Games"))
        with open(self.host("C:\\Games\\Tessary"), "w") as f:
            f.write("a file, not a folder")

    def type_folder(self, s, folder):
        s.key("End")
        s.key("shift+Home")
        s.type(folder)
        return s.key("Return")  # Install

    def expect_refused(self, s, folder, golden):
        """Types the folder, presses Install and expects the "Problem..." box with the golden text;
        its OK leaves the dialog open with nothing made."""
        before = sorted(os.listdir(self.host("C:")))
        mark = self.type_folder(s, folder)
        s.wait_for(r"^box Problem\.\.\.$", since=mark, what="the refusal of " + folder[:40])
        s.wait_for_golden(golden, area=BOX_AREA)
        mark = s.key("Return")
        s.wait_for(r"^box-closed Problem\.\.\.$", since=mark, what="the refusal to close")
        s.wait_for_image(dialog_titled_at(DESTINATION_TITLE), what="the destination dialog again")
        after = sorted(os.listdir(self.host("C:")))
        if after != before:
            fail("the refused folder %s made %s" % (folder[:40], sorted(set(after) - set(before))))

    def run(self):
        with Session(os.path.join(self.programs, "setstone"), self.build_dir, machine=self.machine, env=self.env) as s:
            s.wait_for_window()
            s.wait_for_image(dialog_titled_at(DESTINATION_TITLE), what="the destination dialog")

            # 1. Too long for the installed files; a file where the product's folder belongs.
            self.expect_refused(s, TOO_LONG, "destination-too-long")
            self.expect_refused(s, "C:\\Games", "destination-file-in-the-way")
            if not os.path.isfile(self.host("C:\\Games\\Tessary")):
                fail("the file in the way was touched")

            # 2. ".." and "." are read as the system reads them: the question names the plain
            #    folder, and the product goes there.
            mark = self.type_folder(s, "C:\\Program Files\\..\\Kids Games\\.")
            s.wait_for(r"^box Please Verify\.\.\.$", since=mark, what="the question before the folder is made")
            s.wait_for_golden("destination-made-plain", area=BOX_AREA)
            mark = s.key("Return")
            s.wait_for(r"^box-closed Please Verify\.\.\.$", since=mark, what="the question to close")
            s.wait_for_image(dialog_titled_at(FINAL_TITLE), timeout=60, what="the final dialog")
            if not os.path.isfile(self.host("C:\\Kids Games\\Tessary\\TSQ.EXE")):
                fail("the game was not installed into C:\\Kids Games")
            for key, name, expected in ((MAKER_KEY, "Default Home", "C:\\Kids Games"),
                                        (PRODUCT_KEY, "Install Path", "C:\\Kids Games\\Tessary\\TSQ.EXE")):
                stored = self.registry(key, name)
                if stored != expected:
                    fail("%s is %r, not %r" % (name, stored, expected))
            s.click(*FINAL_EXIT)
            if s.wait_exit(30) != 0:
                fail("the installer ended with %s" % s.process.returncode)

            # 3. The product's "Remove" entry removes what went there: yes, no restart, done.
            mark = s.mark()
            s.spawn(os.path.join(self.programs, "tsq_machine"), ["start", MENU + "\\Remove Tessary.lnk"], env=self.env)
            s.wait_for_window(program="clearstone", since=mark, timeout=60)
            clearstone = s.pid
            since = mark
            for what, answer in (("the removal question", "y"), ("the restart question", "n"),
                                 ("the removal's end", "Return")):
                title = s.wait_for(r"^box ", pid=clearstone, since=since, what=what).words[4:]
                if "Error" in title:
                    fail("the uninstaller refused a delete: its box is titled " + title)
                s.key(answer)
                since = s.wait_for(r"^box-closed %s$" % re.escape(title), pid=clearstone,
                                   what=what + " to close").index + 1
            wait_gone(clearstone)
            product = self.host("C:\\Kids Games\\Tessary")
            if os.path.isdir(product) and os.listdir(product):
                fail("the removal left %s in C:\\Kids Games\\Tessary" % os.listdir(product))
            if self.registry(PRODUCT_KEY, "Install Path") is not None:
                fail("the removal left the product's key")

            # 4. A script with a NUL byte is refused before any step: one error box, exit code 1.
            os.makedirs(self.host("C:\\Setup"))
            with open(self.host("C:\\Setup\\Product.Dat"), "wb") as f:
                f.write(b"ProductName Tessary;\r\nWelcomeDialog;\r\nFinalText Ins\0talled;\r\n")
            mark = s.mark()
            s.process = s.spawn(os.path.join(self.programs, "setstone"), env=dict(self.env, TSQ_COMMAND_ARGS="C:\\Setup"))
            s.wait_for_window(since=mark)
            s.wait_for(r"^box Corvane Installer Error$", since=mark, what="the damaged script's refusal")
            s.wait_for_golden("damaged-script", area=BOX_AREA)
            s.key("Return")
            if s.wait_exit(30) != 1:
                fail("the installer ended with %s on a damaged script" % s.process.returncode)


def run():
    DestinationTest(sys.argv[1]).run()


if __name__ == "__main__":
    main_for_ctest(run)
