#!/usr/bin/env python3
"""The game program is heard: tsq in a real window with SDL's disk audio, from the start through
the introduction to the main menu and into a Mancala game. The audio it wrote must hold the
introduction's chime (an effect) and welcome while the introduction is shown, the Mancala child's
first line once the game is entered and the rules movie's narration from its sound track, each
found by correlation with the sound's own samples at the level the sound itself has (the system
volume leaves it whole). No "sound device was not detected" box may appear, and the main menu's
stop sign ends the program cleanly with its output open.

    game-sound-test.py BUILD_DIR
"""
import sys
import time

import soundmatch
import soundsteps
import tsqsteps
from realwindow import Session, fail, main_for_ctest, wait_until

INTRO_CHIME = 6100  # an effect: the chime the title grows in with
CHIME_HEARD = 0.35  # seconds: the introduction silences the chime as its welcome begins
INTRO_SPEECH = 6101  # the narrator's "Welcome to Tessary! Let's play a game."
CHILD_SPEECH = 17201  # Mancala's child: "Press the play button and we can start!"
RULES_NARRATION = 23601  # the narration of the rules movie's sound track
MIN_CORRELATION = 0.8


def expect_heard(name, match, after_byte, before_byte=None):
    if match is None or match.correlation < MIN_CORRELATION:
        fail("%s is not in the audio output (best: %s)" % (name, match))
    if match.byte_offset() < after_byte or (before_byte is not None and match.byte_offset() >= before_byte):
        fail("%s is heard %s, outside the moment it belongs to (bytes %d..%s of the output)" %
             (name, match, after_byte, before_byte))
    if not 0.8 <= match.gain <= 1.25:
        fail("%s is heard at %.2f times its own level with the system volume" % (name, match.gain))
    print("%s: %s" % (name, match))


def run():
    build = sys.argv[1]
    with Session("tsq", build, env={"TSQ_DEBUG": "1"}) as s:
        boxes = []
        tsqsteps.sign_in(s, boxes=boxes)
        tsqsteps.expect_no_box(boxes)
        menu_bytes = len(s.audio_bytes())
        if not menu_bytes:
            fail("nothing was written to the audio output by the time the main menu stood")
        chime_ref = soundmatch.reference_samples(build, s.machine, INTRO_CHIME)[:int(CHIME_HEARD * soundmatch.RATE)]
        intro_ref = soundmatch.reference_samples(build, s.machine, INTRO_SPEECH)
        child_ref = soundmatch.reference_samples(build, s.machine, CHILD_SPEECH)

        click_bytes = len(s.audio_bytes())
        s.click(*soundsteps.MANCALA_BUTTON)
        wait_until(lambda: "sound %d plays" % CHILD_SPEECH in s.program_output(), 30, "the child's first line")
        s.wait_for_image(soundsteps.options_panel_shown, 30, "the options panel after the child's line")
        time.sleep(0.5)
        samples = s.audio_samples()
        if not s.alive():
            fail("the program ended: %s" % s.program_output()[-2000:])

        expect_heard("the introduction's chime", soundmatch.find_sound(samples, chime_ref), 0, menu_bytes)
        expect_heard("the introduction's welcome", soundmatch.find_sound(samples, intro_ref), 0, menu_bytes)
        expect_heard("the Mancala child's first line", soundmatch.find_sound(samples, child_ref, click_bytes),
                     click_bytes)

        soundsteps.play_from_panel(s)

        # The rules movie's sound track: the movie takes the output over from the sound device (the
        # disk driver starts its file anew) and its narration is what comes out.
        def movie_sounds():
            return s.program_output().count("Writing to file") >= 2

        def start_movie():
            # The buttons answer once the characters' greeting is over.
            s.click(*tsqsteps.RULES_FILM)
            for _ in range(20):
                if movie_sounds():
                    return True
                time.sleep(0.2)
            return False

        wait_until(start_movie, 40, "the rules movie's sound track", interval=0)
        time.sleep(3.5)
        narration = soundmatch.reference_samples(build, s.machine, RULES_NARRATION)[:3 * soundmatch.RATE]
        expect_heard("the rules movie's narration", soundmatch.find_sound(s.audio_samples(), narration), 0)
        s.key("Escape", settle=2.0)

        # Back to the main menu and out through its stop sign: the program ends cleanly with its
        # output open.
        soundsteps.leave_through_stop(s)


if __name__ == "__main__":
    main_for_ctest(run)
