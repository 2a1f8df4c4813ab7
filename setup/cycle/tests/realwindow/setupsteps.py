"""What the real-window tests of the setup programs share: a fresh machine whose D: is the built
disc, with the programs copied into a folder of their own (so each finds the others, as on an
installed machine) and the desktop entries written into a folder of their own; the installer taken
from its destination dialog to its final dialog; the Start Menu entries started by their desktop
entries as the desktop starts them, without the machine's folder in the environment.
"""
import os
import re
import shutil
import tempfile

from realwindow import fail, find_program, machine_tool, mount_disc, wait_until
from tsqsteps import DIALOG_GREY, NAVY, near

PROGRAMS = ("tsq", "setstone", "clearstone", "lanthorn", "tunebox", "tsq_machine")
MENU = "C:\\WINDOWS\\Start Menu\\Programs\\Corvane\\Tessary"
PRODUCT_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Tessary\\1.0"
UNINSTALL_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessary"

# Places on the screen (640x480) of the installer's windows.
DESTINATION_TITLE = (300, 128)
FINAL_TITLE = (300, 138)
FINAL_PLAY = (134, 284)
FINAL_EXIT = (320, 304)


def unescape_entry_string(text):
    """A desktop entry's string value: \\s, \\n, \\t, \\r and \\\\ stand for their characters."""
    return re.sub(r"\\(.)", lambda m: {"s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(m.group(1), m.group(1)), text)


def split_exec(command):
    """An Exec line's arguments: blanks part them; inside double quotes a backslash keeps the next
    character; "%%" is a "%"."""
    args, current, quoted, i, started = [], "", False, 0, False
    while i < len(command):
        c = command[i]
        if quoted and c == "\\" and i + 1 < len(command):
            current += command[i + 1]
            i += 1
        elif c == '"':
            quoted, started = not quoted, True
        elif c == " " and not quoted:
            if started:
                args.append(current)
            current, started = "", False
        elif c == "%" and command[i + 1:i + 2] == "%":
            current += "%"
            i += 1
            started = True
        else:
            current += c
            started = True
        i += 1
    if started:
        args.append(current)
    return args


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
    """The machine and the programs' folders in a scratch folder, removed at the end of a `with`
    (kept with TSQ_KEEP_REAL_WINDOW=1)."""

    def __init__(self, build_dir, programs=PROGRAMS, prefix="tsq-setup-"):
        self.build_dir = os.path.abspath(build_dir)
        self.scratch = tempfile.mkdtemp(prefix=prefix)
        self.programs = os.path.join(self.scratch, "programs")
        self.entries = os.path.join(self.scratch, "entries")
        self.machine = os.path.join(self.scratch, "machine")
        os.makedirs(self.programs)
        for program in programs:
            shutil.copy2(find_program(self.build_dir, program), os.path.join(self.programs, program))
        self.env = {"TSQ_PROGRAM_DIR": self.programs, "TSQ_DESKTOP_ENTRIES": self.entries,
                    "TSQ_MODULE_FILE": "D:\\Crvsetup\\Setstone.exe", "TSQ_CURRENT_DIRECTORY": "D:\\Crvsetup"}
        mount_disc(self.build_dir, self.machine)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if os.environ.get("TSQ_KEEP_REAL_WINDOW") != "1":
            shutil.rmtree(self.scratch, ignore_errors=True)

    def registry(self, key, name=None):
        """The value as the machine tool reads it (a key alone: ""), or None when it is missing."""
        result = machine_tool(self.build_dir, self.machine, "reg", "get", key, *([name] if name else []), check=False,
                              env=dict(os.environ, TSQ_PROGRAM_DIR=self.programs))
        if result.returncode not in (0, 3):
            fail("tsq_machine reg get %s failed: %s" % (key, result.stderr))
        return result.stdout.rstrip("\n") if result.returncode == 0 else None

    def registry_has(self, key, name=None):
        """Whether the machine's registry holds the key (and the value), as the machine tool reads it."""
        return self.registry(key, name) is not None

    def host(self, windows_path):
        """The host path of a path on the machine."""
        drive, _, rest = windows_path.partition(":")
        return os.path.join(self.machine, drive.upper(), *[p for p in rest.split("\\") if p])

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
        s.wait_for_golden("destination-typed" if folder else "destination-offered", allowed=30 if folder else 0)
        s.key("Return")  # Install; the folder does not exist yet: "OK to create it?"
        question = s.wait_for(r"^box ", what="the question before the folder is made").words[4:]
        s.key("Return")
        s.wait_for(r"^box-closed %s$" % re.escape(question), what="the question to close")
        return s.wait_for_image(dialog_titled_at(FINAL_TITLE), timeout=60, what="the final dialog")

    def entry_command(self, link):
        """The command of the link's desktop entry, as the desktop reads its Exec line."""
        for name in os.listdir(self.entries):
            with open(os.path.join(self.entries, name)) as f:
                fields = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
            if unescape_entry_string(fields.get("X-Tessary-Link", "")) == MENU + "\\" + link:
                return split_exec(unescape_entry_string(fields["Exec"]))
        fail("no desktop entry for %s in %s" % (link, os.listdir(self.entries)))

    def start_link(self, s, link, program):
        """Starts a Start Menu entry by its desktop entry, as the desktop does (without the machine's
        folder in the environment); follows the window it opens and returns its process id."""
        mark = s.mark()
        command = self.entry_command(link)
        s.spawn(command[0], command[1:], env=dict(self.env, TSQ_MACHINE_ROOT=""))
        s.wait_for_window(program=program, since=mark, timeout=60)
        return s.pid

    def wait_gone(self, pid, timeout=30):
        wait_gone(pid, timeout)
