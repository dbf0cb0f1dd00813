#!/usr/bin/python3
"""The Windows installer under Wine: install silently, use, uninstall.

  InstallerTest.py WINDOWS_BUILD VERSION WINE_RUN WINE_PREFIX WORK_DIRECTORY

1. cmake/windows-package makes OrvaneSetup-VERSION.exe, which installs silently (/S) into a copy
   of the build's Wine prefix: the programs in Program Files\\Orvane, the Start menu entry, the
   uninstaller in Add/Remove Programs (the registry's Uninstall key), the report templates, the
   defaults of the user's folders and the manual.
2. The installed orvane-query.exe runs a query of a demo share that the installed orvane-demo.exe
   made; the installed Orvane.exe starts headless (offscreen) and makes the user's folders under
   %APPDATA%\\Orvane from the defaults; a second start keeps what the user changed there.
3. The uninstaller (/S) removes everything it installed (files, Start menu entry, registry key);
   the user's own files under %APPDATA%\\Orvane stay.

Exit status 0 when all holds, 1 with the failures on standard error.
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

from WinePrefixCopy import copy_wine_prefix

failures = []


def fail(message):
    failures.append(message)
    print("FAILED: " + message, file=sys.stderr)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def main():
    build, version, wine_run, prefix, work = sys.argv[1:6]
    build, wine_run, prefix, work = (os.path.abspath(p) for p in (build, wine_run, prefix, work))
    source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    package = subprocess.run([os.path.join(source, "cmake", "windows-package"), build, version], capture_output=True)
    if package.returncode != 0:
        sys.exit("windows-package failed: " + package.stderr.decode(errors="replace"))
    setup = os.path.join(build, "OrvaneSetup-%s.exe" % version)

    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    wine_prefix = os.path.join(work, "wineprefix")
    copy_wine_prefix(prefix, wine_prefix)
    wine = [wine_run, wine_prefix]
    environment = dict(os.environ, WINEQT_QPA_PLATFORM="offscreen")
    environment.pop("DISPLAY", None)

    def settle():
        subprocess.run(["wineserver", "-w"], env=dict(os.environ, WINEPREFIX=wine_prefix))

    def run(*args):
        # Output through files: a Wine server that the program happens to start would hold pipes
        # open long after the program ends.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            status = subprocess.run([*wine, *args], env=environment, stdout=out, stderr=err).returncode
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(args, status, out.read(), err.read())

    drive = os.path.join(wine_prefix, "drive_c")
    installed = os.path.join(drive, "Program Files", "Orvane")
    shortcut = os.path.join(drive, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
                            "Parvex Queue Manager.lnk")

    def registered():
        with open(os.path.join(wine_prefix, "system.reg"), errors="replace") as file:
            return "\\\\CurrentVersion\\\\Uninstall\\\\Orvane]" in file.read()

    installing = run(setup, "/S")
    settle()
    if installing.returncode != 0:
        fail("the silent install ended with %d" % installing.returncode)
    for name in ("Orvane.exe", "orvane-query.exe", "orvane-report.exe", "Pyrite.dll", "Qt6Widgets.dll",
                 "platforms/qwindows.dll", "platforms/qoffscreen.dll", "Reports/outgoing.rpt",
                 "doc/index.html", "Defaults/Reports/outgoing.rpt", "Defaults/Queries/All Outgoing",
                 "Uninstall.exe"):
        if not os.path.isfile(os.path.join(installed, name)):
            fail("not installed: " + name)
    if not os.path.isfile(shortcut):
        fail("no Start menu entry " + shortcut)
    if not registered():
        fail("no uninstaller in Add/Remove Programs (the registry's Uninstall key)")

    # The installed command-line programs on a demo share.
    program = "C:\\Program Files\\Orvane\\"
    share, queries = os.path.join(work, "share"), os.path.join(work, "Queries")
    demo = run(program + "orvane-demo.exe", windows_path(share), "--queries", windows_path(queries))
    if demo.returncode != 0:
        fail("the installed orvane-demo.exe: " + demo.stderr.decode(errors="replace"))
    query = run(program + "orvane-query.exe", windows_path(os.path.join(queries, "All Outgoing")))
    rows = query.stdout.decode(errors="replace").splitlines()
    if query.returncode != 0 or len(rows) < 2:
        fail("the installed orvane-query.exe: status %d, %d lines: %s"
             % (query.returncode, len(rows), query.stderr.decode(errors="replace")))

    # The installed window, headless: its first start makes the user's folders from the defaults.
    def start_window():
        window = subprocess.Popen([*wine, program + "Orvane.exe"], env=environment,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 120
        found = []
        while time.time() < deadline and not found:
            time.sleep(1)
            found = glob.glob(os.path.join(drive, "users", "*", "AppData", "Roaming", "Orvane", "Reports",
                                           "outgoing.rpt"))
        # Up for a moment more, then ended as a crash would end it (the offscreen window has no
        # native window to close).
        time.sleep(2)
        running = window.poll() is None
        window.kill()
        window.wait()
        settle()
        if not running:
            fail("the installed Orvane.exe did not keep running")
        return os.path.dirname(os.path.dirname(found[0])) if found else None

    user = start_window()
    if not user:
        fail("the installed Orvane.exe made no %APPDATA%\\Orvane from its defaults")
    else:
        if not os.path.isfile(os.path.join(user, "Queries", "Outgoing", "Pending")):
            fail("the sample queries were not copied into " + user)
        own = os.path.join(user, "Reports", "outgoing.rpt")
        with open(own, "a") as file:
            file.write("# the user's own change\n")
        with open(os.path.join(user, "Queries", "Mine"), "w") as file:
            file.write("the user's own file\n")
        start_window()
        with open(own) as file:
            if "the user's own change" not in file.read():
                fail("a second start wrote over the user's report template")

    uninstalling = run(os.path.join(installed.replace(drive, "C:").replace("/", "\\"), "Uninstall.exe"), "/S")
    settle()
    if uninstalling.returncode != 0:
        fail("the silent uninstall ended with %d" % uninstalling.returncode)
    if os.path.exists(installed):
        left = [os.path.relpath(os.path.join(d, f), installed) for d, _, fs in os.walk(installed) for f in fs]
        fail("the uninstaller left %s: %s" % (installed, left))
    if os.path.exists(shortcut):
        fail("the uninstaller left the Start menu entry")
    if registered():
        fail("the uninstaller left the registry's Uninstall key")
    if user and not (os.path.isfile(os.path.join(user, "Queries", "Mine"))
                     and os.path.isfile(os.path.join(user, "Reports", "outgoing.rpt"))):
        fail("the uninstaller took the user's own files from " + user)
    return 1 if failures else 0


sys.exit(main())
