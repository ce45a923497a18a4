#!/usr/bin/env python3
"""Fails when a file under src/ includes a header of a module its own module may not use.

The graph file (written by CMake from the module declarations) has one line per module folder:
"folder: allowed-folder allowed-folder ...", the module itself and everything below it. core is the top and
may include everything. A file belongs to the deepest module folder that contains it.
"""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def main() -> int:
    graph_file, src = Path(sys.argv[1]), Path(sys.argv[2])
    allowed = {}
    for line in graph_file.read_text().splitlines():
        if ":" in line:
            folder, below = line.split(":", 1)
            allowed[folder.strip()] = set(below.split())
    modules = sorted(allowed, key=lambda f: -f.count("/"))

    def module_of(relative: str):
        for folder in modules:
            if relative == folder or relative.startswith(folder + "/"):
                return folder
        return None

    problems = []
    for path in sorted(src.rglob("*.[ch]pp")):
        relative = path.relative_to(src).as_posix()
        own = module_of(relative)
        if own is None:
            continue  # core and the program entry sit on top of the graph
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = module_of(match.group(1))
            if target is None and "/" in match.group(1):
                target = match.group(1).split("/", 1)[0]
            if target is not None and target not in allowed[own]:
                problems.append(f"src/{relative}:{number}: module '{own}' may not include "
                                f"\"{match.group(1)}\" (module '{target}')")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
