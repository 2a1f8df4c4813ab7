#!/usr/bin/env python3
"""The game program on a machine where SDL cannot open any audio output (an audio driver that does
not exist): the "sound device was not detected" box is shown once at the start, then the game runs
silently: System Information says no driver can be found, the main menu, a Mancala game whose sounds the silent device reports at once, no busy
loop, and a clean end through the main menu's stop sign.

    no-sound-card-test.py BUILD_DIR
"""
import sys
import time

import soundsteps
import tsqsteps
from realwindow import Session, fail, main_for_ctest, wait_until

CHILD_SPEECH = 17201
BOX = (110, 187, 418, 105)  # the box's title bar, icon, text and button
BUSY = 60.0  # per cent of a core that only a busy loop would take


def run():
    build = sys.argv[1]
    with Session("tsq", build, audio_driver="no-such-driver", env={"TSQ_DEBUG": "1"}) as s:
        boxes = []
        s.wait_for_window()
        box = s.wait_for_image(lambda img: tsqsteps.message_box_title(img) == BOX[1], 30, "the no-sound box")
        s.expect_golden(box.crop(*BOX), "no-sound-box")
        s.key("Return", settle=0.5)
        tsqsteps.sign_in(s, boxes=boxes)
        if boxes:
            fail("%d more message box(es) after the no-sound box" % len(boxes))
        if "no sound card" not in s.program_output():
            fail("the program did not say why it has no sound: %s" % s.program_output()[-2000:])
        s.expect_golden(soundsteps.sound_line(s), "system-information-no-driver")

        s.click(*soundsteps.MANCALA_BUTTON)
        wait_until(lambda: "sound %d plays" % CHILD_SPEECH in s.program_output(), 30,
                   "the child's first line on the silent device")
        s.wait_for_image(soundsteps.options_panel_shown, 20, "the Mancala game's options panel")
        cpu = s.cpu(3)
        print("CPU in the silent game: %.1f %% of a core" % cpu)
        if cpu > BUSY:
            fail("the silent game takes %.0f %% of a core" % cpu)
        if s.audio_bytes():
            fail("%d bytes of audio were written without an audio output" % len(s.audio_bytes()))

        soundsteps.play_from_panel(s)
        time.sleep(1)
        soundsteps.leave_through_stop(s)


if __name__ == "__main__":
    main_for_ctest(run)
