#!/usr/bin/env python3
"""A child's path through the game program in a real window, on a fresh machine whose D: is the
built disc, by clicks and keys only:

 1. Anna is added and signs in;
 2. the name sign switches the user: Ben is added and signed in, the sign shows his name, and the
    games he saves land in his own folder;
 3. in each game (Nine Men's Morris, Gomoku, Mancala): its plaque, Play! on the options panel, a
    move and the computer's answer, Undo taking both back and Redo playing them again, a setting
    changed on the options panel, the rules film played a few seconds and ended, the door with
    the game saved, and the game found again as it was left;
 4. the Adult Section: a setting switched off and Anna removed;
 5. Help > About and System Information, from the Adult Options dialog's menu bar (the game's own
    menu bar is hidden while it covers the screen);
 6. Ctrl+P prints the screen to a PDF file in the documents folder;
 7. the STOP plaque ends the program with exit status 0.

No message box may appear on the way, the screens are compared with goldens at still moments, and
the sound written holds sound. A check that fails does not stop the walk where it can go on: every
fault met is listed at the end.

    child-walk.py BUILD_DIR [GAME...]   (morris, gomoku, mancala: only those, while trying the walk)
"""
import glob
import os
import sys
import time

import tsqsteps
from realwindow import Failure, Session, compare_images, fail, main_for_ctest, wait_until
from tsqsteps import GAMES, click_until, near


class Walk:
    def __init__(self, s):
        self.s = s
        self.faults = []
        self.boxes = []
        self.phase_name, self.phase_start = None, 0

    def check(self, ok, message):
        if not ok:
            self.faults.append(message)
        return ok

    def soft(self, step, *args, **kwargs):
        """Runs a check that may fail without stopping the walk; returns its value or None."""
        try:
            return step(*args, **kwargs)
        except Failure as failure:
            self.faults.append(str(failure))
            self.s.keep(self.s.shot(), "fault-%d" % len(self.faults))
            return None

    def press(self, point, predicate, what, wait=8.0):
        """A click on a button, which must be taken at once: a lost click is a fault, and the
        child clicks again."""
        self.s.click(*point)
        try:
            return self.s.wait_for_image(predicate, timeout=wait, what=what)
        except Failure:
            self.faults.append("a click was lost: no %s within %.0f s; clicked again" % (what, wait))
            return click_until(self.s, point, predicate, what=what)

    def phase(self, name):
        now = time.monotonic()
        if self.phase_name:
            print("%-28s %5.1f s" % (self.phase_name, now - self.phase_start))
        self.phase_name, self.phase_start = name, now

    def golden(self, image, name, **kwargs):
        self.soft(self.s.expect_golden, image, name, **kwargs)

    def no_box(self, what):
        """No message box is on the screen now."""
        img = self.s.shot()
        if tsqsteps.message_box_title(img) is not None:
            self.s.keep(img, "box-" + what.replace(" ", "-"))
            self.faults.append("a message box appeared %s" % what)
            self.s.key("Return", settle=0.5)


def user_folder(s, name):
    """The host path of the signed-up child's folder whose TSQKID.INI names `name`, or None."""
    for ini in glob.glob(os.path.join(s.machine_path("C:\\TSQ"), "*", "TSQKID.INI")):
        with open(ini, encoding="latin-1") as f:
            if any(line.strip() == "Name=" + name for line in f):
                return os.path.dirname(ini)
    return None


def sign_shows(s, name_crop):
    return lambda img: compare_images(img.crop(*tsqsteps.SIGN_TEXT), name_crop) == []


