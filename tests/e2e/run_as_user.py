#!/usr/bin/env python3
"""A run of the real program as a user has it, on a real X server.

Starts Xvfb on a free display and openbox on it, starts the tarvolin executable
in an empty directory, waits for its main window "Tarvolin:", checks that the
working copy Data.db holds the embedded glossary, asks the window manager to
close the window (_NET_CLOSE_WINDOW, as the title bar's close box does),
answers the exit question with Enter (Yes is the default) and checks that the
program ended with 0 and deleted the working copy. Then starts it where no
file can be created (/proc), confirms the one message with Enter and checks
that it ended with 1, so that scripts can tell a failed start from a normal
end. Everything it starts is
ended again, whatever happens. Exits 77 (skipped) only when Xvfb is missing.

Usage: run_as_user.py TARVOLIN_EXECUTABLE EMBEDDED_DATABASE
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from xsession import Failure, active_window, run, start_window_manager, start_xvfb, stop, wait_for, window_titled

SKIPPED = 77
MAIN_TITLE = "Tarvolin:"
QUESTION_TITLE = "Figyelem:"
MESSAGE_TITLE = "Tarvolin"  # the start-up messages carry the program's name


def press_enter_in(env, window, what):
    """Gives `window` the focus through the window manager, then presses Enter."""
    run(env, "wmctrl", "-i", "-a", window)
    wait_for(f"the {what} to have the focus", lambda: active_window(env) == int(window, 16))
    run(env, "xdotool", "key", "Return")


def exit_code(program, after):
    try:
        return program.wait(timeout=20)
    except subprocess.TimeoutExpired:
        raise Failure(f"the program did not end after {after}")


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    executable, embedded = (os.path.abspath(path) for path in sys.argv[1:])
    if shutil.which("Xvfb") is None:
        print("SKIPPED: Xvfb is not installed (Debian package xvfb); this test needs a real X server")
        return SKIPPED
    missing = [tool for tool in ("openbox", "wmctrl", "xdotool") if shutil.which(tool) is None]
    if missing:
        print(f"FAILED: missing {', '.join(missing)} (run ./setup.sh, which installs them)")
        return 1

    work = tempfile.mkdtemp(prefix="tarvolin-e2e-")
    log_path = os.path.join(work, "servers.log")
    xvfb = openbox = program = None
    started = time.monotonic()
    try:
        with open(log_path, "w") as log:
            xvfb, display = start_xvfb(log)
            print(f"Xvfb on {display}")
            env = {key: value for key, value in os.environ.items()
                   if key not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "SESSION_MANAGER")}
            runtime = os.path.join(work, "runtime")
            os.mkdir(runtime, 0o700)
            env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime, HOME=work)

            openbox = start_window_manager(env, log)

            directory = os.path.join(work, "run")
            os.mkdir(directory)
            working_copy = os.path.join(directory, "Data.db")
            program = subprocess.Popen([executable], cwd=directory, env=env, stdout=log, stderr=log,
                                       start_new_session=True)

            main_window = wait_for(f'the window "{MAIN_TITLE}"', lambda: window_titled(env, MAIN_TITLE))
            print(f'window "{MAIN_TITLE}" is {main_window}')
            with open(embedded, "rb") as expected, open(working_copy, "rb") as actual:
                if expected.read() != actual.read():
                    raise Failure("the working copy differs from the embedded database")
            print("working copy holds the embedded database")

            # The window manager's close request, as the title bar's close box sends it.
            if run(env, "wmctrl", "-i", "-c", main_window) is None:
                raise Failure("wmctrl could not ask the window manager to close the window")
            question = wait_for(f'the question "{QUESTION_TITLE}"', lambda: window_titled(env, QUESTION_TITLE))
            print(f'question "{QUESTION_TITLE}" is {question}')
            press_enter_in(env, question, "question")  # Yes is the default button
            code = exit_code(program, "Yes")
            if code != 0:
                raise Failure(f"the program ended with {code}, not 0")
            if os.path.exists(working_copy):
                raise Failure("the working copy is still there")
            print(f"ended with 0, working copy deleted ({time.monotonic() - started:.1f} s)")

            # Not even root can create a file in /proc: start-up fails at its write.
            program = subprocess.Popen([executable], cwd="/proc", env=env, stdout=log, stderr=log,
                                       start_new_session=True)
            message = wait_for(f'the message "{MESSAGE_TITLE}"', lambda: window_titled(env, MESSAGE_TITLE))
            press_enter_in(env, message, "message")
            code = exit_code(program, "its start-up message")
            if code != 1:
                raise Failure(f"a failed start ended with {code}, not 1")
            print(f"failed start ended with 1 ({time.monotonic() - started:.1f} s)")
        return 0
    except Failure as failure:
        print(f"FAILED: {failure}")
        with open(log_path) as log:
            print("--- program and server output ---\n" + log.read())
        return 1
    finally:
        for process in (program, openbox, xvfb):
            stop(process)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
