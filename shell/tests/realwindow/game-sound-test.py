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

import soundmatch
import tsqsteps
from realwindow import Session, fail, main_for_ctest
from tsqsteps import MANCALA

INTRO_CHIME = 6100  # an effect: the chime the title grows in with
INTRO_SPEECH = 6101  # the narrator's "Welcome to Tessary! Let's play a game."
CHILD_SPEECH = 17201  # Mancala's child: "Press the play button and we can start!"
RULES_NARRATION = 23601  # the narration of the rules movie's sound track
MIN_CORRELATION = 0.8


def expect_heard(s, name, ref, after_byte, before_byte=None):
    """Waits for the sound in the output from byte after_byte on; it must lie before before_byte
    and be heard at its own level."""
    match = soundmatch.wait_for_sound(s, ref, after_byte, min_correlation=MIN_CORRELATION, what=name)
    if before_byte is not None and match.byte_offset() >= before_byte:
        fail("%s is heard %s, outside the moment it belongs to (bytes %d..%s of the output)" %
             (name, match, after_byte, before_byte))
    if not 0.8 <= match.gain <= 1.25:
        fail("%s is heard at %.2f times its own level with the system volume" % (name, match.gain))
    print("%s: %s" % (name, match))


def run():
    build = sys.argv[1]
    with Session("tsq", build) as s:
        boxes = []
        # The introduction has played its chime and welcome by the time Choose User asks who plays.
        tsqsteps.start_to_choose_user(s, boxes)
        tsqsteps.expect_no_box(boxes)
        s.wait_for(r"^audio-output opened$", since=0, what="the sound output opened")
        # The welcome silences the chime: what is heard of the chime is what played before it.
        chime_ref = soundmatch.heard_samples(s, soundmatch.reference_samples(build, s.machine, INTRO_CHIME), INTRO_CHIME)
        intro_ref = soundmatch.reference_samples(build, s.machine, INTRO_SPEECH)
        child_ref = soundmatch.reference_samples(build, s.machine, CHILD_SPEECH)
        expect_heard(s, "the introduction's welcome", intro_ref, 0)
        menu_bytes = len(s.audio_bytes())
        expect_heard(s, "the introduction's chime", chime_ref, 0, menu_bytes)
        tsqsteps.choose(s)

        tsqsteps.open_game(s, MANCALA)
        s.wait_for(r"^sound %d on \d+$" % CHILD_SPEECH, what="the child's first line")
        expect_heard(s, "the Mancala child's first line", child_ref, menu_bytes)
        tsqsteps.play_from_panel(s, MANCALA)

        # The rules movie's sound track: the movie takes the output over from the sound device and
        # its narration is what comes out next.
        film_bytes = len(s.audio_bytes())
        s.click(*tsqsteps.RULES_FILM)
        s.wait_for(r"^film \d+ started$", what="the rules movie")
        narration = soundmatch.reference_samples(build, s.machine, RULES_NARRATION)[:3 * soundmatch.RATE]
        expect_heard(s, "the rules movie's narration", narration, film_bytes)
        s.key("Escape")
        s.wait_for(r"^film \d+ ended$", what="the movie to end at Escape")

        # Back to the main menu and out through its stop sign: the program ends cleanly with its
        # output open.
        tsqsteps.leave_game(s, MANCALA)
        tsqsteps.leave_through_stop(s)


if __name__ == "__main__":
    main_for_ctest(run)
