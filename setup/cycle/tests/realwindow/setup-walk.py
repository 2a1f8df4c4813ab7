#!/usr/bin/env python3
"""The setup programs as a person meets them, in real windows on a fresh machine whose D: is the
built disc: the installer started as AutoPlay starts it, a typed destination folder, the final
dialog's Play starting the game; the settings utility switching AutoPlay off and keeping it; the
game's Start Menu entry starting the game all the same; the uninstaller removing the folder, the
Start Menu entries, their desktop entries and the product's registry keys, leaving everything else
as it was; last, an install into the offered folder.

    setup-walk.py BUILD_DIR
"""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from realwindow import Failure, Session, fail, find_program, load_bmp8, main_for_ctest, wait_until
from tsqsteps import DIALOG_GREY, NAVY, message_box_title, near

PROGRAMS = ("tsq", "setstone", "clearstone", "lanthorn", "tunebox", "tsq_machine")
MENU = "C:\\WINDOWS\\Start Menu\\Programs\\Corvane\\Tessary"

# Places on the screen (640x480) of the installer's and the settings utility's windows.
DESTINATION_TITLE = (300, 128)
FINAL_TITLE = (300, 138)
FINAL_PLAY = (134, 284)
FINAL_EXIT = (320, 304)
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


def dialog_titled_at(point):
    return lambda img: near(img.pixel(*point), NAVY) and near(img.pixel(point[0], point[1] + 40), DIALOG_GREY)


