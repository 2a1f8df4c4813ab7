"""Steps the sound tests share: what Help > System Information says about the sound output."""
import tsqsteps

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
