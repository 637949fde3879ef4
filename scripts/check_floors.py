#!/usr/bin/env python3
"""Fails when a core file, or one of the reports' JSON (reports/), includes a folder above its own
floor (docs/development.md draws them).

The *_frame.cpp files lie in their subsystem's folder but belong to the window, so they are left
out. Each include of "folder/..." must name the file's own folder or one it may stand on.

    scripts/check_floors.py [SOURCE_ROOT]
"""
import pathlib
import re
import sys

CORE = {"bundle", "diagnose", "repair", "verify", "catalogue", "checksum", "archive", "platform"}
# Each core folder, and the reports' JSON, and the folders below it that it may include.
MAY_INCLUDE = {
    "platform": set(),
    "archive": {"checksum", "platform"},
    "checksum": {"platform"},
    "catalogue": {"checksum", "platform"},
    "verify": {"catalogue", "checksum", "platform"},
    "diagnose": {"verify", "catalogue", "checksum", "archive", "platform"},
    "repair": {"verify", "catalogue", "checksum", "archive", "platform"},
    "bundle": {"diagnose", "repair", "verify", "catalogue", "checksum", "archive", "platform"},
    # Above the words, below the command line and the assistant, which both write them.
    "reports": {"resources"} | CORE,
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')


def violations(root):
    for folder, allowed in MAY_INCLUDE.items():
        for path in sorted((root / folder).glob("*")):
            if path.suffix not in (".h", ".cpp") or path.stem.endswith("_frame"):
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if match and match.group(1) not in allowed | {folder}:
                    yield f"{path.relative_to(root)}:{number}: {folder}/ includes {match.group(1)}/"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    found = list(violations(root))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