def switch_user(w, name):
    """The name sign, Choose User, Add Name: `name` signs in."""
    s = w.s
    before = s.wait_for_still(timeout=20)
    s.click(*tsqsteps.SIGN_IN_BUTTON)
    try:
        s.wait_for_image(tsqsteps.choose_user_shown, timeout=10, what="Choose User after a click on the name sign")
    except Failure as failure:
        w.faults.append(str(failure))
        return False
    s.click(*tsqsteps.CHOOSE_USER_ADD_NAME)
    s.wait_for_image(tsqsteps.add_name_shown, what="the Add Name dialog")
    s.type(name)
    s.key("Return")
    img = s.wait_for_image(tsqsteps.choose_user_shown, what="Choose User after Add Name")
    w.golden(s.wait_for_still(timeout=10).crop(*tsqsteps.CHOOSE_USER_DIALOG), "choose-user-after-add-name")
    s.key("Return")
    menu = s.wait_for_image(tsqsteps.main_menu_shown, timeout=20, what="the main menu")
    w.check(menu.crop(*tsqsteps.SIGN_TEXT).data != before.crop(*tsqsteps.SIGN_TEXT).data,
            "the name sign did not change when %s signed in" % name)
    return True


def play_game(w, game):
    """Step 3 for one game; returns the board as it was left (saved)."""
    s = w.s
    tag = game.key
    w.phase(game.name + ": new game, a move")
    s.click(*tsqsteps.MAIN_MENU_PLAQUES[game.key])
    s.keep(s.wait_for_image(game.panel_shown, timeout=30, what="the %s options panel" % game.name), tag + "-0-panel")
    w.press(game.play, lambda img: not game.panel_shown(img), "%s's panel gone after Play!" % game.name)
    empty = tsqsteps.wait_for_still_area(s, game.board)
    s.keep(empty, tag + "-1-new-game")
    if game is not tsqsteps.MANCALA:  # its seeds lie at random places each time they are drawn
        w.golden(empty.crop(*game.board), tag + "-board-new")

    # The child's move and the computer's answer.
    tsqsteps.make_move(s, game, game.first_move)
    tsqsteps.wait_for_answer(s, game)
    s.keep(s.shot(), tag + "-2-answered")
    w.no_box("after the computer's move in " + game.name)

    # Undo takes the computer's move and the child's back; Redo plays them again. The board Redo
    # must bring back is the one shown as Undo is clicked: a Mancala computer whose sowing ended in
    # its store may have taken its extra move since its answer seemed finished.
    w.phase(game.name + ": undo, redo")
    answered = tsqsteps.wait_for_turn_over(s, game)
    s.keep(answered, tag + "-2-before-undo")
    s.click(*tsqsteps.UNDO)
    w.soft(s.wait_for_image, lambda img: game.same_board(img, empty), timeout=20,
           what="the %s board taken back by Undo" % game.name)
    tsqsteps.wait_for_still_area(s, game.board)
    s.keep(s.shot(), tag + "-3-undone")
    s.click(*tsqsteps.REDO)
    w.soft(s.wait_for_image, lambda img: game.same_board(img, answered), timeout=30,
           what="the %s board played again by Redo" % game.name)
    played = tsqsteps.wait_for_still_area(s, game.board)
    s.keep(s.shot(), tag + "-4-redone")

    # The options panel: a setting changed, and a new game.
    w.phase(game.name + ": options")
    panel = w.press(tsqsteps.OPTIONS, game.panel_shown, "%s's options panel after a click on its button" % game.name)
    before = panel.pixel(*game.setting)
    changed = w.press(game.setting, lambda img: img.pixel(*game.setting) != before,
                      "%s's setting changed on the options panel" % game.name)
    s.keep(changed, tag + "-5-setting")
    w.press(game.play, lambda img: not game.panel_shown(img), "%s's panel gone after Play!" % game.name)
    # A new game with the setting: the child plays a move again, the computer answers.
    tsqsteps.make_move(s, game, game.first_move)
    tsqsteps.wait_for_answer(s, game)

    w.phase(game.name + ": saved, resumed")
    # The door and the save prompt; the game comes back as it was left (as it stands at the click).
    left = tsqsteps.wait_for_turn_over(s, game)
    s.keep(left, tag + "-6-left")
    w.press(tsqsteps.DOOR, game.save_prompt_shown, "%s's save prompt after a click on the door" % game.name)
    # The panel inside its rounded frame: past the corners the game behind shows, which differs.
    x, y, width, height = game.save_prompt
    inside = (x + 18, y + 18, width - 36, height - 36)
    w.golden(tsqsteps.wait_for_still_area(s, game.save_prompt).crop(*inside), tag + "-save-prompt")
    w.press(game.save_button, tsqsteps.main_menu_shown, "main menu after Save in %s" % game.name, wait=10)
    w.press(tsqsteps.MAIN_MENU_PLAQUES[game.key], lambda img: not tsqsteps.main_menu_shown(img),
            "%s's screen after a click on its plaque" % game.name, wait=10)
    back = w.soft(s.wait_for_image, lambda img: game.same_board(img, left), timeout=30,
                  what="the saved %s game resumed as it was left" % game.name)
    if back is not None:
        s.keep(back, tag + "-7-resumed")

    w.phase(game.name + ": film")
    # The rules film: it covers the board for a few seconds, a click ends it, the board comes back.
    board = tsqsteps.wait_for_still_area(s, game.board)
    w.press(tsqsteps.RULES_FILM, lambda img: not game.same_board(img, board),
            "%s's rules film after a click on \"?\"" % game.name, wait=10)
    time.sleep(3)
    s.keep(s.shot(), tag + "-6-film")
    s.click(320, 240)
    w.soft(s.wait_for_image, lambda img: game.same_board(img, board), timeout=30,
           what="the %s board after the film" % game.name)
    s.keep(s.shot(), tag + "-6-after-film")

    s.click(*tsqsteps.DOOR)
    # Nothing was played since: a prompt, if any, saves again.
    def to_menu():
        img = s.shot()
        if tsqsteps.main_menu_shown(img):
            return img
        if game.save_prompt_shown(img):
            s.click(*game.save_button)
        return None

    s.keep(wait_until(to_menu, 30, "the main menu after leaving " + game.name, interval=0.5), tag + "-8-left")
    return played


