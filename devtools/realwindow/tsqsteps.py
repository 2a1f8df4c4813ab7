"""Steps of the game program that many real-window tests share: from the start to the main menu,
signing a child in, and what the common screens look like. Places are the 640x480 client
coordinates of the stand-in disc's screens."""
import time

from realwindow import Failure, compare_images, fail, wait_until

NAVY = (0, 0, 128)  # the title bar of the program's dialogs and message boxes
DIALOG_GREY = (192, 192, 192)
SIGN_CREAM = (255, 244, 214)  # the main menu's name sign
MENU_RIBBON = (224, 70, 60)  # the main menu's title ribbon, at both ends of the title

CHOOSE_USER_ADD_NAME = (397, 233)
CHOOSE_USER_FIRST_NAME = (270, 201)


def near(rgb, want, slack=12):
    return all(abs(a - b) <= slack for a, b in zip(rgb, want))


def choose_user_shown(img):
    return near(img.pixel(300, 153), NAVY) and near(img.pixel(420, 300), DIALOG_GREY)


def add_name_shown(img):
    return near(img.pixel(440, 197), NAVY) and near(img.pixel(320, 250), DIALOG_GREY)


def main_menu_shown(img):
    """The main menu with no dialog over it: its title ribbon and its name sign stand free (a
    game's cream prompt over the same places has no ribbon above it)."""
    return (near(img.pixel(170, 85), MENU_RIBBON) and near(img.pixel(470, 85), MENU_RIBBON)
            and near(img.pixel(150, 245), SIGN_CREAM) and near(img.pixel(490, 245), SIGN_CREAM)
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


# ---------------------------------------------------------------------------------------------
# The main menu

MAIN_MENU_PLAQUES = {"morris": (145, 387), "gomoku": (308, 386), "mancala": (459, 385)}
STOP_PLAQUE = (42, 450)
SIGN_IN_BUTTON = (320, 250)  # the name sign: a click asks who is playing
SIGN_TEXT = (150, 236, 340, 32)  # the name on the sign
CHOOSE_USER_DIALOG = (192, 144, 257, 192)

# ---------------------------------------------------------------------------------------------
# A game screen: the button bar at the right edge, the same places in every game

DOOR = (606, 25)
RULES_FILM = (606, 66)
UNDO = (597, 148)
REDO = (616, 148)
OPTIONS = (606, 189)


def distance(a, b):
    return sum(abs(x - y) for x, y in zip(a, b))


def same_area(img, other, area, allowed=0):
    """Whether the area of img matches the same area of other (anti-aliasing aside)."""
    return len(compare_images(img.crop(*area), other.crop(*area))) <= allowed


def wait_for_still_area(s, area, timeout=30.0, quiet=1.0):
    """Waits until an area of the screen stays the same for `quiet` seconds (characters idling
    elsewhere may go on moving); returns the whole shot."""
    previous = [s.shot()]

    def probe():
        time.sleep(quiet)
        img = s.shot()
        same = img.crop(*area).data == previous[0].crop(*area).data
        previous[0] = img
        return img if same else None

    return wait_until(probe, timeout, "the area %s to settle" % (area,), interval=0)


def click_until(s, point, predicate, timeout=40.0, what="the click taken", wait=3.0):
    """Clicks `point` until the screen satisfies predicate: a click the screen is not ready for
    (characters still talking) is ignored by the game, a child clicks again."""

    def attempt():
        s.click(*point)
        try:
            return s.wait_for_image(predicate, timeout=wait, what=what)
        except Failure:
            return None

    return wait_until(attempt, timeout, what, interval=0.5)


def green_button(point):
    return lambda img: (lambda r, g, b: g > 140 and g > r + 40 and g > b + 40)(*img.pixel(*point))


def blue_button(point):
    return lambda img: (lambda r, g, b: b > 180 and b > r + 100 and b > g + 50)(*img.pixel(*point))


def count_pixels(img, area, test, step=2):
    x0, y0, w, h = area
    return sum(1 for y in range(y0, y0 + h, step) for x in range(x0, x0 + w, step) if test(img.pixel(x, y)))


def morris_answered(img):
    # The computer's men are blue.
    return count_pixels(img, MORRIS.board, lambda p: p[2] > 150 and p[2] > p[0] + 60 and p[2] > p[1] + 30) > 20


def gomoku_answered(img):
    # The computer's stones are white at levels 1-5.
    return count_pixels(img, GOMOKU.board, lambda p: min(p) > 235) > 30


# The Mancala pits, the far row (the computer's) first, then the stores: boxes around each.
MANCALA_PITS = [(x - 26, y - 20, 52, 40) for y, row in ((300, (137, 215, 292, 363, 441, 516)),
                                                       (378, (107, 188, 290, 378, 461, 537))) for x in row]
# The stores are slanted slots: a seed may lie high in a store's upper corner, so each box takes
# the whole slot.
MANCALA_STORES = [(0, 270, 78, 130), (562, 270, 78, 130)]


def mancala_seed_pixel(p):
    r, g, b = p
    return min(p) > 180 or b > r + 40 or (r > 200 and r - g > 85)  # white, blue, orange seeds


def mancala_filled(img):
    """Which pits and stores hold seeds. The seeds lie at random places in a pit, each time it is
    drawn, and hide one another: their number is not read, only whether there are any."""
    return tuple(count_pixels(img, box, mancala_seed_pixel, step=1) > 60 for box in MANCALA_PITS + MANCALA_STORES)


def mancala_answered(img):
    # The computer sows from its own row, the far one: one of its pits is empty.
    return not all(mancala_filled(img)[:6])


class Game:
    """A game's places: its options panel (shown while its Play! button is green), a move the
    child can make on a new board, a setting of the panel, the board's area, the save prompt."""

    def __init__(self, key, name, board, play, panel_face, first_move, setting, answered, save_file):
        self.key, self.name, self.board, self.play = key, name, board, play
        self.first_move, self.setting, self.answered = first_move, setting, answered
        self.save_file = save_file
        # The three games' save prompts have one look and one place.
        self.save_button, self.save_prompt = SAVE_PROMPT_SAVE, SAVE_PROMPT
        play_green = green_button((play[0] - 45, play[1] - 14))
        self.panel_shown = lambda img: play_green(img) and min(img.pixel(*panel_face)) > 200
        self.save_prompt_shown = blue_button(SAVE_PROMPT_BLUE)

    def same_board(self, img, other):
        """Whether the board of img shows what the board of other shows."""
        if self is MANCALA:
            return mancala_filled(img) == mancala_filled(other)
        return same_area(img, other, self.board, allowed=8)


# The save prompt on leaving a game: its panel, its blue Save button and a pixel of that button.
SAVE_PROMPT = (104, 168, 432, 140)
SAVE_PROMPT_SAVE = (450, 264)
SAVE_PROMPT_BLUE = (420, 272)
MORRIS = Game("morris", "Nine Men's Morris", board=(150, 232, 410, 248), play=(450, 357), panel_face=(110, 250), first_move=(375, 303),
              setting=(157, 274), answered=morris_answered, save_file="TSQ9mm.SAV")
GOMOKU = Game("gomoku", "Gomoku", board=(45, 110, 360, 360), play=(456, 357), panel_face=(150, 112), first_move=(208, 247),
              setting=(157, 274), answered=gomoku_answered, save_file="TSQGom.SAV")
MANCALA = Game("mancala", "Mancala", board=(60, 255, 520, 170), play=(465, 348), panel_face=(112, 230), first_move=(290, 378),
               setting=(223, 265), answered=mancala_answered, save_file="TSQMan.SAV")
GAMES = (MORRIS, GOMOKU, MANCALA)


def make_move(s, game, point):
    """Clicks a board point until the board changes (the characters may still be starting)."""
    before = wait_for_still_area(s, game.board)
    click_until(s, point, lambda img: not same_area(img, before, game.board, allowed=20),
                what="the child's move on the %s board" % game.name)


def wait_for_answer(s, game, timeout=40):
    s.wait_for_image(game.answered, timeout=timeout, what="the computer's %s move" % game.name)
    # A Mancala sowing that ends in the computer's own store gives it another move once the
    # characters have answered the sowing (an advisor's tip may follow), after a search and a 3 s
    # pause: the board can stand still for ten seconds and more before it. So the board returned
    # here may still lack that move; a step that compares a board later takes its reference when
    # it acts.
    return wait_for_still_area(s, game.board, quiet=4.0 if game is MANCALA else 1.5)


def wait_for_turn_over(s, game):
    """The board once the computer's turn is surely over: for Mancala, two shots 20 s apart showing
    one board (longer than the characters' answer, a tip, a search and the pause before an extra
    move); for the other games a short stillness."""
    if game is MANCALA:
        return wait_for_still_area(s, game.board, timeout=120, quiet=20.0)
    return wait_for_still_area(s, game.board)


# ---------------------------------------------------------------------------------------------
# The Adult Section (Ctrl+Shift+A) and the dialogs of its Help menu

ADULT_OPTIONS_DIALOG = (141, 76, 359, 327)
ADULT_HELP_MENU = (201, 104)
ADULT_HELP_SYSTEM_INFORMATION = (250, 169)
ADULT_HELP_ABOUT = (236, 187)
ADULT_USERS_FIRST_ROW = (200, 152)
ADULT_ROW_HEIGHT = 13
ADULT_REMOVE = (352, 214)
ADULT_CLOSE = (449, 155)
ADULT_ALLOW_NEW_USERS = (161, 288)
ADULT_REMOVE_YES = (278, 272)  # in the question before a user is removed
ABOUT_DIALOG = (145, 70, 350, 341)
SYSTEM_INFORMATION_DIALOG = (122, 28, 396, 424)
SYSTEM_INFORMATION_SYSTEM = (122, 28, 396, 108)  # the title and the System group (no host figures)
SYSTEM_INFORMATION_CLOSE = (466, 432)
ABOUT_CREAM = (255, 251, 240)


def adult_options_shown(img):
    return near(img.pixel(300, 86), NAVY) and near(img.pixel(400, 250), DIALOG_GREY)


def about_shown(img):
    return near(img.pixel(300, 79), NAVY) and near(img.pixel(220, 230), ABOUT_CREAM)


def system_information_shown(img):
    return near(img.pixel(300, 37), NAVY) and near(img.pixel(130, 100), DIALOG_GREY)


def adult_user_row(index):
    return ADULT_USERS_FIRST_ROW[0], ADULT_USERS_FIRST_ROW[1] + index * ADULT_ROW_HEIGHT


# ---------------------------------------------------------------------------------------------
# Printing (Ctrl+P): the Print dialog, whose one printer writes a PDF file into the documents

PRINT_DIALOG = (152, 178, 336, 124)
PRINT_OK = (350, 276)


def print_dialog_shown(img):
    return near(img.pixel(320, 188), NAVY) and near(img.pixel(320, 240), DIALOG_GREY) and \
        near(img.pixel(200, 290), DIALOG_GREY)
