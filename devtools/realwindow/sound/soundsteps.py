"""Steps the sound tests share: into a Mancala game and out of the program through the main menu,
and what Help > System Information says about the sound output. Places are the 640x480 client
coordinates of the stand-in disc's screens."""
import tsqsteps
from realwindow import fail
from tsqsteps import (ADULT_CLOSE, ADULT_HELP_MENU, ADULT_HELP_SYSTEM_INFORMATION, SYSTEM_INFORMATION_CLOSE,
                      adult_options_shown, system_information_shown)

MANCALA_BUTTON = tsqsteps.MAIN_MENU_PLAQUES["mancala"]
PANEL_PLAY = tsqsteps.MANCALA.play  # Mancala's options panel: "Play!"
MENU_STOP = tsqsteps.STOP_PLAQUE
SOUND_LINE = (140, 372, 360, 18)  # System Information's "Sound:" line


def sound_line(s):
    """From the main menu: the Adult Options (Ctrl+Shift+A), Help > System Information; the picture
    of its "Sound:" line. Both dialogs are closed again and the main menu stands."""
    s.key("ctrl+shift+a")
    s.wait_for_image(adult_options_shown, 15, "the Adult Options dialog")
    s.click(*ADULT_HELP_MENU, settle=0.8)
    s.click(*ADULT_HELP_SYSTEM_INFORMATION)
    line = s.wait_for_image(system_information_shown, 15, "the System Information dialog").crop(*SOUND_LINE)
    s.click(*SYSTEM_INFORMATION_CLOSE)
    s.wait_for_image(adult_options_shown, 15, "the Adult Options dialog again")
    s.click(*ADULT_CLOSE)
    s.wait_for_image(tsqsteps.main_menu_shown, 15, "the main menu after the Adult Options")
    return line


def options_panel_shown(img):
    """Mancala's options panel, with its red Cancel and green Play! buttons."""
    return tsqsteps.near(img.pixel(200, 348), (224, 70, 60), 20) and tsqsteps.near(img.pixel(466, 348), (60, 168, 74), 20)


def play_from_panel(s):
    """Mancala's options panel is shown: Play! starts the game."""
    s.click(*PANEL_PLAY)
    s.wait_for_image(lambda img: not options_panel_shown(img), 20, "the game after Play!")


def leave_through_stop(s):
    """From a game: back to the main menu, then its stop sign; the program must end cleanly."""
    # A click the game is not ready for yet (a film still closing on a loaded machine) is ignored;
    # a child clicks the door again.
    tsqsteps.click_until(s, tsqsteps.DOOR, tsqsteps.main_menu_shown, what="the main menu after the game", wait=8.0)
    s.click(*MENU_STOP)
    code = s.wait_exit(30)
    if code != 0:
        fail("the program ended with status %d: %s" % (code, s.program_output()[-2000:]))
