#!/usr/bin/env python3
"""A film of the game in a real window, as a child meets it: Gomoku's plaque on the main menu, Play!
on the options panel, then the "?" button plays the rules film. The window shows the film's own
frames: each shot taken while it plays matches one frame of D:\\Data\\WinRes\\30600.avi, decoded here
from the built disc, mapped through the film's colours and stretched to the window as the player
stretches it (no stripes of foreign colours, no speckles in the captions). Its opening title is
compared with a golden. A click stops the film (or it ends) and the board comes back with the
screen's own colours, as it was before the film. The sound card's output, opened once at the start,
stays open through the film.

    films-real-window.py BUILD_DIR
"""
import os
import struct
import sys

import tsqsteps
from realwindow import Failure, Image, Session, compare_images, fail, main_for_ctest

BOARD = (45, 110, 360, 360)  # the board's picture, which nothing moves over


class Film:
    """An uncompressed or RLE8 8-bit film: its colours and its frames as colour indices."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        strf = data.find(b"strf")
        self.width, self.height, bits, self.compression, used = self._header(data, strf)
        if bits != 8:
            fail("%s: not an 8-bit film" % path)
        count = used or 256
        table = strf + 8 + 40
        self.colours = [(data[table + 4 * i + 2], data[table + 4 * i + 1], data[table + 4 * i]) for i in range(count)]
        self.chunks = []
        at, end = data.find(b"movi") + 4, data.find(b"idx1")
        while at + 8 <= end:
            kind, size = data[at + 2:at + 4], struct.unpack_from("<I", data, at + 4)[0]
            if kind in (b"db", b"dc"):
                self.chunks.append(data[at + 8:at + 8 + size])
            at += 8 + size + (size & 1)

    @staticmethod
    def _header(data, strf):
        width, height, _planes, bits, compression = struct.unpack_from("<iiHHI", data, strf + 12)
        used = struct.unpack_from("<I", data, strf + 8 + 32)[0]
        return width, height, bits, compression, used

    def frames(self):
        """Every frame, top row first, as bytes of colour indices."""
        stride = (self.width + 3) & ~3
        picture = bytearray(stride * self.height)
        for chunk in self.chunks:
            if self.compression == 0 and chunk:
                picture[:] = chunk[:len(picture)]
            elif chunk:
                self._rle8(chunk, picture, stride)
            yield b"".join(bytes(picture[(self.height - 1 - y) * stride:(self.height - 1 - y) * stride + self.width])
                           for y in range(self.height))

    def _rle8(self, data, picture, stride):
        x = y = i = 0
        while i + 1 < len(data):
            count, value = data[i], data[i + 1]
            i += 2
            if count:
                picture[y * stride + x:y * stride + x + count] = bytes([value]) * count
                x += count
            elif value == 0:
                x, y = 0, y + 1
            elif value == 1:
                return
            elif value == 2:
                x, y, i = x + data[i], y + data[i + 1], i + 2
            else:
                picture[y * stride + x:y * stride + x + value] = data[i:i + value]
                x, i = x + value, i + value + (value & 1)

    def on_screen(self, frame):
        """The frame stretched to the 640x480 window (source = offset * size / 640 or 480)."""
        image = Image(640, 480)
        columns = [dx * self.width // 640 for dx in range(640)]
        for dy in range(480):
            row = frame[(dy * self.height // 480) * self.width:][:self.width]
            line = bytearray()
            for sx in columns:
                line += bytes(self.colours[row[sx]])
            image.data[dy * 1920:(dy + 1) * 1920] = line
        return image


def sample_difference(a, b, step=7):
    """The mean channel difference over every step-th pixel: enough to tell frames apart."""
    total = count = 0
    for i in range(0, len(a.data) - 2, 3 * step):
        total += abs(a.data[i] - b.data[i]) + abs(a.data[i + 1] - b.data[i + 1]) + abs(a.data[i + 2] - b.data[i + 2])
        count += 3
    return total / max(1, count)


def sample_film_difference(shot, film, frame, step=41):
    """sample_difference between a shot and a frame of the film, without stretching the whole frame."""
    total = count = 0
    for i in range(0, 640 * 480, step):
        x, y = i % 640, i // 640
        expected = film.colours[frame[(y * film.height // 480) * film.width + x * film.width // 640]]
        actual = shot.pixel(x, y)
        total += abs(actual[0] - expected[0]) + abs(actual[1] - expected[1]) + abs(actual[2] - expected[2])
        count += 3
    return total / max(1, count)


def best_frame(shot, film, frames):
    """The film's frame nearest the shot and its sampled difference."""
    return min(((k, sample_film_difference(shot, film, frame)) for k, frame in enumerate(frames)), key=lambda kd: kd[1])


def run():
    film = Film(os.path.join(sys.argv[1], "disc", "Data", "WinRes", "30600.avi"))
    frames = list(film.frames())
    with Session("tsq", sys.argv[1]) as s:
        tsqsteps.sign_in(s)
        tsqsteps.open_game(s, tsqsteps.GOMOKU)
        before = tsqsteps.play_from_panel(s, tsqsteps.GOMOKU).crop(*BOARD)

        s.click(*tsqsteps.RULES_FILM)
        s.wait_for(r"^film \d+ started$", what="the rules film")
        title = s.wait_for_image(lambda img: sample_difference(img.crop(*BOARD), before) > 20,
                                 what="the rules film over the board")
        s.expect_golden(title, "gomoku-rules-title", tolerance=24)
        for moment in range(3):
            shot = s.shot()
            best, _ = best_frame(shot, film, frames)
            expected = film.on_screen(frames[best])
            mean = shot.mean_difference(expected)
            strays = compare_images(shot, expected, tolerance=8)
            if mean > 1.5 or strays:
                s.keep(shot, "film-%d" % moment)
                s.keep(expected, "film-%d-expected" % moment)
                fail("shot %d against frame %d: mean difference %.2f, %d stray pixels (first at %s)" %
                     (moment, best, mean, len(strays), strays[0] if strays else "-"))
            s.wait_for_image(lambda img: img.data != shot.data, timeout=30, what="the film to move on")

        # A click stops the film while a good while of it is left; on a slow machine it may have
        # ended by itself (a click then would be a move on the board).
        shown, difference = best_frame(s.shot(), film, frames)
        if difference < 2 and shown < len(frames) - 12 and not s.said(r"^film \d+ ended$"):
            s.click(320, 240)
        s.wait_for(r"^film \d+ ended$", since=0, what="the film to end")
        try:
            s.wait_for_image(lambda img: not compare_images(img.crop(*BOARD), before, tolerance=8),
                             what="the board as it was before the film")
        except Failure:
            after = s.shot().crop(*BOARD)
            bad = compare_images(after, before, tolerance=8)
            s.keep(after, "board-after")
            fail("%d pixels of the board differ from before the film (first at %s)" % (len(bad), bad[0] if bad else "-"))

        # The game's sounds gave the sound card's output to the film and took it back: it stayed
        # open all along (closed and opened again, a real card clicks or falls silent).
        said = [e.words for e in s.events() if e.words.startswith("audio-output")]
        if said != ["audio-output opened"]:
            fail("the sound output over the film: %s, not opened once and kept open" % said)


main_for_ctest(run)
