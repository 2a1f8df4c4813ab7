#!/usr/bin/env python3
"""Removing the product while the game runs, in real windows on a fresh machine whose D: is the
built disc: the game, installed into the offered folder and started as its Start Menu entry starts
it, is on its main menu when "Remove Tessary" removes the product. The running game's file cannot be
deleted then: it stays, to be deleted at the next start of Windows. Yes to the restart ends the game
as the session's end does, and afterwards nothing of the product is left: no program file, no
registry key (the game did not write its settings back when it ended), only the children's folders.

    remove-while-playing-test.py BUILD_DIR
"""
import os
import re
import sys

import tsqsteps
from realwindow import Session, fail, main_for_ctest
from setupsteps import FINAL_EXIT, MENU, SetupMachine

INSTALLED = "C:\\Program Files\\Tessary"
GAME = INSTALLED + "\\TSQ.EXE"
MAKER_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane"  # the fresh machine had none
PRODUCT_TREE = MAKER_KEY + "\\Tessary"
UNINSTALL_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessary"


def answer(s, pid, since, what, key):
    """Waits for the program's next box, answers it with the key and returns the channel's length
    once it has closed."""
    title = s.wait_for(r"^box ", pid=pid, since=since, what=what).words[4:]
    s.key(key)
    return s.wait_for(r"^box-closed %s$" % re.escape(title), pid=pid, what=what + " to close").index + 1


def run():
    with SetupMachine(sys.argv[1], prefix="tsq-remove-while-playing-") as setup:
        with Session(os.path.join(setup.programs, "setstone"), setup.build_dir, machine=setup.machine, env=setup.env,
                     audio_driver=None) as s:
            setup.install(s)
            s.click(*FINAL_EXIT)
            if s.wait_exit(30) != 0:
                fail("the installer ended with %s" % s.process.returncode)

            # The game, started as its Start Menu entry's launcher starts it, signs the guest in.
            mark = s.mark()
            s.process = s.spawn(os.path.join(setup.programs, "tsq"),
                                env=dict(setup.env, TSQ_MODULE_FILE=GAME, TSQ_CURRENT_DIRECTORY=INSTALLED))
            tsqsteps.sign_in(s, since=mark)
            if not setup.registry_has(PRODUCT_TREE + "\\General"):
                fail("the game keeps no settings: nothing would show that it writes them back")

            # "Remove Tessary" while the game runs: yes; the running game's file stays for the restart.
            clearstone = setup.start_link(s, "Remove Tessary.lnk", "clearstone")
            since = answer(s, clearstone, 0, "the removal question", "y")
            s.wait_for(r"^box ", pid=clearstone, since=since, what="the restart question")
            if not os.path.isfile(setup.host(GAME)):
                fail("the running game's program file was deleted while it ran")
            with open(setup.host("C:\\WINDOWS\\WinInit.ini"), errors="replace") as f:
                if GAME.lower() not in f.read().lower():
                    fail("the running game's file is not to be deleted at the next start")
            if not s.alive():
                fail("the game ended during the removal")

            # Yes, restart now: the game ends as at the session's end, then the waiting deletions run.
            s.key("y")
            restarted = s.wait_for(r"^box Windows$", pid=clearstone, what="the restart's report").index
            code = s.wait_exit(5)  # the restart waited for the game's end
            if code != 0:
                fail("the game ended with %s when Windows restarted" % code)
            s.key("Return")
            s.wait_for(r"^box-closed Windows$", pid=clearstone, since=restarted, what="the restart's report to close")
            setup.wait_gone(clearstone)

            left = [name for name in (os.listdir(setup.host(INSTALLED)) if os.path.isdir(setup.host(INSTALLED)) else [])
                    if not name.lower().startswith("kid")]
            if left:
                fail("the install folder still holds %s after the restart" % left)
            for key in (PRODUCT_TREE, MAKER_KEY, UNINSTALL_KEY):
                if setup.registry_has(key):
                    fail("the registry still holds %s after the restart" % key)
            if os.path.exists(setup.host("C:\\WINDOWS\\Clearstone.exe")):
                fail("the uninstaller's own file is still there after the restart")
            if os.path.exists(setup.host(MENU)) or os.listdir(setup.entries):
                fail("the Start Menu entries are left")


if __name__ == "__main__":
    main_for_ctest(run)
