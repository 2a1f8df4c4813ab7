#!/usr/bin/env python3
"""The installer in a real window on a fresh machine whose D: is the built disc, installing into a
folder whose name a person typed with an accented letter, C:\\Spiele für Kinder: the field shows the
name as typed, the product lands in that folder, which the host holds under its UTF-8 name (what
the host's file managers show), and the final dialog's Play starts the game from it.

    accented-folder-test.py BUILD_DIR
"""
import os
import re
import shutil
import signal
import sys
import tempfile

from realwindow import Session, fail, find_program, main_for_ctest
from tsqsteps import DIALOG_GREY, NAVY, near

DESTINATION_TITLE = (300, 128)
FINAL_TITLE = (300, 138)
FINAL_PLAY = (134, 284)
FIELD_TEXT = (0, 0, 254, 480)  # the screen's left part, up to the end of the typed folder (the caret blinks right of it)
FOLDER = "C:\\Spiele für Kinder"
ENV = {"TSQ_MODULE_FILE": "D:\\Crvsetup\\Setstone.exe", "TSQ_CURRENT_DIRECTORY": "D:\\Crvsetup"}


def dialog_titled_at(point):
    return lambda img: near(img.pixel(*point), NAVY) and near(img.pixel(point[0], point[1] + 40), DIALOG_GREY)


def run():
    # The installer starts the game from beside itself, as the setup walk's programs are laid out.
    programs = tempfile.mkdtemp(prefix="tsq-accented-folder-")
    try:
        for program in ("setstone", "tsq"):
            shutil.copy2(find_program(sys.argv[1], program), os.path.join(programs, program))
        install_and_play(os.path.join(programs, "setstone"), dict(ENV, TSQ_PROGRAM_DIR=programs))
    finally:
        shutil.rmtree(programs, ignore_errors=True)


def install_and_play(setstone, env):
    with Session(setstone, sys.argv[1], audio_driver=None, env=env) as s:
        s.wait_for_window()
        s.wait_for_image(dialog_titled_at(DESTINATION_TITLE), what="the destination dialog")
        s.key("End")
        s.key("shift+Home")
        s.type(FOLDER)
        s.wait_for_golden("destination-accented", FIELD_TEXT)
        s.key("Return")  # Install; the folder does not exist yet: "OK to create it?"
        question = s.wait_for(r"^box ", what="the question before the folder is made").words[4:]
        s.key("Return")
        s.wait_for(r"^box-closed %s$" % re.escape(question), what="the question to close")
        s.wait_for_image(dialog_titled_at(FINAL_TITLE), timeout=60, what="the final dialog")

        drive = os.path.join(s.machine, "C")
        if "Spiele für Kinder" not in os.listdir(drive):
            fail("the host does not show the folder under its UTF-8 name: %s" % os.listdir(drive))
        game = os.path.join(drive, "Spiele für Kinder", "Tessary", "TSQ.EXE")
        if not os.path.isfile(game):
            fail("the game was not installed into the typed folder")
        for folder, dirs, files in os.walk(s.machine):
            for name in dirs + files:
                try:
                    name.encode("utf-8")
                except UnicodeEncodeError:
                    fail("a name on the host is not UTF-8: %r in %s" % (name, folder))

        mark = s.click(*FINAL_PLAY)
        s.wait_for_window(program="tsq", since=mark, timeout=60)
        s.wait_for_image(lambda img: not near(img.pixel(320, 240), (0, 0, 0), 4), what="the game's first picture")
        os.kill(s.pid, signal.SIGKILL)  # the game itself is walked elsewhere
        if s.wait_exit(30) != 0:  # the installer, which Play closed
            fail("the installer ended with %s" % s.process.returncode)


if __name__ == "__main__":
    main_for_ctest(run)
