"""Steps of the game program that many real-window tests share: from the start to the main menu,
signing a child in, and what the common screens look like. Places are the 640x480 client
coordinates of the stand-in disc's screens."""
from realwindow import fail, wait_until

NAVY = (0, 0, 128)  # the title bar of the program's dialogs and message boxes
DIALOG_GREY = (192, 192, 192)
SIGN_CREAM = (255, 244, 214)  # the main menu's name sign

CHOOSE_USER_ADD_NAME = (397, 233)
CHOOSE_USER_FIRST_NAME = (270, 201)


def near(rgb, want, slack=12):
    return all(abs(a - b) <= slack for a, b in zip(rgb, want))


def choose_user_shown(img):
    return near(img.pixel(300, 153), NAVY) and near(img.pixel(420, 300), DIALOG_GREY)


def add_name_shown(img):
    return near(img.pixel(440, 197), NAVY) and near(img.pixel(320, 250), DIALOG_GREY)


def main_menu_shown(img):
    """The main menu with no dialog over it: its name sign stands free."""
    return (near(img.pixel(150, 245), SIGN_CREAM) and near(img.pixel(490, 245), SIGN_CREAM)
            and not near(img.pixel(300, 153), NAVY) and not near(img.pixel(320, 196), NAVY))


def message_box_title(img):
    """The row of a message box's title bar crossing the screen's middle column, or None."""
    for y in range(100, 330):
        if not near(img.pixel(320, y), NAVY, 4) and not near(img.pixel(420, y), NAVY, 4):
            continue
        # A title bar: a long run of navy across the middle (its caption's letters aside).
        if sum(1 for x in range(100, 540, 4) if near(img.pixel(x, y), NAVY, 4)) >= 40:
            return y
    return None


def start_to_choose_user(s, boxes=None, timeout=30):
    """Waits for the window and its Choose User dialog. A message box met on the way is answered
    with Return; its title-bar rows go into `boxes` when given (a test that wants none checks it)."""
    s.wait_for_window()

    def probe():
        img = s.shot()
        if choose_user_shown(img):
            return img
        row = message_box_title(img)
        if row is not None and not choose_user_shown(img):
            if boxes is not None:
                boxes.append(row)
            s.keep(img, "message-box")
            s.key("Return", settle=0.5)
        return None

    return wait_until(probe, timeout, "the Choose User dialog", interval=0.3)


def sign_in(s, name=None, boxes=None):
    """From the start to the main menu: signs `name` in (adding it with Add Name), or the first
    name of the list (Guest on a fresh machine) when name is None."""
    start_to_choose_user(s, boxes)
    if name is not None:
        s.click(*CHOOSE_USER_ADD_NAME)
        s.wait_for_image(add_name_shown, what="the Add Name dialog")
        s.type(name)
        s.key("Return")
        s.wait_for_image(choose_user_shown, what="Choose User after Add Name")
    s.key("Return")
    return s.wait_for_image(main_menu_shown, timeout=20, what="the main menu")


def expect_no_box(boxes):
    if boxes:
        fail("%d message box(es) appeared on the way (see message-box.png among the outputs)" % len(boxes))
