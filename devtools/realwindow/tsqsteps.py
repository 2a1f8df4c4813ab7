"""Steps of the game program that many real-window tests share: from the start to the main menu,
signing a child in, into a game and out of it, the computer's turn, the Adult Section, and what the
common screens look like. Each step waits for what the program says (the test channel) or for the
screen to show what it must; none waits on time. Places are the 640x480 client coordinates of the
stand-in disc's screens."""
import re

from realwindow import compare_images, fail, wait_until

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


def start_to_choose_user(s, boxes=None, timeout=60, since=0):
    """Waits for the window and its Choose User dialog (said after `since`). A message box met on
    the way is answered with Return; its title goes into `boxes` when given (a test that wants
    none checks it)."""
    s.wait_for_window()
    while True:
        box = s.wait_for(r"^box ", since=since, timeout=timeout, what="the Choose User dialog")
        title = box.words[len("box "):]
        if title == "Choose User":
            return s.wait_for_image(choose_user_shown, what="the Choose User dialog painted")
        if boxes is not None:
            boxes.append(title)
        s.keep(s.shot(), "message-box")
        s.key("Return")
        since = s.wait_for(r"^box-closed ", what="the box %r to close" % title).index + 1


def add_name(s, name):
    """Choose User is shown: Add Name, `name` typed, and Choose User again with the name chosen."""
    s.click(*CHOOSE_USER_ADD_NAME)
    s.wait_for(r"^box Add User$", what="the Add Name dialog")
    s.type(name)
    s.key("Return")
    s.wait_for(r"^box-closed Add User$", what="the Add Name dialog to close")
    return s.wait_for_image(lambda img: choose_user_shown(img) and not add_name_shown(img),
                            what="Choose User after Add Name")


def choose(s):
    """Choose User is shown: Return signs the chosen name in; returns the main menu's shot."""
    s.key("Return")
    s.wait_for(r"^box-closed Choose User$", what="Choose User to close")
    return wait_for_main_menu(s)


def wait_for_main_menu(s, since=None):
    s.wait_for(r"^ready MainMenu$", since=since, what="the main menu ready")
    return s.wait_for_image(main_menu_shown, what="the main menu")


def sign_in(s, name=None, boxes=None, since=0):
    """From the start to the main menu: signs `name` in (adding it with Add Name), or the first
    name of the list (Guest on a fresh machine) when name is None."""
    start_to_choose_user(s, boxes, since=since)
    if name is not None:
        add_name(s, name)
    return choose(s)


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


def green_button(point):
    return lambda img: (lambda r, g, b: g > 140 and g > r + 40 and g > b + 40)(*img.pixel(*point))


def blue_button(point):
    return lambda img: (lambda r, g, b: b > 180 and b > r + 100 and b > g + 50)(*img.pixel(*point))


def count_pixels(img, area, test, step=2):
    x0, y0, w, h = area
    return sum(1 for y in range(y0, y0 + h, step) for x in range(x0, x0 + w, step) if test(img.pixel(x, y)))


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


class Game:
    """A game's places: its screen's name, its options panel (shown while its Play! button is
    green), a move the child can make on a new board, a setting of the panel, the board's area,
    the save prompt."""

    def __init__(self, key, name, module, board, play, panel_face, first_move, setting, save_file):
        self.key, self.name, self.module, self.board, self.play = key, name, module, board, play
        self.first_move, self.setting = first_move, setting
        self.save_file = save_file
        # The three games' save prompts have one look and one place.
        self.save_button, self.save_prompt = SAVE_PROMPT_SAVE, SAVE_PROMPT
        play_green = green_button((play[0] - 45, play[1] - 14))
        self.panel_shown = lambda img: play_green(img) and min(img.pixel(*panel_face)) > 200
        self.save_prompt_shown = blue_button(SAVE_PROMPT_BLUE)

    def new_board_shown(self, img):
        """Whether a new game's board stands whole: Mancala's seeds dealt into every pit, the
        stores empty (the other boards begin empty)."""
        return self is not MANCALA or mancala_filled(img) == (True,) * 12 + (False, False)

    def same_board(self, img, other):
        """Whether the board of img shows what the board of other shows (below the top rows, which
        the movie prompt's television may reach down to)."""
        if self is MANCALA:
            return mancala_filled(img) == mancala_filled(other)
        x, y, w, h = self.board
        return same_area(img, other, (x, y + 12, w, h - 12), allowed=8)


