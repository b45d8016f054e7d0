#!/usr/bin/env python3
"""Fails when a source file includes a header of a folder above its own.

The order of the folders is the numbered list under "## Layers" in
docs/ARCHITECTURE.md: every item starts with its folder in backticks
("1. `common/`: ..."), lowest first. A file may include its own folder and
any folder listed before it.
"""
import os
import re
import sys

ITEM = re.compile(r"^\s*\d+\.\s+`([A-Za-z0-9_]+)/`")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/[^"]*"')


def layer_order(architecture):
    order = []
    in_layers = False
    with open(architecture, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                in_layers = line.strip() == "## Layers"
                continue
            if in_layers:
                m = ITEM.match(line)
                if m:
                    order.append(m.group(1))
    return order


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    root = os.path.abspath(root)
    order = layer_order(os.path.join(root, "docs", "ARCHITECTURE.md"))
    if len(order) < 2:
        print("check_layers: no layer list found under '## Layers' in docs/ARCHITECTURE.md")
        return 1
    rank = {folder: i for i, folder in enumerate(order)}
    faults = 0
    for folder in order:
        base = os.path.join(root, folder)
        for dirpath, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and m.group(1) in rank and rank[m.group(1)] > rank[folder]:
                            print("%s:%d: %s includes %s, a layer above it: %s"
                                  % (os.path.relpath(path, root), number, folder,
                                     m.group(1), line.strip()))
                            faults += 1
    if faults:
        print("check_layers: %d include(s) point up the layer list (%s)" % (faults, " -> ".join(order)))
        return 1
    print("check_layers: includes follow %s" % " -> ".join(order))
    return 0


if __name__ == "__main__":
    sys.exit(main())
