#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A start from the desktop's menu: the launcher, started in a test home folder as
the menu starts it, must run the program in the user's runtime directory, or in a
private directory of the user's where there is none, and leave the home folder as
it was: while the program runs, after it ends through SIGTERM and after SIGKILL.
A $TMPDIR or runtime directory in a directory others may change is not used, and
an exported CDPATH changes nothing. Then, as root, the program itself started in a
directory whose parent another user may write, while that user swaps the
directory's name with one of their own: its copy is made and deleted in the
directory it was started in, never in theirs.
The program runs on the offscreen platform; no display is needed.

Usage: menu_launch.py LAUNCHER EMBEDDED_DATABASE
(the launcher starts the program installed beside it)
"""

import filecmp
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile

from xsession import Failure, wait_for


def listing(directory):
    """Every path under `directory`, hidden ones included."""
    found = []
    for root, dirs, files in os.walk(directory):
        found += [os.path.relpath(os.path.join(root, name), directory) for name in dirs + files]
    return sorted(found)


class Launch:
    """One launch from the menu: the launcher started in `home` with `env`."""

    def __init__(self, launcher, home, env, cwd=None):
        self.home = home
        self.before = listing(home)
        self.process = subprocess.Popen([launcher], cwd=cwd or home, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, start_new_session=True)
        # The launcher execs the program, which keeps its process id.
        self.cwd = wait_for("the program to write its working copy", self.started, timeout=30)

    def started(self):
        if self.process.poll() is not None:
            raise Failure(f"the launcher ended with {self.process.returncode}: "
                          f"{self.process.stderr.read().decode(errors='replace')}")
        try:
            cwd = os.readlink(f"/proc/{self.process.pid}/cwd")
            if os.path.basename(os.readlink(f"/proc/{self.process.pid}/exe")) != "tarvolin":
                return None
        except OSError:
            return None
        copy = os.path.join(cwd, "Data.db")
        if not os.path.isfile(copy) or os.path.getsize(copy) != 131072:
            return None
        # A copy a killed run left has that size too: started means the program holds
        # the copy open, which it does only once it watches for signals.
        try:
            held = any(os.readlink(f"/proc/{self.process.pid}/fd/{fd}") == copy
                       for fd in os.listdir(f"/proc/{self.process.pid}/fd"))
        except OSError:
            return None
        return cwd if held else None

    def check_home(self, when):
        if listing(self.home) != self.before:
            raise Failure(f"{when}, the home folder holds {listing(self.home)} (before: {self.before})")

    def end(self, sig):
        self.process.send_signal(sig)
        code = self.process.wait(timeout=20)
        self.process.stderr.close()
        return code


def check_private(directory, what):
    info = os.lstat(directory)
    if not stat.S_ISDIR(info.st_mode) or stat.S_IMODE(info.st_mode) != 0o700 or info.st_uid != os.getuid():
        raise Failure(f"{what} {directory} is no private directory of the user's: mode "
                      f"{stat.filemode(info.st_mode)}, owner {info.st_uid}")


SWAPPER = """
import os, sys
shared = sys.argv[1]
name, hold, theirs = (os.path.join(shared, n) for n in ("run", "hold", "theirs"))
while True:
    for source, target in ((name, hold), (theirs, name), (name, theirs), (hold, name)):
        try:
            os.rename(source, target)
        except OSError:
            pass
    found = os.listdir(theirs) if os.path.isdir(theirs) else []
    if found:
        print(" ".join(found), flush=True)
