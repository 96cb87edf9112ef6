#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Console tests of the Windows programs under Wine: on a Windows console,
typed at as a person would, and on the kinds of pipe that only Windows has.

Each case runs console_driver.exe in a pseudo-terminal of its own. Wine gives
the driver a real Windows console, drawn on that terminal. The driver starts
the program on the console or on pipes it makes, types keys into the
console, writes the program's input pipe and collects its output pipe (its
source lists its commands). What the program shows is read from the
terminal. Wine's control sequences and carriage returns are removed, tabs
are expanded as the console does, and each expected text is then looked for
whole, in order.

Each step waits for an event: the text on the screen, the keys taken by a
read, the input pipe drained, or the program's end. A step that sees none
within PATIENCE seconds fails. The only fixed delay is QUIET_MS: where
nothing else can show that a program waits, it is given QUIET_MS to end,
and must not.

Usage: console_cases.py DRIVER RIRIVUR RIRAVURARE NATIVE_RIRAVURARE
The first three are .exe files. The last is the Linux build of riravurare:
a pipe case expects its output on the same bytes.
Run this as tests/wine/run does, with the prefix booted and one wineserver
kept up for it. A server that starts for a single case boots Wine's
services beside it, and under load the case may then lose its first screen.
CONSOLE_CASES=TEXT runs only the cases whose names contain TEXT.
For each case, prints "ok   NAME", or "FAIL NAME" and the reason. Then
prints "console: N passed, N failed". The exit status is 1 if any case
failed.
"""
import fcntl
import os
import queue
import re
import signal
import struct
import subprocess
import sys
import termios
import threading
import time

PATIENCE = 30.0

# Long enough to see a program end that should have waited. A program that
# waits passes however slow the machine.
QUIET_MS = 200

TITLE = "\tRirivurszamlalo program\n\nAdja meg az etel nevet!\n"
QUANTITY_PROMPT = "Adja meg a mennyiseget [1-2], tort is:\n"
CALORIES_PROMPT = "Adja 100g-jaban mennyi kaloria van: [1-2000]\n"
PROMPT = "Adjon meg egy szamot, a program kiirja a forditottjat, es az osszeguket!\n"

ENTER = "\r"
CTRL_Z = "\x1a"

# Control sequences: CSI, OSC and the two-byte escapes.
CONTROL = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)|\x1b[@-Z\\-_]")


def results(reverse, total):
    return f"A szam forditottja: {reverse}\nA 2 szam osszege: {total}\n"


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Failure(Exception):
    pass


class Screen:
    """Collects what the terminal receives, as it arrives. expect() finds
    texts in order, each after the one found before it."""

    def __init__(self, master):
        self.master = master
        self.received = bytearray()
        self.changed = threading.Condition()
        self.closed = False
        self.mark = 0
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            try:
                data = os.read(self.master, 4096)
            except OSError:  # EIO: every writer has closed the terminal
                data = b""
            with self.changed:
                if not data:
                    self.closed = True
                    self.changed.notify_all()
                    return
                self.received.extend(data)
                self.changed.notify_all()

    def text(self):
        """The text received so far, without control sequences or CRs."""
        with self.changed:
            raw = bytes(self.received)
        return CONTROL.sub(b"", raw).replace(b"\r", b"").decode("latin-1")

    def expect(self, text):
        """Waits until text appears after the last text found. Raises Failure
        if the terminal closes or PATIENCE passes first."""
        wanted = text.expandtabs(8)
        deadline = time.monotonic() + PATIENCE
        with self.changed:
            while True:
                screen = self.text()
                found = screen.find(wanted, self.mark)
                if found >= 0:
                    self.mark = found + len(wanted)
                    return
                left = deadline - time.monotonic()
                if left <= 0 or self.closed:
                    why = "the terminal closed" if self.closed else f"{PATIENCE:.0f} s passed"
                    raise Failure(
                        f"{why}, and not on the screen: {wanted!r}; after the last text found it shows "
                        f"{screen[self.mark:][-400:]!r}; the terminal received "
                        f"{bytes(self.received)[-600:]!r}")
                self.changed.wait(left)

    def shows(self, text):
        """Whether text appears anywhere in what was received."""
        return text.expandtabs(8) in self.text()


class Driver:
    """Runs console_driver.exe in a pseudo-terminal of its own. Commands go
    to its standard input; answers come from its standard error."""

    def __init__(self, wine, driver):
        master, slave = os.openpty()
        # A fixed size, so that no message of the programs wraps.
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 160, 0, 0))
        self.process = subprocess.Popen(
            [wine, driver], stdin=subprocess.PIPE, stdout=slave, stderr=subprocess.PIPE,
            start_new_session=True)
        os.close(slave)
        self.screen = Screen(master)
        self.master = master
        self.answers = queue.Queue()
        threading.Thread(target=self._answers, daemon=True).start()

    def _answers(self):
        for line in self.process.stderr:
            self.answers.put(line.decode("latin-1").rstrip("\n"))
        self.answers.put(None)

    def command(self, line):
        self.process.stdin.write(line.encode("latin-1") + b"\n")
        self.process.stdin.flush()
        return self.answer(line)

    def answer(self, line):
        """Returns the next answer line. Raises Failure on an error or a
        timeout. Waits a little longer than PATIENCE, since the driver's own
        waits end within PATIENCE."""
        try:
            answer = self.answers.get(timeout=PATIENCE + 10)
        except queue.Empty:
            answer = None
        if answer is None:
            raise Failure(f"no answer to {line[:60]!r} (driver status {self.process.poll()})")
        if answer.startswith("error") or answer == "timeout":
            raise Failure(f"{line[:60]!r}: {answer}")
        return answer

    def start(self, stdin, stdout, program):
        answer = self.command(f"start {stdin} {stdout} {windows_path(program)}")
        if answer != "started":
            raise Failure(f"start: {answer}")

    def type(self, keys, last=False):
        """Types keys. Unless they are the last keys the program reads, the
        program must then be waiting in a read again."""
        answer = self.command("type " + keys.encode("latin-1").hex())
        if answer != "typed" and not last:
            raise Failure(f"after typing {keys!r} the program {answer}, it did not wait")

    def write(self, data):
        answer = self.command("write " + data.hex())
        if answer != "written":
            raise Failure(f"write: {answer}")

    def finish(self):
        """Returns the program's exit status and the bytes from its output
        pipe."""
        status = self.command("finish")
        output = self.answer("finish")
        if not status.startswith("status ") or not output.startswith("output"):
            raise Failure(f"finish: {status[:60]!r}, {output[:60]!r}")
        return int(status.split()[1]), bytes.fromhex(output[len("output"):].strip())

    def close(self):
        try:
            self.process.stdin.close()
            self.process.wait(timeout=PATIENCE)
        except (OSError, subprocess.TimeoutExpired):
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        os.close(self.master)


def expect_end(driver, output=b""):
    status, received = driver.finish()
    if status != 0:
        raise Failure(f"exit status {status}")
    if received != output:
        raise Failure(f"output pipe: {received[:300]!r}, expected {output[:300]!r}")


def calories_end_the_dialogue(driver):
    """An acceptable calorie answer typed: ririvur judges it and ends."""
    driver.type("52" + ENTER, last=True)
    driver.screen.expect("Jo")
    expect_end(driver)


def as_written(text):
    return text.replace("\n", "\r\n").encode("latin-1")


class Cases:
    def __init__(self, wine, driver, ririvur, riravurare, native):
        self.wine = wine
        self.driver = driver
        self.ririvur = ririvur
        self.riravurare = riravurare
        self.native = native

    def native_output(self, data):
        """Returns what the Windows riravurare must write for input data:
        the Linux build's output, with CR LF line ends."""
        out = subprocess.run([self.native], input=data, stdout=subprocess.PIPE, check=True).stdout
        return out.replace(b"\n", b"\r\n")

    def ririvur_to_the_quantity(self, d):
        """ririvur on the console, the food answered and the quantity asked for."""
        d.start("console", "console", self.ririvur)
        d.screen.expect(TITLE)
        d.type("alma" + ENTER)
        d.screen.expect(QUANTITY_PROMPT)

    def ririvur_prompts_come_before_each_answer(self, d):
        self.ririvur_to_the_quantity(d)
        d.type("1.5" + ENTER)
        d.screen.expect("Jo\n" + CALORIES_PROMPT)
        calories_end_the_dialogue(d)

    def riravurare_ctrl_z_mid_line_cuts_only_its_read(self, d):
        """One read brings 12, Ctrl-Z, 34 and CR LF; the next brings 5 and
        CR LF. The Ctrl-Z drops the rest of its read, so the answer is 125."""
        d.start("console", "console", self.riravurare)
        d.screen.expect(PROMPT)
        d.type("12" + CTRL_Z + "34" + ENTER)
        d.type("5" + ENTER)
        d.screen.expect(results(521, 646) + PROMPT)
        d.type("0" + ENTER, last=True)
        d.screen.expect(results(0, 0))
        expect_end(d)

    def ririvur_ctrl_z_alone_ends_only_that_answer(self, d):
        self.ririvur_to_the_quantity(d)
        d.type(CTRL_Z + ENTER)
        d.screen.expect("Nem jo\n" + CALORIES_PROMPT)
        calories_end_the_dialogue(d)

    def ririvur_ctrl_z_inside_a_quantity(self, d):
        """2, Ctrl-Z, Enter, then .5, Enter is one answer: 2.5, which is not
        acceptable. Had the Ctrl-Z ended the answer, 2 would have been."""
        self.ririvur_to_the_quantity(d)
        d.type("2" + CTRL_Z + ENTER)
        d.type(".5" + ENTER)
        d.screen.expect("Nem jo\n" + CALORIES_PROMPT)
        calories_end_the_dialogue(d)

    def ririvur_long_food_name_answers_the_quantity(self, d):
        """A 130-character line. Its last 3 characters answer the quantity,
        which is judged at once, with nothing more typed."""
        d.start("console", "console", self.ririvur)
        d.screen.expect(TITLE)
        d.type("a" * 127 + "1.5" + ENTER)
        d.screen.expect(QUANTITY_PROMPT + "Jo\n" + CALORIES_PROMPT)
        d.type("2001" + ENTER, last=True)
        d.screen.expect("Nem jo")
        expect_end(d)

    def riravurare_console_input_pipe_output(self, d):
        """With output to a pipe, nothing goes out while the program waits
        for the console. Everything goes out at its end."""
        d.start("console", "pipe", self.riravurare)
        d.type("123" + ENTER)
        d.type("0")  # only a waiting read takes it, so the first pass is over
        received = d.command("received")
        if received != "received 0":
            raise Failure(f"output before the end: {received}")
        d.type(ENTER, last=True)
        expect_end(d, as_written(PROMPT + results(321, 444) + PROMPT + results(0, 0)))
        if d.screen.shows("Adjon"):
            raise Failure("the program's text is on the screen")

    def riravurare_message_longer_than_a_read(self, d):
        """A 70,000-character line as one message. Every read of it but the
        last ends in ERROR_MORE_DATA. 553 passes in all."""
        messages = [b"1" * 70000 + b"\n", b"0\n"]
        d.start("message", "pipe", self.riravurare)
        for message in messages:
            d.write(message)
        expected = self.native_output(b"".join(messages))
        passes = expected.count(as_written(PROMPT))
        if passes != 553:
            raise Failure(f"the native program made {passes} passes")
        expect_end(d, expected)

    def riravurare_empty_message_is_no_end(self, d):
        """An empty message is a read of 0 bytes, not the end of the input.
        A line may span messages: 12, nothing, 34 is one answer."""
        messages = [b"12", b"", b"34\n", b"0\n"]
        d.start("message", "pipe", self.riravurare)
        for message in messages:
            d.write(message)
        expect_end(d, self.native_output(b"".join(messages)))

    def riravurare_waits_on_an_empty_no_wait_pipe(self, d):
        """A line that comes in two writes. The rest is written only once the
        program's first read is seen to be over, so the read that follows
        finds the pipe empty. The program must wait, not take the empty pipe
        for the end."""
        d.start("nowait", "pipe", self.riravurare)
        d.write(b"12")
        if d.command("drained") != "drained":
            raise Failure("the program ended before it read its input")
        d.write(b"34\n0\n")
        expect_end(d, self.native_output(b"1234\n0\n"))

    def riravurare_waits_for_the_client_of_a_listening_pipe(self, d):
        """Standard input is the server end of a named pipe that no client
        has opened yet. A read that meets it leaves nothing to watch for, so
        the program is given QUIET_MS after its prompt and must not end."""
        d.start("listening", "console", self.riravurare)
        d.screen.expect(PROMPT)
        if d.command(f"quiet {QUIET_MS}") != "running":
            raise Failure("the program ended before a client came")
        d.command("connect")
        d.write(b"123\n0\n")
        d.screen.expect(results(321, 444) + PROMPT + results(0, 0))
        expect_end(d)

    def riravurare_full_no_wait_pipe_output(self, d):
        """Output into a no-wait pipe smaller than one write of the program,
        read by a reader that reads only what it sees waiting. Every byte
        must arrive and the status must be 0."""
        data = b"".join(str(k * 7919).encode() + b"\n" for k in range(1, 40)) + b"0\n"
        d.start("pipe", "nowait", self.riravurare)
        d.write(data)
        expected = self.native_output(data)
        expect_end(d, expected)

    def run(self):
        cases = [
            ("ririvur on the console: each prompt is on the screen before its answer is typed",
             self.ririvur_prompts_come_before_each_answer),
            ("riravurare on the console: 12, Ctrl-Z, 34, Enter, then 5, Enter is one answer, 125",
             self.riravurare_ctrl_z_mid_line_cuts_only_its_read),
            ("ririvur on the console: Ctrl-Z alone ends only that answer",
             self.ririvur_ctrl_z_alone_ends_only_that_answer),
            ("ririvur on the console: 2, Ctrl-Z, Enter, then .5, Enter is one quantity, 2.5",
             self.ririvur_ctrl_z_inside_a_quantity),
            ("ririvur on the console: the rest of a 130-character line answers the next question",
             self.ririvur_long_food_name_answers_the_quantity),
            ("riravurare, console input and pipe output: nothing goes out before the end",
             self.riravurare_console_input_pipe_output),
            ("riravurare, a message-mode pipe with a 70,001-byte message: 553 passes",
             self.riravurare_message_longer_than_a_read),
            ("riravurare, a message-mode pipe: an empty message is not the end",
             self.riravurare_empty_message_is_no_end),
            ("riravurare, a no-wait pipe as input: waits for the writer",
             self.riravurare_waits_on_an_empty_no_wait_pipe),
            ("riravurare, a listening named pipe as input: waits for its client",
             self.riravurare_waits_for_the_client_of_a_listening_pipe),
            ("riravurare, a no-wait pipe as output, smaller than one write: every byte",
             self.riravurare_full_no_wait_pipe_output),
        ]
        only = os.environ.get("CONSOLE_CASES", "")
        passed = failed = 0
        for name, case in cases:
            if only not in name:
                continue
            driver = Driver(self.wine, self.driver)
            try:
                case(driver)
                passed += 1
                print(f"ok   {name}", flush=True)
            except Exception as failure:  # whatever went wrong, the other cases run
                failed += 1
                print(f"FAIL {name}\n     {failure}", flush=True)
            finally:
                driver.close()
        print(f"console: {passed} passed, {failed} failed")
        return failed == 0


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    driver, ririvur, riravurare, native = sys.argv[1:]
    cases = Cases("wine", driver, ririvur, riravurare, native)
    sys.exit(0 if cases.run() else 1)


if __name__ == "__main__":
    main()
