#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A start from the desktop's menu: the launcher, started in a test home folder as
the menu starts it, must run the program in the user's runtime directory, or in a
private directory of the user's where there is none, and leave the home folder as
it was: while the program runs, after it ends through SIGTERM and after SIGKILL.
The program runs on the offscreen platform; no display is needed.

Usage: menu_launch.py LAUNCHER EMBEDDED_DATABASE
(the launcher starts the program installed beside it)
"""

import filecmp
import os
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

    def __init__(self, launcher, home, env):
        self.home = home
        self.before = listing(home)
        self.process = subprocess.Popen([launcher], cwd=home, env=env, stdout=subprocess.DEVNULL,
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
        return cwd if os.path.isfile(copy) and os.path.getsize(copy) == 131072 else None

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
        launch.end(signal.SIGTERM)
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