def adult_section(w, remove, row):
    """Step 4 and 5: Ctrl+Shift+A, Help > About and System Information, a setting switched off,
    `remove` removed."""
    s = w.s
    s.key("ctrl+shift+a")
    s.wait_for_image(tsqsteps.adult_options_shown, timeout=15, what="the Adult Options dialog")
    first = s.wait_for_still(timeout=10)
    w.golden(first.crop(*tsqsteps.ADULT_OPTIONS_DIALOG), "adult-options")
    whole = lambda img: tsqsteps.same_area(img, first, (0, 0, 640, 480))

    s.click(*tsqsteps.ADULT_HELP_MENU)
    s.click(*tsqsteps.ADULT_HELP_ABOUT)
    about = s.wait_for_image(tsqsteps.about_shown, timeout=15, what="the About box")
    w.golden(s.wait_for_still(timeout=10).crop(*tsqsteps.ABOUT_DIALOG), "about")
    s.key("Return")
    w.soft(s.wait_for_image, whole, timeout=10, what="Adult Options repainted after About")

    s.click(*tsqsteps.ADULT_HELP_MENU)
    s.click(*tsqsteps.ADULT_HELP_SYSTEM_INFORMATION)
    s.wait_for_image(tsqsteps.system_information_shown, timeout=15, what="the System Information dialog")
    info = s.wait_for_still(timeout=10)
    s.keep(info, "system-information")
    # The figures of the memory and the drives are the host's: the rest is compared.
    w.golden(info.crop(*tsqsteps.SYSTEM_INFORMATION_SYSTEM), "system-information-system")
    s.click(*tsqsteps.SYSTEM_INFORMATION_CLOSE)
    w.soft(s.wait_for_image, whole, timeout=10,
           what="Adult Options repainted after System Information")

    # A setting: new users may no longer add themselves.
    s.click(*tsqsteps.ADULT_ALLOW_NEW_USERS)
    # A user removed: the list's row of the name, Remove, Yes.
    s.click(*tsqsteps.adult_user_row(row))
    s.click(*tsqsteps.ADULT_REMOVE)
    s.wait_for_image(lambda img: tsqsteps.message_box_title(img) is not None, timeout=10,
                     what="the question before a user is removed")
    s.click(*tsqsteps.ADULT_REMOVE_YES)
    img = s.wait_for_image(tsqsteps.adult_options_shown, timeout=10, what="Adult Options after the removal")
    w.golden(s.wait_for_still(timeout=10).crop(*tsqsteps.ADULT_OPTIONS_DIALOG), "adult-options-changed")
    s.click(*tsqsteps.ADULT_CLOSE)
    after = s.wait_for_image(lambda img: tsqsteps.main_menu_shown(img) or tsqsteps.choose_user_shown(img), timeout=15,
                             what="the main menu after the Adult Section")
    if tsqsteps.choose_user_shown(after):
        # The signed-in child was the one removed: somebody signs in again.
        w.faults.append("Choose User came after the Adult Section: the child signed in was %s" % remove)
        s.key("Return")
        s.wait_for_image(tsqsteps.main_menu_shown, timeout=15, what="the main menu after signing in again")
    w.check(user_folder(s, remove) is None, "%s's folder is still there after the removal" % remove)


