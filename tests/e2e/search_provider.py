#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The search provider as the desktop meets it: installed into a temporary prefix,
found through the files GNOME Shell and KRunner read, started by D-Bus when first
called by name on a session bus of its own (dbus-run-session), and called with
gdbus exactly as GNOME Shell and KRunner call it. Checks the result sets and their
narrowing, the metas, a KRunner match, that activating starts the program through
the application's name, which D-Bus starts through the launcher, as the desktop
does, so that it runs in the user's runtime directory; that a subsearch after a
cancelled call is a fresh search, that gdk-pixbuf loads the icon, that it leaves
when idle, and that it writes nothing into its
current directory or the home directory.

Usage: search_provider.py CMAKE BUILD-DIR
Exits 77 (skipped) where dbus-run-session or gdbus is missing."""

import ast
import configparser
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
IDLE_MS = 1500  # the provider's idle time here; the desktop's is 30 s


# Loads an SVG icon with gdk-pixbuf at GNOME Shell's sizes and prints each size loaded.
PIXBUF = """
import sys, gi
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf
for size in (16, 24, 32, 96):
    pixbuf = GdkPixbuf.Pixbuf.new_from_file_at_size(sys.argv[1], size, size)
    print(f"{pixbuf.get_width()}x{pixbuf.get_height()}")
"""


def install(cmake, build, prefix):
    """Installs the build into prefix as a package would; False, with cmake's words printed, when it fails."""
    done = subprocess.run([cmake, "--install", build, "--prefix", prefix], capture_output=True, text=True)
    if done.returncode != 0:
        print(done.stdout + done.stderr)
    return done.returncode == 0


def python_with_gi():
    """This interpreter, or the system's, whichever has python3-gi."""
    for candidate in (sys.executable, "/usr/bin/python3"):
        if os.access(candidate, os.X_OK) and subprocess.run([candidate, "-c", "import gi"], capture_output=True).returncode == 0:
            return candidate
    raise AssertionError("no Python with gi (python3-gi)")


def gdbus_value(text):
    """gdbus prints GVariant text; ours holds strings, numbers, lists and maps,
    which read as Python once the variant brackets and type marks are gone."""
    strings = r"'(?:[^'\\]|\\.)*'|\"(?:[^\"\\]|\\.)*\""
    parts = re.split("(" + strings + ")", text.strip())
    for i in range(0, len(parts), 2):  # what lies between the string literals
        part = re.sub(r"@[a-z{}()]+ |\b(?:u?int(?:16|32|64)|byte|objectpath|signature) ", "", parts[i])
        part = re.sub(r"\btrue\b", "True", re.sub(r"\bfalse\b", "False", part))
        parts[i] = part.replace("<", "").replace(">", "")  # variants hold strings and numbers only
    return ast.literal_eval("".join(parts))


class Bus:
    def __init__(self, name, path):
        self.name, self.path = name, path

    def call(self, method, *arguments, quiet=False):
        command = ["gdbus", "call", "--session", "--dest", self.name, "--object-path", self.path,
                   "--method", method, *arguments]
        done = subprocess.run(command, capture_output=True, text=True, timeout=30)
        if done.returncode != 0:
            raise AssertionError(f"{' '.join(command)} failed: {done.stderr.strip()}")
        if not quiet:
            shown = [a if len(a) < 200 else a[:200] + "...]" for a in arguments]
            reply = done.stdout.strip()
            print(f"$ gdbus call ... --method {method} {' '.join(shown)}\n"
                  + (reply if len(reply) < 1000 else reply[:1000] + "...])"))
        return gdbus_value(done.stdout)


def daemon(method, *arguments, quiet=False):
    return Bus("org.freedesktop.DBus", "/org/freedesktop/DBus").call("org.freedesktop.DBus." + method, *arguments,
                                                                      quiet=quiet)


def strings(values):
    return "[" + ", ".join(repr(v) for v in values) + "]"


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def wait_for(predicate, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.05)
    return predicate()


