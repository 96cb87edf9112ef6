# SPDX-License-Identifier: MIT
"""What bench/whole-program and bench/speed-guard share: where things are
built, how a program is run and counted, and the inputs they feed
riravurare.

The inputs, made from fixed seeds, so that every run and every machine sees
the same bytes; no line before the last converts to 0, so riravurare
replies to every one of them:
  bulk   random decimal numbers of 1 to 10 digits, one per line, then a line
         0: the common answer.
  mixed  every other kind of line riravurare must reply to, in one run:
         signs, spaces, CR LF, leading zeros, 1 to 12 digits, letters,
         lines over 127 characters, 0xFF bytes, a zero byte inside a line;
         then 0.
"""

import os
import random
import re
import shutil
import subprocess
import sys
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
BUILD = SOURCE / "build" / "bench"
# The children get a fixed environment, the same on every machine: rev reads
# text by the locale.
CHILD_ENV = {"PATH": "/usr/bin:/bin", "LC_ALL": "C"}

BULK_LINES = 1_000_000
GUARD_LINES = 100_000  # the instruction guard's numbers: the first of the bulk input's
MIXED_LINES = 200_000
# The most instructions per line riravurare may take on the bulk input, counted
# by callgrind: what it took when its time guard's reference was set, and 5 %.
INSTRUCTIONS_PER_LINE = 157

# Command (or file) -> the Debian package that provides it.
TOOLS = {
    "cmake": "cmake",
    "ninja": "ninja-build",
    "g++": "g++",
    "git": "git",
    "valgrind": "valgrind",
    "/usr/bin/time": "time",
    "rev": "util-linux",
    "dd": "coreutils",
    "/usr/include/benchmark/benchmark.h": "libbenchmark-dev",
}


def fail(message):
    """Reports a step that failed, as the script running, and exits 2."""
    print(f"{Path(sys.argv[0]).name}: {message}", file=sys.stderr)
    sys.exit(2)


def install_missing_packages(tools):
    missing = sorted({TOOLS[tool] for tool in tools
                      if not (os.path.exists(tool) if tool.startswith("/") else shutil.which(tool))})
    if not missing:
        return
    prefix = [] if os.geteuid() == 0 else ["sudo"]
    if prefix and not shutil.which("sudo"):
        fail("missing packages and no root to install them: " + " ".join(missing))
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    print("installing " + " ".join(missing), flush=True)
    for command in (["apt-get", "update", "-q"],
                    ["apt-get", "install", "-q", "-y", "--no-install-recommends", *missing]):
        if subprocess.run(prefix + command, env=env, stdout=subprocess.DEVNULL).returncode != 0:
            fail("could not install " + " ".join(missing))


def run_quietly(command, cwd=SOURCE):
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        print(result.stdout, file=sys.stderr)
        fail("failed: " + " ".join(map(str, command)))


def build_riravurare(source=SOURCE):
    """riravurare alone, built by the bench preset of the tree at source into
    source/build/bench. Returns the program's path."""
    run_quietly(["cmake", "--preset", "bench"], cwd=source)
    run_quietly(["cmake", "--build", "--preset", "bench", "-j", "2", "--target", "riravurare"],
                cwd=source)
    return source / "build" / "bench" / "riravurare" / "riravurare"


def spawn(argv, stdin, stdout=os.devnull):
    """One run with stdin and stdout from files; fails on a nonzero status."""
    actions = [(os.POSIX_SPAWN_OPEN, 0, str(stdin), os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, str(stdout), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)]
    pid = os.posix_spawn(argv[0], argv, CHILD_ENV, file_actions=actions)
    status = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
    if status != 0:
        fail(f"{' '.join(map(str, argv))} < {stdin} ended with status {status}")


def replies(riravurare, stdin, lines, output):
    """riravurare's output on stdin, written to output, once it is known to
    reply to all the lines (where lines is given): a program that stopped
    early would measure fast."""
    spawn([riravurare], stdin, output)
    produced = output.read_bytes()
    sums = produced.count(b"A 2 szam osszege: ")
    if lines is not None and sums != lines:
        fail(f"riravurare replied to {sums} of the {lines} lines of {stdin}")
    return produced


