#!/usr/bin/python3
"""Holds gearspan-cli's four option lists to one another and its bash completion to what a
user gets at a prompt.

The help in English and in Chinese, the manual page and the bash completion must name the
same options (short and long), so that an option cannot be missing from one of them. Then
an interactive bash with the completion loaded, on a pseudo-terminal, is given partial
command lines and the Tab key; each completed line must be the expected one, "=" forms
included whether or not "=" breaks words.

Usage: option_docs_test.py --program PATH --manual FILE --completion FILE --fixtures DIR
"""

import argparse
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import termios
import time


def help_options(program, language):
    env = {key: value for key, value in os.environ.items()
           if key not in ("LANG", "LANGUAGE", "LC_MESSAGES", "LC_ALL")}
    env["LC_ALL"] = language
    text = subprocess.run([program, "--help"], env=env, capture_output=True, text=True,
                          check=True).stdout
    options = set()
    for line in text.splitlines():
        match = re.match(r"^  (?:-(\w), |    )--([a-z][a-z-]*)", line)
        if match:
            options.add((match.group(1), match.group(2)))
    return options


def manual_options(path):
    with open(path, encoding="utf-8") as manual:
        text = manual.read()
    section = text[text.index(".SH OPTIONS"):text.index("\n.SH", text.index(".SH OPTIONS") + 1)]
    options = set()
    for match in re.finditer(r"^\.TP\n\.BR? (?:\\-(\w) \", \" )?\\-\\-((?:[a-z]|\\-)+)", section,
                             re.MULTILINE):
        options.add((match.group(1), match.group(2).replace("\\-", "-")))
    return options


def completion_options(path):
    script = 'source "$1"; COMP_WORDS=(gearspan-cli -); COMP_CWORD=1; _gearspan_cli; ' \
             'printf "%s\\n" "${COMPREPLY[@]}"'
    words = subprocess.run(["bash", "--norc", "--noprofile", "-c", script, "bash", path],
                           capture_output=True, text=True, check=True).stdout.split()
    longs = [word[2:] for word in words if word.startswith("--")]
    shorts = {word[1] for word in words if re.fullmatch(r"-\w", word)}
    # The completion lists each short name right before its long one.
    options = set()
    for index, word in enumerate(words):
        if word.startswith("--"):
            previous = words[index - 1] if index > 0 else ""
            short = previous[1] if re.fullmatch(r"-\w", previous) else None
            options.add((short, word[2:]))
    assert len(longs) == len(options) and len(shorts) == sum(1 for s, _ in options if s)
    return options


# Partial command line → the line after Tab (None: the line stays); a line that does not
# start with gearspan-cli is run as a command, to change the shell's settings.
COMPLETIONS = [
    ("gearspan-cli --format=j", "gearspan-cli --format=json "),
    ("gearspan-cli --format j", "gearspan-cli --format json "),
    ("gearspan-cli -f j", "gearspan-cli -f json "),
    ("gearspan-cli --format=", None),  # several choices: the line stays
    ("gearspan-cli --enc", "gearspan-cli --encoding "),
    ("gearspan-cli --encoding=g", "gearspan-cli --encoding=gb18030 "),
    ("gearspan-cli --input-format=t", "gearspan-cli --input-format=tsv "),
    ("gearspan-cli --batch pres", "gearspan-cli --batch presets.csv "),
    ("gearspan-cli --batch=pres", "gearspan-cli --batch=presets.csv "),
    ("gearspan-cli --decimal-sep", "gearspan-cli --decimal-separator "),
    ("gearspan-cli -z 3", "gearspan-cli -z 3"),  # a value of its own: nothing offered
    ("gearspan-cli --teeth=3", "gearspan-cli --teeth=3"),
    # "=" taken out of the word breaks: the option and its value are one word.
    ("COMP_WORDBREAKS=${COMP_WORDBREAKS//=}", None),
    ("gearspan-cli --format=j", "gearspan-cli --format=json "),
    ("gearspan-cli --batch=pres", "gearspan-cli --batch=presets.csv "),
    ("gearspan-cli --format j", "gearspan-cli --format json "),
]

MARKER = "@@"


class Shell:
    """An interactive bash on a pseudo-terminal, wide enough that no line wraps."""

    def __init__(self, completion, directory):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(directory)
            os.environ.update({"PS1": "$ ", "TERM": "dumb", "INPUTRC": "/dev/null",
                               "HISTFILE": "/dev/null", "LC_ALL": "C.UTF-8"})
            os.execvp("bash", ["bash", "--norc", "--noprofile", "-i"])
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 400, 0, 0))
        self.output = b""
        self.run_line('source "%s"; bind "set bell-style none"' % completion)

    def read_until(self, pattern):
        # A deadline only so that a broken shell cannot hang the suite; nothing is timed.
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            match = re.search(pattern, self.output)
            if match:
                self.output = self.output[match.end():]
                return match
            ready, _, _ = select.select([self.fd], [], [], 1)
            if ready:
                try:
                    self.output += os.read(self.fd, 65536)
                except OSError:
                    break
        sys.exit("no answer from bash; its output was:\n%r" % self.output)

    def run_line(self, line):
        os.write(self.fd, (line + "; echo " + MARKER + "done\r").encode())
        self.read_until(rb"\n" + MARKER.encode() + rb"done\r?\n")

    def complete(self, partial):
        # Tab, then go to the start of the line and make it an echo of itself.
        os.write(self.fd, partial.encode() + b"\t")
        os.write(self.fd, b"\x01echo '" + MARKER.encode() + b"'\x05'" + MARKER.encode() + b"'\r")
        match = self.read_until(rb"\n" + MARKER.encode() + rb"(.*?)" + MARKER.encode() + rb"\r?\n")
        return match.group(1).decode()

    def close(self):
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("--program", "--manual", "--completion", "--fixtures"):
        parser.add_argument(name, required=True)
    arguments = parser.parse_args()
    failures = []

    lists = {
        "the English help": help_options(arguments.program, "C.UTF-8"),
        "the Chinese help": help_options(arguments.program, "zh_CN.UTF-8"),
        "the manual page": manual_options(arguments.manual),
        "the bash completion": completion_options(arguments.completion),
    }
    reference_name, reference = next(iter(lists.items()))
    if len(reference) < 10:
        failures.append("%s names only %d options" % (reference_name, len(reference)))
    for name, options in lists.items():
        if options != reference:
            failures.append("%s and %s differ: %s lacks %s, has %s more" % (
                reference_name, name, name, sorted(reference - options, key=str),
                sorted(options - reference, key=str)))

    # The manual page as man shows it: no roff warning.
    if shutil.which("groff"):
        lint = subprocess.run(["groff", "-Kutf-8", "-man", "-Tutf8", "-ww", "-z", arguments.manual],
                              capture_output=True, text=True)
        if lint.returncode != 0 or lint.stderr:
            failures.append("groff on the manual page: %s" % lint.stderr.strip())

    shell = Shell(os.path.abspath(arguments.completion), arguments.fixtures)
    try:
        for partial, expected in COMPLETIONS:
            if not partial.startswith("gearspan-cli"):
                shell.run_line(partial)
                continue
            got = shell.complete(partial)
            want = expected if expected is not None else partial
            if got != want:
                failures.append("completing %r gave %r, expected %r" % (partial, got, want))
    finally:
        shell.close()

    for failure in failures:
        print("FAIL " + failure)
    print("%d option lists compared, %d completions tried, %d failures" % (
        len(lists), sum(1 for partial, _ in COMPLETIONS if partial.startswith("gearspan-cli")),
        len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
