"""What the setup programs' real-window tests share: a fresh machine whose D: is the built disc,
with copies of the programs that the Start Menu's entries start, and the steps around it.

    machine = SetupMachine(build_dir, ("setstone", "clearstone", "tsq_machine"))
    with Session(os.path.join(machine.programs, "setstone"), build_dir, machine=machine.machine,
                 env=machine.env) as s:
        s.wait_for_image(dialog_titled_at(DESTINATION_TITLE), what="the destination dialog")
"""
import os
import shutil
import tempfile

from realwindow import fail, find_program, machine_tool, mount_disc, wait_until
from tsqsteps import DIALOG_GREY, NAVY, near

# Places on the screen (640x480) of the installer's dialogs.
DESTINATION_TITLE = (300, 128)
FINAL_TITLE = (300, 138)
FINAL_PLAY = (134, 284)
FINAL_EXIT = (320, 304)


def dialog_titled_at(point):
    """A screen test: a dialog's title bar at the point, its grey face below."""
    return lambda img: near(img.pixel(*point), NAVY) and near(img.pixel(point[0], point[1] + 40), DIALOG_GREY)


def wait_gone(pid, timeout=30):
    """Waits until the process has ended (a zombie counts as ended)."""
    def gone():
        try:
            with open("/proc/%d/stat" % pid) as f:
                return f.read().rsplit(")", 1)[1].split()[0] == "Z"
        except FileNotFoundError:
            return True

    wait_until(gone, timeout, "program %d to end" % pid)


class SetupMachine:
    """A scratch folder with copies of the programs (the Start Menu's entries start them from
    TSQ_PROGRAM_DIR), desktop entries, and a machine whose D: is the built disc; `env` runs the
    installer as AutoPlay starts it from the disc."""

    def __init__(self, build_dir, programs):
        self.build_dir = os.path.abspath(build_dir)
        self.scratch = tempfile.mkdtemp(prefix="tsq-setup-")
        self.programs = os.path.join(self.scratch, "programs")
        self.entries = os.path.join(self.scratch, "entries")
        self.machine = os.path.join(self.scratch, "machine")
        os.makedirs(self.programs)
        for program in programs:
            shutil.copy2(find_program(self.build_dir, program), os.path.join(self.programs, program))
        self.env = {"TSQ_PROGRAM_DIR": self.programs, "TSQ_DESKTOP_ENTRIES": self.entries,
                    "TSQ_MODULE_FILE": "D:\\Crvsetup\\Setstone.exe", "TSQ_CURRENT_DIRECTORY": "D:\\Crvsetup"}
        mount_disc(self.build_dir, self.machine)

    def host(self, windows_path):
        """The host path of a path on the machine."""
        drive, _, rest = windows_path.partition(":")
        return os.path.join(self.machine, drive.upper(), *[p for p in rest.split("\\") if p])

    def registry(self, key, name=None):
        """The value as the machine tool reads it (a key alone: ""), or None when it is missing."""
        result = machine_tool(self.build_dir, self.machine, "reg", "get", key, *([name] if name else []), check=False,
                              env=dict(os.environ, TSQ_PROGRAM_DIR=self.programs))
        if result.returncode not in (0, 3):
            fail("tsq_machine reg get %s failed: %s" % (key, result.stderr))
        return result.stdout.rstrip("\n") if result.returncode == 0 else None
