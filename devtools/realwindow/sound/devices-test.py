#!/usr/bin/env python3
"""Every sound device of tsq heard through the real audio output: for each value of the "Sound
SAL" setting that names a device the automatic choice does not take (the single-sound PlaySound
device, the channeled wave device, WaveMix) and for the automatic choice on a Windows NT machine
(the mixer; on the Windows 95 machine it is DirectSound, which game-sound-test.py hears),
tsq starts in a real window with SDL's disk audio, and the introduction's welcome must be in what
it wrote, found by correlation at its own level, with no message box on the way; the main menu's
stop sign then ends the program cleanly. WaveMix cannot tell when a sound ends, so the
introduction runs on at once and its next frame silences the welcome 400 ms in: there only those
first 400 ms are looked for.

    devices-test.py BUILD_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import soundmatch
import soundsteps
import tsqsteps
from realwindow import Session, fail, find_program, main_for_ctest

INTRO_SPEECH = 6101
WHOLE = None
# (what, "Sound SAL" or None for the automatic choice, Windows version, seconds of the welcome heard)
CASES = [
    ("PlaySound (Sound SAL 1)", 1, "95", WHOLE),
    ("channeled wave output (Sound SAL 2)", 2, "95", WHOLE),
    ("WaveMix (Sound SAL 3)", 3, "95", 0.35),
    ("the automatic choice on Windows NT", None, "nt", WHOLE),
]


def fresh_machine(build, root, sound_sal):
    """A machine with the built disc as D: and, when given, the "Sound SAL" setting."""
    os.makedirs(root)
    env = dict(os.environ, TSQ_MACHINE_ROOT=root)
    disc = os.path.join(os.path.abspath(build), "disc")
    subprocess.run([find_program(build, "tsq_machine"), "mount", "D", "cdrom", disc, "0", "681574400", "TESSARY"],
                   env=env, check=True, capture_output=True, timeout=60)
    if sound_sal is not None:
        with open(os.path.join(root, "Registry.dat"), "w") as f:
            f.write("TSQREG 1\nK\tHKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Tessary\\Special\n"
                    "V\t4\tSound SAL\t%s\n" % sound_sal.to_bytes(4, "little").hex().upper())


def run():
    build = sys.argv[1]
    work = tempfile.mkdtemp(prefix="tsq-sound-devices-")
    failures = []
    try:
        for i, (what, sound_sal, windows, heard) in enumerate(CASES):
            machine = os.path.join(work, "machine%d" % i)
            fresh_machine(build, machine, sound_sal)
            with Session("tsq", build, machine=machine, env={"TSQ_WINDOWS_VERSION": windows}) as s:
                boxes = []
                tsqsteps.sign_in(s, boxes=boxes)
                time.sleep(0.5)
                ref = soundmatch.reference_samples(build, machine, INTRO_SPEECH)
                if heard is not None:
                    ref = ref[:int(heard * soundmatch.RATE)]
                match = soundmatch.find_sound(s.audio_samples(), ref)
                print("%s: %s" % (what, match))
                if boxes:
                    failures.append("%s: %d message box(es) at the start" % (what, len(boxes)))
                if match is None or match.correlation < 0.8 or not 0.8 <= match.gain <= 1.25:
                    failures.append("%s: the welcome is not heard (best: %s)" % (what, match))
                s.click(*soundsteps.MENU_STOP)
                code = s.wait_exit(30)
                if code != 0:
                    failures.append("%s: the program ended with status %d" % (what, code))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        fail("; ".join(failures))


if __name__ == "__main__":
    main_for_ctest(run)