# The inside of every game's options panel, past its rounded corners (the game behind shows there).
OPTIONS_PANEL_INSIDE = (120, 110, 400, 255)
# The save prompt on leaving a game: its panel, its blue Save button and a pixel of that button.
SAVE_PROMPT = (104, 168, 432, 140)
SAVE_PROMPT_SAVE = (450, 264)
SAVE_PROMPT_BLUE = (420, 272)
MORRIS = Game("morris", "Nine Men's Morris", "9mm", board=(150, 232, 410, 248), play=(450, 357), panel_face=(110, 250), first_move=(375, 303),
              setting=(157, 274), save_file="TSQ9mm.SAV")
GOMOKU = Game("gomoku", "Gomoku", "Gomoku", board=(45, 110, 360, 360), play=(456, 357), panel_face=(150, 112), first_move=(208, 247),
              setting=(157, 274), save_file="TSQGom.SAV")
MANCALA = Game("mancala", "Mancala", "Mancala", board=(60, 255, 520, 170), play=(465, 348), panel_face=(112, 230), first_move=(290, 378),
               setting=(223, 265), save_file="TSQMan.SAV")
GAMES = (MORRIS, GOMOKU, MANCALA)


def open_game(s, game):
    """From the main menu: the game's plaque; returns once its screen is shown (its options panel
    on a new game, the game itself when a saved one is resumed)."""
    mark = s.click(*MAIN_MENU_PLAQUES[game.key])
    s.wait_for(r"^screen %s$" % game.module, since=mark, what="the %s screen" % game.name)
    return mark


def open_options(s, game):
    """From the main menu: the game's plaque; returns once its options panel is shown."""
    open_game(s, game)
    return s.wait_for_image(game.panel_shown, what="the %s options panel" % game.name)


def play_from_panel(s, game):
    """The options panel is shown: Play! starts the game; returns once the screen takes the
    child's moves."""
    s.wait_for_image(game.panel_shown, what="the %s options panel" % game.name)
    s.click(*game.play)
    s.wait_for(r"^ready %s$" % game.module, what="the %s game ready after Play!" % game.name)
    return s.wait_for_image(lambda img: not game.panel_shown(img) and game.new_board_shown(img),
                            what="%s's new board after Play!" % game.name)


def make_move(s, game, point, before):
    """The child's move at a board point: the board must change from `before`."""
    s.click(*point)
    return s.wait_for_image(lambda img: not same_area(img, before, game.board, allowed=20),
                            what="the child's move on the %s board" % game.name)


def at_rest(s, since):
    """Whether what the program has said leaves the board at rest: since `since`, every movie
    prompt and film that began has ended and no computer thinks since its last move; and the last
    word of the characters and of the board's own animations (over the whole run) is that they
    are idle and still."""
    events = s.events(since)

    def count(test):
        return sum(1 for e in events if test(e.words))

    def last(prefix, among):
        said = [e for e in among if e.words.startswith(prefix)]
        return said[-1] if said else None

    if count(lambda w: w == "prompt requested") != count(lambda w: w == "prompt ended"):
        return False
    if count(lambda w: w.startswith("film ") and w.endswith(" started")) != \
            count(lambda w: w.startswith("film ") and w.endswith(" ended")):
        return False
    thinking, moved = last("computer thinking", events), last("computer moved", events)
    if thinking and (not moved or thinking.index > moved.index):
        return False
    everything = s.events()
    characters = last("board busy", everything), last("board idle", everything)
    pieces = last("board animating", everything), last("board still", everything)
    return all(not busy or (rest and rest.index > busy.index) for busy, rest in (characters, pieces))


def shot_at_rest(s, resting, what):
    """Waits until resting() holds, then takes the screen; when the programs said anything between
    the last reading and the shot (a character starting a random action the moment it came to rest),
    the screen may already show it: waits again. Returns the screen."""
    while True:
        wait_until(resting, 120, what, explain=lambda: "; the programs said last:\n    " + s.channel.last())
        said = len(s.events())
        shot = s.shot()
        if len(s.events()) == said and resting():
            return shot


