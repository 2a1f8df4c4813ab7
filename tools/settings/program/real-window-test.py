#!/usr/bin/env python3
"""End-to-end check of the settings utility in a real window: tunebox runs under a virtual X server
with the SDL backend; Alt+Space drops its system menu down, a click on "About Tunebox..." opens the
About dialog over it, Return closes that, and SIGTERM (the desktop session ending) ends the program
through its message loop with status 0.

    real-window-test.py TUNEBOX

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
    "x_window_test", os.path.join(HERE, "..", "..", "..", "devtools", "stagedemo", "x-window-test.py"))
xw = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(xw)


def main():
    program_path = sys.argv[1]
    xw.require_tools()
    with tempfile.TemporaryDirectory() as work:
        server, display = xw.start_server(work)
        program = None
        try:
            program = subprocess.Popen([program_path], env=xw.program_env(display, work), stdout=subprocess.PIPE,
                                       stderr=subprocess.STDOUT)
            wid = xw.wait_for_window(display, program, "tunebox")
            at = xw.screen_mapping(display, wid)

            def shows(sx, sy, colour):
                return lambda: xw.is_colour(xw.capture(display).rgb(*at(sx, sy)), colour)

            def black(sx, sy):
                return lambda: max(xw.capture(display).rgb(*at(sx, sy))) < 40

            xw.wait_for("the dialog's caption", shows(395, 138, "blue"))
            xw.wait_for("nothing right of the dialog", black(420, 188))
            xw.x(display, "xdotool", "windowfocus", wid)
            xw.x(display, "xdotool", "key", "alt+space")
            time.sleep(1)
            px, py = at(300, 184)  # the menu's third line: About Tunebox..., below Close and the separator
            xw.x(display, "xdotool", "mousemove", str(px), str(py))
            xw.x(display, "xdotool", "click", "1")
            xw.wait_for("the About dialog's caption", shows(420, 188, "blue"))
            xw.x(display, "xdotool", "windowfocus", wid)
            xw.x(display, "xdotool", "key", "Return")
            time.sleep(1)

            program.send_signal(signal.SIGTERM)
            try:
                code = program.wait(timeout=15)
            except subprocess.TimeoutExpired:
                xw.fail("tunebox did not end on SIGTERM")
            if code != 0:
                xw.fail("tunebox ended with %d: %s" % (code, program.stdout.read().decode()))
            print("PASS: the system menu's About opened the About dialog; SIGTERM ended the program")
        finally:
            xw.stop(program, server)


if __name__ == "__main__":
    main()
