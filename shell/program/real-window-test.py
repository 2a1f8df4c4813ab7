#!/usr/bin/env python3
"""End-to-end check of the game program in a real window, on a fresh machine with the built disc
as D: and the guest's Gomoku game saved damaged: opening Gomoku tells the child (a message box),
keeps the damaged file aside as TSQGom.BAD and opens the screen fresh; a game is begun; SIGTERM
(the desktop session ending) brings up the save prompt instead of ending the program, and Save
writes the game and ends the program with status 0.

    real-window-test.py TSQ TSQ_MACHINE DISC

Skips (77) like the stage demo's test when Xvfb, xdotool or xwd is missing.
"""
import importlib.util
import os
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    "x_window_test", os.path.join(HERE, "..", "..", "devtools", "stagedemo", "x-window-test.py"))
xw = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(xw)


def main():
    tsq, machine_tool, disc = sys.argv[1:4]
    xw.require_tools()
    with tempfile.TemporaryDirectory() as work:
        env_probe = xw.program_env(":0", work)
        guest = os.path.join(env_probe["TSQ_MACHINE_ROOT"], "C", "TSQ", "Kid00000")
        os.makedirs(guest)
        with open(os.path.join(guest, "TSQKID.INI"), "w") as ini:
            ini.write("[UserInfo]\r\nName=Guest\r\n")
        with open(os.path.join(guest, "TSQGom.SAV"), "wb") as damaged:
            damaged.write(b"\x01\x00\x02\x00\x64\x00")  # the header and the version, then nothing
        mount = subprocess.run([machine_tool, "mount", "D", "cdrom", disc, "0", "681574400", "TESSARY"],
                               env=env_probe, capture_output=True, text=True)
        if mount.returncode != 0:
            xw.fail("cannot mount the disc: " + mount.stderr)
        server, display = xw.start_server(work)
        program = None
        try:
            env = xw.program_env(display, work)
            env.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(work, "audio.raw"))
            program = subprocess.Popen([tsq], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            wid = xw.wait_for_window(display, program, "tsq")
            at = xw.screen_mapping(display, wid)

            def click(sx, sy, settle=2.0):
                px, py = at(sx, sy)
                xw.x(display, "xdotool", "mousemove", str(px), str(py))
                xw.x(display, "xdotool", "click", "1")
                time.sleep(settle)

            def grey_box_at(sx, sy):
                return lambda: xw.capture(display).rgb(*at(sx, sy)) == (192, 192, 192)

            time.sleep(4)
            if grey_box_at(450, 272)():  # a warning about the sound device first, where there is one
                click(318, 272)
            xw.wait_for("the Choose User dialog", grey_box_at(440, 300))
            click(397, 203, 3)  # OK: the guest
            click(306, 385, 5)  # Gomoku
            xw.wait_for("the damaged save's message", grey_box_at(450, 272))
            if os.path.exists(os.path.join(guest, "TSQGom.SAV")) or not os.path.exists(os.path.join(guest, "TSQGom.BAD")):
                xw.fail("the damaged saved game was not set aside: " + str(os.listdir(guest)))
            click(318, 272, 1)  # OK

            def shows(sx, sy, colour):
                return lambda: xw.is_colour(xw.capture(display).rgb(*at(sx, sy)), colour)

            xw.wait_for("the options panel", shows(262, 345, "green"), timeout=30)
            click(307, 357, 1)  # Two players
            xw.wait_for("the options panel to close", lambda: not shows(262, 345, "green")())
            time.sleep(3)
            click(240, 305, 4)  # a stone in the middle of the board

            program.send_signal(signal.SIGTERM)
            xw.wait_for("the save prompt", shows(150, 270, "blue"))
            if program.poll() is not None:
                xw.fail("SIGTERM ended the program without asking to save the game in progress")
            click(454, 278, 0)  # the save prompt: Save
            try:
                code = program.wait(timeout=15)
            except subprocess.TimeoutExpired:
                xw.fail("the program did not end after the save prompt's Save")
            if code != 0:
                xw.fail("tsq ended with %d: %s" % (code, program.stdout.read().decode()))
            saved = os.path.join(guest, "TSQGom.SAV")
            if not os.path.exists(saved) or os.path.getsize(saved) <= 6:
                xw.fail("the game in progress was not saved: " + str(os.listdir(guest)))
            print("PASS: damaged save set aside and reported; SIGTERM asked to save; the game was saved")
        finally:
            xw.stop(program, server)


if __name__ == "__main__":
    main()
