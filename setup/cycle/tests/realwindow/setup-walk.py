#!/usr/bin/env python3
"""The setup programs as a person meets them, in real windows on a fresh machine whose D: is the
built disc: the installer started as AutoPlay starts it, a typed destination folder, the final
dialog's Play starting the game; the settings utility switching AutoPlay off and keeping it; the
game's Start Menu entry starting the game all the same; the uninstaller removing the folder, the
Start Menu entries, their desktop entries and the product's registry keys, leaving everything else
as it was; last, an install into the offered folder. The Start Menu entries are started by their
desktop entries as the desktop starts them, without the machine's folder in the environment.

    setup-walk.py BUILD_DIR
"""
import hashlib
import os
import re
import sys

from realwindow import Session, fail, load_bmp8, main_for_ctest
from setupsteps import FINAL_EXIT, FINAL_PLAY, MENU, PRODUCT_KEY, UNINSTALL_KEY, SetupMachine, dialog_titled_at
from tsqsteps import DIALOG_GREY, NAVY, near

AUTOPLAY_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane"

# Places on the screen (640x480) of the progress window and the settings utility.
PROGRESS_TITLE = (420, 196)
PROGRESS_FACE = (420, 240)
PROGRESS_STATUS = (240, 218, 200, 22)
TUNEBOX_TITLE = (395, 138)
TUNEBOX_AUTOPLAY = (254, 232)
TUNEBOX_OK = (279, 322)
TUNEBOX_CANCEL = (360, 322)


def tree_digest(root, skip=()):
    """Every file and folder below root with a hash of its bytes, as {relative path: hash}."""
    digest = {}
    for folder, dirs, files in os.walk(root):
        rel = os.path.normpath(os.path.relpath(folder, root))
        if any(rel == s or rel.startswith(s + os.sep) for s in skip):
            dirs[:] = []
            continue
        if rel != ".":
            digest[rel + os.sep] = "folder"
        for name in files:
            with open(os.path.join(folder, name), "rb") as f:
                digest[os.path.normpath(os.path.join(rel, name))] = hashlib.sha1(f.read()).hexdigest()
    return digest


