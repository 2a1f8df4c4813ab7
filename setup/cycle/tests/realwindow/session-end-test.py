#!/usr/bin/env python3
"""The desktop session ends (SIGTERM) while a setup program's question is up, on a fresh machine
whose D: is the built disc: the installer, asked whether to make the destination folder, ends at
once without installing anything and leaves no copy of its script behind; the launcher, asking for
a disc that is in no drive, ends at once and takes its "Temp Disable Autoplay" key with it, so the
disc's AutoPlay works again.

    session-end-test.py BUILD_DIR
"""
import os
import re
import signal
import sys

from realwindow import Session, fail, machine_tool, main_for_ctest

TEMP_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Temp Disable Autoplay"


def key_exists(s, key):
    result = machine_tool(s.build_dir, s.machine, "reg", "get", key, check=False)
    if result.returncode not in (0, 3):
        fail("tsq_machine reg get %s failed: %s" % (key, result.stderr))
    return result.returncode == 0


def end_by_signal(s, what):
    s.signal(signal.SIGTERM)
    code = s.wait_exit(15)
    if code != 0:
        fail("%s ended with %s on SIGTERM: %s" % (what, code, s.program_output()[-2000:]))


def run():
    env = {"TSQ_MODULE_FILE": "D:\\Crvsetup\\Setstone.exe", "TSQ_CURRENT_DIRECTORY": "D:\\Crvsetup"}
    with Session("setstone", sys.argv[1], env=env, audio_driver=None) as s:
        # The installer: Install in the destination dialog asks whether to make the folder.
        s.wait_for_window()
        s.wait_for(r"^box ", since=0, what="the destination dialog")
        s.key("Return")
        question = s.wait_for(r"^box ", what="the question before the folder is made").words[4:]
        end_by_signal(s, "the installer")
        if s.said(r"^box-closed %s$" % re.escape(question)) is None:
            fail("the installer's question was not closed")
        if os.path.exists(s.machine_path("C:\\Program Files\\Tessary")):
            fail("the installer made the destination folder")
        temp = s.machine_path("C:\\WINDOWS\\TEMP")
        left = [name for name in (os.listdir(temp) if os.path.isdir(temp) else []) if name.upper().startswith("PDT")]
        if left:
            fail("the installer left its script copy behind: %s" % left)

        # The launcher asks for a disc no drive holds, holding the volatile key meanwhile.
        mark = s.mark()
        s.process = s.spawn("lanthorn", env={"TSQ_COMMAND_ARGS": "*Elsewhere* *the Elsewhere CD* *~:\\SETUP.EXE*"},
                            audio_driver=None)
        s.wait_for(r"^box Problem Locating CD:$", since=mark, pid=s.process.pid, what="the launcher's question")
        if not key_exists(s, TEMP_KEY):
            fail("the launcher does not hold Temp Disable Autoplay while it asks")
        end_by_signal(s, "the launcher")
        if key_exists(s, TEMP_KEY):
            fail("the launcher left Temp Disable Autoplay behind: the disc's AutoPlay would do nothing")


if __name__ == "__main__":
    main_for_ctest(run)
