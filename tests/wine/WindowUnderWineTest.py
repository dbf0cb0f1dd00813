#!/usr/bin/python3
"""Orvane.exe under Wine in Xvfb, on the demo share, read through Win32.

  WindowUnderWineTest.py WINDOWS_BIN WINE_RUN WINE_PREFIX WORK_DIRECTORY [PICTURE.png]

1. The programs of the Windows build are copied into a folder of the test's own (as a user who
   copies the zip would), and orvane-demo.exe makes the demo share with its queries beside them.
2. Orvane.exe starts on Qt's windows platform in an X server of the test's own (Xvfb), in a copy
   of the build's Wine prefix (a prefix's desktop keeps the display it started with).
3. window-probe.exe finds the top-level window by its title "Parvex Queue Manager" (FindWindow),
   takes its picture (written as PICTURE when given) and closes it as the title bar's button
   does: the program ends with status 0 and has kept its placement in Orvane.ini.
4. Started again, it ends with the session (wineboot --end-session: WM_QUERYENDSESSION and
   WM_ENDSESSION) and keeps its layout in Orvane.ini on the way.

Exit status 0 when all holds, 1 with the failures on standard error, 77 (skipped, with the
reason) when there is no Xvfb.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

from WinePrefixCopy import copy_wine_prefix

TITLE = "Parvex Queue Manager"


def windows_path(path):
    """The Windows name of a host path under Wine's drive Z:, which maps the root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def start_x_server():
    """Xvfb on a free display; the process and the display's name."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                               "-screen", "0", "1024x768x24"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        server.kill()
        sys.exit("WindowUnderWineTest: Xvfb did not start")
    return server, ":" + number.strip().decode()


def png_from_bmp(bmp, png):
    """A 24-bit bottom-up bitmap file as a PNG picture (zlib's deflate, no other library)."""
    with open(bmp, "rb") as file:
        data = file.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24 or width <= 0 or height <= 0:
        raise ValueError("not a 24-bit bottom-up bitmap")
    stride = (width * 3 + 3) & ~3
    if len(data) < offset + stride * height:
        raise ValueError("the bitmap is cut short")
    rows = []
    for y in range(height - 1, -1, -1):
        row = data[offset + y * stride: offset + y * stride + width * 3]
        rgb = bytearray(row)
        rgb[0::3], rgb[2::3] = row[2::3], row[0::3]  # BGR to RGB
        rows.append(b"\0" + bytes(rgb))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(png, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                   + chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))


def settle(wine_prefix):
    """Waits for the prefix's Wine server to end, which it does after its last program."""
    subprocess.run(["wineserver", "-w"], env=dict(os.environ, WINEPREFIX=wine_prefix))


def run(command, environment=None):
    """A program under Wine, its output through files: a Wine server that the program happens to
    start would hold pipes open long after the program ends."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        status = subprocess.run(command, env=environment, stdout=out, stderr=err).returncode
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(command, status, out.read(), err.read())


def probe_window(wine, windows_bin, environment, *args):
    return run([*wine, os.path.join(windows_bin, "window-probe.exe"), TITLE, "180", *args], environment)


def main():
    if len(sys.argv) not in (5, 6):
        sys.exit(__doc__)
    windows_bin, wine_run, prefix, work = (os.path.abspath(a) for a in sys.argv[1:5])
    picture = os.path.abspath(sys.argv[5]) if len(sys.argv) == 6 else None
    if not shutil.which("Xvfb"):
        print("SKIPPED: no Xvfb (Debian's xvfb) to show the window in", file=sys.stderr)
        return 77
    failures = []
    shutil.rmtree(work, ignore_errors=True)
    program = os.path.join(work, "Orvane")
    shutil.copytree(windows_bin, program,
                    ignore=shutil.ignore_patterns("test-*.exe", "Queries", "*.ini", "window-probe.exe"))
    wine_prefix = os.path.join(work, "wineprefix")
    copy_wine_prefix(prefix, wine_prefix)
    wine = [wine_run, wine_prefix]
    share = os.path.join(work, "share")
    made = run([*wine, os.path.join(program, "orvane-demo.exe"), windows_path(share),
                "--queries", windows_path(os.path.join(program, "Queries"))])
    if made.returncode != 0:
        sys.exit("orvane-demo.exe failed: " + made.stderr.decode(errors="replace"))
    # The prefix's server and desktop end with that program: the window's start makes them again
    # with its display (a desktop made without one creates no windows).
    settle(wine_prefix)

    server, display = start_x_server()
    environment = dict(os.environ, DISPLAY=display)
    environment.pop("WINEQT_QPA_PLATFORM", None)
    try:
        errors = open(os.path.join(work, "Orvane.stderr"), "w+b")
        window = subprocess.Popen([*wine, os.path.join(program, "Orvane.exe")], env=environment,
                                  stdout=subprocess.DEVNULL, stderr=errors)
        bmp = os.path.join(work, "window.bmp")
        probe = probe_window(wine, windows_bin, environment, windows_path(bmp), "--close")
        report = probe.stdout.decode(errors="replace")
        if probe.returncode != 0:
            failures.append("window-probe: " + probe.stderr.decode(errors="replace") + report)
        elif "title " + TITLE not in report:
            failures.append("the window's title is not " + TITLE + ": " + report)
        if probe.returncode != 0:
            window.kill()  # the probe did not close it
        try:
            status = window.wait(timeout=120)
        except subprocess.TimeoutExpired:
            window.kill()
            status = "still running two minutes after WM_CLOSE"
        if status != 0:
            errors.seek(0)
            failures.append("Orvane.exe ended with %s: %s" % (status, errors.read().decode(errors="replace")))
        settings = os.path.join(program, "Orvane.ini")
        if not os.path.exists(settings) or "Placement" not in open(settings, errors="replace").read():
            failures.append("Orvane.exe kept no placement in " + settings)
        settle(wine_prefix)
        # Started again, the program ends with the session (wineboot --end-session sends every
        # window WM_QUERYENDSESSION and WM_ENDSESSION) and keeps its layout on the way.
        if os.path.exists(settings):
            os.remove(settings)
        window = subprocess.Popen([*wine, os.path.join(program, "Orvane.exe")], env=environment,
                                  stdout=subprocess.DEVNULL, stderr=errors)
        found = probe_window(wine, windows_bin, environment)
        if found.returncode != 0:
            failures.append("window-probe, second start: " + found.stderr.decode(errors="replace"))
        subprocess.run(["wineboot", "--end-session"], env=dict(environment, WINEPREFIX=wine_prefix),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        try:
            window.wait(timeout=120)
        except subprocess.TimeoutExpired:
            window.kill()
            failures.append("Orvane.exe still runs two minutes after the session's end")
        if not os.path.exists(settings) or "SplitterWidth" not in open(settings, errors="replace").read():
            failures.append("at the session's end Orvane.exe kept no layout in " + settings)
        if probe.returncode == 0:
            png = picture or os.path.join(work, "demo-window.png")
            png_from_bmp(bmp, png)
            print("The window under Wine: " + png)
            print(report, end="")
    finally:
        server.terminate()
        server.wait()
        settle(wine_prefix)
    for failure in failures:
        print("FAILED: " + failure, file=sys.stderr)
    return 1 if failures else 0


sys.exit(main())