# Queries that the provider and the terminal command must answer alike: capitals,
# accents or none, wildcard characters, two words, near misses and nothing at all.
SAME_QUERIES = [["cpu"], ["TŰZFAL"], ["tuzfal"], ["TűZfal"], ["HÁTTÉRTÁR"], ["hattertar"], ["_"], ["%"],
                ["hard", "DISK"], ["wifi"], ["email"], ["wii", "FI"], ["xyzzy"], ["„"], ["a"]]


def same_as_the_command(gnome, prefix):
    """The provider's ids, named by their metas, are the command's terms in its order;
    where nothing matches, its near misses are the command's "nearest"."""
    SP = "org.gnome.Shell.SearchProvider2."
    command = os.path.join(prefix, "bin/tarvolin-lookup")
    environment = dict(os.environ, LANG="C.UTF-8")
    environment.pop("LC_ALL", None)
    environment.pop("COLUMNS", None)
    for words in SAME_QUERIES:
        done = subprocess.run([command, "--all", "--", *words], capture_output=True, text=True, env=environment)
        if done.returncode == 0:
            terms = [line for line in done.stdout.split("\n") if line and not line.startswith(" ")]
        else:
            check(done.returncode == 1, f"tarvolin-lookup {words}: {done.stderr}")
            nearest = re.fullmatch(r"tarvolin-lookup: nothing found(?:; nearest: (.*))?\n", done.stderr)
            check(nearest, f"tarvolin-lookup {words} said {done.stderr!r}")
            terms = nearest.group(1).split(", ") if nearest.group(1) else []
        (ids,) = gnome.call(SP + "GetInitialResultSet", strings(words), quiet=True)
        metas = gnome.call(SP + "GetResultMetas", strings(ids), quiet=True)[0] if ids else []
        check([m["id"] for m in metas] == ids, f"{words}: metas for other ids than {ids}")
        check([m["name"] for m in metas] == terms, f"{words}: the provider finds {[m['name'] for m in metas]}, "
              f"the command {terms}")
        print(f"{words}: {len(ids)} alike" + (f", first {terms[0]}" if terms else ""))


def strict_input(gnome, cpu):
    """Ids are decimal digits only; empty words are no words; the old word limits are gone."""
    SP = "org.gnome.Shell.SearchProvider2."
    for id in (f" {cpu[0]}", f"{cpu[0]} ", f"+{cpu[0]}", f"0x{int(cpu[0]):x}", f"{cpu[0]}\t", "-1", ""):
        check(gnome.call(SP + "GetResultMetas", strings([id])) == ([],), f"a meta for {id!r}")
    check(len(gnome.call(SP + "GetResultMetas", strings([cpu[0], f"0{cpu[0]}"]))[0]) == 2, "ids with a leading 0")
    check(gnome.call(SP + "GetInitialResultSet", "['']") == ([],), "an empty word finds something")
    check(gnome.call(SP + "GetInitialResultSet", "['', '']") == ([],), "empty words find something")
    check(gnome.call(SP + "GetInitialResultSet", "['', 'cpu', '']") == (cpu,), "empty words change what cpu finds")
    check(gnome.call(SP + "GetInitialResultSet", strings(["cpu"] * 1000)) == (cpu,), "1000 words")
    check(gnome.call(SP + "GetInitialResultSet", strings(["ő" * 30000]), quiet=True) == ([],), "a word of 60,000 bytes")


