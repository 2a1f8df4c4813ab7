"""Drives a program of this build the way a person meets it: a real SDL window under its own
virtual X server (Xvfb), real pointer and key events through the server (xdotool), SDL's disk
audio written to a file, on a fresh emulated machine whose CD-ROM drive D: is the built disc.

    with Session("tsq", build_dir) as s:
        s.wait_for_window()
        s.wait_for("ready MainMenu")
        s.click(320, 240)
        s.expect_golden(s.shot(), "main-menu")

The harness never waits on time: every program it starts says what it does on the test channel
(TSQ_TEST_CHANNEL, see platform/base/TestChannel.h), and a test waits for those lines (wait_for)
or for the screen to show what it should (wait_for_image, wait_for_golden), each with a time-out
that only ever means a fault. Each input waits until the program says it took it; a click the
program says it ignored fails the test.

Only the standard library is used. A test script ends with `main_for_ctest(run)`, which skips
(exit 77) where the X tools are missing unless TSQ_REAL_BACKEND_REQUIRED=1, and turns a failure
into exit 1 with its message.
"""
import ctypes
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SCREEN_W, SCREEN_H = 640, 480
REQUIRED_TOOLS = ("Xvfb", "xdotool", "xwd")
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))
# Under the sanitizers, leaks inside the system libraries SDL loads are not ours.
LSAN_SUPPRESSIONS = os.path.join(SOURCE_DIR, "cmake", "lsan-system-libraries.supp")


class Failure(Exception):
    """A check of a real-window test failed; main_for_ctest prints it and exits 1."""


def fail(message):
    raise Failure(message)


def wait_until(probe, timeout=30.0, what="a condition", interval=0.05, explain=None):
    """Calls probe until it returns a true value, which it returns; fails after timeout seconds
    (with explain()'s words when given). The interval is how often to look, never a wait for the
    program: a probe that is true at once returns at once."""
    end = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() >= end:
            fail("timed out after %.0f s waiting for %s%s" % (timeout, what, explain() if explain else ""))
        time.sleep(interval)


class Event:
    """One line of the test channel: when (ms), which process and program, and its words."""

    def __init__(self, index, line):
        self.index = index
        parts = line.split(" ", 3)
        self.ms, self.pid, self.program = int(parts[0]), int(parts[1]), parts[2]
        self.words = parts[3] if len(parts) > 3 else ""

    def __repr__(self):
        return "%s[%d] %s" % (self.program, self.pid, self.words)


class Channel:
    """The test channel's file, which every program of a session appends to, read as it grows."""

    def __init__(self, path):
        self.path = path
        self.events = []
        self._offset = 0
        self._partial = b""

    def read(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self._offset)
                data = f.read()
        except FileNotFoundError:
            return self.events
        self._offset += len(data)
        data = self._partial + data
        lines = data.split(b"\n")
        self._partial = lines.pop()
        for line in lines:
            if line.strip():
                self.events.append(Event(len(self.events), line.decode(errors="replace")))
        return self.events

    def last(self, count=12):
        return "\n    ".join(repr(e) for e in self.read()[-count:]) or "(nothing)"


# ---------------------------------------------------------------------------------------------
# Pictures