class SetupWalk(SetupMachine):
    def __init__(self, build_dir):
        SetupMachine.__init__(self, build_dir, prefix="tsq-setup-walk-")
        self.frames = os.path.join(self.scratch, "frames")
        os.makedirs(self.frames)

    def expect_progress_shown(self):
        frames = sorted(os.listdir(self.frames))
        statuses = []
        for name in frames:
            img = load_bmp8(os.path.join(self.frames, name))
            if near(img.pixel(*PROGRESS_TITLE), NAVY) and near(img.pixel(*PROGRESS_FACE), DIALOG_GREY):
                status = img.crop(*PROGRESS_STATUS).data
                if not statuses or statuses[-1] != status:
                    statuses.append(status)
        if len(statuses) < 2:
            fail("the progress window was shown with %d different statuses in %d frames" % (len(statuses), len(frames)))

    def end_game(self, pid):
        os.kill(pid, 9)  # the game itself is walked elsewhere
        self.wait_gone(pid)

    def run(self):
        before = tree_digest(self.host("C:"))
        with Session(os.path.join(self.programs, "setstone"), self.build_dir, machine=self.machine,
                     env=dict(self.env, TSQ_SAVE_FRAMES=self.frames)) as s:
            # 1. AutoPlay's installer into the folder it offers; the final dialog's Exit ends it.
            #    The progress window is shown while the files are copied, its status moving with them:
            #    the frames the window was given tell (the copy is over before a shot could be taken).
            self.install(s)
            s.wait_for_golden("final")
            self.expect_progress_shown()
            if not os.path.isfile(self.host("C:\\Program Files\\Tessary\\TSQ.EXE")):
                fail("the game was not installed into the offered folder")
            s.click(*FINAL_EXIT)
            if s.wait_exit(30) != 0:
                fail("the installer ended with %s" % s.process.returncode)
            entries = sorted(os.listdir(self.entries))
            if len(entries) != 3:
                fail("expected three desktop entries, found %s" % entries)

            # 2. The settings utility switches AutoPlay off; started again, it shows it off.
            tunebox = self.start_link(s, "Settings.lnk", "tunebox")
            s.wait_for(r"^box ", pid=tunebox, since=0, what="the settings utility's dialog")
            s.wait_for_image(dialog_titled_at(TUNEBOX_TITLE), what="the settings utility")
            s.click(*TUNEBOX_AUTOPLAY)
            s.click(*TUNEBOX_OK)
            self.wait_gone(tunebox)
            if not self.registry_has(AUTOPLAY_KEY, "Disable AutoPlay"):
                fail("the settings utility did not keep Disable AutoPlay")
            tunebox = self.start_link(s, "Settings.lnk", "tunebox")
            s.wait_for(r"^box ", pid=tunebox, since=0, what="the settings utility's dialog again")
            s.wait_for_golden("settings-autoplay-off")
            s.click(*TUNEBOX_CANCEL)
            self.wait_gone(tunebox)

            # 3. With AutoPlay off, the game's Start Menu entry still starts the game.
            game = self.start_link(s, "Tessary.lnk", "tsq")
            s.wait_for_image(lambda img: not near(img.pixel(320, 240), (0, 0, 0), 4), what="the game's first picture")
            self.end_game(game)

            # 4. "Remove Tessary": yes, no restart now, done. Everything the install made is gone.
            clearstone = self.start_link(s, "Remove Tessary.lnk", "clearstone")
            since = 0
            for what, answer in (("the removal question", "y"), ("the restart question", "n"),
                                 ("the removal's end", "Return")):
                title = s.wait_for(r"^box ", pid=clearstone, since=since, what=what).words[4:]
                s.key(answer)
                since = s.wait_for(r"^box-closed %s$" % re.escape(title), pid=clearstone, what=what + " to close").index + 1
            self.wait_gone(clearstone)
            # What the uninstaller removes is what the script installed; the children's own folders
            # (Kid00000 and on, made by the game at sign-in) stay with their saved games.
            product = self.host("C:\\Program Files\\Tessary")
            left = [name for name in (os.listdir(product) if os.path.isdir(product) else [])
                    if not name.lower().startswith("kid")]
            if left:
                fail("the install folder still holds %s" % left)
            if os.path.exists(self.host(MENU)):
                fail("the Start Menu entries are still there")
            if os.listdir(self.entries):
                fail("desktop entries are left: %s" % os.listdir(self.entries))
            for key in (PRODUCT_KEY, UNINSTALL_KEY):
                if self.registry_has(key):
                    fail("the registry still holds " + key)
            after = tree_digest(self.host("C:"))
            changed = sorted(path for path in set(before) | set(after) if before.get(path) != after.get(path))
            # The system folders the install made stay (Windows has them anyway), and the running
            # uninstaller's own copy goes at the next start, as WinInit.ini says.
            allowed = {os.path.join("WINDOWS", "Start Menu") + os.sep,
                       os.path.join("WINDOWS", "Start Menu", "Programs") + os.sep,
                       os.path.join("WINDOWS", "TEMP") + os.sep, os.path.join("WINDOWS", "WinInit.ini"),
                       "Program Files" + os.sep,
                       os.path.join("WINDOWS", "Clearstone.exe")}
            children = os.path.join("Program Files", "Tessary")
            allowed.add(children + os.sep)
            unexpected = [path for path in changed
                          if path not in allowed and not path.lower().startswith(os.path.join(children, "kid").lower())]
            if unexpected:
                fail("the removal left the machine changed: %s" % unexpected)
            with open(self.host("C:\\WINDOWS\\WinInit.ini"), errors="replace") as f:
                if "clearstone.exe" not in f.read().lower():
                    fail("WinInit.ini does not remove the uninstaller at the next start")

            # 5. The disc's installer again, into a typed folder; Play starts the game and closes it.
            #    The game's window is the one the game says it made, whatever id X gave it.
            s.process = s.spawn(os.path.join(self.programs, "setstone"), env=self.env)
            self.install(s, "C:\\Kids Games")
            if not os.path.isfile(self.host("C:\\Kids Games\\Tessary\\TSQ.EXE")):
                fail("the game was not installed into the typed folder")
            mark = s.click(*FINAL_PLAY)
            s.wait_for_window(program="tsq", since=mark, timeout=60)
            game = s.pid
            s.wait_for_image(lambda img: not near(img.pixel(320, 240), (0, 0, 0), 4), what="the game's first picture")
            self.end_game(game)
            if s.wait_exit(30) != 0:  # the installer, which Play closed
                fail("the installer ended with %s" % s.process.returncode)
            # Every program of the walk wrote into this log: under the sanitizers a report from any of
            # them (the uninstaller, the settings utility, the launcher) is a fault too.
            output = s.program_output()
            if re.search(r"ERROR: \w*Sanitizer|runtime error:", output):
                fail("a sanitizer reported on a setup program:\n" + output[-3000:])


def run():
    with SetupWalk(sys.argv[1]) as walk:
        walk.run()


if __name__ == "__main__":
    main_for_ctest(run)
