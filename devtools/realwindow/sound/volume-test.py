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
import time

import soundmatch
import soundsteps
import tsqsteps
from realwindow import Session, fail, main_for_ctest

INTRO_SPEECH = 6101
OWN_VOLUME = (214, 363)  # the Adult Options' own-volume button
SLIDER_FULL = (403, 354)  # the slider's thumb at 100 %
SLIDER_HALF = (318, 354)  # position 10 of 20
TABLE = [("the first start, the system's volume", 1.0), ("the second start, the own volume of 50 %", 0.5)]


def intro_gain(s, build):
    match = soundmatch.find_sound(s.audio_samples(), soundmatch.reference_samples(build, s.machine, INTRO_SPEECH))
    if match is None or match.correlation < 0.8:
        fail("the introduction's welcome is not in the audio output (best: %s)" % match)
    return match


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
            s.expect_golden(soundsteps.sound_line(s), "system-information-sdl-disk")
            s.key("ctrl+shift+a")
            s.wait_for_image(soundsteps.adult_options_shown, 15, "the Adult Options dialog")
            s.click(*OWN_VOLUME, settle=1.0)
            s.drag(SLIDER_FULL, SLIDER_HALF, settle=1.5)
            s.click(*soundsteps.ADULT_CLOSE)
            s.wait_for_image(tsqsteps.main_menu_shown, 15, "the main menu after the Adult Options")
            s.click(*soundsteps.MENU_STOP)
            if s.wait_exit(30) != 0:
                fail("the first start did not end cleanly: %s" % s.program_output()[-2000:])
            machine = os.path.join(kept, "machine")
            shutil.copytree(s.machine, machine, symlinks=True)
        with Session("tsq", build, machine=machine) as s:
            tsqsteps.sign_in(s)
            time.sleep(0.5)
            gains.append(intro_gain(s, build))
        for (what, expected), match in zip(TABLE, gains):
            print("%s: %s" % (what, match))
            if abs(match.gain - expected) > 0.03:
                fail("%s: the welcome is heard at %.3f of its level, not %.2f" % (what, match.gain, expected))
    finally:
        shutil.rmtree(kept, ignore_errors=True)


if __name__ == "__main__":
    main_for_ctest(run)
