#!/usr/bin/env python3
"""The main window and its boxes on screens too small for the desktop's scale, as a
user sees them: for each screen of the table, Xvfb of that size with openbox, the
real program under QT_SCALE_FACTOR, and from the window manager's view the window's
frame (the client rectangle and _NET_FRAME_EXTENTS) against the work area
(_NET_WORKAREA): drawn at the scale that fits, 702 pixels at 96 DPI wide, the frame
inside the work area; then the exit question's frame likewise, answered with Enter;
and on one screen a failed start's message box. Then the desktop's scale changed
while the window is up (Xft/DPI through xsettingsd, as desktops announce it): from
2 to 1.5, which fits, and on to 2.5, each time drawn at the scale that fits with the
frame inside the work area. Prints each frame as measured.
Exits 77 (skipped) only when Xvfb is missing.

Usage: window_fit.py TARVOLIN_EXECUTABLE
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

from xsession import Failure, active_window, run, start_window_manager, start_xvfb, stop, wait_for, window_titled

SKIPPED = 77
WIDTH_AT_96_DPI = 702

# Screen, desktop scale, the scale the window is drawn at under openbox's frame.
CASES = [
    ("1920x1080", "2", 1.84375),
    ("1366x768", "1.5", 1.3125),
    ("1366x768", "1.25", 1.25),  # fits unchanged
    ("1920x1080", "1.5", 1.5),  # fits unchanged
]


def frame_of(env, window):
    """The window's frame in device pixels: (left, top, width, height)."""
    info = run(env, "xwininfo", "-id", window) or ""
    values = {key: int(value) for key, value in re.findall(r"(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)", info)}
    extents = run(env, "xprop", "-id", window, "_NET_FRAME_EXTENTS") or ""
    numbers = [int(n) for n in re.findall(r"\d+", extents.partition("=")[2])]
    if len(values) != 4 or len(numbers) != 4:
        return None
    left, right, top, bottom = numbers
    return (values["Absolute upper-left X"] - left, values["Absolute upper-left Y"] - top,
            values["Width"] + left + right, values["Height"] + top + bottom), values["Width"]


def work_area(env):
    numbers = [int(n) for n in re.findall(r"\d+", (run(env, "xprop", "-root", "_NET_WORKAREA") or "").partition("=")[2])]
    return tuple(numbers[:4]) if len(numbers) >= 4 else None


def inside(frame, area):
    return (frame[0] >= area[0] and frame[1] >= area[1] and frame[0] + frame[2] <= area[0] + area[2]
            and frame[1] + frame[3] <= area[1] + area[3])


def settled_frame(env, window, what, check):
    """The frame once the window manager has framed the window and it passes `check`."""
    def looked():
        found = frame_of(env, window)
        return found if found and check(found) else None
    try:
        return wait_for(what, looked, timeout=10)
    except Failure:
        raise Failure(f"{what}: frame {frame_of(env, window)}, work area {work_area(env)}")


def press_enter_in(env, window, what):
    run(env, "wmctrl", "-i", "-a", window)
    wait_for(f"the {what} to have the focus", lambda: active_window(env) == int(window, 16))
    run(env, "xdotool", "key", "Return")


def one_screen(executable, work, size, desktop, scale, failed_start):
    log_path = os.path.join(work, f"servers-{size}@{desktop}.log")
    xvfb = openbox = program = None
    try:
        with open(log_path, "w") as log:
            xvfb, display = start_xvfb(log, size)
            env = {key: value for key, value in os.environ.items()
                   if key not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "SESSION_MANAGER")}
            env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=desktop, HOME=work)
            openbox = start_window_manager(env, log)
            area = wait_for("the work area", lambda: work_area(env))
            directory = os.path.join(work, f"run-{size}@{desktop}")
            os.mkdir(directory)
            program = subprocess.Popen([executable], cwd=directory, env=env, stdout=log, stderr=log,
                                       start_new_session=True)
            main = wait_for("the main window", lambda: window_titled(env, "Tarvolin:"))
            width = round(WIDTH_AT_96_DPI * scale + 1e-9)
            frame, client = settled_frame(env, main, f"the main window at {scale:g} inside the work area",
                                          lambda found: found[1] == width and inside(found[0], area))
            print(f"{size} at {desktop}: drawn at {scale:g}, frame {frame[2]}x{frame[3]}+{frame[0]}+{frame[1]}"
                  f" in the work area {area[2]}x{area[3]}+{area[0]}+{area[1]}")

            run(env, "wmctrl", "-i", "-c", main)
            question = wait_for("the exit question", lambda: window_titled(env, "Figyelem:"))
            box, _ = settled_frame(env, question, "the exit question inside the work area",
                                   lambda found: inside(found[0], area))
            print(f"  exit question: frame {box[2]}x{box[3]}+{box[0]}+{box[1]}")
            press_enter_in(env, question, "question")
            if program.wait(timeout=20) != 0:
                raise Failure(f"the program ended with {program.returncode}, not 0")

            if failed_start:
                # Not even root can create a file in /proc: the start-up message shows.
                program = subprocess.Popen([executable], cwd="/proc", env=env, stdout=log, stderr=log,
                                           start_new_session=True)
                message = wait_for("the start-up message", lambda: window_titled(env, "Tarvolin"))
                box, _ = settled_frame(env, message, "the start-up message inside the work area",
                                       lambda found: inside(found[0], area))
                print(f"  start-up message: frame {box[2]}x{box[3]}+{box[0]}+{box[1]}")
                press_enter_in(env, message, "message")
                if program.wait(timeout=20) != 1:
                    raise Failure(f"a failed start ended with {program.returncode}, not 1")
    except Failure as failure:
        with open(log_path) as log:
            raise Failure(f"{size} at {desktop}: {failure}\n--- program and server output ---\n{log.read()}")
    finally:
        for process in (program, openbox, xvfb):
            stop(process)


