#!/usr/bin/env python3
"""The program as a blind user meets it: walked with the Orca screen reader.

Starts, on a free display, Xvfb, openbox, a private session bus with the
accessibility bus launcher, speech-dispatcher (with a silent voice) and Orca
(with a fresh preferences directory and its debug log, which holds one
"SPEECH OUTPUT: '...'" line per utterance), then the tarvolin executable in an
empty directory, and checks what Orca says:

- Tab from the tab bar, which has the focus at start, into the browse grid:
  a table with as many rows as the glossary holds, and the first term, then its
  description;
- Down twice: the second and third terms, each followed by its description; a
  click on the first row, then Down three times: the second, third and fourth
  terms again;
- Orca's "where am I" (keypad Enter): row 4 of them all, and the description;
- the detail window opened through the current cell's accessible action: its
  title with the term, then the description box named by the term; a step
  through the navigator's "Press" action: the next term; where am I: the term;
  Orca's title command (Insert+keypad Enter): the title with the term; the
  last and first buttons through the same action: the last and the first term;
  Alt+F4 closes it and the main window is announced again; Orca's status bar
  command: the bar's role, said once;
- a click on the search tab: the term box's name; Tab, Tab: the two buttons';
- back to the term box, "tűzfal" typed, Tab to the search button and Shift+Tab
  back: the whole term, its last letter included; the search started with Space
  on its button; a click on the grid's first row and Down to the entry "Tűzfal": each hit's
  term spoken with its real letters, never the code page's stand-ins (û for ű).

Then it ends the program with SIGTERM, as a logout does, and checks exit code 0
and that the working copy is gone. Everything it starts is ended again,
whatever happens. Exits 77 (skipped) only when Xvfb or Orca is missing.

Orca is started by its own launcher code with its own command line
("orca --replace -u PREFS --debug-file LOG"), except that it is shown no other
instance: the plain launcher kills, or refuses to run beside, every Orca of the
same user, which may be the user's own screen reader or a parallel test run.

Usage: orca_walk.py TARVOLIN_EXECUTABLE EMBEDDED_DATABASE
"""

import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

from xsession import Failure, run, start_window_manager, start_xvfb, stop, wait_for, window_titled

SKIPPED = 77
MAIN_TITLE = "Tarvolin:"
BROWSE_TAB = "Lexikon"
GRID_NAME = "Fogalmak"
OPEN_ACTION = "Megtekintés"
DETAIL_TITLE = " Találat:"
NEXT_BUTTON = "Következő rekord"
LAST_BUTTON = "Utolsó rekord"
FIRST_BUTTON = "Első rekord"
SEARCH_TAB = "Keresés"
SEARCH_CONTROLS = ["Keresendő kifejezés", "Keresés indítása", "Korábbi keresés törlése /alaphelyzet/"]
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

# Runs Orca's own launcher (the executable "orca") in this interpreter, shown no other
# instance, its debug log written line by line so that it can be followed.
ORCA_SHIM = """
import functools, runpy, sys
launcher = runpy.run_path(sys.argv[1], run_name="orca_launcher")
scope = launcher["main"].__globals__
scope["otherOrcas"] = lambda: []
scope["setProcessName"] = lambda name: False
scope["open"] = functools.partial(open, buffering=1)
sys.argv = ["orca"] + sys.argv[2:]
sys.exit(launcher["main"]())
"""

# Prints the screen rectangle of an accessible object of the program, found through AT-SPI.
ATSPI_EXTENTS = """
import sys, pyatspi
pid, what, name = int(sys.argv[1]), sys.argv[2], sys.argv[3]
app = next(a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.get_process_id() == pid)
if what == "cell":
    table = pyatspi.findDescendant(app, lambda o: o.getRole() == pyatspi.ROLE_TABLE and o.name == name)
    target = table.queryTable().getAccessibleAt(0, 0)
else:
    target = pyatspi.findDescendant(app, lambda o: o.getRole() == pyatspi.ROLE_PAGE_TAB and o.name == name)
box = target.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
print(box.x, box.y, box.width, box.height)
"""

