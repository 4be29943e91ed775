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
import select
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
MAIN_TITLE = "Tarvolin:"
QUESTION_TITLE = "Figyelem:"
MESSAGE_TITLE = "Tarvolin"  # the start-up messages carry the program's name


class Failure(Exception):
    pass


def wait_for(what, condition, timeout=20.0, interval=0.05):
    """Polls until condition() returns something true and returns it."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(interval)
    raise Failure(f"timed out after {timeout:g} s waiting for {what}")


def run(env, *command):
    done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=10)
    return done.stdout if done.returncode == 0 else None


def windows(env):
    """The managed top-level windows as (id, title) pairs."""
    listing = run(env, "wmctrl", "-l") or ""
    result = []
    for line in listing.splitlines():
        parts = line.split(None, 3)  # id, desktop, host, title
        if len(parts) >= 3:
            result.append((parts[0], parts[3] if len(parts) == 4 else ""))
    return result


def window_titled(env, title):
    return next((wid for wid, name in windows(env) if name == title), None)


def active_window(env):
    active = (run(env, "xdotool", "getactivewindow") or "").strip()
    return int(active) if active.isdigit() else None


def start_xvfb(log):
    """Xvfb on a display number it finds free itself, which it reports through a pipe."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=log, stderr=log)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n"):
        if time.monotonic() > deadline or xvfb.poll() is not None:
            os.close(read_end)
            return xvfb, None
        ready, _, _ = select.select([read_end], [], [], 0.2)
        if ready:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
    os.close(read_end)
    return xvfb, ":" + number.decode().strip() if number.strip() else None


def stop(process):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=5)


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
            if display is None:
                raise Failure("Xvfb did not start")
            print(f"Xvfb on {display}")
            env = {key: value for key, value in os.environ.items()
                   if key not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "SESSION_MANAGER")}
            runtime = os.path.join(work, "runtime")
            os.mkdir(runtime, 0o700)
            env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime, HOME=work)

            openbox = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=log, stderr=log)
            wait_for("the window manager", lambda: run(env, "wmctrl", "-m"))

            directory = os.path.join(work, "run")
            os.mkdir(directory)
            working_copy = os.path.join(directory, "Data.db")
            program = subprocess.Popen([executable], cwd=directory, env=env, stdout=log, stderr=log)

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
            run(env, "wmctrl", "-i", "-a", question)
            wait_for("the question to have the focus", lambda: active_window(env) == int(question, 16))
            run(env, "xdotool", "key", "Return")  # Yes is the default button

            try:
                code = program.wait(timeout=20)
            except subprocess.TimeoutExpired:
                raise Failure("the program did not end after Yes")
            if code != 0:
                raise Failure(f"the program ended with {code}, not 0")
            if os.path.exists(working_copy):
                raise Failure("the working copy is still there")
            print(f"ended with 0, working copy deleted ({time.monotonic() - started:.1f} s)")

            # Not even root can create a file in /proc: start-up fails at its write.
            program = subprocess.Popen([executable], cwd="/proc", env=env, stdout=log, stderr=log)
            message = wait_for(f'the message "{MESSAGE_TITLE}"', lambda: window_titled(env, MESSAGE_TITLE))
            run(env, "wmctrl", "-i", "-a", message)
            wait_for("the message to have the focus", lambda: active_window(env) == int(message, 16))
            run(env, "xdotool", "key", "Return")
            try:
                code = program.wait(timeout=20)
            except subprocess.TimeoutExpired:
                raise Failure("the program did not end after its start-up message")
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
