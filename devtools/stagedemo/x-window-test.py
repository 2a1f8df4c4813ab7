#!/usr/bin/env python3
"""End-to-end check of the real window: stagedemo runs under a virtual X server (Xvfb) with the
SDL backend; the test waits for its window, captures the screen from the X server (xwd) and checks
the frames: the blue screen shows, the yellow box moves from tick to tick, a click through the X
server puts a red marker at the click, a key turns the background green, and Escape ends the
program with status 0.

    x-window-test.py STAGEDEMO

Exits 77 (skipped) when Xvfb, xdotool or xwd is missing (scripts/install-deps.sh installs them),
unless TSQ_REAL_BACKEND_REQUIRED=1 (as CI sets it), which makes that a failure.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

SCREEN_W, SCREEN_H = 640, 480


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wait_for(what, probe, timeout=15.0, interval=0.1):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = probe()
        if value:
            return value
        time.sleep(interval)
    fail("timed out waiting for " + what)


def start_server(work):
    # The server picks a free display itself and writes its number once it accepts connections:
    # two runs side by side (two checkouts tested at once) never share or race for a display.
    log = open(os.path.join(work, "xvfb.log"), "w")
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x600x24",
                               "-nolisten", "tcp"], stdout=log, stderr=subprocess.STDOUT, pass_fds=(write_end,))
    os.close(write_end)
    number = b""
    end = time.monotonic() + 30
    while time.monotonic() < end and not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        server.kill()
        server.wait()
        fail("no virtual X server could be started (see its log: %s)" % open(log.name).read().strip())
    return server, ":" + number.strip().decode()


def x(display, *args):
    env = dict(os.environ, DISPLAY=display)
    return subprocess.run(list(args), env=env, capture_output=True, text=True, timeout=10)


class Capture:
    """The X server's root window as xwd writes it (ZPixmap, 24 or 32 bits per pixel)."""

    def __init__(self, data):
        fields = struct.unpack(">25I", data[:100])
        header_size, fmt = fields[0], fields[2]
        self.width, self.height = fields[4], fields[5]
        self.little = fields[7] == 0
        self.bpp, self.stride = fields[11], fields[12]
        self.masks = fields[14:17]
        ncolors = fields[19]
        if fmt != 2 or self.bpp not in (24, 32):
            fail("unexpected capture format %d/%d bpp" % (fmt, self.bpp))
        self.pixels = data[header_size + 12 * ncolors:]

    def rgb(self, px, py):
        bytes_per = self.bpp // 8
        offset = py * self.stride + px * bytes_per
        raw = self.pixels[offset:offset + bytes_per]
        value = int.from_bytes(raw, "little" if self.little else "big")
        out = []
        for mask in self.masks:
            shift = (mask & -mask).bit_length() - 1
            out.append((value & mask) >> shift)
        return tuple(out)


def capture(display):
    result = subprocess.run(["xwd", "-root", "-silent"], env=dict(os.environ, DISPLAY=display), capture_output=True,
                            timeout=10)
    if result.returncode != 0:
        fail("xwd failed: " + result.stderr.decode(errors="replace"))
    return Capture(result.stdout)


def is_colour(rgb, name):
    r, g, b = rgb
    return {
        "blue": b > 120 and b > r + 40 and b > g + 40,
        "green": g > 120 and g > r + 40 and g > b + 40,
        "red": r > 120 and r > g + 40 and r > b + 40,
        "yellow": r > 160 and g > 140 and b < 100,
    }[name]


def require_tools():
    """Exits 77 (skipped) when a tool is missing, or fails when the real backend is required."""
    missing = [tool for tool in ("Xvfb", "xdotool", "xwd") if not shutil.which(tool)]
    if missing and os.environ.get("TSQ_REAL_BACKEND_REQUIRED") == "1":
        fail("missing " + ", ".join(missing) + " (scripts/install-deps.sh installs them)")
    if missing:
        print("SKIP: missing " + ", ".join(missing) + " (scripts/install-deps.sh installs them)")
        sys.exit(77)