def instructions_by_callgrind(argv, stdin, scratch):
    """User-space instructions of one run, counted by callgrind: the same
    count on every machine of the same instruction set."""
    report = scratch / "callgrind.out"
    with open(stdin, "rb") as source:
        result = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={report}",
                                 *map(str, argv)], stdin=source, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True, env=CHILD_ENV)
    found = re.search(r"^summary: (\d+)", report.read_text() if report.exists() else "",
                      re.MULTILINE)
    report.unlink(missing_ok=True)
    if result.returncode != 0 or not found:
        fail(f"callgrind {' '.join(map(str, argv))} gave no count:\n{result.stderr}")
    return int(found.group(1))


# --- inputs -----------------------------------------------------------------

BULK_SEED = 20240229
MIXED_SEED = 20261218
ANSWER_LIMIT = 127  # characters an answer holds; the rest of a line answers next


def number_lines(count):
    """The first count bulk numbers, one per line, without the closing 0."""
    rng = random.Random(BULK_SEED)
    lines = []
    while len(lines) < count:
        digits = rng.randint(1, 10)
        value = rng.randrange(10 ** (digits - 1) if digits > 1 else 1, 10 ** digits)
        if value % (1 << 32) != 0:
            lines.append(b"%d\n" % value)
    return b"".join(lines)


def bulk_input(count):
    return number_lines(count) + b"0\n"


def text_to_int(text):
    """riravurare's reading of an answer: white space, a sign, digits, modulo
    2^32; the text ends at its first zero byte."""
    text = text.split(b"\0", 1)[0]
    at = 0
    while at < len(text) and text[at] in b" \t\n\v\f\r":
        at += 1
    negative = at < len(text) and text[at] == ord("-")
    if at < len(text) and text[at] in b"+-":
        at += 1
    value = 0
    while at < len(text) and 0x30 <= text[at] <= 0x39:
        value = (value * 10 + text[at] - 0x30) % (1 << 32)
        at += 1
    return -value % (1 << 32) if negative else value


def answers_of(line):
    """The answers one line gives, the limit splitting a long one."""
    return [line[at:at + ANSWER_LIMIT] for at in range(0, max(len(line), 1), ANSWER_LIMIT)]


def random_digits(rng, count):
    return bytes(rng.choice(b"0123456789") for _ in range(count))


def mixed_line(rng):
    """One line of a random kind, without its line end."""
    digits = random_digits(rng, rng.randint(1, 12))
    kind = rng.randrange(10)
    if kind == 0:
        return rng.choice([b"-", b"+"]) + digits
    if kind == 1:
        return digits + b"-"
    if kind == 2:
        return rng.choice([b" ", b"\t", b"  "]) + digits
    if kind == 3:
        return digits + rng.choice([b" ", b" 2", b"abc", b"x"])
    if kind == 4:
        return b"000" + digits
    if kind == 5:
        return digits + b"\xff" + random_digits(rng, 3)
    if kind == 6:
        return digits + b"\0" + random_digits(rng, 2)
    if kind == 7:
        return b"1" + random_digits(rng, rng.randint(ANSWER_LIMIT, 2 * ANSWER_LIMIT))
    return digits


def mixed_input(count):
    """count lines of every kind, a fifth of them ended by CR LF, then 0.
    A line that would convert to 0 anywhere (a whole answer or a piece the
    limit cut off) is drawn again."""
    rng = random.Random(MIXED_SEED)
    lines = []
    while len(lines) < count:
        line = mixed_line(rng)
        if any(text_to_int(answer) == 0 for answer in answers_of(line)):
            continue
        lines.append(line + (b"\r\n" if rng.randrange(5) == 0 else b"\n"))
    return b"".join(lines) + b"0\n"