class SetupWalk:
    def __init__(self, build_dir):
        self.build_dir = os.path.abspath(build_dir)
        self.scratch = tempfile.mkdtemp(prefix="tsq-setup-walk-")
        self.programs = os.path.join(self.scratch, "programs")
        self.entries = os.path.join(self.scratch, "entries")
        self.machine = os.path.join(self.scratch, "machine")
        self.frames = os.path.join(self.scratch, "frames")
        os.makedirs(self.programs)
        os.makedirs(self.frames)
        for program in PROGRAMS:
            shutil.copy2(find_program(self.build_dir, program), os.path.join(self.programs, program))
        self.env = {"TSQ_PROGRAM_DIR": self.programs, "TSQ_DESKTOP_ENTRIES": self.entries,
                    "TSQ_MODULE_FILE": "D:\\Crvsetup\\Setstone.exe", "TSQ_CURRENT_DIRECTORY": "D:\\Crvsetup"}
        self.machine_tool("mount", "D", "cdrom", os.path.join(self.build_dir, "disc"), "0", "681574400", "TESSARY")

    def machine_tool(self, *args, display=None):
        env = dict(os.environ, TSQ_MACHINE_ROOT=self.machine, TSQ_PROGRAM_DIR=self.programs,
                   TSQ_DESKTOP_ENTRIES=self.entries, TSQ_BACKEND="sdl")
        if display:
            env["DISPLAY"] = display
        return subprocess.run([os.path.join(self.programs, "tsq_machine")] + list(args), env=env, capture_output=True,
                              text=True, timeout=60)

    def host(self, windows_path):
        drive, _, rest = windows_path.partition(":")
        return os.path.join(self.machine, drive.upper(), *[p for p in rest.split("\\") if p])

    def registry(self):
        with open(os.path.join(self.machine, "Registry.dat"), encoding="utf-8", errors="replace") as f:
            return f.read()

    # -- steps

    def install(self, s, folder=None):
        """Takes the installer from its destination dialog to its final dialog."""
        s.wait_for_window()
        s.wait_for_image(dialog_titled_at(DESTINATION_TITLE), what="the destination dialog")
        if folder is not None:
            s.key("End")
            s.key("shift+Home")
            s.type(folder)
        # A typed folder leaves the blinking caret in the field: its few pixels may be on or off.
        s.expect_golden(s.shot(), "destination-typed" if folder else "destination-offered", allowed=30 if folder else 0)
        s.key("Return", settle=0.8)  # Install; the folder does not exist yet: "OK to create it?"
        s.key("Return")
        s.wait_for_image(dialog_titled_at(FINAL_TITLE), timeout=20, what="the final dialog")
        return s.wait_for_still()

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

    def new_game_window(self, s, known):
        """Waits for a window of a tsq process that is not among `known`."""

        def probe():
            for window in s.visible_windows():
                if window in known:
                    continue
                pid = s.window_pid(window)
                if pid and os.path.basename(os.readlink("/proc/%d/exe" % pid)) == "tsq":
                    return window, pid
            return None

        return wait_until(probe, 20, "the game's window")

    def start_link(self, s, link, program):
        """Starts a Start Menu entry as its desktop entry does; follows the window it opens."""
        # Window ids come back once their owner is gone, so a window is known by its id and owner.
        known = {(window, s.window_pid(window)) for window in s.visible_windows()}
        s.spawn(os.path.join(self.programs, "tsq_machine"), ["start", MENU + "\\" + link], env=self.env)

        def probe():
            for window in s.visible_windows():
                pid = s.window_pid(window)
                if (window, pid) not in known and pid and os.path.basename(os.readlink("/proc/%d/exe" % pid)) == program:
                    return window, pid
            return None

        try:
            window, pid = wait_until(probe, 60, "the window of " + program)
        except Failure:
            running = subprocess.run(["ps", "-eo", "pid,ppid,stat,etimes,args"], capture_output=True, text=True).stdout
            fail("no window of %s: windows %s; processes:\n%s\nprogram output:\n%s" % (
                program, [(w, s.window_pid(w)) for w in s.visible_windows()],
                "\n".join(line for line in running.splitlines() if self.programs in line), s.program_output()[-2000:]))
        s.follow_window(window)
        return pid

    def wait_gone(self, pid, timeout=15):
        def gone():
            try:
                with open("/proc/%d/stat" % pid) as f:
                    return f.read().rsplit(")", 1)[1].split()[0] == "Z"
            except FileNotFoundError:
                return True

        wait_until(gone, timeout, "program %d to end" % pid)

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
            s.expect_golden(self.install(s), "final")
            self.expect_progress_shown()
            if not os.path.isfile(self.host("C:\\Program Files\\Tessary\\TSQ.EXE")):
                fail("the game was not installed into the offered folder")
            s.click(*FINAL_EXIT)
            if s.wait_exit(15) != 0:
                fail("the installer ended with %s" % s.process.returncode)
            entries = sorted(os.listdir(self.entries))
            if len(entries) != 3:
                fail("expected three desktop entries, found %s" % entries)

            # 2. The settings utility switches AutoPlay off; started again, it shows it off.
            tunebox = self.start_link(s, "Settings.lnk", "tunebox")
            s.wait_for_image(dialog_titled_at(TUNEBOX_TITLE), what="the settings utility")
            s.click(*TUNEBOX_AUTOPLAY)
            s.click(*TUNEBOX_OK)
            self.wait_gone(tunebox)
            if "Disable AutoPlay" not in self.registry():
                fail("the settings utility did not keep Disable AutoPlay")
            tunebox = self.start_link(s, "Settings.lnk", "tunebox")
            s.wait_for_image(dialog_titled_at(TUNEBOX_TITLE), what="the settings utility again")
            s.expect_golden(s.wait_for_still(), "settings-autoplay-off")
            s.click(*TUNEBOX_CANCEL)
            self.wait_gone(tunebox)

            # 3. With AutoPlay off, the game's Start Menu entry still starts the game.
            game = self.start_link(s, "Tessary.lnk", "tsq")
            s.wait_for_image(lambda img: not near(img.pixel(320, 240), (0, 0, 0), 4), what="the game's first picture")
            self.end_game(game)

            # 4. "Remove Tessary": yes, no restart now, done. Everything the install made is gone.
            clearstone = self.start_link(s, "Remove Tessary.lnk", "clearstone")
            s.wait_for_image(lambda img: message_box_title(img) is not None, what="the removal question")
            s.key("y", settle=1.0)
            for what in ("the restart question", "the removal's end"):
                s.wait_for_image(lambda img: message_box_title(img) is not None, what=what)
                s.key("n" if what == "the restart question" else "Return", settle=1.0)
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
            registry = self.registry()
            for key in ("Tessary\\1.0", "Uninstall\\Tessary"):
                if key in registry:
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
            s.process = s.spawn(os.path.join(self.programs, "setstone"), env=self.env)
            s.window = None
            self.install(s, "C:\\Kids Games")
            if not os.path.isfile(self.host("C:\\Kids Games\\Tessary\\TSQ.EXE")):
                fail("the game was not installed into the typed folder")
            setup_window = s.window
            s.click(*FINAL_PLAY)
            game_window, game_pid = self.new_game_window(s, {setup_window})
            s.follow_window(game_window)
            s.wait_for_image(lambda img: not near(img.pixel(320, 240), (0, 0, 0), 4), what="the game's first picture")
            self.end_game(game_pid)
            if s.wait_exit(15) != 0:
                fail("the installer ended with %s" % s.process.returncode)
            # Every program of the walk wrote into this log: under the sanitizers a report from any of
            # them (the uninstaller, the settings utility, the launcher) is a fault too.
            output = s.program_output()
            if re.search(r"ERROR: \w*Sanitizer|runtime error:", output):
                fail("a sanitizer reported on a setup program:\n" + output[-3000:])


def run():
    SetupWalk(sys.argv[1]).run()


if __name__ == "__main__":
    main_for_ctest(run)