def program_env(display, work):
    """A program of ours in a window of the server, on a fresh machine in the work folder."""
    env = dict(os.environ, DISPLAY=display, TSQ_BACKEND="sdl", TSQ_FULLSCREEN="0",
               TSQ_MACHINE_ROOT=os.path.join(work, "machine"))
    # Under the sanitizers, leaks inside the system libraries SDL loads are not ours.
    suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan-system-libraries.supp")
    env["LSAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("LSAN_OPTIONS"), "suppressions=" + suppressions]))
    env.pop("SDL_VIDEODRIVER", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def wait_for_window(display, program, name):
    """The id of the program's visible window, once it shows."""
    def window():
        if program.poll() is not None:
            fail("%s ended early (%d): %s" % (name, program.returncode, program.stdout.read().decode()))
        found = x(display, "xdotool", "search", "--onlyvisible", "--pid", str(program.pid)).stdout.split()
        return found[0] if found else None
    return wait_for("the window", window)


def screen_mapping(display, wid):
    """at(sx, sy): the server's pixel at the program's 640 by 480 screen point, and the geometry."""
    geometry = {}
    for line in x(display, "xdotool", "getwindowgeometry", "--shell", wid).stdout.splitlines():
        key, _, value = line.partition("=")
        geometry[key] = int(value) if value.lstrip("-").isdigit() else value
    left, top = geometry["X"], geometry["Y"]
    width, height = geometry["WIDTH"], geometry["HEIGHT"]
    scale = min(width / SCREEN_W, height / SCREEN_H)
    pad_x, pad_y = (width - SCREEN_W * scale) / 2, (height - SCREEN_H * scale) / 2

    def at(sx, sy):
        return int(left + pad_x + (sx + 0.5) * scale), int(top + pad_y + (sy + 0.5) * scale)
    at.geometry = geometry
    return at


def stop(program, server):
    if program and program.poll() is None:
        program.kill()
        program.wait()
    server.terminate()
    try:
        server.wait(timeout=5)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()


def main():
    demo = sys.argv[1]
    require_tools()
    with tempfile.TemporaryDirectory() as work:
        server, display = start_server(work)
        program = None
        try:
            program = subprocess.Popen([demo], env=program_env(display, work), stdout=subprocess.PIPE,
                                       stderr=subprocess.STDOUT)
            wid = wait_for_window(display, program, "stagedemo")
            at = screen_mapping(display, wid)
            geometry = at.geometry
            left, top = geometry["X"], geometry["Y"]
            width, height = geometry["WIDTH"], geometry["HEIGHT"]

            def shows(sx, sy, colour):
                return lambda: is_colour(capture(display).rgb(*at(sx, sy)), colour)

            wait_for("the blue screen", shows(320, 300, "blue"))

            # The frame timer runs the stage: the box is somewhere else a few ticks later.
            def box_left():
                shot = capture(display)
                for sx in range(0, SCREEN_W):
                    if is_colour(shot.rgb(*at(sx, 60)), "yellow"):
                        return sx + 1  # never 0, so a box at the left edge counts as found
                return None

            first = wait_for("the box", box_left)
            wait_for("the box to move", lambda: (box_left() or first) != first)

            # A click through the X server reaches the pane at the point clicked.
            px, py = at(500, 400)
            x(display, "xdotool", "mousemove", str(px), str(py))
            x(display, "xdotool", "click", "1")
            wait_for("the red marker at the click", shows(500, 400, "red"))

            # A key through the X server reaches the focus pane.
            x(display, "xdotool", "windowfocus", wid)
            x(display, "xdotool", "key", "space")
            wait_for("the green background", shows(320, 300, "green"))

            x(display, "xdotool", "key", "Escape")
            try:
                code = program.wait(timeout=15)
            except subprocess.TimeoutExpired:
                fail("stagedemo did not end after Escape")
            if code != 0:
                fail("stagedemo ended with %d: %s" % (code, program.stdout.read().decode()))
            print("PASS: window %sx%s at %s,%s; box moved; click and key arrived" % (width, height, left, top))
        finally:
            stop(program, server)


if __name__ == "__main__":
    main()
