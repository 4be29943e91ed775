# SPDX-License-Identifier: GPL-3.0-or-later
"""What the end-to-end tests share: an X server of their own, polling, the
window manager's view of the windows, and ending what they started."""

import os
import select
import signal
import subprocess
import time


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


def start_window_manager(env, log, tries=3):
    """openbox on env's display, returned once the window manager answers. Started
    again when it gives up at once: it has been seen, now and then, to fail to open
    a display that Xvfb had just reported ready."""
    for _ in range(tries):
        openbox = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=log, stderr=log,
                                   start_new_session=True)
        try:
            wait_for("the window manager", lambda: run(env, "wmctrl", "-m") or openbox.poll() is not None)
        except Failure:
            stop(openbox)
            raise
        if openbox.poll() is None:
            return openbox
        time.sleep(0.5)
    raise Failure(f"openbox could not open the display in {tries} tries")


def start_xvfb(log, size="1280x1024"):
    """Xvfb on a display number it finds free itself, which it reports through a pipe;
    a Failure, with the server ended, when it reports none."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size}x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=log, stderr=log, start_new_session=True)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n"):
        if time.monotonic() > deadline or xvfb.poll() is not None:
            number = b""
            break
        ready, _, _ = select.select([read_end], [], [], 0.2)
        if ready:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
    os.close(read_end)
    if not number.strip():
        stop(xvfb)
        raise Failure("Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


def stop(process):
    """Ends a process started here in a session of its own, and whatever it started there."""
    if process is None or process.returncode is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait(timeout=5)
    try:
        os.killpg(process.pid, signal.SIGKILL)  # what it left behind in its group
    except ProcessLookupError:
        pass