def wait_for_rest(s, since=None, what="the board at rest"):
    """Waits until the board is at rest (at_rest) over what was said since `since` (default: the
    last input); returns the screen then."""
    since = s.input_mark if since is None else since
    return shot_at_rest(s, lambda: at_rest(s, since), what)


def wait_for_turn_over(s, game, since=None):
    """Waits until the computer has played and no move of its is to come (a Mancala sowing ending
    in its store gives it another), and the board is at rest after it (the characters idle, a
    movie prompt or film that came over). Returns the screen then."""
    since = s.input_mark if since is None else since

    def over():
        moves = [e for e in s.events(since) if e.words.startswith("computer moved ")]
        if not moves:
            return None
        side, _, next_side = moves[-1].words.split()[2:5]
        if next_side == side:
            return None  # another move of the computer's to come
        return moves[-1] if at_rest(s, moves[-1].index + 1) else None

    return shot_at_rest(s, over, "the computer's %s turn to be over" % game.name)


def leave_game(s, game):
    """The door: the save prompt when there is something to keep (Save), then the main menu.
    Returns the main menu's shot."""
    mark = s.click(*DOOR)

    def gone():
        if s.said(r"^ready MainMenu$", mark):
            return "menu"
        img = s.shot()
        return "prompt" if game.save_prompt_shown(img) else None

    if wait_until(gone, 30, "the save prompt or the main menu after the door") == "prompt":
        mark = s.click(*game.save_button)
    return wait_for_main_menu(s, since=mark)


def leave_through_stop(s):
    """From the main menu: its stop sign; the program must end cleanly."""
    s.wait_for_image(main_menu_shown, what="the main menu before STOP")
    s.click(*STOP_PLAQUE)
    code = s.wait_exit(30)
    if code != 0:
        fail("the program ended with status %d: %s" % (code, s.program_output()[-2000:]))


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


def open_adult_options(s):
    """Ctrl+Shift+A: the Adult Options dialog; returns its shot once it stands painted."""
    s.key("ctrl+shift+a")
    s.wait_for(r"^box Adult Options$", what="the Adult Options dialog")
    return s.wait_for_image(adult_options_shown, what="the Adult Options dialog painted")


def open_from_help(s, item, title):
    """Adult Options is shown: its Help menu, then `item` of it, which opens the box `title`."""
    s.click(*ADULT_HELP_MENU)
    s.click(*item)
    s.wait_for(r"^box %s$" % re.escape(title), what="the %s box" % title)


def close_box(s, title, point=None, key="Return"):
    """Closes the box `title` with a click at `point`, or with `key`."""
    if point:
        s.click(*point)
    else:
        s.key(key)
    s.wait_for(r"^box-closed %s$" % re.escape(title), what="the %s box to close" % title)


SOUND_LINE = (140, 372, 360, 18)  # System Information's "Sound:" line


def sound_line(s):
    """From the main menu: the Adult Options, Help > System Information; the picture of its
    "Sound:" line. Both dialogs are closed again and the main menu stands."""
    open_adult_options(s)
    open_from_help(s, ADULT_HELP_SYSTEM_INFORMATION, "System Information")
    line = s.wait_for_image(system_information_shown, what="the System Information dialog").crop(*SOUND_LINE)
    close_box(s, "System Information", SYSTEM_INFORMATION_CLOSE)
    close_box(s, "Adult Options", ADULT_CLOSE)
    s.wait_for_image(main_menu_shown, what="the main menu after the Adult Options")
    return line


def adult_user_row(index):
    return ADULT_USERS_FIRST_ROW[0], ADULT_USERS_FIRST_ROW[1] + index * ADULT_ROW_HEIGHT


# ---------------------------------------------------------------------------------------------
# Printing (Ctrl+P): the Print dialog, whose one printer writes a PDF file into the documents

PRINT_DIALOG = (152, 178, 336, 124)
PRINT_OK = (350, 276)


def print_dialog_shown(img):
    return near(img.pixel(320, 188), NAVY) and near(img.pixel(320, 240), DIALOG_GREY) and \
        near(img.pixel(200, 290), DIALOG_GREY)