# Does the action of that name of an accessible object of the program, as a screen
# reader offers it: of the grid's current cell, or of a push button found by its name.
ATSPI_ACTION = """
import sys, pyatspi
pid, what, name, wanted = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
app = next(a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.get_process_id() == pid)
if what == "cell":
    table = pyatspi.findDescendant(app, lambda o: o.getRole() == pyatspi.ROLE_TABLE and o.name == name).queryTable()
    target = table.getAccessibleAt(table.getSelectedRows()[0], 0)
else:
    target = pyatspi.findDescendant(app, lambda o: o.getRole() == pyatspi.ROLE_PUSH_BUTTON and o.name == name)
action = target.queryAction()
index = next(i for i in range(action.nActions) if action.getName(i) == wanted)
print(target.name)
action.doAction(index)
"""


class SpeechLog:
    """Orca's debug log, read as it grows: the utterances spoken so far, in every
    form Orca logs them: "SPEECH OUTPUT: 'text'" followed by perhaps a voice's name
    and the voice's settings as {...} or as a list [{...}] (flat review), or an
    ACSS; and "SAY ALL: <object> 'text' (start-end, current: n)" for text read aloud."""

    # Greedy, so that quotes inside the utterance stay in it; the rest must be what follows one.
    PATTERN = re.compile(
        r"(?:SPEECH OUTPUT: '(.*)'(?: voice=\S+)?\s*(?:\{.*\}|\[.*\]|ACSS.*)?"
        r"|SAY ALL: .*? '(.*)' \(\d+-\d+, current: \d+\))\s*$", re.MULTILINE)

    def __init__(self, path):
        self.path = path
        self.seen = 0  # utterances already consumed by a check

    def utterances(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as log:
                text = log.read()
        except FileNotFoundError:
            return []
        return [match.group(1) if match.group(1) is not None else match.group(2)
                for match in self.PATTERN.finditer(text)]

    def wait_for(self, what, predicate, timeout=15.0):
        """Waits until an utterance after those already consumed satisfies predicate; consumes up to it."""

        def found():
            spoken = self.utterances()
            for index in range(self.seen, len(spoken)):
                if predicate(spoken[index]):
                    self.seen = index + 1
                    return spoken[index]
            return None

        try:
            return wait_for(what, found, timeout)
        except Failure:
            raise Failure(f"Orca did not say {what}; it said: {self.utterances()[self.seen:]}")

    def wait_for_all(self, what, predicates, timeout=15.0):
        """Waits until each predicate is satisfied by an utterance after those already
        consumed, in any order (Orca's versions order some answers differently);
        consumes up to the last of them."""

        def found():
            spoken = self.utterances()
            ends = []
            for predicate in predicates:
                index = next((i for i in range(self.seen, len(spoken)) if predicate(spoken[i])), None)
                if index is None:
                    return None
                ends.append(index + 1)
            self.seen = max(ends)
            return True

        try:
            return wait_for(what, found, timeout)
        except Failure:
            raise Failure(f"Orca did not say {what}; it said: {self.utterances()[self.seen:]}")


# What a person reads for the glossary's stored code-page stand-ins.
SHOWN = str.maketrans("\u00f5\u00d5\u00fb\u00db\u0084\u0094\u0092\u0096", "\u0151\u0150\u0171\u0170\u201e\u201d\u2019\u2013")
SEARCHED = "tűzfal"


def glossary_facts(database):
    """The number of entries, the first five entries and the last term in the grid's order, and the hits of
    SEARCHED, as shown."""
    connection = sqlite3.connect(f"file:{database}?mode=ro", uri=True)
    try:
        count = connection.execute("SELECT COUNT(*) FROM tbl_Data").fetchone()[0]
        first = connection.execute("SELECT KIF, LEIRAS FROM tbl_Data ORDER BY KIF LIMIT 5").fetchall()
        last = connection.execute("SELECT KIF FROM tbl_Data ORDER BY KIF DESC LIMIT 1").fetchone()[0]
        stored = "%" + SEARCHED.replace("ű", "\u00fb") + "%"
        hits = [row[0].translate(SHOWN) for row in connection.execute(
            "SELECT KIF FROM tbl_Data WHERE KIF LIKE ?1 OR LEIRAS LIKE ?1 ORDER BY KIF", (stored,))]
    finally:
        connection.close()
    return count, [(term.translate(SHOWN), text.translate(SHOWN)) for term, text in first], last.translate(SHOWN), hits


def interpreter_of(executable):
    """The Python interpreter named on a script's first line."""
    with open(executable, "rb") as script:
        first = script.readline().decode(errors="replace").strip()
    if not first.startswith("#!"):
        return None
    words = first[2:].split()
    if words and os.path.basename(words[0]) == "env":
        words = words[1:]
    return shutil.which(words[0]) if words else None


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    executable, embedded = (os.path.abspath(path) for path in sys.argv[1:])
    orca = shutil.which("orca")
    if shutil.which("Xvfb") is None or orca is None:
        print("SKIPPED: Xvfb or Orca is not installed (Debian packages xvfb, orca); this test needs both")
        return SKIPPED
    missing = [tool for tool in ("openbox", "wmctrl", "xdotool", "dbus-daemon", "dbus-send", "speech-dispatcher")
               if shutil.which(tool) is None]
    if not os.access(BUS_LAUNCHER, os.X_OK):
        missing.append(BUS_LAUNCHER)
    orca_python = interpreter_of(orca)
    if orca_python is None:
        missing.append("the Python interpreter of " + orca)
    if missing:
        print(f"FAILED: missing {', '.join(missing)} (run ./setup.sh, which installs them)")
        return 1
    row_count, entries, last_term, hits = glossary_facts(embedded)
    terms = [term for term, _ in entries]
    if "Tűzfal" not in hits:
        print(f"FAILED: the glossary has no entry 'Tűzfal' among the hits of {SEARCHED!r}: {hits}")
        return 1

    work = tempfile.mkdtemp(prefix="tarvolin-orca-")
    log_path = os.path.join(work, "servers.log")
    speech = SpeechLog(os.path.join(work, "orca.log"))
    processes = []
    started = time.monotonic()

    def start(command, env, **options):
        process = subprocess.Popen(command, env=env, stdout=log, stderr=log, start_new_session=True, **options)
        processes.append(process)
        return process

    try:
        with open(log_path, "w") as log:
            xvfb, display = start_xvfb(log)
            processes.append(xvfb)
            print(f"Xvfb on {display}")

            env = {key: value for key, value in os.environ.items()
                   if key not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS",
                                  "AT_SPI_BUS_ADDRESS", "SPEECHD_ADDRESS", "NO_AT_BRIDGE", "QT_ACCESSIBILITY")}
            runtime = os.path.join(work, "runtime")
            os.mkdir(runtime, 0o700)
            bus = os.path.join(runtime, "bus")
            speechd_socket = os.path.join(runtime, "speechd.sock")
            env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime, HOME=work,
                       XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_DATA_HOME=os.path.join(work, "data"),
                       XDG_CACHE_HOME=os.path.join(work, "cache"), GSETTINGS_BACKEND="memory",
                       DBUS_SESSION_BUS_ADDRESS="unix:path=" + bus, SPEECHD_ADDRESS="unix_socket:" + speechd_socket,
                       QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LANG="C.UTF-8", LC_ALL="C.UTF-8", LANGUAGE="")

            start(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + bus], env)
            wait_for("the session bus", lambda: os.path.exists(bus))
            start([BUS_LAUNCHER, "--launch-immediately"], env)
            # Asked without starting it: a call to the name itself would have the bus start another.
            wait_for("the accessibility bus", lambda: "true" in (run(
                env, "dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus") or ""))
            # A speech server whose one voice speaks into libao's null device: no sound card needed.
            speechd = os.path.join(work, "speechd")
            os.makedirs(os.path.join(speechd, "modules"))
            with open(os.path.join(speechd, "speechd.conf"), "w") as conf:
                conf.write('AudioOutputMethod "libao"\nAddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n')
            with open(os.path.join(work, ".libao"), "w") as conf:
                conf.write("default_driver=null\n")
            start(["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", speechd,
                   "--communication-method", "unix_socket", "--socket-path", speechd_socket,
                   "--pid-file", os.path.join(runtime, "speechd.pid"), "--log-dir", speechd], env)
            wait_for("speech-dispatcher", lambda: os.path.exists(speechd_socket))

            processes.append(start_window_manager(env, log))

            prefs = os.path.join(work, "orca-prefs")
            os.mkdir(prefs)
            start([orca_python, "-c", ORCA_SHIM, orca, "--replace", "-u", prefs, "--debug-file", speech.path], env)
            speech.wait_for("that it is on", lambda said: "Screen reader on" in said, timeout=20)
            print("Orca is on")

            directory = os.path.join(work, "run")
            os.mkdir(directory)
            program = start([executable], env, cwd=directory)
            wait_for(f'the window "{MAIN_TITLE}"', lambda: window_titled(env, MAIN_TITLE))
            speech.wait_for("the window's title", lambda said: MAIN_TITLE in said)

            def extents(what, name):
                out = run(env, orca_python, "-c", ATSPI_EXTENTS, str(program.pid), what, name)
                return [int(value) for value in out.split()] if out else None

            def click(what, name):
                x, y, width, height = wait_for(f"the {what} {name}", lambda: extents(what, name))
                run(env, "xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1")

            def action(what, name, wanted):
                if run(env, orca_python, "-c", ATSPI_ACTION, str(program.pid), what, name, wanted) is None:
                    raise Failure(f"the action {wanted!r} of the {what} {name!r} could not be done")

            def key_then_hear(key, what, predicate):
                run(env, "xdotool", "key", key)
                return speech.wait_for(what, predicate)

            def is_term(term):
                return lambda said: said in (term, term + ".")

            # The keyboard way in: from the tab bar, which has the focus at start, into the grid.
            # The browse tab by its name and role: Orca 43 says "Lexikon page tab list.",
            # Orca 48 "Lexikon page tab.".
            speech.wait_for("the browse tab", lambda said: re.match(rf"{re.escape(BROWSE_TAB)} page tab\b", said))
            key_then_hear("Tab", f"a table of {row_count} rows", lambda said: f"table with {row_count} rows" in said)
            speech.wait_for(f"the first term {terms[0]!r}", is_term(terms[0]))
            # Each move: the term at once, then the entry's description, without leaving the grid.
            speech.wait_for("the first description", lambda said: said == entries[0][1])
            for term, text in entries[1:3]:
                key_then_hear("Down", repr(term), is_term(term))
                speech.wait_for(f"the description of {term!r}", lambda said, t=text: said == t)
            # Back to the first row with the mouse; Down then goes on from there, not from the third.
            click("cell", GRID_NAME)
            for term in terms[1:4]:
                key_then_hear("Down", repr(term), is_term(term))
            speech.wait_for(f"the description of {terms[3]!r}", lambda said: said == entries[3][1])
            # Orca's "where am I" asks the table itself where the current cell is, and
            # reads the description again (Orca 43 after the position, Orca 48 before it).
            run(env, "xdotool", "key", "KP_Enter")
            speech.wait_for_all(f"row 4 of {row_count} and the description",
                                [lambda said: f"row 4 of {row_count}" in said, lambda said: said == entries[3][1]])
            print(f"grid: a table of {row_count} rows; {terms[0]!r}, then {terms[1:4]}, each with its description")

            # The detail window, opened through the current cell's action as a screen reader
            # offers it: announced by its title and the term, the description box by the term.
            action("cell", GRID_NAME, OPEN_ACTION)
            speech.wait_for("the detail window with its term",
                            lambda said: said.strip().startswith(f"{DETAIL_TITLE.strip()} {terms[3]}") and "dialog" in said)
            speech.wait_for("the description box named by the term",
                            lambda said: said.startswith(f"{terms[3]} read only text"))
            # A step through the navigator's action: the new term is heard.
            action("button", NEXT_BUTTON, "Press")
            speech.wait_for(f"the next term {terms[4]!r}", lambda said: said.startswith(f"{terms[4]} read only text"))
            key_then_hear("KP_Enter", "where am I in the detail window",
                          lambda said: said.startswith(f"{terms[4]} read only text"))
            time.sleep(1)  # a second press of KP_Enter soon after the first is another command
            key_then_hear("Insert+KP_Enter", "the title with the term",
                          lambda said: said.strip().startswith(f"{DETAIL_TITLE.strip()} {terms[4]}"))
            # The last and first buttons jump, and are heard as the steps are.
            action("button", LAST_BUTTON, "Press")
            said_last = speech.wait_for(f"the last term {last_term!r}",
                                        lambda said: said.startswith(f"{last_term} read only text"))
            action("button", FIRST_BUTTON, "Press")
            said_first = speech.wait_for(f"the first term {terms[0]!r}",
                                         lambda said: said.startswith(f"{terms[0]} read only text"))
            run(env, "xdotool", "key", "alt+F4")
            speech.wait_for("the main window again", lambda said: MAIN_TITLE in said)
            # Orca's status bar command (Insert+keypad Enter twice): its role once, then its panels.
            time.sleep(1)  # not a second press of the title command above
            run(env, "xdotool", "key", "--delay", "80", "Insert+KP_Enter", "Insert+KP_Enter")
            # The role's word: Orca 43 says "statusbar", Orca 48 "status bar".
            bar_role = re.compile(r"status ?bar", re.IGNORECASE)
            said_bar = speech.wait_for("the status bar", lambda said: bar_role.search(said))
            if len(bar_role.findall(said_bar)) != 1 or "llapotsor" in said_bar:
                raise Failure(f"the status bar was said as {said_bar!r}, its role's word twice")
            print(f"detail window: opened on {terms[3]!r}, stepped to {terms[4]!r}, "
                  f"last: {said_last!r}, first: {said_first!r}, closed; status bar: {said_bar!r}")

            click("tab", SEARCH_TAB)
            speech.wait_for(repr(SEARCH_CONTROLS[0]), lambda said: SEARCH_CONTROLS[0] in said)
            for name in SEARCH_CONTROLS[1:]:
                key_then_hear("Tab", repr(name), lambda said, n=name: n in said)
            print(f"search tab: {SEARCH_CONTROLS}")

            # A search for a word with ű; the hits' terms are heard with their real letters.
            run(env, "xdotool", "key", "shift+Tab", "shift+Tab")
            speech.wait_for(repr(SEARCH_CONTROLS[0]), lambda said: SEARCH_CONTROLS[0] in said)
            run(env, "xdotool", "type", "--delay", "50", SEARCHED)
            key_then_hear("Tab", repr(SEARCH_CONTROLS[1]), lambda said: SEARCH_CONTROLS[1] in said)
            # Back in the term box, its text is read whole, selected as Shift+Tab leaves it.
            key_then_hear("shift+Tab", repr(SEARCH_CONTROLS[0]), lambda said: SEARCH_CONTROLS[0] in said)
            said_term = speech.wait_for(f"the whole term {SEARCHED!r}", lambda said: SEARCHED in said.split())
            print(f"term box again: {said_term!r}")
            key_then_hear("Tab", repr(SEARCH_CONTROLS[1]), lambda said: SEARCH_CONTROLS[1] in said)
            run(env, "xdotool", "key", "space")
            wait_for("the browse page after the search", lambda: extents("cell", GRID_NAME))
            click("cell", GRID_NAME)
            speech.wait_for(f"the first hit {hits[0]!r}", is_term(hits[0]))
            for term in hits[1:hits.index("Tűzfal") + 1]:
                key_then_hear("Down", repr(term), is_term(term))
            print(f"search {SEARCHED!r}: heard {hits[:hits.index('Tűzfal') + 1]}")

            # Told to terminate, as at logout: it ends with 0 and deletes its working copy.
            program.terminate()
            try:
                code = program.wait(timeout=20)
            except subprocess.TimeoutExpired:
                raise Failure("the program did not end after SIGTERM")
            if code != 0:
                raise Failure(f"the program ended with {code}, not 0")
            if os.path.exists(os.path.join(directory, "Data.db")):
                raise Failure("the working copy is still there")
            for said in speech.utterances():
                print(f"  SPEECH OUTPUT: '{said}'")
            print(f"passed in {time.monotonic() - started:.1f} s")
        return 0
    except Failure as failure:
        print(f"FAILED: {failure}")
        for said in speech.utterances():
            print(f"  SPEECH OUTPUT: '{said}'")
        with open(log_path) as log:
            print("--- program and server output ---\n" + log.read())
        return 1
    finally:
        for process in reversed(processes):
            stop(process)
        if os.environ.get("TARVOLIN_E2E_KEEP"):
            print(f"kept {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
