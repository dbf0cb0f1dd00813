"""A copy of the tests' Wine prefix for a test that needs one of its own. The other test
programs run in the prefix meanwhile and make and remove their temporary files and folders in
it, so what goes between the listing and its copy is left out rather than failing the copy."""

import errno
import os
import shutil


def copy_if_there(source, target):
    try:
        return shutil.copy2(source, target)
    except FileNotFoundError:
        return target


def copy_wine_prefix(prefix, target):
    try:
        shutil.copytree(prefix, target, symlinks=True, ignore=shutil.ignore_patterns("Temp"),
                        copy_function=copy_if_there)
    except shutil.Error as error:
        # A folder that went is told as (source, target, reason); anything else fails the copy.
        gone = os.strerror(errno.ENOENT)
        if any(gone not in str(reason) for _, _, reason in error.args[0]):
            raise
