#!/usr/bin/python3
"""One share, both builds: the Linux programs and the Windows programs (under Wine) make, work
and read the same share alike.

  CrossBuildTest.py LINUX_BIN WINDOWS_BIN WINE_RUN WINE_PREFIX WORK_DIRECTORY

1. orvane-demo of each build makes a share with the same seed: the tables hold the same records
   and the query files the same bytes, apart from the share's path in them and the header's
   date of last update (the day it was made).
2. orvane-query of each build prints the same bytes for the same query files and tables, in
   every format, both for the Linux-made share and for the Windows-made one (the Linux build
   reads drive Z: through its settings file, as Wine maps it).
3. faxsim of each build works a copy of the same share with the same seed: the logs and the
   pending queue hold the same records apart from the times of day the simulator stamps and the
   names it derives from them.

Exit status 0 when all agree, 1 with the differences on standard error, 77 (skipped, with the
reason) when the Linux build is missing.
"""
import os
import re
import shutil
import subprocess
import sys

import dbfread

FORMATS = ("tsv", "csv", "json")
SEED = "7"
SIMULATOR = ["--seed", "5", "--operations", "60", "--pace", "0"]

failures = []


def fail(message):
    failures.append(message)
    print("FAILED: " + message, file=sys.stderr)


def windows_path(path):
    """The Windows name of a host path under Wine's drive Z:, which maps the root; joined with
    "/" further on, which Windows takes as well."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Programs:
    def __init__(self, linux_bin, windows_bin, wine_run, prefix):
        self.linux_bin = linux_bin
        self.windows_bin = windows_bin
        self.wine = [wine_run, prefix]

    def linux(self, program, *args):
        return subprocess.run([os.path.join(self.linux_bin, program), *args], capture_output=True)

    def windows(self, program, *args):
        return subprocess.run([*self.wine, os.path.join(self.windows_bin, program + ".exe"), *args],
                              capture_output=True)


def check(result, what):
    if result.returncode != 0:
        fail("%s exited with %d: %s" % (what, result.returncode, result.stderr.decode(errors="replace")))
        return False
    return True


def normalised(text, shares):
    for share in shares:
        text = text.replace(share, "<SHARE>")
    return text.replace("\\", "/")


def records(table, shares, masked=()):
    rows = []
    for record in dbfread.DBF(table, encoding="cp1252", char_decode_errors="strict", load=True,
                              ignore_missing_memofile=True):
        row = {}
        for name, value in record.items():
            if name in masked:
                value = "<masked>"
            elif isinstance(value, str):
                value = normalised(value, shares)
            row[name] = value
        rows.append(row)
    return rows


def header_without_date(table):
    with open(table, "rb") as file:
        data = file.read()
    header_length = data[8] | data[9] << 8
    return data[:1] + data[4:header_length]


def tables_of(share):
    return sorted(name for name in os.listdir(share) if name.lower().endswith(".dbf"))


def compare_tables(linux_share, windows_share, shares, masked=(), what=""):
    names = tables_of(linux_share)
    if names != tables_of(windows_share):
        fail("%s: the shares hold other tables: %s and %s" % (what, names, tables_of(windows_share)))
        return
    for name in names:
        left, right = os.path.join(linux_share, name), os.path.join(windows_share, name)
        if header_without_date(left) != header_without_date(right):
            fail("%s: the headers of %s differ" % (what, name))
        a, b = records(left, shares, masked), records(right, shares, masked)
        if a != b:
            first = next(i for i in range(min(len(a), len(b)) + 1) if i >= min(len(a), len(b)) or a[i] != b[i])
            fail("%s: %s: %d and %d records, first difference at record %d:\n  %s\n  %s"
                 % (what, name, len(a), len(b), first, a[first] if first < len(a) else None,
                    b[first] if first < len(b) else None))


def query_files(directory):
    found = []
    for root, _, files in os.walk(directory):
        for name in files:
            found.append(os.path.relpath(os.path.join(root, name), directory))
    return sorted(found)


def compare_query_files(linux_queries, windows_queries, linux_share, windows_share):
    names = query_files(linux_queries)
    if names != query_files(windows_queries):
        fail("the demos wrote other query files: %s and %s" % (names, query_files(windows_queries)))
        return
    for name in names:
        with open(os.path.join(linux_queries, name), "rb") as file:
            a = file.read().replace(linux_share.encode(), b"<SHARE>")
        with open(os.path.join(windows_queries, name), "rb") as file:
            b = file.read().replace(windows_share.encode(), b"<SHARE>")
        # The share's part of a table path is replaced; the separators after it are the system's.
        if a.replace(b"\\", b"/") != b.replace(b"\\", b"/"):
            fail("query file %s differs apart from the share's path" % name)


def compare_queries(programs, queries, host_queries, what):
    """orvane-query of both builds over every query file in every format."""
    compared = 0
    for name in query_files(host_queries):
        for form in FORMATS:
            linux = programs.linux("orvane-query", "--format", form, os.path.join(queries["linux"], name))
            windows = programs.windows("orvane-query", "--format", form, os.path.join(queries["windows"], name))
            if linux.returncode != windows.returncode or linux.stdout != windows.stdout:
                fail("%s: orvane-query --format %s %s: exit %d and %d, %d and %d bytes"
                     % (what, form, name, linux.returncode, windows.returncode, len(linux.stdout),
                        len(windows.stdout)))
            compared += 1
    return compared


def main():
    if len(sys.argv) != 6:
        print(__doc__, file=sys.stderr)
        return 1
    linux_bin, windows_bin, wine_run, prefix, work = (os.path.abspath(a) for a in sys.argv[1:])
    if not os.path.exists(os.path.join(linux_bin, "orvane-query")):
        print("skipped: no Linux build in %s (make build first)" % linux_bin)
        return 77
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    # The Linux programs run from a copy of their own, whose settings file maps Wine's drive Z:
    # onto the root, so that they read the Windows-made share's stored paths.
    host_bin = os.path.join(work, "linux-bin")
    os.makedirs(host_bin)
    for name in os.listdir(linux_bin):
        if name in ("orvane-query", "orvane-demo", "faxsim") or re.search(r"\.so(\.[0-9]+)*$", name):
            shutil.copy2(os.path.join(linux_bin, name), host_bin)
    with open(os.path.join(host_bin, "Orvane.ini"), "w") as settings:
        settings.write("[Drives]\nZ=/\n")
    programs = Programs(host_bin, windows_bin, wine_run, prefix)

    # Names of lengths such that both builds' paths of their shares are as long ("Z:" makes up the
    # difference), so that the query files' length fields agree as well.
    linux_share, windows_share = os.path.join(work, "linuxshare"), os.path.join(work, "winshare")
    linux_queries, windows_queries = os.path.join(work, "linux-queries"), os.path.join(work, "windows-queries")
    made = check(programs.linux("orvane-demo", linux_share, "--queries", linux_queries, "--seed", SEED),
                 "orvane-demo") and \
        check(programs.windows("orvane-demo", windows_path(windows_share), "--queries",
                               windows_path(windows_queries), "--seed", SEED), "orvane-demo.exe")
    if not made:
        return 1
    shares = (linux_share, windows_path(windows_share))
    compare_tables(linux_share, windows_share, shares, what="demo share")
    compare_query_files(linux_queries, windows_queries, linux_share, windows_path(windows_share))

    compared = compare_queries(programs, {"linux": linux_queries, "windows": windows_path(linux_queries)},
                               linux_queries, "Linux-made share")
    compared += compare_queries(programs, {"linux": windows_path(windows_queries),
                                           "windows": windows_path(windows_queries)},
                                windows_queries, "Windows-made share")

    # Both simulators on copies of the Linux-made share.
    linux_worked, windows_worked = os.path.join(work, "linux-worked"), os.path.join(work, "windows-worked")
    shutil.copytree(linux_share, linux_worked, symlinks=True)
    shutil.copytree(linux_share, windows_worked, symlinks=True)
    if check(programs.linux("faxsim", linux_worked, *SIMULATOR), "faxsim") and \
            check(programs.windows("faxsim", windows_path(windows_worked), *SIMULATOR), "faxsim.exe"):
        stamped = set()
        for name in tables_of(linux_worked):
            for field in dbfread.DBF(os.path.join(linux_worked, name), load=False).fields:
                if field.type == "D" or field.name.endswith("_TIME") or field.name.endswith("_FILE"):
                    stamped.add(field.name)
        compare_tables(linux_worked, windows_worked, (linux_share, linux_worked, windows_path(windows_worked)),
                       masked=stamped, what="simulated share")

    print("%d query runs compared; %s" % (compared, "%d differences" % len(failures) if failures else "all agree"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