"""


def race(program, work, base, starts=24):
    """The program started again and again in shared/run, a directory of root's in a
    directory `shared` that the user nobody may write, while nobody swaps the names
    of shared/run and of shared/theirs, a directory of nobody's."""
    if os.getuid() != 0 or shutil.which("setpriv") is None:
        print("race with another user: skipped (needs root and setpriv)")
        return
    os.chmod(work, 0o711)
    shared = os.path.join(work, "race")
    os.mkdir(shared)
    os.chown(shared, 65534, 65534)
    os.chmod(shared, 0o777)
    run = os.path.join(shared, "run")
    os.mkdir(run, 0o700)
    theirs = os.path.join(shared, "theirs")
    os.mkdir(theirs, 0o777)
    os.chown(theirs, 65534, 65534)
    ours = os.open(run, os.O_RDONLY | os.O_DIRECTORY)  # the directory itself, whatever its name
    theirs_fd = os.open(theirs, os.O_RDONLY | os.O_DIRECTORY)
    swapper = subprocess.Popen(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                "/usr/bin/python3", "-c", SWAPPER, shared],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
    outcomes = {}
    try:
        env = dict(base, QT_QPA_PLATFORM="offscreen")
        for _ in range(starts):
            process = subprocess.Popen([program], env=env, preexec_fn=lambda: os.fchdir(ours),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       start_new_session=True)

            def settled():
                if os.listdir(theirs_fd):
                    return "a file in their directory"
                if process.poll() is not None:
                    return f"ended with {process.returncode} before its copy stood"
                try:
                    if os.stat("Data.db", dir_fd=ours).st_size == 131072:
                        return "ran in its directory"
                except OSError:
                    pass
                return None
            try:
                outcome = wait_for("the program's start", settled, timeout=30)
            except Failure:
                outcome = "no copy anywhere after 30 s"
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    code = process.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    code = process.wait()
                if code != 0:
                    outcome += f", then {code} after SIGTERM"
            left = os.listdir(ours) + [f"theirs/{name}" for name in os.listdir(theirs_fd)]
            if left:
                outcome += f", left {' '.join(sorted(left))}"
                for name in os.listdir(theirs_fd):
                    os.unlink(name, dir_fd=theirs_fd)
            outcomes[outcome] = outcomes.get(outcome, 0) + 1
    finally:
        os.killpg(swapper.pid, signal.SIGKILL)
        seen = swapper.communicate()[0].decode(errors="replace").split()
        os.close(ours)
        os.close(theirs_fd)
    summary = "; ".join(f"{count} × {outcome}" for outcome, count in sorted(outcomes.items()))
    if outcomes != {"ran in its directory": starts} or seen:
        raise Failure(f"race with another user over {starts} starts: {summary}"
                      + (f"; the swapper saw {' '.join(sorted(set(seen)))} in its directory" if seen else ""))
    print(f"race with another user: {summary}, nothing in their directory")


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    launcher, embedded = (os.path.abspath(path) for path in sys.argv[1:])
    work = tempfile.mkdtemp(prefix="tarvolin-menu-")
    launches = []
    try:
        home = os.path.join(work, "home")
        runtime = os.path.join(work, "runtime")
        os.mkdir(home)
        os.mkdir(runtime, 0o700)
        base = {key: value for key, value in os.environ.items()
                if key not in ("DISPLAY", "WAYLAND_DISPLAY", "SESSION_MANAGER", "XDG_RUNTIME_DIR", "TMPDIR")}
        base.update(HOME=home, QT_QPA_PLATFORM="offscreen")

        # In the runtime directory; ended as the desktop ends it at logout.
        env = dict(base, XDG_RUNTIME_DIR=runtime)
        launch = Launch(launcher, home, env)
        launches.append(launch)
        if os.path.realpath(launch.cwd) != os.path.realpath(runtime):
            raise Failure(f"the program runs in {launch.cwd}, not in the runtime directory {runtime}")
        if not filecmp.cmp(os.path.join(runtime, "Data.db"), embedded, shallow=False):
            raise Failure("the working copy is not the embedded glossary")
        launch.check_home("while the program runs")
        if launch.end(signal.SIGTERM) != 0:
            raise Failure("the program did not end with 0 after SIGTERM")
        launch.check_home("after SIGTERM")
        if os.listdir(runtime):
            raise Failure(f"after SIGTERM the runtime directory holds {os.listdir(runtime)}")
        print("runtime directory: ran there, home untouched, nothing left after SIGTERM")

        # Killed outright: the copy stays where the runtime directory's end at logout
        # takes it, and the next launch takes it away instead of piling up copies.
        launch = Launch(launcher, home, env)
        launches.append(launch)
        launch.end(signal.SIGKILL)
        launch.check_home("after SIGKILL")
        if os.listdir(runtime) != ["Data.db"]:
            raise Failure(f"after SIGKILL the runtime directory holds {os.listdir(runtime)}")
        launch = Launch(launcher, home, env)
        launches.append(launch)
        if sorted(os.listdir(runtime)) != ["Data.db"]:
            raise Failure(f"the launch after SIGKILL left {sorted(os.listdir(runtime))} in the runtime directory")
        if launch.end(signal.SIGTERM) != 0:
            raise Failure("the launch after SIGKILL did not end with 0 after SIGTERM")
        launch.check_home("after a launch that followed SIGKILL")
        print("runtime directory: home untouched after SIGKILL, the next launch reuses the name")

        # No usable runtime directory: unset, or one that others may enter.
        uid = os.getuid()
        open_runtime = os.path.join(work, "open-runtime")
        os.mkdir(open_runtime)
        os.chmod(open_runtime, 0o755)
        for case, runtime_env in (("unset", {}), ("open to others", {"XDG_RUNTIME_DIR": open_runtime})):
            tmp = tempfile.mkdtemp(dir=work)
            launch = Launch(launcher, home, dict(base, TMPDIR=tmp, **runtime_env))
            launches.append(launch)
            private = os.path.join(tmp, f"tarvolin-{uid}")
            if os.path.realpath(launch.cwd) != os.path.realpath(private):
                raise Failure(f"runtime directory {case}: the program runs in {launch.cwd}, not in {private}")
            check_private(private, f"runtime directory {case}:")
            launch.check_home(f"runtime directory {case}: while the program runs")
            launch.end(signal.SIGTERM)
            launch.check_home(f"runtime directory {case}: after SIGTERM")
            if os.listdir(open_runtime):
                raise Failure(f"the runtime directory open to others got {os.listdir(open_runtime)}")
            print(f"runtime directory {case}: ran in a private directory of mode 0700, home untouched")

        # Someone else got to the private directory's name first: a link to a directory
        # of the user's (here one of mode 0700, the hardest to tell apart), or a
        # directory open to others. Neither is entered.
        for case in ("symbolic link", "open directory"):
            tmp = tempfile.mkdtemp(dir=work)
            target = os.path.join(work, f"target-{len(launches)}")
            os.mkdir(target, 0o700)
            planted = os.path.join(tmp, f"tarvolin-{uid}")
            if case == "symbolic link":
                os.symlink(target, planted)
            else:
                os.mkdir(planted)
                os.chmod(planted, 0o777)
            launch = Launch(launcher, home, dict(base, TMPDIR=tmp))
            launches.append(launch)
            cwd = os.path.realpath(launch.cwd)
            if cwd in (os.path.realpath(target), os.path.realpath(planted)):
                raise Failure(f"planted {case}: the program runs in {launch.cwd}")
            if os.path.dirname(cwd) != os.path.realpath(tmp):
                raise Failure(f"planted {case}: the program runs in {launch.cwd}, outside {tmp}")
            check_private(cwd, f"planted {case}:")
            launch.check_home(f"planted {case}: while the program runs")
            launch.end(signal.SIGTERM)
            if os.listdir(target) or (case != "symbolic link" and os.listdir(planted)):
                raise Failure(f"planted {case}: the program wrote into the planted directory")
            print(f"planted {case}: left alone, ran in {os.path.basename(cwd)} of mode 0700")
        # A $TMPDIR, or the parent of a runtime directory, that another user may write
        # without the sticky bit: that user could rename what is in it. Nothing is made
        # there; the program runs in a fresh private directory in /tmp.
        shared = os.path.join(work, "shared")
        os.mkdir(shared)
        os.chmod(shared, 0o777)
        runtime_in_shared = os.path.join(shared, "runtime")
        os.mkdir(runtime_in_shared, 0o700)
        for case, case_env in (("TMPDIR", {"TMPDIR": shared}),
                               ("runtime directory", {"XDG_RUNTIME_DIR": runtime_in_shared, "TMPDIR": shared})):
            launch = Launch(launcher, home, dict(base, **case_env))
            launches.append(launch)
            cwd = os.path.realpath(launch.cwd)
            if os.path.dirname(cwd) != "/tmp" or not os.path.basename(cwd).startswith("tarvolin."):
                raise Failure(f"{case} in a directory others may change: the program runs in {launch.cwd}")
            check_private(cwd, f"{case} in a directory others may change:")
            if sorted(os.listdir(shared)) != ["runtime"] or os.listdir(runtime_in_shared):
                raise Failure(f"{case} in a directory others may change: it holds {listing(shared)}")
            if launch.end(signal.SIGTERM) != 0:
                raise Failure(f"{case} in a directory others may change: no exit 0 after SIGTERM")
            os.rmdir(cwd)  # the fresh directory is left, empty, as mktemp's are
            print(f"{case} in a directory others may change: not used, ran in {cwd}")

        # An exported CDPATH in which the launcher's own folder is found by a relative name.
        folder = os.path.dirname(launcher)
        launch = Launch(os.path.join(os.path.basename(folder), os.path.basename(launcher)), home,
                        dict(base, XDG_RUNTIME_DIR=runtime, CDPATH=os.path.dirname(folder)),
                        cwd=os.path.dirname(folder))
        launches.append(launch)
        if os.path.realpath(launch.cwd) != os.path.realpath(runtime):
            raise Failure(f"with CDPATH exported the program ran in {launch.cwd}, not in the runtime directory")
        if (code := launch.end(signal.SIGTERM)) != 0:
            raise Failure(f"with CDPATH exported the program ended with {code} on SIGTERM")
        print("CDPATH exported: ignored")

        race(os.path.join(folder, "tarvolin"), work, base)
        print("PASSED")
        return 0
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    finally:
        for launch in launches:
            if launch.process.poll() is None:
                os.killpg(launch.process.pid, signal.SIGKILL)
                launch.process.wait()
        subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    sys.exit(main())