def scale_changes(executable, work):
    """The desktop's scale (Xft/DPI) changed under the running program on 1920 x 1080."""
    log_path = os.path.join(work, "servers-xsettings.log")
    settings = os.path.join(work, "xsettingsd.conf")
    xvfb = openbox = xsettings = program = None
    try:
        with open(log_path, "w") as log:
            xvfb, display = start_xvfb(log, "1920x1080")
            env = {key: value for key, value in os.environ.items()
                   if key not in ("QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "WAYLAND_DISPLAY", "SESSION_MANAGER")}
            env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb", HOME=work)
            openbox = start_window_manager(env, log)
            area = wait_for("the work area", lambda: work_area(env))

            def announce(scale):
                with open(settings, "w") as conf:
                    conf.write(f"Xft/DPI {round(96 * scale * 1024)}\n")  # in 1024ths of a dot per inch

            announce(2)
            xsettings = subprocess.Popen(["xsettingsd", "-c", settings], env=env, stdout=log, stderr=log,
                                         start_new_session=True)
            log.flush()

            def owns_selection():
                with open(log_path) as written:
                    return "Took ownership of selection" in written.read()
            wait_for("the settings manager", owns_selection, timeout=10)
            directory = os.path.join(work, "run-xsettings")
            os.mkdir(directory)
            program = subprocess.Popen([executable], cwd=directory, env=env, stdout=log, stderr=log,
                                       start_new_session=True)
            main = wait_for("the main window", lambda: window_titled(env, "Tarvolin:"))
            for desktop, scale in ((2, 1.84375), (1.5, 1.5), (2.5, 1.84375)):
                if desktop != 2:
                    announce(desktop)
                    xsettings.send_signal(signal.SIGHUP)  # reloads its settings and announces them
                width = round(WIDTH_AT_96_DPI * scale + 1e-9)
                frame, _ = settled_frame(env, main, f"the main window at {scale:g} after the desktop's {desktop:g}",
                                         lambda found: found[1] == width and inside(found[0], area))
                print(f"1920x1080, desktop's scale now {desktop:g}: drawn at {scale:g},"
                      f" frame {frame[2]}x{frame[3]}+{frame[0]}+{frame[1]}")
    except Failure as failure:
        with open(log_path) as log:
            raise Failure(f"scale changes: {failure}\n--- program and server output ---\n{log.read()}")
    finally:
        for process in (program, xsettings, openbox, xvfb):
            stop(process)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    executable = os.path.abspath(sys.argv[1])
    if shutil.which("Xvfb") is None:
        print("SKIPPED: Xvfb is not installed (Debian package xvfb); this test needs a real X server")
        return SKIPPED
    missing = [tool for tool in ("openbox", "wmctrl", "xdotool", "xwininfo", "xprop", "xsettingsd")
               if shutil.which(tool) is None]
    if missing:
        print(f"FAILED: missing {', '.join(missing)} (run ./setup.sh, which installs them)")
        return 1
    work = tempfile.mkdtemp(prefix="tarvolin-fit-")
    try:
        for index, (size, desktop, scale) in enumerate(CASES):
            one_screen(executable, work, size, desktop, scale, failed_start=index == 0)
        scale_changes(executable, work)
        return 0
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
