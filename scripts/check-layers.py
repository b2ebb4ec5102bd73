#!/usr/bin/env python3
# Copyright (c) 2026 The Simps developers. MIT license.
"""Checks that every include of the project's C++ goes down its layers.

  scripts/check-layers.py [ROOT]

The layers, lowest first. A file may include the files of its own folder and
those of the layers below; never a file of a layer above, nor one of another
folder of its own layer (the faces do not include each other):

  numeric/            extended arithmetic, errors, number conversions
  engine/             integrand, Simpson sums, refinement, rounding
  exact/              the integral known exactly
  plot/               the table of refinements and the picture
  command/ layout/    what every face shares: the calculate command and its
                      session, the exact report, the fields' descriptions;
                      the window's layout arithmetic, which the page follows
  ui/                 the window's controls on Qt Widgets
  Simps/ cli/ web/    the faces: the window, simps-cli, the page's binding
  app/                the window program's main block

The programs that test and measure stand on top: tests/, bench/ and fuzz/ on
the core (every layer up to command/ and layout/), the tests of a face on that
face (tests/cli/ and fuzz/cli/ on cli/, fuzz/web/ on web/; tests/gui/,
bench/window/ and bench/startup/ on app/, the whole window program). A program may include what it stands on, what lies
below, and the helpers of programs that stand no higher.

Besides, nothing below ui/ includes Qt, and neither does web/.

An include "X" is found as the compiler finds it: beside the including file,
then at the root, then (for the programs) in the folders their builds add
(PROGRAM_INCLUDE_FOLDERS). One that is found nowhere is an error too, and so is
a C++ file in no folder above.

Exit status 0 when every include keeps to the layers; 1 otherwise, with one
line for each that does not.
"""

import os
import re
import sys

# Lowest first; the folders of one layer on one line.
LAYERS = [
    ["numeric"],
    ["engine"],
    ["exact"],
    ["plot"],
    ["command", "layout"],
    ["ui"],
    ["Simps", "cli", "web"],
    ["app"],
]

# The programs' folders and the folder each stands on; the longest prefix of a
# file's path decides.
PROGRAMS = {
    "tests/gui": "app",
    "bench/window": "app",
    "bench/startup": "app",
    "tests/cli": "cli",
    "fuzz/cli": "cli",
    "fuzz/web": "web",
    "tests": "command",
    "bench": "command",
    "fuzz": "command",
}

# The include folders that the programs' builds add besides the root.
PROGRAM_INCLUDE_FOLDERS = ["tests", "tests/gui"]

# Layers whose files may include Qt: the window's own, and what stands on them.
QT_FREE_BELOW = "ui"
QT_FREE_ALSO = {"web"}

SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".inc")
SKIPPED = {".git", "build", "node_modules"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')

LAYER_OF = {folder: index for index, folders in enumerate(LAYERS) for folder in folders}


class Place:
    """Where a file sits: a folder of a layer, or a program's folder standing on one."""

    def __init__(self, folder, layer, program=None):
        self.folder = folder    # the layer's folder, or the one the program stands on
        self.layer = layer
        self.program = program  # the program's folder, None for a layer's file

    def name(self):
        if self.program:
            return f"{self.program}/ (on {self.folder}/)"
        return f"{self.folder}/ (layer {self.layer + 1} of {len(LAYERS)})"


def place_of(path):
    """The Place of a path relative to the root, or None."""
    for program in sorted(PROGRAMS, key=len, reverse=True):
        if path.startswith(program + "/"):
            folder = PROGRAMS[program]
            return Place(folder, LAYER_OF[folder], program)
    top = path.split("/", 1)[0]
    if "/" in path and top in LAYER_OF:
        return Place(top, LAYER_OF[top])
    return None


def may_include(source, target):
    """Whether a file at `source` may include one at `target`."""
    if source.program is None:
        if target.program is not None:
            return False
        return target.folder == source.folder or target.layer < source.layer
    # A program: what it stands on and below, and programs that stand no higher.
    return target.layer < source.layer or target.folder == source.folder


def resolve(root, including, name):
    """The path (relative to the root) an include names, or None."""
    candidates = [os.path.join(os.path.dirname(including), name), name]
    if place_of(including) is not None and place_of(including).program is not None:
        candidates += [os.path.join(folder, name) for folder in PROGRAM_INCLUDE_FOLDERS]
    for candidate in candidates:
        candidate = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def sources(root):
    for directory, folders, files in os.walk(root):
        folders[:] = sorted(f for f in folders if f not in SKIPPED and not f.startswith("build"))
        for file in sorted(files):
            if file.endswith(SOURCE_ENDINGS):
                yield os.path.relpath(os.path.join(directory, file), root).replace(os.sep, "/")


def qt_free(place):
    return place.program is None and (place.layer < LAYER_OF[QT_FREE_BELOW] or place.folder in QT_FREE_ALSO)


def check(root):
    faults = []
    files = includes = 0
    for path in sources(root):
        source = place_of(path)
        if source is None:
            faults.append(f"{path}: in no layer and no program's folder (scripts/check-layers.py lists them)")
            continue
        files += 1
        with open(os.path.join(root, path), encoding="utf-8") as text:
            lines = text.read().splitlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quote, name = match.groups()
            where = f"{path}:{number}"
            if quote == "<":
                if qt_free(source) and re.match(r"Q[A-Za-z]", name):
                    faults.append(f"{where}: <{name}>: {source.name()} includes no Qt")
                continue
            includes += 1
            found = resolve(root, path, name)
            if found is None:
                faults.append(f'{where}: "{name}" is no file of the project')
                continue
            target = place_of(found)
            if target is None:
                faults.append(f'{where}: "{name}" is {found}, in no layer')
            elif not may_include(source, target):
                direction = "up" if target.layer > source.layer or target.program else "across"
                faults.append(f'{where}: "{name}" goes {direction} from {source.name()} to {target.name()}')
    return faults, files, includes


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    faults, files, includes = check(os.path.abspath(root))
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} include(s) against the layers")
        return 1
    print(f"check-layers: {includes} includes in {files} files go down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