def walk(w):
    s = w.s
    w.phase("sign in")
    # 1. Anna signs in.
    tsqsteps.sign_in(s, "Anna", w.boxes)
    w.check(not w.boxes, "a message box appeared at the start (see message-box.png among the outputs)")
    w.golden(s.wait_for_still(timeout=20), "main-menu-anna")

    w.phase("switch user")
    # 2. Ben signs in with the name sign.
    if switch_user(w, "Ben"):
        w.golden(s.wait_for_still(timeout=20).crop(*tsqsteps.SIGN_TEXT), "sign-ben")

    # 3. The three games.
    games = [game for game in GAMES if game.key in sys.argv[2:]] or GAMES
    for game in games:
        play_game(w, game)
    ben = user_folder(s, "Ben")
    for game in games:
        w.check(ben is not None and os.path.isfile(os.path.join(ben, game.save_file)),
                "Ben's saved %s game is not in his folder (%s)" % (game.name, ben))

    w.phase("Adult Section")
    # 4, 5. The Adult Section.
    adult_section(w, "Anna", 0)  # Anna, Ben, Guest
    w.no_box("after the Adult Section")

    w.phase("print, quit")
    # 6. Print to a PDF file: the Print dialog, OK, the file, the message naming it.
    s.key("ctrl+p")
    s.wait_for_image(tsqsteps.print_dialog_shown, timeout=15, what="the Print dialog after Ctrl+P")
    w.golden(s.wait_for_still(timeout=10).crop(*tsqsteps.PRINT_DIALOG), "print-dialog")
    s.click(*tsqsteps.PRINT_OK)
    pdfs = w.soft(wait_until, lambda: glob.glob(os.path.join(s.documents, "*.pdf")), 30, "a PDF file in the documents")
    if pdfs:
        with open(pdfs[0], "rb") as f:
            data = f.read()
        w.check(data.startswith(b"%PDF") and len(data) > 1000, "the PDF file %s holds %d bytes" % (pdfs[0], len(data)))
    s.wait_for_image(lambda img: tsqsteps.message_box_title(img) is not None, timeout=15,
                     what="the message naming the PDF file")
    s.key("Return")
    s.wait_for_image(tsqsteps.main_menu_shown, timeout=15, what="the main menu after printing")

    # Sound was written: a second of samples that are not silence.
    samples = s.audio_samples()
    w.check(sum(1 for v in samples if abs(v) > 64) > 22050, "the sound written is silent (%d samples)" % len(samples))

    # 7. The STOP plaque.
    s.wait_for_image(tsqsteps.main_menu_shown, timeout=15, what="the main menu before STOP")
    s.click(*tsqsteps.STOP_PLAQUE)
    code = s.wait_exit(30)
    w.check(code == 0, "the program ended with status %s after STOP" % code)


def run():
    started = time.monotonic()
    with Session("tsq", sys.argv[1], audio_driver="disk") as s:
        w = Walk(s)
        try:
            walk(w)
        except Failure as failure:
            s.keep(s.shot(), "stopped")
            w.faults.append("the walk stopped: %s" % failure)
        w.phase(None)
        print("the walk took %.0f s" % (time.monotonic() - started))
        if w.faults:
            fail("%d fault(s) met on the walk:\n  - %s" % (len(w.faults), "\n  - ".join(w.faults)))


if __name__ == "__main__":
    main_for_ctest(run)
