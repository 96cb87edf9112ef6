// SPDX-License-Identifier: MIT
// Runs a program step by step, as a person at a console meets it: input is
// typed or written while it runs, output is read as it arrives, and the
// harness sees when the program waits. The streams are a pseudo-terminal or
// pipes, optionally left non-blocking as another program might leave them.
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

// How a Session makes the program's standard streams. Input and output are
// each a terminal or a pipe. When both are the terminal they share one open
// file description, so either non-blocking flag below sets both.
struct Streams {
    Input input = Input::terminal;
    Output output = Output::terminal;
    // Sets O_NONBLOCK on the program's input or output, as another program
    // sharing the device may leave it.
    bool nonblocking_input = false;
    bool nonblocking_output = false;
    // The capacity to give an output pipe, where the system allows it
    // (SystemChecks::pipe_sizes). 0 keeps the system's default.
    int output_pipe_size = 0;
};

// The terminal is set up like a console:
// - Line editing is on (ICANON): a line reaches the program when Enter is
//   typed, and Ctrl-D at the start of a line makes a read return nothing.
// - Its extensions are on (IEXTEN): Ctrl-V quotes the next key.
// - Signal keys are on (ISIG): Ctrl-C and Ctrl-Z send signals.
// - Nothing is echoed and output is not processed (no ECHO, no OPOST), so
//   what is read from the terminal is exactly what the program wrote.
// - Enter is typed as CR and arrives as LF (ICRNL), as from a keyboard.
//
// Where the system shows which call a process sleeps in (Linux's /proc), a
// wait is seen in the program itself. Elsewhere it is inferred from the
// streams, which cannot tell a program that waits from one about to wait.
class Session {
  public:
    Session(const std::vector<std::string>& command, milliseconds patience, Streams streams = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Types keys on the terminal, or writes them all to the input pipe.
    // Throws if they cannot all be written before the program ends.
    void type(std::string_view keys);

    // Returns up to `most` bytes of the program's output that no earlier
    // call has returned. Does not wait for more.
    std::string written(std::size_t most = std::numeric_limits<std::size_t>::max());

    // Waits until the program waits for the person: it sleeps reading or
    // polling standard input, and has taken every typed line and every byte
    // written. Returns false if the program ends or the patience runs out
    // first.
    //
    // shown is the output the program must write, since the last look,
    // before it waits (its prompt). Where the sleep can be seen, shown is
    // not waited for. Output written only after the wait began is then
    // missing from written(), and the test's comparison catches it. Where
    // the sleep cannot be seen, the wait is taken to have begun once every
    // typed byte is read and shown.size() bytes of output have arrived.
    bool waits_for_input(std::string_view shown = {});

    // Waits until the program sleeps writing standard output, or polling it
    // for room, while output that this side has not read is waiting. Where
    // the sleep cannot be seen, waits until the output device has no room.
    // Returns false if the program ends or the patience runs out first.
    bool waits_for_output_room();

    // Returns how many bytes the output pipe holds while this side does not
    // read. 0 for a terminal.
    std::size_t output_capacity() const { return output_capacity_; }

    // Closes the input pipe, if the input is a pipe, then waits for the
    // program to end while reading its output. Kills the program if it runs
    // past the patience. Returns how the program ended and the output that
    // written() has not returned. Terminal input stays open: a program
    // reading the terminal must end on what it was typed.
    Outcome finish();

  private:
    // Takes ownership of the descriptors this side keeps.
    void keep(harness::SessionEnds& ends);
    // Returns whether the program has taken all the input given to it.
    bool nothing_unread() const;
    // Reads the output there is now. Returns whether at least size bytes
    // have arrived that written() has not returned.
    bool shown_arrived(std::size_t size);
    // Reads the output there is now, up to `most` bytes, into into. Returns
    // false once no more output can come.
    bool drain(std::string& into, std::size_t most = std::numeric_limits<std::size_t>::max());
    // Stops watching for the program's end, then reaps it. Requires the
    // program to have ended or been killed.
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
    std::string arrived_; // output read early, to see the prompt; not yet returned
    std::unique_ptr<harness::ProgramEnd> end_;
    pid_t child_ = -1;
    milliseconds patience_;
};
