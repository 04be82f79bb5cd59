#!/usr/bin/env python3
"""scripts/include-graph on small source trees made for each case, and on the real src/: the
rooms that stand as they should pass and are drawn, and each kind of bad include fails with a
message that names the file, the line and the rule.

Usage: include_graph.py <scripts/include-graph> <src>
"""

import os
import subprocess
import sys
import tempfile

# Each case: the files of a tree (path -> the headers it includes), the exit status, and texts
# that the output must hold.
CASES = [
    ("rooms that include only downwards",
     {"base/Error.h": [], "settings/Ini.h": ["base/Error.h"],
      "engine/Run.h": ["settings/Ini.h", "base/Error.h"], "engine/Run.cpp": ["engine/Run.h"],
      "ui/Main.cpp": ["engine/Run.h", "BuildInfo.h"]},
     0, ["ui        -> engine 1", "engine    -> settings 1, base 1   (own 1)",
         "base      -> nothing"]),
    ("an include of a room above",
     {"base/Error.h": ["engine/Run.h"], "engine/Run.h": []},
     1, ["base/Error.h:1: includes engine/Run.h: engine stands above base"]),
    ("an include of a room beside",
     {"batch/Command.cpp": ["ui/Main.h"], "ui/Main.h": []},
     1, ["batch/Command.cpp:1: includes ui/Main.h: ui stands beside batch"]),
    ("the search includes more than base",
     {"search/Answer.h": ["settings/Ini.h"], "settings/Ini.h": []},
     1, ["search/Answer.h:1: includes settings/Ini.h: search may include only base"]),
    ("a room with no place",
     {"plugins/Scan.h": ["model/Tree.h"], "model/Tree.h": []},
     1, ["plugins/: a room with no place in the layers"]),
    ("headers in a circle through a source",
     {"engine/Gate.h": ["engine/Run.h"], "engine/Run.h": [],
      "engine/Run.cpp": ["engine/Run.h", "engine/Search.h"], "engine/Search.h": ["engine/Gate.h"]},
     1, ["headers include one another in a circle: engine/Gate, engine/Run, engine/Search"]),
]


def run(script, src, *extra):
    done = subprocess.run([sys.executable, script, *extra, src], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def main(script, real_src):
    failures = []
    for what, files, status, texts in CASES:
        with tempfile.TemporaryDirectory() as root:
            for path, includes in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.writelines(f'#include "{h}"\n' for h in includes)
            code, output = run(script, root)
        if code != status:
            failures.append(f"{what}: exit status {code}, expected {status}\n{output}")
        for text in texts:
            if text not in output:
                failures.append(f"{what}: no {text!r} in\n{output}")
    code, output = run(script, real_src)
    if code != 0:
        failures.append(f"the rooms of src/ include as they may not:\n{output}")
    code, output = run(script, real_src, "--dot")
    if code != 0 or not output.startswith("digraph rooms {") or '"engine" -> "search"' not in output:
        failures.append(f"--dot draws no graph of src/:\n{output}")
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{len(CASES) + 2 - len(failures)} of {len(CASES) + 2} checks held" if not failures
          else f"{len(failures)} checks failed")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