class Image:
    """An RGB picture: width, height and rows of bytes (3 a pixel)."""

    def __init__(self, width, height, data=None):
        self.width, self.height = width, height
        self.data = bytearray(data) if data is not None else bytearray(width * height * 3)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def set_pixel(self, x, y, rgb):
        i = (y * self.width + x) * 3
        self.data[i:i + 3] = bytes(rgb)

    def crop(self, x, y, w, h):
        out = Image(w, h)
        for row in range(h):
            src = ((y + row) * self.width + x) * 3
            out.data[row * w * 3:(row + 1) * w * 3] = self.data[src:src + w * 3]
        return out

    def colours(self):
        """The set of distinct colours."""
        d = self.data
        return {bytes(d[i:i + 3]) for i in range(0, len(d), 3)}

    def mean_difference(self, other):
        """The mean absolute channel difference to a picture of the same size (0..255)."""
        if (self.width, self.height) != (other.width, other.height):
            fail("pictures differ in size: %dx%d and %dx%d" % (self.width, self.height, other.width, other.height))
        return sum(abs(a - b) for a, b in zip(self.data, other.data)) / max(1, len(self.data))

    def save_png(self, path):
        raw = b"".join(b"\0" + bytes(self.data[r * self.width * 3:(r + 1) * self.width * 3]) for r in range(self.height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) +
                    chunk(b"IEND", b""))

    @staticmethod
    def load_png(path):
        """Reads a non-interlaced PNG: 8-bit grey, RGB, grey+alpha or RGBA, or a palette of 1-8 bits
        (what save_png and ImageMagick write). Alpha is dropped."""
        with open(path, "rb") as f:
            data = f.read()
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            fail(path + " is not a PNG file")
        pos, idat, width, palette = 8, b"", None, b""
        while pos + 8 <= len(data):
            length, kind = struct.unpack(">I4s", data[pos:pos + 8])
            body = data[pos + 8:pos + 8 + length]
            pos += 12 + length
            if kind == b"IHDR":
                width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
                channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(colour)
                if interlace or channels is None or (colour != 3 and depth != 8) or depth not in (1, 2, 4, 8):
                    fail(path + ": an interlaced or 16-bit PNG file is not read")
            elif kind == b"PLTE":
                palette = body
            elif kind == b"IDAT":
                idat += body
            elif kind == b"IEND":
                break
        if width is None:
            fail(path + " has no header")
        raw = zlib.decompress(idat)
        stride = (width * channels * depth + 7) // 8
        step = max(1, channels * depth // 8)  # the byte distance the filters look back
        out = Image(width, height)
        previous = bytearray(stride)
        for r in range(height):
            kind = raw[r * (stride + 1)]
            row = bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
            for i in range(stride):
                left = row[i - step] if i >= step else 0
                up = previous[i]
                corner = previous[i - step] if i >= step else 0
                if kind == 1:
                    row[i] = (row[i] + left) & 255
                elif kind == 2:
                    row[i] = (row[i] + up) & 255
                elif kind == 3:
                    row[i] = (row[i] + (left + up) // 2) & 255
                elif kind == 4:
                    p = left + up - corner
                    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                    row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
            previous = row
            base = r * width * 3
            if colour == 2:
                out.data[base:base + width * 3] = row
            elif colour == 6:
                for c in range(3):
                    out.data[base + c:base + width * 3:3] = row[c::4]
            elif colour in (0, 4):
                for c in range(3):
                    out.data[base + c:base + width * 3:3] = row[0::channels]
            else:
                per_byte = 8 // depth
                for x in range(width):
                    index = (row[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & ((1 << depth) - 1)
                    out.data[base + x * 3:base + x * 3 + 3] = palette[index * 3:index * 3 + 3]
        return out


def load_bmp8(path):
    """An 8-bit BMP with its colour table (what TSQ_SAVE_FRAMES writes) as an Image."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        fail(path + " is not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    header = struct.unpack_from("<I", data, 14)[0]
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    colours = struct.unpack_from("<I", data, 46)[0] or 256
    if bits != 8:
        fail(path + ": only 8-bit pictures are read")
    table = data[14 + header:14 + header + 4 * colours]
    stride = (width + 3) & ~3
    out = Image(width, abs(height))
    for row in range(abs(height)):
        y = abs(height) - 1 - row if height > 0 else row
        line = data[offset + row * stride:offset + row * stride + width]
        for x, index in enumerate(line):
            b, g, r = table[4 * index:4 * index + 3]
            out.set_pixel(x, y, (r, g, b))
    return out


def compare_images(actual, expected, tolerance=48):
    """Pixels of `actual` that no pixel of `expected` in the 3x3 neighbourhood matches within
    `tolerance` on every channel: anti-aliased edges shifted by a pixel pass, wrong colours and
    stale pixels do not. Returns the list of (x, y) that fail."""
    if (actual.width, actual.height) != (expected.width, expected.height):
        return [(-1, -1)]
    w, h = actual.width, actual.height
    a, e = actual.data, expected.data
    bad = []
    for y in range(h):
        for x in range(w):
            i = (y * w + x) * 3
            if abs(a[i] - e[i]) <= tolerance and abs(a[i + 1] - e[i + 1]) <= tolerance and abs(a[i + 2] - e[i + 2]) <= tolerance:
                continue
            matched = False
            for ny in range(max(0, y - 1), min(h, y + 2)):
                for nx in range(max(0, x - 1), min(w, x + 2)):
                    j = (ny * w + nx) * 3
                    if abs(a[i] - e[j]) <= tolerance and abs(a[i + 1] - e[j + 1]) <= tolerance and \
                            abs(a[i + 2] - e[j + 2]) <= tolerance:
                        matched = True
                        break
                if matched:
                    break
            if not matched:
                bad.append((x, y))
    return bad


class _Capture:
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
        self.bytes_per_pixel = self.bpp // 8
        self.shifts = [(m & -m).bit_length() - 1 for m in self.masks]

    def rgb(self, px, py):
        per = self.bytes_per_pixel
        offset = py * self.stride + px * per
        value = int.from_bytes(self.pixels[offset:offset + per], "little" if self.little else "big")
        return tuple((value & m) >> s for m, s in zip(self.masks, self.shifts))


# ---------------------------------------------------------------------------------------------
# The virtual X server


def bind_keys_for(display, text):
    """Gives each character of `text` beyond ASCII that no key of the server's keyboard map types a
    spare key of its own, before it is typed. xdotool would bind such a character to a scratch key
    for its one press and take the key back at once; a program that reads the map after it was
    taken back misses the character. Bound beforehand, the map stays as it is while the keys come."""
    wanted = sorted({c for c in text if ord(c) > 0x7E})
    if not wanted:
        return
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
    x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_ulong),
                                           ctypes.c_int]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        fail("cannot open the X display %s to bind keys" % display)
    try:
        low, high, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        x11.XDisplayKeycodes(connection, ctypes.byref(low), ctypes.byref(high))
        count = high.value - low.value + 1
        syms = x11.XGetKeyboardMapping(connection, low.value, count, ctypes.byref(per))
        rows = [[syms[k * per.value + i] for i in range(per.value)] for k in range(count)]
        x11.XFree(syms)
        present = {sym for row in rows for sym in row}
        spare = [low.value + k for k, row in enumerate(rows) if not any(row)]
        for c in wanted:
            keysym = ord(c) if ord(c) <= 0xFF else 0x01000000 | ord(c)  # X's keysyms for Latin-1 and Unicode
            if keysym in present:
                continue
            if not spare:
                fail("no spare key left to type %r" % c)
            # The lowest spare keys first, where xdotool takes its scratch key too.
            x11.XChangeKeyboardMapping(connection, spare.pop(0), 2, (ctypes.c_ulong * 2)(keysym, keysym), 1)
        x11.XSync(connection, 0)
    finally:
        x11.XCloseDisplay(connection)


def start_x_server(work, width=1024, height=768):
    """Starts Xvfb on a display it picks itself; returns (process, display name)."""
    log = open(os.path.join(work, "xvfb.log"), "w")
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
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


def stop_process(process, timeout=5, group=False):
    """Ends a process; with group, also what it started in its session (its process group)."""
    def signal_all(sig):
        try:
            if group:
                os.killpg(process.pid, sig)
            else:
                process.send_signal(sig)
        except (ProcessLookupError, PermissionError):
            pass

    if process.poll() is None or group:
        signal_all(15)
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            signal_all(9)
            process.wait()
        if group:
            signal_all(9)  # what it started and left running


def find_program(build_dir, name):
    for root, dirs, files in os.walk(build_dir):
        # Not the copies that `make setup` gathers in programs/, nor the disc's folders.
        dirs[:] = [d for d in dirs if d not in ("CMakeFiles", "disc", "disc-cache", "programs")]
        if name in files and os.access(os.path.join(root, name), os.X_OK):
            return os.path.join(root, name)
    fail("no program %s in %s: build it first" % (name, build_dir))


def machine_tool(build_dir, machine, *args, env=None, check=True):
    """Runs the machine tool (tsq_machine) of the build on `machine`; returns its result. With
    check, a failure fails the test."""
    tool = find_program(build_dir, "tsq_machine")
    env = dict(env or os.environ, TSQ_MACHINE_ROOT=machine)
    result = subprocess.run([tool] + list(args), env=env, capture_output=True, text=True, timeout=60)
    if check and result.returncode != 0:
        fail("tsq_machine %s failed: %s%s" % (" ".join(args), result.stdout, result.stderr))
    return result


def mount_disc(build_dir, machine):
    """Mounts the built disc as the CD-ROM drive D: of `machine`."""
    disc = os.path.join(os.path.abspath(build_dir), "disc")
    if not os.path.isfile(os.path.join(disc, "Data", "KESTREL.ELF")):
        fail("no built disc in " + disc)
    machine_tool(build_dir, machine, "mount", "D", "cdrom", disc, "0", "681574400", "TESSARY")


# ---------------------------------------------------------------------------------------------
# A program in a real window


class Session:
    """One program of the build in a real window on its own X server and emulated machine.

    program: the program's name in the build (tsq, setstone, lanthorn, tunebox, stagedemo...).
    machine: None for a fresh machine with the built disc as D:, or the path of one to reuse
    (its drives stay as they are). audio_driver: SDL's audio driver ("disk" writes audio.raw).
    env: more environment variables for the program. prepare: called with the session once the
    machine is made, before the program starts (to lay out files on it)."""

    def __init__(self, program, build_dir, program_args=(), machine=None, audio_driver="disk", env=None,
                 mount_disc=True, prepare=None):
        self.build_dir = os.path.abspath(build_dir)
        self.work = tempfile.mkdtemp(prefix="tsq-real-window-")
        self.machine = machine or os.path.join(self.work, "machine")
        self.audio_file = os.path.join(self.work, "audio.raw")
        self.documents = os.path.join(self.work, "documents")
        os.makedirs(self.documents, exist_ok=True)
        self.server = None
        self.process = None
        self.spawned = []
        self.window = None
        self.output_path = os.path.join(self.work, "out.log")
        self.channel = Channel(os.path.join(self.work, "channel.log"))
        self.pid = None  # the process whose window the input goes to
        self.input_mark = 0  # the channel's length before the last input
        try:
            self.server, self.display = start_x_server(self.work)
            if machine is None and mount_disc:
                self.mount_disc()
            if prepare:
                prepare(self)  # lays out the machine before the program first sees it
            self.start(program, program_args, audio_driver, env)
        except BaseException:
            self.close()
            raise

    # -- set-up

    def machine_tool(self, *args):
        return machine_tool(self.build_dir, self.machine, *args, env=self.program_env())

    def mount_disc(self):
        mount_disc(self.build_dir, self.machine)

    def program_env(self, audio_driver="disk", extra=None):
        env = dict(os.environ)
        for name in ("SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE"):
            env.pop(name, None)
        env.update(DISPLAY=self.display if self.server else "", TSQ_BACKEND="sdl", TSQ_FULLSCREEN="0",
                   TSQ_MACHINE_ROOT=self.machine, XDG_DATA_HOME=os.path.join(self.work, "data"),
                   TSQ_DOCUMENTS_DIR=self.documents, TSQ_TEST_CHANNEL=self.channel.path)
        if audio_driver:
            env["SDL_AUDIODRIVER"] = audio_driver
            env["SDL_DISKAUDIOFILE"] = self.audio_file
        env["LSAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("LSAN_OPTIONS"), "suppressions=" + LSAN_SUPPRESSIONS]))
        env.update(extra or {})
        return env

    def start(self, program, program_args=(), audio_driver="disk", env=None):
        exe = program if os.path.isabs(program) else find_program(self.build_dir, program)
        self.output = open(self.output_path, "ab")
        self.process = subprocess.Popen([exe] + list(program_args), env=self.program_env(audio_driver, env),
                                        stdout=self.output, stderr=subprocess.STDOUT, cwd=self.work,
                                        start_new_session=True)

    def spawn(self, program, program_args=(), env=None, audio_driver="disk"):
        """Starts another program of the build on the same server and machine, in a process group of
        its own, and returns its Popen (its output goes to the same log)."""
        exe = program if os.path.isabs(program) else find_program(self.build_dir, program)
        process = subprocess.Popen([exe] + list(program_args), env=self.program_env(audio_driver, env),
                                   stdout=self.output, stderr=subprocess.STDOUT, cwd=self.work, start_new_session=True)
        self.spawned.append(process)
        return process

    # -- what the programs say

    def mark(self):
        """The channel's length now: a wait_for since it looks only at what is said after."""
        return len(self.channel.read())

    def events(self, since=0):
        return self.channel.read()[since:]

    def said(self, pattern, since=0, pid=None, program=None):
        """The first line said since `since` (by `pid` or `program` when given) whose words match
        the regular expression, or None."""
        regex = re.compile(pattern)
        for event in self.events(since):
            if (pid is None or event.pid == pid) and (program is None or event.program == program) and \
                    regex.search(event.words):
                return event
        return None

    def wait_for(self, pattern, since=None, timeout=60.0, pid=None, program=None, what=None):
        """Waits until a program says a line matching `pattern` (a regular expression over its
        words) after `since` (default: the last input) and returns it. A click the program ignored
        since the last input, or the program's end, fails the wait at once."""
        since = self.input_mark if since is None else since

        def probe():
            event = self.said(pattern, since, pid, program)
            if event:
                return event
            self.expect_input_taken()
            if self.process is not None and self.process.poll() is not None and pid in (None, self.process.pid) \
                    and program is None:
                fail("the program ended (%s) before it said %r; it said last:\n    %s" %
                     (self.process.returncode, what or pattern, self.channel.last()))
            return None

        return wait_until(probe, timeout, what or repr(pattern),
                          explain=lambda: "; the programs said last:\n    " + self.channel.last())

    def expect_input_taken(self):
        ignored = self.said(r"^click-ignored", self.input_mark)
        if ignored:
            fail("the program did not take the click: %s" % ignored.words)

    def wait_for_window(self, timeout=30.0, pid=None, program=None, since=0):
        """Waits until the program (the one started, or the given one) says its window is on the
        screen, and sends the input there from now on."""
        if pid is None and program is None:
            pid = self.process.pid
        event = self.wait_for(r"^window \d+", since=since, timeout=timeout, pid=pid, program=program,
                              what="the window of %s" % (program or pid))
        self.follow_window(event.words.split()[1], event.pid)
        return self.window

    def follow_window(self, window, pid=None):
        """Makes `window` (an X window id the program named) the one that input and shots go to."""
        self.window = window
        self.pid = pid
        self.locate_window()
        # No window manager runs: the keys go where the server's focus is, given to this window.
        self.x("xdotool", "windowfocus", window, check=False)

    def x(self, *args, check=True):
        result = subprocess.run(list(args), env=dict(os.environ, DISPLAY=self.display), capture_output=True,
                                text=True, timeout=20)
        if check and result.returncode != 0:
            fail("%s failed: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def program_output(self):
        self.output.flush()
        with open(self.output_path, "rb") as f:
            return f.read().decode(errors="replace")

    def alive(self):
        return self.process is not None and self.process.poll() is None

    def locate_window(self):
        geometry = {}
        for line in self.x("xdotool", "getwindowgeometry", "--shell", self.window).splitlines():
            key, _, value = line.partition("=")
            geometry[key] = int(value) if value.lstrip("-").isdigit() else value
        self.left, self.top = geometry["X"], geometry["Y"]
        self.width, self.height = geometry["WIDTH"], geometry["HEIGHT"]
        self.scale = min(self.width / SCREEN_W, self.height / SCREEN_H)
        self.pad_x = (self.width - SCREEN_W * self.scale) / 2
        self.pad_y = (self.height - SCREEN_H * self.scale) / 2

    def at(self, sx, sy):
        """The root-window point of client point (sx, sy)."""
        return int(self.left + self.pad_x + (sx + 0.5) * self.scale), int(self.top + self.pad_y + (sy + 0.5) * self.scale)

    # -- input

    def move(self, sx, sy):
        px, py = self.at(sx, sy)
        self.x("xdotool", "mousemove", str(px), str(py))

    def _input(self, what, count=1):
        """Waits until the followed program says it took `count` inputs of the kind (a prefix, or a
        tuple of them) since the mark."""
        mark = self.input_mark

        def taken():
            got = [e for e in self.events(mark) if (self.pid is None or e.pid == self.pid) and
                   e.words.startswith(what) and not e.words == "input key 16"]
            return len(got) >= count

        wait_until(taken, 30, "the program to take the input (%s)" % (what if isinstance(what, str) else " or ".join(what)),
                   explain=lambda: "; the programs said last:\n    " + self.channel.last())

    def click(self, sx, sy, button=1):
        """Clicks a point of the screen; returns once the program has said it took the click (a
        later wait_for fails if the screen ignored it)."""
        self.input_mark = self.mark()
        self.move(sx, sy)
        self.x("xdotool", "click", str(button))
        self._input("input click")
        return self.input_mark

    def drag(self, from_xy, to_xy, steps=10):
        self.input_mark = self.mark()
        self.move(*from_xy)
        self.x("xdotool", "mousedown", "1")
        for i in range(1, steps + 1):
            self.move(from_xy[0] + (to_xy[0] - from_xy[0]) * i // steps, from_xy[1] + (to_xy[1] - from_xy[1]) * i // steps)
        self.x("xdotool", "mouseup", "1")
        self._input("input click")
        return self.input_mark

    def key(self, name):
        """An xdotool key name: Return, Escape, ctrl+shift+a, alt+F4... Returns once the program
        took it."""
        self.input_mark = self.mark()
        self.x("xdotool", "key", "--clearmodifiers", name)
        self._input("input key")
        return self.input_mark

    def type(self, text):
        """Types the text as a person types it (letters beyond ASCII too, as the host's input
        method hands them over); returns once the program took a key for each character."""
        bind_keys_for(self.display, text)
        self.input_mark = self.mark()
        self.x("xdotool", "type", "--delay", "20", text)
        # A key of its own says "input key"; a character beyond ASCII comes as text, and a spare
        # key bound to it has no scan code the program knows, so it says only "input text".
        self._input(("input key", "input text"), count=len(text))
        return self.input_mark

    def signal(self, number):
        """Sends a signal to the program (15: the desktop session ending)."""
        self.input_mark = self.mark()
        self.process.send_signal(number)

    # -- what is shown and heard

    def shot(self):
        """The 640x480 client area as it is on the X server now."""
        if self.window is None:
            self.wait_for_window()
        result = subprocess.run(["xwd", "-root", "-silent"], env=dict(os.environ, DISPLAY=self.display),
                                capture_output=True, timeout=20)
        if result.returncode != 0:
            fail("xwd failed: " + result.stderr.decode(errors="replace"))
        capture = _Capture(result.stdout)
        image = Image(SCREEN_W, SCREEN_H)
        x0, y0 = self.at(0, 0)
        per = capture.bytes_per_pixel
        if (self.scale == 1 and per in (3, 4) and capture.little and capture.masks == (0xFF0000, 0xFF00, 0xFF)
                and x0 + SCREEN_W <= capture.width and y0 + SCREEN_H <= capture.height):
            # The usual case, a window at its own size on a 32-bit server: whole rows at a time.
            for sy in range(SCREEN_H):
                start = (y0 + sy) * capture.stride + x0 * per
                row = capture.pixels[start:start + SCREEN_W * per]
                base, end = sy * SCREEN_W * 3, (sy + 1) * SCREEN_W * 3
                image.data[base:end:3], image.data[base + 1:end:3], image.data[base + 2:end:3] = \
                    row[2::per], row[1::per], row[0::per]
            return image
        for sy in range(SCREEN_H):
            for sx in range(SCREEN_W):
                px, py = self.at(sx, sy)
                image.set_pixel(sx, sy, capture.rgb(min(px, capture.width - 1), min(py, capture.height - 1)))
        return image

    def wait_for_image(self, predicate, timeout=60.0, what="the screen"):
        """Takes shots until predicate(image) is true; returns that image."""
        last = []

        def probe():
            self.expect_input_taken()
            image = self.shot()
            last[:] = [image]
            return image if predicate(image) else None

        try:
            return wait_until(probe, timeout, what, interval=0.1,
                              explain=lambda: "; the programs said last:\n    " + self.channel.last())
        except Failure:
            if last:
                self.keep(last[0], "timeout")
            raise

    def keep(self, image, name):
        """Saves a picture among the test's outputs (TSQ_REAL_WINDOW_OUT or the build's
        Testing/real-window folder) and returns its path."""
        folder = os.environ.get("TSQ_REAL_WINDOW_OUT") or os.path.join(self.build_dir, "Testing", "real-window")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name + ".png")
        image.save_png(path)
        return path

    def golden_path(self, name, goldens=None):
        folder = goldens or os.path.join(os.path.dirname(os.path.abspath(sys.argv[0])), "goldens")
        return os.path.join(folder, name + ".png")

    def expect_golden(self, image, name, goldens=None, tolerance=48, allowed=0):
        """Compares a shot with goldens/<name>.png beside the calling script (or in `goldens`).
        TSQ_UPDATE_GOLDENS=1 writes the golden instead: look at it before committing it."""
        path = self.golden_path(name, goldens)
        if os.environ.get("TSQ_UPDATE_GOLDENS") == "1":
            os.makedirs(os.path.dirname(path), exist_ok=True)
            image.save_png(path)
            print("wrote golden " + path)
            return
        if not os.path.isfile(path):
            kept = self.keep(image, name + ".actual")
            fail("no golden %s (the shot is %s; TSQ_UPDATE_GOLDENS=1 writes it)" % (path, kept))
        bad = compare_images(image, Image.load_png(path), tolerance)
        if len(bad) > allowed:
            kept = self.keep(image, name + ".actual")
            diff = Image(image.width, image.height, image.data)
            for (x, y) in bad:
                if x >= 0:
                    diff.set_pixel(x, y, (255, 0, 255))
            marked = self.keep(diff, name + ".diff")
            fail("%s: %d pixels differ from the golden (first at %s); the shot is %s, the differences %s" %
                 (name, len(bad), bad[0], kept, marked))

    def wait_for_golden(self, name, area=(0, 0, SCREEN_W, SCREEN_H), timeout=30.0, goldens=None, tolerance=48,
                        allowed=0):
        """Waits until the area of the screen shows goldens/<name>.png (a screen still being drawn,
        or a character still moving over it, is not a fault until the time-out); fails with the
        last shot and its differences. Returns the whole shot."""
        path = self.golden_path(name, goldens)
        if os.environ.get("TSQ_UPDATE_GOLDENS") == "1" or not os.path.isfile(path):
            image = self.shot()
            self.expect_golden(image.crop(*area), name, goldens, tolerance, allowed)
            return image
        golden = Image.load_png(path)
        last = []

        def matches():
            image = self.shot()
            last[:] = [image]
            return image if len(compare_images(image.crop(*area), golden, tolerance)) <= allowed else None

        try:
            return wait_until(matches, timeout, "the screen to show the golden " + name, interval=0.1)
        except Failure:
            self.expect_golden(last[0].crop(*area), name, goldens, tolerance, allowed)
            raise

    def cpu(self, seconds):
        """The program's CPU use over `seconds`, in per cent of one core."""
        hz = os.sysconf("SC_CLK_TCK")

        def ticks():
            with open("/proc/%d/stat" % self.process.pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return int(fields[11]) + int(fields[12])

        before = ticks()
        time.sleep(seconds)
        return (ticks() - before) / hz / seconds * 100

    def audio_bytes(self):
        try:
            with open(self.audio_file, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def audio_samples(self):
        """What SDL's disk driver wrote so far, read as signed 16-bit little-endian samples."""
        data = self.audio_bytes()
        count = len(data) // 2
        return list(struct.unpack("<%dh" % count, data[:count * 2]))

    def machine_path(self, windows_path):
        """The host path of a path on the machine's C: drive (C:\\TSQ -> <machine>/C/TSQ)."""
        drive, _, rest = windows_path.partition(":")
        parts = [p for p in rest.replace("\\", "/").split("/") if p]
        return os.path.join(self.machine, drive.upper(), *parts)

    # -- the end

    def wait_exit(self, timeout=20.0):
        """Waits for the program to end and returns its exit status."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            fail("the program did not end within %.0f s" % timeout)

    def close(self):
        for process in self.spawned:
            stop_process(process, group=True)
        if self.process is not None:
            stop_process(self.process, group=True)
        if self.server is not None:
            stop_process(self.server)
            self.server = None
        if getattr(self, "output", None):
            self.output.close()
        if os.environ.get("TSQ_KEEP_REAL_WINDOW") != "1":
            shutil.rmtree(self.work, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, kind, value, trace):
        if kind is not None and self.process is not None:
            output = self.program_output()
            if output.strip():
                print("--- the program's output ---\n" + output[-4000:])
        self.close()
        return False


def main_for_ctest(run):
    """Runs run() as a CTest test: exit 0 on success, 1 with the message on a failure, 77 (skipped)
    where the X tools are missing unless TSQ_REAL_BACKEND_REQUIRED=1 (as CI sets it)."""
    missing = [tool for tool in REQUIRED_TOOLS if not shutil.which(tool)]
    if missing:
        message = "missing " + ", ".join(missing) + " (scripts/install-deps.sh installs them)"
        if os.environ.get("TSQ_REAL_BACKEND_REQUIRED") == "1":
            print("FAIL: " + message)
            sys.exit(1)
        print("SKIP: " + message)
        sys.exit(77)
    try:
        run()
    except Failure as failure:
        print("FAIL: %s" % failure)
        sys.exit(1)
    print("PASS")
    sys.exit(0)
