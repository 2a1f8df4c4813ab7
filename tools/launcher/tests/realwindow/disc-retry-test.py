#!/usr/bin/env python3
"""Lanthorn in a real window, started while the CD-ROM drive D: is empty: it asks for the disc;
the disc is mounted with the machine tool while the question is on the screen, as a person mounts
the stand-in disc; Retry finds it and starts the program from it (here the settings utility from
the disc's setup folder), and Lanthorn ends.

    disc-retry-test.py BUILD_DIR
"""
import os
import shutil
import signal
import sys
import tempfile

from realwindow import Session, fail, find_program, machine_tool, main_for_ctest, mount_disc, wait_until

REQUEST = "*Tessary* *the Tessary CD* *~:\\Crvsetup\\Tunebox.exe*"


def run():
    build = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="tsq-disc-retry-")
    try:
        # The programs the disc's files stand for, found where the launcher is told to look.
        programs = os.path.join(work, "programs")
        os.makedirs(programs)
        os.symlink(find_program(build, "tunebox"), os.path.join(programs, "tunebox"))
        machine = os.path.join(work, "machine")
        machine_tool(build, machine, "mount", "D", "cdrom", os.path.join(work, "no-disc"))  # the drive is empty
        # As the Start Menu's entry starts it: the request is the program's command line.
        with Session("lanthorn", build, machine=machine, audio_driver=None,
                     env={"TSQ_PROGRAM_DIR": programs, "TSQ_COMMAND_ARGS": REQUEST}) as s:
            s.wait_for_window()
            s.wait_for(r"^box Problem Locating CD:$", since=0, what="the question for the disc")
            s.wait_for_golden("problem-locating-cd")
            mount_disc(build, machine)
            mark = s.mark()
            s.key("Return")  # Retry
            s.wait_for(r"^box-closed Problem Locating CD:$", since=mark, what="the question to close")
            window = s.wait_for(r"^window \d+", since=mark, program="tunebox", timeout=60,
                                what="the settings utility started from the disc")
            if s.said(r"^box Problem Locating CD:$", since=mark):
                fail("the launcher asked again after the disc was mounted")
            code = s.wait_exit(30)
            os.kill(window.pid, signal.SIGTERM)
            wait_until(lambda: not os.path.exists("/proc/%d" % window.pid) or
                       open("/proc/%d/stat" % window.pid).read().rsplit(")", 1)[1].split()[0] == "Z",
                       30, "the settings utility to end")
            if code != 0:
                fail("the launcher ended with status %d" % code)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main_for_ctest(run)
