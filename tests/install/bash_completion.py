#!/usr/bin/env python3
"""The bash completion of tarvex-batch, in a real interactive bash on a pseudo terminal: a line is
typed, Tab pressed, and what bash completes or lists is compared with what the line needs.

The options offered are those of the program's table of options (as the program that the build
runs to make the script lists them), which are also those that --help describes.

Usage: bash_completion.py <completion script> <path of tarvex-batch> <program that lists the options>
"""

import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import time


def read_all(fd, seconds):
    out = b""
    end = time.time() + seconds
    while time.time() < end:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if not ready:
            continue
        try:
            data = os.read(fd, 4096)
        except OSError:
            break
        if not data:
            break
        out += data
    return out.decode(errors="replace")


def complete(script, directory, line):
    """What the terminal shows after the line and a Tab: the completed line, or the candidates."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(directory)
        env = {"PS1": "$ ", "TERM": "dumb", "PATH": os.environ["PATH"], "HOME": "/nonexistent",
               "HISTFILE": "/dev/null"}
        os.execvpe("bash", ["bash", "--norc", "--noprofile", "-i"], env)
    read_all(fd, 0.3)
    setup = ("bind 'set show-all-if-ambiguous on'; bind 'set completion-query-items 0'; "
             "bind 'set page-completions off'; source '%s'; echo READY\n" % script)
    os.write(fd, setup.encode())
    shown = ""
    deadline = time.time() + 10
    while "READY" not in shown and time.time() < deadline:
        shown += read_all(fd, 0.1)
    os.write(fd, line.encode() + b"\t")
    out = read_all(fd, 0.8)
    os.write(fd, b"\x03exit\n")
    read_all(fd, 0.2)
    os.close(fd)
    os.waitpid(pid, 0)
    return out.replace("\r", "")


def words_after(out, line):
    """The candidates that bash listed below the line, or the completion it made on the line; a
    list of candidates is followed by the prompt and the line again, which are left out."""
    rest = out[len(line):] if out.startswith(line) else out
    rest = rest.split("$ ")[0]
    return [w for w in rest.split() if w.isprintable()]


def main():
    script, batch, table = sys.argv[1], sys.argv[2], sys.argv[3]
    table_options = sorted(o for o in subprocess.run([table, "options"], capture_output=True,
                                                     text=True, check=True).stdout.split()
                           if o.startswith("--"))
    # The options that the help describes, each at the start of a line of its own.
    help_text = subprocess.run([batch, "--help"], capture_output=True, text=True, check=True).stdout
    help_options = sorted(set(re.findall(r"^ {2}(?:-[a-zA-Z], )?(--[a-z][a-z0-9-]*)", help_text, re.M)))
    with tempfile.TemporaryDirectory() as directory:
        os.mkdir(os.path.join(directory, "photos"))
        open(os.path.join(directory, "notes.txt"), "w").close()
        # (typed line, the words bash then shows after it)
        cases = [
            ("tarvex-batch --form", ["at"]),
            ("tarvex-batch --fo", ["--folder-overhead", "--follow-links", "--force-lists", "--format"]),
            ("tarvex-batch --for", ["--force-lists", "--format"]),
            ("tarvex-batch --format ", ["html", "json", "text"]),
            ("tarvex-batch --format=", ["html", "json", "text"]),
            ("tarvex-batch --format=j", ["son"]),
            ("tarvex-batch --method ", ["1", "2"]),
            ("tarvex-batch --container Disc=", ["bd", "bd-dl", "cd", "dvd", "dvd-dl"]),
            ("tarvex-batch --container Disc=d", ["dvd", "dvd-dl"]),
            ("tarvex-batch --container=Disc=c", ["d"]),
            ("tarvex-batch --container ", []),
            ("tarvex-batch --scan ", ["photos/"]),
            ("tarvex-batch --lists p", ["hotos/"]),
            ("tarvex-batch --output ", ["notes.txt", "photos/"]),
            ("tarvex-batch --entities=n", ["otes.txt"]),
            ("tarvex-batch --lists-format ", ["graft", "plain"]),
            ("tarvex-batch --lists-format=g", ["raft"]),
            ("tarvex-batch --media CD=", ["bd", "bd-dl", "cd", "dvd", "dvd-dl"]),
            ("tarvex-batch --media=CD=b", ["bd", "bd-dl"]),
            ("tarvex-batch --media ", []),
            ("tarvex-batch --reserve ", []),
            ("tarvex-batch --exclude ", []),
            ("tarvex-batch --from-list ", ["notes.txt", "photos/"]),
            ("tarvex-batch --link-farm ", ["photos/"]),
            ("tarvex-batch --wait ", []),
            ("tarvex-batch --folder-overhead ", []),
            ("tarvex-batch --sk", ["ip-hidden"]),
            ("tarvex-batch --force", ["-lists"]),
        ]
        failures = []
        for line, expected in cases:
            shown = words_after(complete(script, directory, line), line)
            if sorted(shown) != sorted(expected):
                failures.append("%r: expected %s, shown %s" % (line, expected, shown))
        offered = words_after(complete(script, directory, "tarvex-batch --"), "tarvex-batch --")
        offered = sorted(w for w in offered if w.startswith("--"))
        if offered != table_options:
            failures.append("options: the table holds %s, completion offers %s"
                            % (table_options, offered))
        if help_options != table_options:
            failures.append("options: the table holds %s, --help lists %s"
                            % (table_options, help_options))
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print("PASS")


if __name__ == "__main__":
    main()
