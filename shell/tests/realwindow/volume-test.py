#!/usr/bin/env python3
"""The Adult Options volume is what comes out of the real audio output, and it is kept across
starts. A first start of tsq plays the introduction's welcome at its own level (the system's
volume), then sets the program's own volume to 50 % in the Adult Options dialog (Ctrl+Shift+A) and
ends through the main menu's stop sign; a second start on the same machine plays the welcome at
half that level. Help > System Information names the SDL output as the "Sound:" driver.

    volume-test.py BUILD_DIR
"""
import os
import shutil
import sys
import tempfile

import soundmatch
import tsqsteps
from realwindow import Session, fail, main_for_ctest

INTRO_SPEECH = 6101
OWN_VOLUME = (214, 363)  # the Adult Options' own-volume button
SLIDER_FULL = (403, 354)  # the slider's thumb at 100 %
SLIDER_HALF = (318, 354)  # position 10 of 20
TABLE = [("the first start, the system's volume", 1.0), ("the second start, the own volume of 50 %", 0.5)]


def intro_gain(s, build):
    return soundmatch.wait_for_sound(s, soundmatch.reference_samples(build, s.machine, INTRO_SPEECH),
                                     what="the introduction's welcome")


def run():
    build = sys.argv[1]
    kept = tempfile.mkdtemp(prefix="tsq-volume-machine-")
    try:
        gains = []
        with Session("tsq", build) as s:
            tsqsteps.sign_in(s)
            gains.append(intro_gain(s, build))
            # Help > System Information names the output in use: SDL's disk driver (and DirectSound's
            # presence on it).
            s.expect_golden(tsqsteps.sound_line(s), "system-information-sdl-disk")
            tsqsteps.open_adult_options(s)
            s.click(*OWN_VOLUME)
            s.drag(SLIDER_FULL, SLIDER_HALF)
            tsqsteps.close_box(s, "Adult Options", tsqsteps.ADULT_CLOSE)
            tsqsteps.leave_through_stop(s)
            machine = os.path.join(kept, "machine")
            shutil.copytree(s.machine, machine, symlinks=True)
        with Session("tsq", build, machine=machine) as s:
            tsqsteps.sign_in(s)
            gains.append(intro_gain(s, build))
        for (what, expected), match in zip(TABLE, gains):
            print("%s: %s" % (what, match))
            if abs(match.gain - expected) > 0.03:
                fail("%s: the welcome is heard at %.3f of its level, not %.2f" % (what, match.gain, expected))
    finally:
        shutil.rmtree(kept, ignore_errors=True)


if __name__ == "__main__":
    main_for_ctest(run)
