#!/usr/bin/env python3
"""The game program on a machine where SDL cannot open any audio output (an audio driver that does
not exist): the "sound device was not detected" box is shown once at the start, then the game runs
silently: System Information says no driver can be found, the main menu, a Mancala game whose sounds the silent device reports at once, no busy
loop, and a clean end through the main menu's stop sign.

    no-sound-card-test.py BUILD_DIR
"""
import sys

import tsqsteps
from realwindow import Session, fail, main_for_ctest
from tsqsteps import MANCALA

CHILD_SPEECH = 17201
BOX = (110, 187, 418, 105)  # the box's title bar, icon, text and button
BUSY = 60.0  # per cent of a core that only a busy loop would take


def run():
    build = sys.argv[1]
    with Session("tsq", build, audio_driver="no-such-driver", env={"TSQ_DEBUG": "1"}) as s:
        s.wait_for_window()
        title = s.wait_for(r"^box ", since=0, what="the no-sound box").words[4:]
        s.wait_for_golden("no-sound-box", BOX)
        tsqsteps.close_box(s, title)
        boxes = []
        tsqsteps.sign_in(s, boxes=boxes, since=s.input_mark)
        if boxes:
            fail("more boxes after the no-sound box: %s" % boxes)
        if s.said(r"^audio-output opened$"):
            fail("an audio output was opened without a sound card")
        if "no sound card" not in s.program_output():
            fail("the program did not say why it has no sound: %s" % s.program_output()[-2000:])
        s.expect_golden(tsqsteps.sound_line(s), "system-information-no-driver")

        tsqsteps.open_game(s, MANCALA)
        s.wait_for(r"^sound %d on \d+$" % CHILD_SPEECH, what="the child's first line on the silent device")
        s.wait_for_image(MANCALA.panel_shown, what="the Mancala game's options panel")
        cpu = s.cpu(3)
        print("CPU in the silent game: %.1f %% of a core" % cpu)
        if cpu > BUSY:
            fail("the silent game takes %.0f %% of a core" % cpu)
        if s.audio_bytes():
            fail("%d bytes of audio were written without an audio output" % len(s.audio_bytes()))

        tsqsteps.play_from_panel(s, MANCALA)
        tsqsteps.leave_game(s, MANCALA)
        tsqsteps.leave_through_stop(s)


if __name__ == "__main__":
    main_for_ctest(run)