def second_provider_and_output(prefix, name):
    """A second provider says the first is running; --help and --version that cannot
    be written say so."""
    provider = os.path.join(prefix, "bin/tarvolin-search-provider")
    check(daemon("NameHasOwner", name, quiet=True) == (True,), "the first provider is gone")
    done = subprocess.run([provider], capture_output=True, text=True, timeout=30)
    check(done.returncode == 1 and done.stdout == "" and done.stderr ==
          f"tarvolin-search-provider: already running: another process has {name} on the session bus\n",
          f"a second provider: {done.returncode} {done.stderr!r}")
    print(f"a second provider: {done.stderr.strip()}")
    done = subprocess.run([provider, "--help"], capture_output=True, text=True, timeout=30)
    check(done.returncode == 0 and "any number of words of any length; only the memory bounds them" in done.stdout,
          f"--help: {done.stdout!r}")
    for option in ("--help", "--version"):
        for redirection, reason in ((">/dev/full", "No space left on device"), (">&-", "Bad file descriptor")):
            done = subprocess.run(["/bin/sh", "-c", f'exec "$0" {option} {redirection}', provider],
                                  capture_output=True, text=True, timeout=30)
            check(done.returncode == 1 and done.stderr ==
                  f"tarvolin-search-provider: cannot write to standard output: {reason}\n",
                  f"{option} {redirection}: {done.returncode} {done.stderr!r}")


