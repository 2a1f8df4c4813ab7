"""Steps the sound tests share: into a Mancala game and out of the program through the main menu,
and what Help > System Information says about the sound output. Places are the 640x480 client
coordinates of the stand-in disc's screens."""
import tsqsteps
from realwindow import fail

MANCALA_BUTTON = (456, 380)
PANEL_PLAY = (466, 348)  # Mancala's options panel: "Play!"
GAME_EXIT_DOOR = (607, 25)  # the game's button bar: back to the main menu
MENU_STOP = (44, 452)

ADULT_HELP_MENU = (201, 104)  # the Adult Options dialog's Help menu
SYSTEM_INFORMATION_ITEM = (258, 169)
SYSTEM_INFORMATION_CLOSE = (466, 432)
ADULT_CLOSE = (449, 155)
SOUND_LINE = (140, 372, 360, 18)  # System Information's "Sound:" line


def adult_options_shown(img):
    return tsqsteps.near(img.pixel(300, 86), tsqsteps.NAVY) and tsqsteps.near(img.pixel(450, 250), tsqsteps.DIALOG_GREY)


def system_information_shown(img):
    return tsqsteps.near(img.pixel(300, 37), tsqsteps.NAVY) and tsqsteps.near(img.pixel(140, 440), tsqsteps.DIALOG_GREY)


def sound_line(s):
    """From the main menu: the Adult Options (Ctrl+Shift+A), Help > System Information; the picture
    of its "Sound:" line. Both dialogs are closed again and the main menu stands."""
    s.key("ctrl+shift+a")
    s.wait_for_image(adult_options_shown, 15, "the Adult Options dialog")
    s.click(*ADULT_HELP_MENU, settle=0.8)
    s.click(*SYSTEM_INFORMATION_ITEM)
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
    s.click(*GAME_EXIT_DOOR)
    s.wait_for_image(tsqsteps.main_menu_shown, 20, "the main menu after the game")
    s.click(*MENU_STOP)
    code = s.wait_exit(30)
    if code != 0:
        fail("the program ended with status %d: %s" % (code, s.program_output()[-2000:]))
