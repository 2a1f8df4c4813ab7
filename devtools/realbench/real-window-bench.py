#!/usr/bin/env python3
"""Benchmarks of the game program in a real window: the program (`tsq`, SDL backend) runs under a
virtual X server on a fresh emulated machine whose D: is the built disc, pinned to the given CPUs,
with TSQ_FRAME_LOG set so that its backend logs each pass of the message loop, each present and
each input's wait in the queue. Measured:

- start: launch to the first presented frame, to the main menu (the introduction, which plays
  beneath the splash, skipped by a key press) and to the Choose User dialog that a machine without
  users shows once the splash has gone;
- idle: the program's CPU use, in per cent of one core, over SECONDS on the main menu and on each
  game's screen waiting for the child;
- think: while the Mancala computer thinks at level 10 with seven stones per pit (keys pressed
  every 100 ms meanwhile), the longest gap between two passes of the message loop, between two
  presented frames, and the longest wait of an input before the loop took it.

    real-window-bench.py BUILD [--cpus 0,1] [--seconds 10] [--runs 3]

BUILD is a build folder holding tsq, tsq_machine and the disc (`make run` builds them in
build/release). Needs Xvfb, xdotool, taskset. Exits 77 when Xvfb or xdotool is missing. Prints
one line per figure and the goals (idle at most 2 %, gaps at most 100 ms, first frame at most
0.5 s, main menu at most 1 s); exits 1 when a goal is missed.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

# Window coordinates (640 x 480) of what the benchmark clicks.
MENU_BUTTONS = {"morris": (140, 385), "gomoku": (305, 385), "mancala": (455, 390)}
EXIT_BUTTON = (606, 28)
MANCALA_OPTIONS_BUTTON = (606, 188)
MANCALA_SLIDER = ((177, 140), (490, 140))
MANCALA_SEVEN_STONES = (508, 283)
PLAY_BUTTONS = {"mancala": (466, 348), "gomoku": (456, 357), "morris": (450, 357)}
DONT_SAVE = (324, 267)
MANCALA_CHILD_PITS = ((120, 395), (200, 395))


def now_ms():
    return int(time.time() * 1000)


class Program:
    def __init__(self, build, cpus, work):
        self.build = os.path.abspath(build)
        self.cpus = cpus
        self.work = work
        self.log = os.path.join(work, "frames.log")
        self.server = None
        self.process = None

    def find(self, name):
        for root, dirs, files in os.walk(self.build):
            dirs[:] = [d for d in dirs if d != "CMakeFiles"]
            if name in files and os.access(os.path.join(root, name), os.X_OK):
                return os.path.join(root, name)
        sys.exit("no %s in %s: build it first (make run builds it in build/release)" % (name, self.build))

    def start_server(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                                        "-nolisten", "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        self.display = ":" + number.strip().decode()

    def start(self):
        machine = os.path.join(self.work, "machine")
        shutil.rmtree(machine, ignore_errors=True)
        os.makedirs(machine)
        env = dict(os.environ, TSQ_MACHINE_ROOT=machine, XDG_DATA_HOME=os.path.join(self.work, "data"),
                   TSQ_DOCUMENTS_DIR=os.path.join(self.work, "docs"), DISPLAY=self.display, TSQ_BACKEND="sdl",
                   SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "disk"), SDL_DISKAUDIOFILE=os.path.join(self.work, "audio.raw"),
                   TSQ_FRAME_LOG=self.log)
        subprocess.run([self.find("tsq_machine"), "mount", "D", "cdrom", os.path.join(self.build, "disc"), "0",
                        "681574400", "TESSARY"], env=env, check=True, stdout=subprocess.DEVNULL)
        if os.path.exists(self.log):
            os.remove(self.log)
        self.env = env
        self.launched = now_ms()
        self.process = subprocess.Popen(["taskset", "-c", self.cpus, self.find("tsq")], env=env,
                                        stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.work, "err.log"), "w"))

    def stop(self):
        if self.process:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            self.process = None

    def close(self):
        self.stop()
        if self.server:
            self.server.terminate()
            self.server.wait()

    def events(self, since=0, until=None):
        out = []
        if not os.path.exists(self.log):
            return out
        for line in open(self.log):
            parts = line.split()
            if len(parts) < 2 or not parts[0].isdigit():
                continue
            t = int(parts[0])
            if t >= since and (until is None or t <= until):
                out.append((t, parts[1], parts[2:]))
        return out

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def origin(self):
        out = subprocess.run(["xdotool", "search", "--pid", str(self.process.pid)], env=self.env,
                             capture_output=True, text=True).stdout.split()
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", out[0]], env=self.env,
                                  capture_output=True, text=True).stdout
        values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
        return int(values["X"]), int(values["Y"])

    def click(self, point, pause=0.5):
        x, y = self.origin()
        self.xdotool("mousemove", x + point[0], y + point[1], "click", 1)
        time.sleep(pause)

    def drag(self, start, end):
        x, y = self.origin()
        self.xdotool("mousemove", x + start[0], y + start[1], "mousedown", 1, "sleep", 0.2, "mousemove",
                     x + (start[0] + end[0]) // 2, y + end[1], "sleep", 0.2, "mousemove", x + end[0], y + end[1],
                     "sleep", 0.2, "mouseup", 1)
        time.sleep(0.5)

    def key(self, name, pause=0.5):
        self.xdotool("key", name)
        time.sleep(pause)

    def shot(self, name):
        """The screen as REALBENCH_SHOTS/NAME.png when that folder is set (to look at the run)."""
        folder = os.environ.get("REALBENCH_SHOTS")
        if not folder:
            return
        raw = os.path.join(self.work, "shot.xwd")
        subprocess.run(["xwd", "-root", "-silent", "-out", raw], env=self.env, check=False)
        subprocess.run(["convert", "xwd:" + raw, os.path.join(folder, name + ".png")], check=False)

    def cpu_ticks(self):
        fields = open("/proc/%d/stat" % self.process.pid).read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])

    def cpu_percent(self, seconds):
        hz = os.sysconf("SC_CLK_TCK")
        a = self.cpu_ticks()
        time.sleep(seconds)
        b = self.cpu_ticks()
        return (b - a) / hz / seconds * 100


def wait_until(probe, timeout, interval=0.02):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = probe()
        if value:
            return value
        time.sleep(interval)
    return None


def first_present(program, since):
    for t, kind, _ in program.events(since):
        if kind == "present":
            return t
    return None


def settled(program, since, quiet_ms):
    """The time of the last present of the first burst after `since` that is followed by quiet_ms
    without a present, once such a quiet spell has passed."""
    presents = [t for t, kind, _ in program.events(since) if kind == "present"]
    if not presents:
        return None
    for a, b in zip(presents, presents[1:]):
        if b - a >= quiet_ms:
            return a
    return presents[-1] if now_ms() - presents[-1] >= quiet_ms else None


def measure_start(program):
    """Launch to the first frame, and to the settled main menu with its introduction skipped. A
    message box at start (a machine without sound) is answered at once; the time it stood open is
    left out of the figure."""
    program.start()
    first = wait_until(lambda: first_present(program, program.launched), 20)
    if first is None:
        sys.exit("the program presented no frame (see %s)" % program.log)
    boxed = 0
    # A message box at start is answered at once; then a key press skips the introduction,
    # which plays beneath the splash.
    end = time.monotonic() + 1
    while time.monotonic() < end:
        marks = [k for _, k, _ in program.events(program.launched)]
        if marks.count("box") > marks.count("box-end"):
            program.key("Return", pause=0.02)
            end = time.monotonic() + 0.3
        time.sleep(0.02)
    events = program.events(program.launched)
    opened = [t for t, k, _ in events if k == "box"]
    closed = [t for t, k, _ in events if k == "box-end"]
    boxed = sum(b - a for a, b in zip(opened, closed))
    # A key reaches the introduction only once the menu screen is open: press until the menu
    # draws (the introduction itself keeps the screen black).
    pressed = now_ms()
    for _ in range(15):
        program.key("space", pause=0.1)
        if any(k == "present" for _, k, _ in program.events(pressed)):
            break
    menu = wait_until(lambda: settled(program, pressed, quiet_ms=400), 20)
    # The Choose User dialog of a machine without users comes when the splash has gone.
    time.sleep(2)
    presents = [t for t, k, _ in program.events(pressed) if k == "present"]
    signin = presents[-1] if presents else None
    launched = program.launched
    return (first - launched, (menu - launched - boxed) if menu else None,
            (signin - launched - boxed) if signin else None)


def to_main_menu(program):
    """A fresh start to the main menu, the Guest chosen in the user dialog."""
    program.stop()
    measure_start(program)
    time.sleep(1)
    program.key("Return", pause=2)


def idle_figures(program, seconds):
    """Each screen from a fresh start, so that no screen has to be left."""
    figures = {}
    to_main_menu(program)
    figures["main menu"] = program.cpu_percent(seconds)
    program.shot("idle-main-menu")
    for game in ("morris", "gomoku", "mancala"):
        to_main_menu(program)
        program.click(MENU_BUTTONS[game], pause=5)
        if game != "morris":  # Morris waits on its board or its options panel, both at rest
            # The options panel may come only after the characters' greeting: Play twice (the
            # second click falls beside the board when the panel has gone).
            program.click(PLAY_BUTTONS[game], pause=4)
            program.click(PLAY_BUTTONS[game], pause=4)
        figures[game] = program.cpu_percent(seconds)
        program.shot("idle-" + game)
    return figures


def think_figures(program):
    program.click(MANCALA_OPTIONS_BUTTON, pause=2)
    program.drag(*MANCALA_SLIDER)
    program.click(MANCALA_SEVEN_STONES)
    program.click(PLAY_BUTTONS["mancala"], pause=4)
    # The first move of a game at a new level fades the board's palette in (a wait of its own):
    # the figures come from the computer's second reply.
    program.click(MANCALA_CHILD_PITS[0], pause=9)
    program.shot("think-before")
    perf = None
    if os.environ.get("REALBENCH_PERF"):
        perf = subprocess.Popen(["perf", "record", "-g", "-o", os.environ["REALBENCH_PERF"], "-p",
                                 str(program.process.pid), "--", "sleep", "3"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
    start = now_ms()
    program.click(MANCALA_CHILD_PITS[1], pause=0)
    for _ in range(90):
        program.key("shift", pause=0.1)
    end = now_ms()
    program.shot("think-after")
    if perf:
        perf.wait()
    events = program.events(start, end)

    def longest_gap(times):
        return max((b - a for a, b in zip(times, times[1:])), default=None)

    if os.environ.get("REALBENCH_TRACE"):
        print([(t - start, kind, args) for t, kind, args in events if kind != "pump"])
        pumps = [t for t, kind, _ in events if kind == "pump"]
        print([(a - start, b - a) for a, b in zip(pumps, pumps[1:]) if b - a > 100])
    pumps = [t for t, kind, _ in events if kind == "pump"]
    presents = [t for t, kind, _ in events if kind == "present"]
    waits = [int(args[0]) for _, kind, args in events if kind == "input"]
    return longest_gap(pumps), longest_gap(presents), max(waits, default=None)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("--cpus", default="0,1")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "taskset"):
        if not shutil.which(tool):
            print("SKIP: %s is missing (scripts/install-deps.sh installs it)" % tool)
            sys.exit(77)
    work = tempfile.mkdtemp(prefix="tsq-realbench-")
    program = Program(args.build, args.cpus, work)
    missed = []
    try:
        program.start_server()
        starts = []
        for _ in range(args.runs):
            starts.append(measure_start(program))
            program.stop()
        firsts = [s[0] for s in starts]
        menus = [s[1] for s in starts if s[1] is not None]
        signins = [s[2] for s in starts if s[2] is not None]
        print("start to first frame: %s ms (best %d)" % (firsts, min(firsts)))
        print("start to main menu, introduction skipped: %s ms" % menus)
        print("start to the Choose User dialog (after the splash's second): %s ms" % signins)
        if min(firsts) > 500:
            missed.append("first frame")
        if not menus or min(menus) > 1000:
            missed.append("main menu")

        for screen, percent in idle_figures(program, args.seconds).items():
            print("idle CPU, %s: %.1f %% of a core" % (screen, percent))
            if percent > 2:
                missed.append("idle " + screen)
        loop, frames, wait = think_figures(program)
        print("Mancala level 10, seven stones, while the computer thinks: longest message-loop gap %s ms, "
              "longest gap between presented frames %s ms (no present while nothing changes), longest input "
              "wait %s ms" % (loop, frames, wait))
        if loop is None or loop > 100 or (wait is not None and wait > 100):
            missed.append("thinking gaps")
    finally:
        program.close()
        shutil.rmtree(work, ignore_errors=True)
    if missed:
        print("goals missed: " + ", ".join(missed))
        sys.exit(1)
    print("every goal met")


if __name__ == "__main__":
    main()