def inner(prefix, home, runtime, record):
    """Runs on the private session bus."""
    share = os.path.join(prefix, "share")

    def only_file(folder):
        """The one file installed in share/FOLDER, read as a desktop-style ini."""
        (name,) = os.listdir(os.path.join(share, folder))
        parsed = configparser.ConfigParser(interpolation=None)
        parsed.optionxform = str
        parsed.read(os.path.join(share, folder, name), encoding="utf-8")
        return parsed

    shell = only_file("gnome-shell/search-providers")["Shell Search Provider"]
    check(shell["Version"] == "2", "the provider file asks for another version than 2")
    desktop_id = shell["DesktopId"]
    check(os.path.exists(os.path.join(share, "applications", desktop_id)), f"no desktop entry {desktop_id}")
    gnome = Bus(shell["BusName"], shell["ObjectPath"])

    plugin = only_file("krunner/dbusplugins")["Desktop Entry"]
    check(plugin["X-Plasma-API"] == "DBus", "the KRunner file is no D-Bus runner")
    krunner = Bus(plugin["X-Plasma-DBusRunner-Service"], plugin["X-Plasma-DBusRunner-Path"])

    name = gnome.name
    check(daemon("NameHasOwner", name) == (False,), "the provider runs before anybody asked")
    check(name in daemon("ListActivatableNames")[0], f"D-Bus cannot start {name}")

    # The first call starts the provider by name.
    (cpu,) = gnome.call("org.gnome.Shell.SearchProvider2.GetInitialResultSet", "['cpu']")
    (pid,) = daemon("GetConnectionUnixProcessID", name)
    exe = os.readlink(f"/proc/{pid}/exe")
    check(exe == os.path.join(prefix, "bin/tarvolin-search-provider"), f"D-Bus started {exe}")
    cwd = os.readlink(f"/proc/{pid}/cwd")

    SP = "org.gnome.Shell.SearchProvider2."
    metas = gnome.call(SP + "GetResultMetas", strings(cpu[:3]))[0]
    check([m["name"] for m in metas] == ["CPU", "CPU foglalat", "ALU"], f"cpu ranks as {metas}")
    check(len(cpu) == 20 and len(set(cpu)) == 20, f"cpu gives {len(cpu)} ids")
    first = metas[0]
    check(first["id"] == cpu[0] and first["gicon"] == "io.github.tarvolin.Tarvolin", f"CPU's meta: {first}")
    check(first["description"] == "Central Processing Unit, köznapi nevén processzor: a számítógép „agya”.",
          f"CPU's description: {first['description']!r}")

    (firewall,) = gnome.call(SP + "GetInitialResultSet", "['tűzfal']")
    names = [m["name"] for m in gnome.call(SP + "GetResultMetas", strings(firewall))[0]]
    check(names == ["Tűzfal", "DMZ", "Kiberbiztonság"], f"tűzfal finds {names}")

    (two,) = gnome.call(SP + "GetInitialResultSet", "['hard', 'disk']")
    check([m["name"] for m in gnome.call(SP + "GetResultMetas", strings(two))[0]] == ["HDD"], "hard disk")
    check(gnome.call(SP + "GetInitialResultSet", "['xyzzy']") == ([],), "xyzzy finds something")

    # Typing on: each set narrows the one before.
    (c,) = gnome.call(SP + "GetInitialResultSet", "['c']")
    (cp,) = gnome.call(SP + "GetSubsearchResultSet", strings(c), "['cp']")
    (narrowed,) = gnome.call(SP + "GetSubsearchResultSet", strings(cp), "['cpu']")
    check(set(cp) <= set(c) and len(cp) < len(c), "cp does not narrow c")
    check(narrowed == cpu, f"narrowing to cpu gives {narrowed}, not {cpu}")
    (without,) = gnome.call(SP + "GetSubsearchResultSet", strings(cp[1:]), "['cpu']")
    check(without == [i for i in cpu if i in cp[1:]] and cp[0] not in without, "a subsearch adds a result")
    check(gnome.call(SP + "GetResultMetas", "['0', 'x']") == ([],), "metas for ids that are none")

    same_as_the_command(gnome, prefix)
    strict_input(gnome, cpu)
    second_provider_and_output(prefix, name)

    KR = "org.kde.krunner1."
    (matches,) = krunner.call(KR + "Match", "'tűzfal'")
    check([m[1] for m in matches] == ["Tűzfal", "DMZ", "Kiberbiztonság"], f"KRunner's tűzfal: {matches}")
    term = matches[0]
    check(term[0] == firewall[0] and term[2] == "io.github.tarvolin.Tarvolin" and term[3] == 100,
          f"KRunner's Tűzfal: {term}")
    check(term[5]["subtext"].startswith("A hálózat határán") and matches[1][3] == 30
          and term[4] > matches[1][4] > matches[2][4], f"KRunner's matches: {matches}")
    check([m[1] for m in krunner.call(KR + "Match", "'  hard   disk '")[0]] == ["HDD"], "KRunner's hard disk")
    check(krunner.call(KR + "Actions") == ([],), "KRunner's actions")

    # A subsearch after a cancelled call comes with an empty previous list, or one of
    # another search: either is answered as a fresh search.
    check(gnome.call(SP + "GetSubsearchResultSet", "@as []", "['cpu']") == (cpu,), "a subsearch of nothing")
    check(gnome.call(SP + "GetSubsearchResultSet", strings(firewall), "['cpu']") == (cpu,), "an unrelated subsearch")

    # Activating asks the program by its application name, which D-Bus starts through
    # the launcher beside the provider, as the desktop does: in the runtime directory.
    # The stand-in never takes the name, so each call starts it anew once the last has failed.
    def launches():
        return open(record).read().splitlines() if os.path.exists(record) else []

    def launched(count, what):
        check(wait_for(lambda: len(launches()) == count, 10), f"{what} started nothing")
        stub = int(launches()[-1].rsplit("pid=", 1)[1])
        check(wait_for(lambda: not os.path.exists(f"/proc/{stub}"), 10), "the stand-in stays")
        time.sleep(0.3)  # for D-Bus to see its activation fail

    gnome.call(SP + "ActivateResult", f"'{cpu[0]}'", "['cpu']", "0")
    launched(1, "ActivateResult")
    krunner.call(KR + "Run", f"'{term[0]}'", "''")
    launched(2, "Run")
    gnome.call(SP + "LaunchSearch", "['cpu']", "0")
    launched(3, "LaunchSearch")
    check([line.rsplit(" pid=", 1)[0] for line in launches()] == [f"{runtime} args=0"] * 3,
          f"the program was started as {launches()}")

    # The icon the results show, as GNOME Shell loads it: gdk-pixbuf at the sizes it asks for.
    icon = os.path.join(share, "icons/hicolor/scalable/apps", first["gicon"] + ".svg")
    # GNOME's data directories hold the MIME database by which gdk-pixbuf tells an SVG.
    loaded = subprocess.run([python_with_gi(), "-c", PIXBUF, icon], capture_output=True, text=True,
                            env=dict(os.environ, XDG_DATA_DIRS=share + ":/usr/local/share:/usr/share"))
    print(loaded.stdout.strip())
    check(loaded.returncode == 0 and loaded.stdout.split() == ["16x16", "24x24", "32x32", "96x96"],
          f"gdk-pixbuf cannot load the icon: {loaded.stderr.strip()[-300:]}")

    # It leaves on its own once nobody asks.
    check(wait_for(lambda: daemon("NameHasOwner", name, quiet=True) == (False,), IDLE_MS / 1000 + 15),
          "the provider stays")
    check(wait_for(lambda: not os.path.exists(f"/proc/{pid}"), 5), "the provider's process stays")
    print(f"the provider ran in {cwd} and left after being idle")
    return cwd


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--inner":
        cwd = inner(*sys.argv[2:5], os.environ["TARVOLIN_TEST_RECORD"])
        with open(os.environ["TARVOLIN_TEST_CWD"], "w") as out:
            out.write(cwd)
        return 0
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    cmake, build = sys.argv[1:3]
    for tool in ("dbus-run-session", "gdbus"):
        if not shutil.which(tool):
            print(f"SKIP: {tool} is missing")
            return SKIP

    with tempfile.TemporaryDirectory(prefix="tarvolin-search-") as scratch:
        prefix, home, runtime, cwd, notes = (os.path.join(scratch, d)
                                             for d in ("prefix", "home", "runtime", "cwd", "notes"))
        for d in (home, runtime, cwd, notes):
            os.mkdir(d, 0o700)
        if not install(cmake, build, prefix):
            return 1
        # The program the launcher starts, in place of the real one (which would need a
        # display): it notes where it was started and with how many arguments, and fails,
        # so that D-Bus gives up the activation at once (after a clean exit it would wait,
        # taking it for a service that went into the background).
        record = os.path.join(notes, "launches")
        program = os.path.join(prefix, "bin/tarvolin")
        with open(program, "w") as stub:
            stub.write(f'#!/bin/sh\necho "$(pwd) args=$# pid=$$" >> "{record}"\nexit 3\n')
        os.chmod(program, 0o755)

        environment = {k: v for k, v in os.environ.items()
                       if not k.startswith(("DBUS_", "XDG_", "DISPLAY", "WAYLAND_"))}
        environment.update(HOME=home, XDG_RUNTIME_DIR=runtime, XDG_DATA_HOME=os.path.join(home, ".local/share"),
                           XDG_DATA_DIRS=os.path.join(prefix, "share"), XDG_CONFIG_DIRS=os.path.join(prefix, "etc"),
                           TARVOLIN_SEARCH_IDLE_MS=str(IDLE_MS), TARVOLIN_TEST_RECORD=record,
                           TARVOLIN_TEST_CWD=os.path.join(notes, "cwd"))
        done = subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), "--inner",
                               prefix, home, runtime], cwd=cwd, env=environment, timeout=120,
                              stderr=subprocess.PIPE, text=True)
        # What the provider wrote (D-Bus hands it the session's standard error): no
        # engine text for a word the engine would once have refused.
        sys.stdout.write(done.stderr)
        if done.returncode != 0:
            return 1
        for engine in ("Expression tree", "LIKE or GLOB", "too complex", "too large"):
            if engine in done.stderr:
                print(f"FAIL: the provider logged the engine's {engine!r}")
                return 1
        failed = 0
        provider_cwd = open(os.path.join(notes, "cwd")).read()
        for label, directory in (("home", home), ("current", cwd), ("provider's current", provider_cwd)):
            if directory.startswith(scratch) and os.listdir(directory):
                print(f"FAIL: the {label} directory {directory} holds {os.listdir(directory)}")
                failed = 1
        if not provider_cwd.startswith(scratch):
            print(f"note: the provider ran in {provider_cwd}, which this test does not watch")
        return failed


if __name__ == "__main__":
    try:
        sys.exit(main())
    except AssertionError as error:
        print(f"FAIL: {error}")
        sys.exit(1)
