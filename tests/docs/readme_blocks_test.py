#!/usr/bin/env python3
"""The README's code blocks that say where they come from ("// from examples/...") are
that file's lines, unchanged and in one piece, so the README shows code that compiles
(the packaging tests build and run the examples)."""
import pathlib
import re
import sys

source = pathlib.Path(sys.argv[1])
readme = (source / "README.md").read_text()
blocks = re.findall(r"```cpp\n// from (\S+)\n(.*?)```", readme, re.S)
if not blocks:
    sys.exit("FAIL: the README has no code block taken from an example")
failures = 0
for path, block in blocks:
    origin = source / path
    if not origin.is_file():
        print(f"FAIL: the README quotes {path}, which does not exist")
        failures += 1
        continue
    if block not in origin.read_text():
        lines = origin.read_text().splitlines()
        missing = next((l for l in block.splitlines() if l not in lines), block.splitlines()[0])
        print(f"FAIL: a block of the README differs from {path}, first at: {missing.strip()}")
        failures += 1
if failures:
    sys.exit(1)
print(f"readme: {len(blocks)} code blocks are what their examples hold")
