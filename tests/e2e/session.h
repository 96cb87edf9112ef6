// SPDX-License-Identifier: MIT
// A program run step by step, the way a person meets it on a console or on
// devices another program left non-blocking: input typed or written while
// it runs, output read as it comes, and its waits seen as they happen.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "run.h"

namespace harness {
class ProgramEnd;
struct SessionEnds;
} // namespace harness

// How a Session's standard streams are made. Input is a terminal or a pipe,
// output a terminal or a pipe; when both are the terminal, they are one open
// file description, so that either flag below sets both.
struct Streams {
    Input input = Input::terminal;
    Output output = Output::terminal;
    // O_NONBLOCK on the description the program reads or writes, as
    // another program sharing the device can leave it.
    bool nonblocking_input = false;
    bool nonblocking_output = false;
    // The capacity asked of an output pipe where the system lets it be set
    // (SystemChecks::pipe_sizes); 0 keeps the system's.
    int output_pipe_size = 0;
};

// The terminal keeps line editing (ICANON), so a line reaches the program
// when Enter is typed, and its extensions (IEXTEN), so that Ctrl-V quotes
// the next key; Ctrl-D at the start of a line makes a read return nothing.
// It echoes nothing and leaves output unprocessed (no ECHO, no OPOST), so
// what is read from it is exactly what the program wrote. Enter is typed
// as CR and arrives as LF (ICRNL), as from a keyboard.
//
// Where the system shows the call a process sleeps in (Linux's /proc), a
// wait is seen in the program itself. Elsewhere it is inferred from the
// streams, which cannot tell a program that waits from one about to.
class Session {
  public:
    Session(const std::vector<std::string>& command, milliseconds patience, Streams streams = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Keys typed on the terminal, or bytes written whole to the input pipe.
    void type(std::string_view keys);

    // What the program has written and this has not read yet, at most most
    // bytes, without waiting for more.
    std::string written(std::size_t most = std::numeric_limits<std::size_t>::max());

    // Waits until the program waits for the person: it sleeps reading
    // standard input, or polling it, with every typed line and every byte
    // written taken. shown is what it must have written since the last look
    // before that wait (its prompt). Where the sleep is seen, shown is not
    // waited for, so that output written only after the wait began is
    // missing from written(); elsewhere the wait is taken to have come once
    // every typed byte is read and shown's size in bytes has arrived. False
    // when the program ends or the patience runs out first.
    bool waits_for_input(std::string_view shown = {});

    // Waits until the program sleeps writing standard output, or polling it
    // for room, with output this side has not read; where the sleep cannot
    // be seen, until its output device has no room. False when it ends or
    // the patience runs out first.
    bool waits_for_output_room();

    // The bytes the output pipe holds when this side does not read; 0 for
    // a terminal.
    std::size_t output_capacity() const { return output_capacity_; }

    // Closes the input (a pipe's end, or this side's hold on the terminal),
    // waits for the end of the program, killing it after the patience given,
    // and reads what it wrote to the end: the output not yet read and how
    // the program ended.
    Outcome finish();

  private:
    // Takes this side's descriptors.
    void keep(harness::SessionEnds& ends);
    bool nothing_unread() const;
    bool shown_arrived(std::size_t size);
    // Reads what there is now, up to most bytes; false once nothing more
    // can come.
    bool drain(std::string& into, std::size_t most = std::numeric_limits<std::size_t>::max());
    // Reaps the ended or killed program once nothing watches for its end.
    void reap_child(Outcome& outcome);
    void close_descriptors();

    Streams streams_;
    int master_ = -1;
    int slave_ = -1;        // kept open to look at the terminal's input queue
    int input_end_ = -1;    // this side of an input pipe
    int output_end_ = -1;   // where the output is read: the master or a pipe's end
    int input_watch_ = -1;  // the program's input pipe, to count what is unread
    int output_watch_ = -1; // the program's output pipe, to see it full
    std::size_t output_capacity_ = 0;
    std::string arrived_; // read ahead of written() to see what was shown
    std::unique_ptr<harness::ProgramEnd> end_;
    pid_t child_ = -1;
    milliseconds patience_;
};
