#!/usr/bin/env python3
"""Runs a command with DISPLAY set to an Xvfb server of its own, for tests whose
platform theme needs a display to start even when they draw offscreen (Qt's GTK 3
theme opens one). Ends with the command's exit code, 77 (skipped) where Xvfb is
missing; ends the server whatever happens.

Usage: under_xvfb.py COMMAND [ARGUMENT...]
"""

import os
import shutil
import subprocess
import sys
import tempfile

from xsession import Failure, start_xvfb, stop

SKIPPED = 77


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    if shutil.which("Xvfb") is None:
        print("SKIPPED: Xvfb is not installed (Debian package xvfb)")
        return SKIPPED
    xvfb = None
    with tempfile.TemporaryFile("w+") as log:
        try:
            try:
                xvfb, display = start_xvfb(log)
            except Failure as failure:
                log.seek(0)
                print(f"FAILED: {failure}\n" + log.read())
                return 1
            return subprocess.run(sys.argv[1:], env=dict(os.environ, DISPLAY=display)).returncode
        finally:
            stop(xvfb)


if __name__ == "__main__":
    sys.exit(main())
