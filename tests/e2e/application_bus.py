#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The program as the desktop's application: installed into a temporary prefix, on
Xvfb with openbox and a session bus of its own (dbus-run-session) with the
accessibility bus, and driven only through the search provider and the
application's name, with gdbus, as GNOME Shell and KRunner drive it.

- A chosen result ("Tűzfal") has D-Bus start the program through its launcher, in
  the runtime directory, on that entry; a second result ("CPU") moves the same
  window: one process, one working copy.
- LaunchSearch runs the search (term box, hit count, browse page); KRunner's Run
  shows an entry the search's hits lack, the whole glossary shown first.
- While the detail window is open, a result leaves the list as it is.
- Bad input (unknown action, wrong type, non-numeric, huge or padded id, text with
  control characters or longer than a search takes) is a D-Bus error and changes
  nothing; an id that names no entry changes nothing.
- A start from a shell while the desktop's run holds the name runs on its own.
- SIGTERM ends the desktop's run with 0 and its copy gone; the home stays empty.

What the program shows is read back through AT-SPI, as a screen reader reads it.
TARVOLIN_E2E_SHOTS=DIR keeps a screenshot after each of the first two results.

Usage: application_bus.py CMAKE BUILD-DIR EMBEDDED-DATABASE
Exits 77 (skipped) where Xvfb, dbus-run-session or gdbus is missing."""

import json
import os
import signal
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

from search_provider import Bus, daemon, install, strings
from xsession import Failure, start_window_manager, start_xvfb, stop, wait_for, windows

SKIP = 77
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
APP = "io.github.tarvolin.Tarvolin"
APP_PATH = "/io/github/tarvolin/Tarvolin"
MAIN_TITLE = "Tarvolin:"
DETAIL_TITLE = "Találat:"  # the detail window's title, its leading blank lost in wmctrl's listing

# What the program shows, read through AT-SPI: the grid's current term, the hit
# count label's name, the term box's text and whether the browse page is the one shown.
STATE = """
import json, sys, pyatspi
pid = int(sys.argv[1])
app = next(a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.get_process_id() == pid)
def find(role, name=None):
    return pyatspi.findDescendant(app, lambda o: o.getRole() == role and (name is None or o.name == name))
grid = find(pyatspi.ROLE_TABLE, "Fogalmak")
table = grid.queryTable()
rows = table.getSelectedRows()
term = table.getAccessibleAt(rows[0], 0).name if rows else None
count = pyatspi.findDescendant(app, lambda o: o.getRole() == pyatspi.ROLE_LABEL and o.name.startswith("Találatok száma"))
box = find(pyatspi.ROLE_TEXT, "Keresendő kifejezés").queryText()
browse = grid.getState().contains(pyatspi.STATE_SHOWING)
print(json.dumps({"term": term, "count": count.name, "box": box.getText(0, -1), "browse": browse}))
"""

# Opens the detail window through the current cell's action, as a screen reader does.
OPEN_DETAIL = """
import sys, pyatspi
pid = int(sys.argv[1])
app = next(a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.get_process_id() == pid)
table = pyatspi.findDescendant(app, lambda o: o.getRole() == pyatspi.ROLE_TABLE and o.name == "Fogalmak").queryTable()
action = table.getAccessibleAt(table.getSelectedRows()[0], 0).queryAction()
action.doAction(next(i for i in range(action.nActions) if action.getName(i) == "Megtekintés"))
"""


def check(condition, message):
    if not condition:
        raise Failure(message)


def python_with(modules):
    """An interpreter that has the modules: this one, or the system's."""
    for candidate in (sys.executable, "/usr/bin/python3"):
        if candidate and os.access(candidate, os.X_OK) and subprocess.run(
                [candidate, "-c", "import " + ", ".join(modules)], capture_output=True).returncode == 0:
            return candidate
    return None


def gdbus_error(bus, method, *arguments):
    """Calls a method that must fail; returns gdbus's error text."""
    command = ["gdbus", "call", "--session", "--dest", bus.name, "--object-path", bus.path, "--method", method,
               *arguments]
    done = subprocess.run(command, capture_output=True, text=True, timeout=30)
    shown = [a if len(a) < 80 else a[:80] + "..." for a in arguments]
    print(f"$ gdbus call ... --method {method} {' '.join(shown)}\n{done.stderr.strip()}")
    check(done.returncode != 0, f"{method} {shown} was accepted")
    return done.stderr


