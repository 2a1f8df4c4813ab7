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

No message box may appear on the way, the screens on the path are compared with goldens (the
details of each screen are the focused tests'), and the sound written holds sound. Every step waits
for what the program says or shows, never on time. A check that fails does not stop the walk where
it can go on: every fault met is listed at the end.

    child-walk.py BUILD_DIR [GAME...]   (morris, gomoku, mancala: only those, while trying the walk)
"""
import glob
import os
import sys
import time

import tsqsteps
from realwindow import Failure, Session, fail, main_for_ctest, wait_until
from tsqsteps import GAMES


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

    def phase(self, name):
        now = time.monotonic()
        if self.phase_name:
            print("%-28s %5.1f s" % (self.phase_name, now - self.phase_start))
        self.phase_name, self.phase_start = name, now

    def golden(self, name, area=(0, 0, 640, 480)):
        self.soft(self.s.wait_for_golden, name, area)

    def no_box(self, what, since=0):
        """No box was shown since `since`."""
        box = self.s.said(r"^box ", since)
        if box:
            self.faults.append("the box %r appeared %s" % (box.words[4:], what))


def user_folder(s, name):
    """The host path of the signed-up child's folder whose TSQKID.INI names `name`, or None."""
    for ini in glob.glob(os.path.join(s.machine_path("C:\\TSQ"), "*", "TSQKID.INI")):
        with open(ini, encoding="latin-1") as f:
            if any(line.strip() == "Name=" + name for line in f):
                return os.path.dirname(ini)
    return None


def switch_user(w, name):
    """The name sign, Choose User, Add Name: `name` signs in."""
    s = w.s
    s.click(*tsqsteps.SIGN_IN_BUTTON)
    s.wait_for(r"^box Choose User$", what="Choose User after a click on the name sign")
    tsqsteps.add_name(s, name)
    w.golden("choose-user-after-add-name", tsqsteps.CHOOSE_USER_DIALOG)
    tsqsteps.choose(s)
    w.golden("sign-ben", tsqsteps.SIGN_TEXT)


def play_game(w, game):
    """Step 3 for one game."""
    s = w.s
    tag = game.key
    w.phase(game.name + ": new game, a move")
    since = tsqsteps.open_game(s, game)
    s.keep(s.wait_for_image(game.panel_shown, what="the %s options panel" % game.name), tag + "-0-panel")
    w.golden(tag + "-options-panel", tsqsteps.OPTIONS_PANEL_INSIDE)
    w.no_box("on opening " + game.name, since)
    empty = tsqsteps.play_from_panel(s, game)
    if game is not tsqsteps.MANCALA:  # its seeds lie at random places each time they are drawn
        empty = w.soft(s.wait_for_golden, tag + "-board-new", game.board) or empty
    s.keep(empty, tag + "-1-new-game")

    # The child's move and the computer's answer.
    tsqsteps.make_move(s, game, game.first_move, empty)
    answered = tsqsteps.wait_for_turn_over(s, game)
    s.keep(answered, tag + "-2-answered")
    w.no_box("after the computer's move in " + game.name, since)

    # Undo takes the computer's move and the child's back; Redo plays them again.
    w.phase(game.name + ": undo, redo")
    s.click(*tsqsteps.UNDO)
    s.keep(w.soft(s.wait_for_image, lambda img: game.same_board(img, empty),
                  what="the %s board taken back by Undo" % game.name) or s.shot(), tag + "-3-undone")
    s.click(*tsqsteps.REDO)
    s.keep(w.soft(s.wait_for_image, lambda img: game.same_board(img, answered),
                  what="the %s board played again by Redo" % game.name) or s.shot(), tag + "-4-redone")

    # The options panel: a setting changed, and a new game.
    w.phase(game.name + ": options")
    s.click(*tsqsteps.OPTIONS)
    panel = s.wait_for_image(game.panel_shown, what="%s's options panel after a click on its button" % game.name)
    before = panel.pixel(*game.setting)
    s.click(*game.setting)
    s.keep(s.wait_for_image(lambda img: img.pixel(*game.setting) != before,
                            what="%s's setting changed on the options panel" % game.name), tag + "-5-setting")
    fresh = tsqsteps.play_from_panel(s, game)
    # A new game with the setting: the child plays a move again, the computer answers.
    tsqsteps.make_move(s, game, game.first_move, fresh)
    left = tsqsteps.wait_for_turn_over(s, game)

    w.phase(game.name + ": saved, resumed")
    # The door and the save prompt; the game comes back as it was left.
    s.keep(left, tag + "-6-left")
    s.click(*tsqsteps.DOOR)
    s.wait_for_image(game.save_prompt_shown, what="%s's save prompt after a click on the door" % game.name)
    # The panel inside its rounded frame: past the corners the game behind shows, which differs.
    x, y, width, height = game.save_prompt
    w.golden(tag + "-save-prompt", (x + 18, y + 18, width - 36, height - 36))
    mark = s.click(*game.save_button)
    tsqsteps.wait_for_main_menu(s, since=mark)
    mark = tsqsteps.open_game(s, game)
    s.wait_for(r"^ready %s$" % game.module, since=mark, what="the saved %s game resumed" % game.name)
    back = w.soft(s.wait_for_image, lambda img: game.same_board(img, left),
                  what="the saved %s game resumed as it was left" % game.name)
    if back is not None:
        s.keep(back, tag + "-7-resumed")

    w.phase(game.name + ": film")
    # The rules film: it covers the board, a click ends it, the board comes back.
    board = back or s.shot()
    s.click(*tsqsteps.RULES_FILM)
    s.wait_for(r"^film \d+ started$", what="%s's rules film after a click on \"?\"" % game.name)
    s.keep(s.wait_for_image(lambda img: not game.same_board(img, board), what="the film over the board"),
           tag + "-6-film")
    s.click(320, 240)
    s.wait_for(r"^film \d+ ended$", what="the %s film to end at a click" % game.name)
    w.soft(s.wait_for_image, lambda img: game.same_board(img, board), what="the %s board after the film" % game.name)
    s.keep(s.shot(), tag + "-6-after-film")

    # Nothing was played since: a prompt, if any, saves again.
    s.keep(tsqsteps.leave_game(s, game), tag + "-8-left")


def adult_section(w, remove, row):
    """Step 4 and 5: Ctrl+Shift+A, Help > About and System Information, a setting switched off,
    `remove` removed."""
    s = w.s
    tsqsteps.open_adult_options(s)
    w.golden("adult-options", tsqsteps.ADULT_OPTIONS_DIALOG)

    tsqsteps.open_from_help(s, tsqsteps.ADULT_HELP_ABOUT, "About Tessary")
    w.golden("about", tsqsteps.ABOUT_DIALOG)
    tsqsteps.close_box(s, "About Tessary")
    w.golden("adult-options", tsqsteps.ADULT_OPTIONS_DIALOG)  # painted again whole

    tsqsteps.open_from_help(s, tsqsteps.ADULT_HELP_SYSTEM_INFORMATION, "System Information")
    # The figures of the memory and the drives are the host's: the rest is compared.
    w.golden("system-information-system", tsqsteps.SYSTEM_INFORMATION_SYSTEM)
    s.keep(s.shot(), "system-information")
    tsqsteps.close_box(s, "System Information", tsqsteps.SYSTEM_INFORMATION_CLOSE)
    w.golden("adult-options", tsqsteps.ADULT_OPTIONS_DIALOG)

    # A setting: new users may no longer add themselves.
    s.click(*tsqsteps.ADULT_ALLOW_NEW_USERS)
    # A user removed: the list's row of the name, Remove, Yes.
    s.click(*tsqsteps.adult_user_row(row))
    s.click(*tsqsteps.ADULT_REMOVE)
    question = s.wait_for(r"^box ", what="the question before a user is removed").words[4:]
    s.wait_for_image(lambda img: tsqsteps.message_box_title(img) is not None, what="the question painted")
    tsqsteps.close_box(s, question, tsqsteps.ADULT_REMOVE_YES)
    w.golden("adult-options-changed", tsqsteps.ADULT_OPTIONS_DIALOG)
    tsqsteps.close_box(s, "Adult Options", tsqsteps.ADULT_CLOSE)
    after = s.wait_for_image(lambda img: tsqsteps.main_menu_shown(img) or tsqsteps.choose_user_shown(img),
                             what="the main menu after the Adult Section")
    if tsqsteps.choose_user_shown(after):
        # The signed-in child was the one removed: somebody signs in again.
        w.faults.append("Choose User came after the Adult Section: the child signed in was %s" % remove)
        tsqsteps.choose(s)
    w.check(user_folder(s, remove) is None, "%s's folder is still there after the removal" % remove)


def walk(w):
    s = w.s
    w.phase("sign in")
    # 1. Anna signs in.
    tsqsteps.sign_in(s, "Anna", w.boxes)
    w.check(not w.boxes, "boxes appeared at the start: %s" % w.boxes)
    w.golden("main-menu-anna")

    w.phase("switch user")
    # 2. Ben signs in with the name sign.
    switch_user(w, "Ben")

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

    w.phase("print, quit")
    # 6. Print to a PDF file: the Print dialog, OK, the file, the message naming it.
    s.key("ctrl+p")
    s.wait_for(r"^box Print$", what="the Print dialog after Ctrl+P")
    w.golden("print-dialog", tsqsteps.PRINT_DIALOG)
    s.click(*tsqsteps.PRINT_OK)
    s.wait_for(r"^box-closed Print$", what="the Print dialog to close")
    told = s.wait_for(r"^box ", what="the message naming the PDF file").words[4:]
    pdfs = glob.glob(os.path.join(s.documents, "*.pdf"))
    if w.check(pdfs, "no PDF file in the documents"):
        with open(pdfs[0], "rb") as f:
            data = f.read()
        w.check(data.startswith(b"%PDF") and len(data) > 1000, "the PDF file %s holds %d bytes" % (pdfs[0], len(data)))
    tsqsteps.close_box(s, told)
    s.wait_for_image(tsqsteps.main_menu_shown, what="the main menu after printing")

    # Sound was written: a second of samples that are not silence.
    samples = s.audio_samples()
    w.check(sum(1 for v in samples if abs(v) > 64) > 22050, "the sound written is silent (%d samples)" % len(samples))

    # 7. The STOP plaque.
    tsqsteps.leave_through_stop(s)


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
