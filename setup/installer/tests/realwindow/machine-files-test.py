#!/usr/bin/env python3
"""The installer in a real window on a machine whose own files are not what they should be:

- the machine's drive table replaced by a folder: a box says the program cannot start, naming the
  table and the reason; Return ends the installer and the folder is left as it was;
- the disc's Product.Dat a named pipe: the installer does not wait for the pipe's other end but
  says at once, in its error box, that it cannot copy the script, and ends.

    machine-files-test.py BUILD_DIR
"""
import os
import shutil
import sys
import tempfile

from realwindow import Session, fail, machine_tool, main_for_ctest, mount_disc

FROM_DISC = {"TSQ_MODULE_FILE": "D:\\Crvsetup\\Setstone.exe", "TSQ_CURRENT_DIRECTORY": "D:\\Crvsetup"}

# The box "Cannot Start" on the screen (640x480) but for the line naming the table, whose path
# differs from run to run: above it, beside it (the icon), and from the reason below it down. The
# path is kept short (a temporary folder of /tmp), so the box keeps its size.
BOX_AREAS = {
    "table-unreadable-top": (0, 0, 640, 217),
    "table-unreadable-left": (0, 217, 158, 18),
    "table-unreadable-bottom": (0, 235, 640, 245),
}


def unreadable_table(build, work):
    machine = os.path.join(work, "m")
    mount_disc(build, machine)
    table = os.path.join(machine, "drives.txt")
    os.rename(table, table + ".saved")
    os.makedirs(table)
    with Session("setstone", build, machine=machine, audio_driver=None, env=FROM_DISC) as s:
        s.wait_for_window()
        s.wait_for(r"^box Cannot Start$", since=0, what="the box about the drive table")
        for name, area in BOX_AREAS.items():
            s.wait_for_golden(name, area=area)
        s.key("Return")
        code = s.wait_exit(30)
        if code != 1:
            fail("the installer ended with status %d after the box" % code)
        if "drives.txt" not in s.program_output():
            fail("standard error does not name the table: " + s.program_output())
    if not os.path.isdir(table) or os.listdir(table):
        fail("the folder in the drive table's place was changed")


def product_dat_a_pipe(build, work):
    disc = os.path.join(work, "disc")
    shutil.copytree(os.path.join(build, "disc", "Crvsetup"), os.path.join(disc, "Crvsetup"))
    shutil.copy2(os.path.join(build, "disc", "Version.txt"), disc)
    script = os.path.join(disc, "Crvsetup", "Product.Dat")
    os.remove(script)
    os.mkfifo(script)
    machine = os.path.join(work, "machine-pipe")
    machine_tool(build, machine, "mount", "D", "cdrom", disc, "0", "681574400", "TESSARY")
    with Session("setstone", build, machine=machine, audio_driver=None, env=FROM_DISC) as s:
        s.wait_for_window()
        box = s.wait_for(r"^box ", since=0, timeout=30, what="the installer's error box")
        if box.words != "box Corvane Installer Error":
            fail("the installer showed %r" % box.words)
        s.key("Return")
        code = s.wait_exit(30)
        if code != 1:
            fail("the installer ended with status %d after its error box" % code)
    if not os.path.exists(script) or not os.path.isdir(disc):
        fail("the disc's files were changed")


def run():
    build = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="tsq-", dir="/tmp")
    try:
        unreadable_table(build, work)
        product_dat_a_pipe(build, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main_for_ctest(run)