def copies(directory):
    """The working copies in a directory (the accessibility bus keeps its socket in the runtime one)."""
    return sorted(name for name in os.listdir(directory) if name.startswith("Data"))


def expected_hits(database, text):
    """How many entries the search tab finds for an ASCII text: the engine's LIKE."""
    connection = sqlite3.connect(f"file:{database}?mode=ro", uri=True)
    try:
        pattern = f"%{text}%"
        return connection.execute("SELECT COUNT(*) FROM tbl_Data WHERE KIF LIKE ? OR LEIRAS LIKE ?",
                                  (pattern, pattern)).fetchone()[0]
    finally:
        connection.close()


def inner(prefix, home, runtime, shell_dir, database):
    """Runs on the private session bus."""
    shots = os.environ.get("TARVOLIN_E2E_SHOTS")
    atspi_python = python_with(["pyatspi"])
    check(atspi_python is not None, "no Python with pyatspi (python3-pyatspi)")
    # The launcher reads its settings' schemas from the system's data directories.
    servers = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True,
                               env=dict(os.environ, XDG_DATA_DIRS="/usr/local/share:/usr/share",
                                        GSETTINGS_BACKEND="memory"))
    program = None
    provider_pid = None
    try:
        wait_for("the accessibility bus", lambda: daemon("NameHasOwner", "org.a11y.Bus", quiet=True) == (True,))
        gnome = Bus(APP + ".SearchProvider", "/io/github/tarvolin/Tarvolin/SearchProvider")
        application = Bus(APP, APP_PATH)
        SP = "org.gnome.Shell.SearchProvider2."
        FA = "org.freedesktop.Application."
        check(daemon("NameHasOwner", APP) == (False,), "the program runs before anybody asked")
        check(APP in daemon("ListActivatableNames")[0], f"D-Bus cannot start {APP}")
        executable = os.path.join(prefix, "bin/tarvolin")

        def state(pid):
            done = subprocess.run([atspi_python, "-c", STATE, str(pid)], capture_output=True, text=True, timeout=30)
            return json.loads(done.stdout) if done.returncode == 0 and done.stdout.strip() else None

        def shows(pid, **wanted):
            def matches():
                now = state(pid)
                return now if now and all(now[k] == v for k, v in wanted.items()) else None
            try:
                return wait_for(f"the program to show {wanted}", matches, timeout=20)
            except Failure:
                raise Failure(f"the program shows {state(pid)}, not {wanted}")

        def runs_of_program():
            found = []
            for entry in os.listdir("/proc"):
                try:
                    if entry.isdigit() and os.readlink(f"/proc/{entry}/exe") == executable:
                        found.append(int(entry))
                except OSError:
                    pass
            return found

        def shot(name):
            if shots:
                os.makedirs(shots, exist_ok=True)
                subprocess.run(["import", "-window", "root", os.path.join(shots, name)], timeout=30)

        # The first result starts the program, through D-Bus and its launcher, on that entry.
        (firewall,) = gnome.call(SP + "GetInitialResultSet", "['tűzfal']")
        provider_pid = daemon("GetConnectionUnixProcessID", gnome.name, quiet=True)[0]
        (metas,) = gnome.call(SP + "GetResultMetas", strings(firewall[:1]))
        check(metas[0]["name"] == "Tűzfal", f"tűzfal ranks {metas[0]['name']} first")
        gnome.call(SP + "ActivateResult", f"'{firewall[0]}'", "['tűzfal']", "0")
        wait_for("the program on the bus", lambda: daemon("NameHasOwner", APP, quiet=True) == (True,), timeout=60)
        (pid,) = daemon("GetConnectionUnixProcessID", APP)
        check(os.readlink(f"/proc/{pid}/exe") == executable, f"D-Bus started {os.readlink(f'/proc/{pid}/exe')}")
        check(os.readlink(f"/proc/{pid}/cwd") == runtime, "the program does not run in the runtime directory")
        shows(pid, term="Tűzfal", count="Találatok száma: 726", browse=True)
        wait_for("the main window", lambda: [w for w in windows(os.environ) if w[1] == MAIN_TITLE])
        print(f"the program (pid {pid}) shows Tűzfal")
        shot("tuzfal.png")

        # A second result: the same window moves to it.
        (cpu,) = gnome.call(SP + "GetInitialResultSet", "['cpu']")
        gnome.call(SP + "ActivateResult", f"'{cpu[0]}'", "['cpu']", "0")
        shows(pid, term="CPU")
        time.sleep(0.5)  # time for a second run, were one started
        check(runs_of_program() == [pid], f"runs of the program: {runs_of_program()}")
        check(copies(runtime) == ["Data.db"], f"the runtime directory holds {copies(runtime)}")
        check([w for w in windows(os.environ) if w[1] == MAIN_TITLE].__len__() == 1, "not one main window")
        print("a second result moved the same window to CPU")
        shot("cpu.png")

        # LaunchSearch: the words, joined by one space, searched as the search tab does.
        gnome.call(SP + "LaunchSearch", "['hard', 'disk']", "0")
        hits = expected_hits(database, "hard disk")
        check(0 < hits < 726, f"'hard disk' is in {hits} entries")
        found = shows(pid, count=f"Találatok száma: {hits}", box="hard disk", browse=True)
        print(f"LaunchSearch: {found}")

        # KRunner's Run, on an entry the search's hits lack: the whole glossary first.
        krunner = Bus(gnome.name, gnome.path)
        krunner.call("org.kde.krunner1.Run", f"'{cpu[0]}'", "''")
        found = shows(pid, term="CPU", count="Találatok száma: 726", box="")
        print(f"KRunner's Run: {found}")

        # An id that names no entry, and bad input: nothing changes.
        application.call(FA + "ActivateAction", "'show-entry'", "[<'999999'>]", "{}")
        for action, parameter in (("'nope'", "[]"), ("'show-entry'", "[<594>]"), ("'show-entry'", "[]"),
                                  ("'show-entry'", "[<'abc'>]"), ("'show-entry'", "[<'99999999999999999999999'>]"),
                                  ("'show-entry'", "[<'0594'>]"), ("'show-entry'", "[<'-5'>]"),
                                  ("'show-entry'", "[<<'594'>>]"), ("'show-entry'", "[<'594'>, <'146'>]"),
                                  ("'search'", "[<'a\\u0007b'>]"), ("'search'", "[<@as ['x']>]"),
                                  ("'search'", "[<'" + "x" * 50000 + "'>]")):
            gdbus_error(application, FA + "ActivateAction", action, parameter, "{}")
        gdbus_error(application, FA + "Open", "['file:///etc/passwd']", "{}")
        application.call(FA + "Activate", "{}")
        shows(pid, term="CPU", count="Találatok száma: 726", box="")
        check(runs_of_program() == [pid], "the program did not survive bad input")

        # A result while the detail window is open: it stays open, the list as it was.
        subprocess.run([atspi_python, "-c", OPEN_DETAIL, str(pid)], timeout=30, check=True)
        detail = wait_for("the detail window", lambda: [w for w, t in windows(os.environ) if DETAIL_TITLE in t])
        gnome.call(SP + "ActivateResult", f"'{firewall[0]}'", "['tűzfal']", "0")
        gnome.call(SP + "LaunchSearch", "['dmz']", "0")
        time.sleep(1)
        application.call(FA + "Activate", "{}")  # the program busy with nothing else: the provider's calls are in
        check([w for w, t in windows(os.environ) if DETAIL_TITLE in t] == detail, "the detail window went")
        subprocess.run(["wmctrl", "-i", "-c", detail[0]], timeout=10)
        wait_for("the detail window to close",
                 lambda: not [w for w, t in windows(os.environ) if DETAIL_TITLE in t])
        time.sleep(0.5)
        found = shows(pid, term="CPU", count="Találatok száma: 726", box="")
        print(f"results under the detail window were dropped: {found}")

        # A start from a shell while the desktop's run holds the name runs on its own.
        shell = subprocess.Popen([executable], cwd=shell_dir, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            wait_for("the shell's run", lambda: state(shell.pid) is not None, timeout=30)
            check(os.listdir(shell_dir) == ["Data.db"], f"the shell's run wrote {os.listdir(shell_dir)}")
            check(daemon("GetConnectionUnixProcessID", APP, quiet=True) == (pid,), "the shell's run took the name")
            shell.send_signal(signal.SIGTERM)
            check(shell.wait(timeout=20) == 0, "the shell's run did not end with 0")
        finally:
            if shell.poll() is None:
                shell.kill()
                shell.wait()
        check(os.listdir(shell_dir) == [], f"the shell's run left {os.listdir(shell_dir)}")
        print("a shell's run beside it ran on its own and ended")

        # The desktop's run ends on SIGTERM as on a logout: 0, its copy gone.
        os.kill(pid, signal.SIGTERM)
        check(wait_for("the program to end", lambda: pid not in runs_of_program(), timeout=20), "it stays")
        check(copies(runtime) == [], f"the runtime directory holds {copies(runtime)}")
        program = None
    finally:
        for leftover in ([program] if program else []) + ([provider_pid] if provider_pid else []):
            try:
                os.kill(leftover, signal.SIGTERM)
            except ProcessLookupError:
                pass
        stop(servers)
    return 0


def main():
    if len(sys.argv) == 7 and sys.argv[1] == "--inner":
        return inner(*sys.argv[2:7])
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    cmake, build, database = sys.argv[1:4]
    for tool in ("Xvfb", "dbus-run-session", "gdbus"):
        if not shutil.which(tool):
            print(f"SKIP: {tool} is missing")
            return SKIP
    missing = [tool for tool in ("openbox", "wmctrl", "import") if not shutil.which(tool)]
    if not os.access(BUS_LAUNCHER, os.X_OK):
        missing.append(BUS_LAUNCHER)
    if missing:
        print(f"FAIL: missing {', '.join(missing)} (./setup.sh test installs them)")
        return 1

    with tempfile.TemporaryDirectory(prefix="tarvolin-appbus-") as scratch:
        prefix, home, runtime, shell_dir, cwd = (os.path.join(scratch, d)
                                                 for d in ("prefix", "home", "runtime", "shell", "cwd"))
        for d in (home, runtime, shell_dir, cwd):
            os.mkdir(d, 0o700)
        if not install(cmake, build, prefix):
            return 1
        processes = []
        log_path = os.path.join(scratch, "servers.log")
        try:
            with open(log_path, "w") as log:
                xvfb, display = start_xvfb(log)
                processes.append(xvfb)
                environment = {k: v for k, v in os.environ.items()
                               if not k.startswith(("DBUS_", "XDG_", "DISPLAY", "WAYLAND_", "AT_SPI", "QT_"))
                               and k not in ("SESSION_MANAGER", "NO_AT_BRIDGE")}
                environment.update(HOME=home, XDG_RUNTIME_DIR=runtime, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                                   XDG_DATA_HOME=os.path.join(home, ".local/share"),
                                   XDG_DATA_DIRS=os.path.join(prefix, "share"),
                                   XDG_CONFIG_DIRS=os.path.join(prefix, "etc"),
                                   XDG_CONFIG_HOME=os.path.join(scratch, "config"),
                                   XDG_CACHE_HOME=os.path.join(scratch, "cache"),
                                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                                   TARVOLIN_SEARCH_IDLE_MS="20000")
                # openbox finds its theme through the system's data directories.
                processes.append(start_window_manager(
                    {k: v for k, v in environment.items() if k not in ("XDG_DATA_DIRS", "XDG_CONFIG_DIRS")}, log))
                done = subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), "--inner",
                                       prefix, home, runtime, shell_dir, database],
                                      cwd=cwd, env=environment, timeout=300)
            if done.returncode != 0:
                print(open(log_path).read()[-3000:])
                return 1
        finally:
            for process in reversed(processes):
                stop(process)
        for label, directory in (("home", home), ("current", cwd)):
            if os.listdir(directory):
                print(f"FAIL: the {label} directory holds {os.listdir(directory)}")
                return 1
        print("the home and current directories stayed empty")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (Failure, AssertionError) as error:
        print(f"FAIL: {error}")
        sys.exit(1)
