#!/usr/bin/env python3
"""Every sound device of tsq heard through the real audio output: for each value of the "Sound
SAL" setting that names a device the automatic choice does not take (the single-sound PlaySound
device, the channeled wave device, WaveMix) and for the automatic choice on a Windows NT machine
(the mixer; on the Windows 95 machine it is DirectSound, which game-sound-test.py hears),
tsq starts in a real window with SDL's disk audio, and the introduction's welcome must be in what
it wrote, found by correlation at its own level, with no message box on the way; the main menu's
stop sign then ends the program cleanly. WaveMix cannot tell when a sound ends, so the
introduction runs on at once and its next frame silences the welcome: there only what played
before the program says it silenced it is looked for.

    devices-test.py BUILD_DIR
"""
import os
import shutil
import sys
import tempfile

import soundmatch
import tsqsteps
from realwindow import Failure, Session, fail, machine_tool, main_for_ctest, mount_disc

INTRO_SPEECH = 6101
# (what, "Sound SAL" or None for the automatic choice, Windows version)
CASES = [
    ("PlaySound (Sound SAL 1)", 1, "95"),
    ("channeled wave output (Sound SAL 2)", 2, "95"),
    ("WaveMix (Sound SAL 3)", 3, "95"),
    ("the automatic choice on Windows NT", None, "nt"),
]


def fresh_machine(build, root, sound_sal):
    """A machine with the built disc as D: and, when given, the "Sound SAL" setting, both set
    through the machine tool."""
    os.makedirs(root)
    mount_disc(build, root)
    if sound_sal is not None:
        machine_tool(build, root, "reg", "set", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Tessary\\Special", "Sound SAL",
                     "dword", str(sound_sal))


def run():
    build = sys.argv[1]
    work = tempfile.mkdtemp(prefix="tsq-sound-devices-")
    failures = []
    try:
        for i, (what, sound_sal, windows) in enumerate(CASES):
            machine = os.path.join(work, "machine%d" % i)
            fresh_machine(build, machine, sound_sal)
            with Session("tsq", build, machine=machine, env={"TSQ_WINDOWS_VERSION": windows}) as s:
                boxes = []
                # The welcome has played by the time Choose User asks who plays; nothing plays over
                # it while the dialog is up (a single-sound device would end it).
                tsqsteps.start_to_choose_user(s, boxes)
                ref = soundmatch.heard_samples(s, soundmatch.reference_samples(build, machine, INTRO_SPEECH), INTRO_SPEECH)
                try:
                    match = soundmatch.wait_for_sound(s, ref, what="the welcome (%s)" % what)
                    print("%s: %s" % (what, match))
                    if not 0.8 <= match.gain <= 1.25:
                        failures.append("%s: the welcome is heard at %.2f times its level" % (what, match.gain))
                except Failure as failure:
                    failures.append("%s: %s" % (what, failure))
                if boxes:
                    failures.append("%s: boxes at the start: %s" % (what, boxes))
                tsqsteps.choose(s)
                s.click(*tsqsteps.STOP_PLAQUE)
                code = s.wait_exit(30)
                if code != 0:
                    failures.append("%s: the program ended with status %d" % (what, code))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        fail("; ".join(failures))


if __name__ == "__main__":
    main_for_ctest(run)
